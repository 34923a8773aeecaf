// The module lines of a session file as every save writes them, read in bulk:
// the file cut into parts at line ends, each part read and turned into work
// file records by a thread of its own, the records written where they belong.
// Anything out of the ordinary is left to the item reader, which reads the
// lines one item after the other and says what is wrong where.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/code_module.h"

namespace zanto {

class WorkFile;

// A number item as a save writes it, from `p` up to the first character that
// is not part of it: an optional minus, digits with at most one point, at
// most 15 significant digits and 24 characters. Gives the value the item
// reader gives for the item (the text-to-number rule), or false for any
// other form. `p` is left after the last character taken.
bool plainNumberAt(const char*& p, const char* end, float& value);

// Reads `count` module lines from byte `from` of the file open at `fd` (from
// its line end on: `from` stands at the CR LF that ends the line before them)
// and writes them as records 1 to `count` of `into`, which must be open with
// nothing pending. True when every one of them is in the saved form, holds
// usable values (usableModuleValues) and all are written. False when any of them is not, when fewer lines follow, or on
// a read or write error: then some of the records may have been written, and
// the lines are to be read again by the item reader. Whatever follows the
// last of the lines is not read.
bool loadSavedModuleLines(int fd, long long from, long long count, WorkFile& into);

// The module lines of a session file read where they lie, as a module
// source: the file mapped once and checked on every core at the start, each
// walk then reading the lines again, on every core where the records go in
// order. Nothing is copied out but the records of a walk in hand, so the
// memory in use stays small however many lines there are. A record reads as
// the work file would give it back: the open refuses any value that the
// work file would not hold unchanged.
class MappedModuleLines : public ModuleSource {
public:
    // Maps the file open at `fd` (a regular file) and checks `count` module
    // lines from byte `from` on (the CR LF that ends the line before them), as
    // loadSavedModuleLines does. Null when any of them is not in the saved
    // form, holds values no estimate takes or that the work file would not
    // keep as they are, when fewer lines follow, or when the file cannot be
    // mapped: the lines are then for the item reader.
    static std::unique_ptr<MappedModuleLines> open(int fd, long long from, long long count);
    ~MappedModuleLines() override;
    MappedModuleLines(const MappedModuleLines&) = delete;
    MappedModuleLines& operator=(const MappedModuleLines&) = delete;

    // The records the lines hold (the count they were checked for).
    long long held() const { return held_; }

    void sumSizes(long long count, SizeSums& sums) override;
    void forEachModule(long long count, const std::function<void(long long, const CodeModule&)>& visit) override;
    bool withSharedReads(long long count,
                         const std::function<void(const SharedModuleReads&, long long held)>& walk) override;

    // A piece of the lines: those that start in a run of bytes of the file.
    struct Piece {
        long long start;        // byte of its first line
        long long firstRecord;  // of its first line, from 1
    };

private:
    class Reads;
    MappedModuleLines() = default;
    // The piece that holds record `record` (1 to held).
    const Piece& pieceOf(long long record) const;
    // Walks records 1 to `count` in order: workers turn the lines of each
    // chunk into records of `make(line)`, the calling thread hands them to
    // `take` and lets the pages behind them go.
    template <typename Record, typename Make, typename Take>
    void walkInOrder(long long count, Make make, Take take);
    // The byte where record `record` (1 to held) starts.
    const char* lineOf(long long record) const;
    // The pages of [from, to) let go once read, so that the
    // memory in use does not grow with the file (they stay in the system's
    // cache, and a read of them again maps them again).
    void letGo(const char* from, const char* to) const;
    // The pages before `to` let go, when nothing before it is read any more
    // (from one thread at a time, `to` going up from the start of a walk).
    void letGoBefore(const char* to) const;

    int fd_ = -1;              // the file, for reads of its own
    char* mapping_ = nullptr;  // the file and a page of zeros after it
    std::size_t mappingLength_ = 0;
    const char* end_ = nullptr;  // of the file's bytes
    long long held_ = 0;
    mutable std::uintptr_t droppedBefore_ = 0;  // of a walk in order, letGoBefore
    std::vector<Piece> pieces_;                 // those with a line of records 1 to held, in order
};

}  // namespace zanto
