// The work file WORKLOC.CDE: fixed 64-byte code-module records numbered from 1,
// numbers as 8-byte Microsoft Binary Format doubles.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_module.h"

namespace zanto {

class FaultPlan;

constexpr int kRecordLength = 64;
using RecordBytes = std::array<std::uint8_t, kRecordLength>;

// 8-byte Microsoft Binary Format double. Magnitudes below 2^-128 become zero;
// values too large for the format raise "Overflow".
std::array<std::uint8_t, 8> encodeMbf(double value);
double decodeMbf(const std::uint8_t* bytes);

RecordBytes encodeRecord(const CodeModule& module);
// The record encodeRecord makes of these fields, written at `out` (64
// bytes): the name's first 16 bytes, filled up with blanks.
void encodeRecordAt(float kind, std::string_view name, const float (&values)[4], std::uint8_t* out);
CodeModule decodeRecord(const RecordBytes& bytes);

// Random-access file of records, read through a block buffer so that walking
// records 1 to n costs a few large reads. Failures raise RuntimeFailure.
class WorkFile {
public:
    WorkFile(std::filesystem::path path, FaultPlan* faults = nullptr);
    // A work file private to this process: a file without a name in the
    // folder (nothing is left behind, whatever ends the process), kept open
    // until the WorkFile goes.
    struct PrivateIn {
        std::filesystem::path folder;
    };
    explicit WorkFile(PrivateIn where);
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Opens without emptying; creates the file when missing. The name must
    // be a regular file: a symbolic link is never followed.
    void open();
    // Deletes the file and creates it anew, empty, and leaves it open.
    void recreate();
    // Deletes the name (never writes through it).
    void removeFile();
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Record n (from 1). A record beyond the end of the file raises
    // "Input past end of file" (62).
    CodeModule read(long long record);
    // The same into `into`, whose name keeps its storage (for walks over
    // many records).
    void read(long long record, CodeModule& into);
    ModuleSizes readSizes(long long record);
    // Adds the sizes of records 1 to `count` to `sums`, in record order, as
    // one walk over the file mapped once. A file shorter than `count`
    // records raises "Input past end of file" (62) before anything is added.
    void sumSizes(long long count, SizeSums& sums);
    // Hands records 1 to `count` to `visit` in order, in the same kind of
    // walk; a file shorter than `count` records raises "Input past end of
    // file" (62) after the records it holds.
    void forEachRecord(long long count, const std::function<void(long long, const CodeModule&)>& visit);
    // Runs `walk` with records 1 to `held` readable from any thread, `held`
    // being those of records 1 to `count` that the file holds; then, when
    // it holds fewer than `count`, raises "Input past end of file" (62).
    // Each read copies its records out of the file in small pieces, so the
    // memory in use stays the same whatever the size of the file.
    void withSharedReads(long long count, const std::function<void(const SharedModuleReads&, long long held)>& walk);
    void write(long long record, const CodeModule& module);
    // Writes `count` encoded records from record `first` on, straight to the
    // open file. Safe to call from several threads at once for records that
    // do not overlap; nothing of the one-record writes may be pending. A
    // failure raises RuntimeFailure with what was written left in place.
    void writeRecords(long long first, const std::uint8_t* records, std::size_t count);
    // Records the file holds.
    long long recordsInFile();

    // How many times the file was opened for reading a module list.
    long long opens() const { return opens_; }

private:
    // Walks the first `count` records mapped once, a window at a time, each
    // let go once `walk(records, first, n)` has taken it; returns the records
    // the file holds of those asked for (62 before any walking when it must
    // hold them all).
    template <typename Walk>
    long long walkMapped(long long count, bool wholeOrNothing, Walk&& walk);
    // Readies the file for a walk of its first `count` records (open, the
    // read fault, pending writes out) and says how many of them it holds.
    long long recordsToWalk(long long count);
    const std::uint8_t* recordAt(long long record);
    const std::uint8_t* recordAtSlow(long long record);
    void flushWrites();
    void fail(int err);

    void openNamed(int extraFlags);
    void closeDescriptor();

    std::filesystem::path path_;
    FaultPlan* faults_;
    bool private_ = false;  // no name: closing only flushes, the data stays
    int fd_ = -1;
    long long opens_ = 0;
    void mapWindow(long long offset);
    void unmapWindow();
    // the mapped window of the file being read
    const std::uint8_t* window_ = nullptr;
    long long windowStart_ = 0;
    long long windowLength_ = 0;  // whole records
    long long mappedLength_ = 0;
    // write-behind buffer of consecutive records
    std::vector<std::uint8_t> writeBuffer_;
    long long writeStart_ = 0;
};

// The records of a work file as a module source: opened for each walk and
// closed after it; failures raise RuntimeFailure.
class WorkFileSource : public ModuleSource {
public:
    explicit WorkFileSource(WorkFile& file) : file_(file) {}
    void sumSizes(long long count, SizeSums& sums) override;
    void forEachModule(long long count, const std::function<void(long long, const CodeModule&)>& visit) override;
    bool withSharedReads(long long count,
                         const std::function<void(const SharedModuleReads&, long long held)>& walk) override;

private:
    WorkFile& file_;
};

}  // namespace zanto
