// Disk access of the session, factors and coefficient files. Every operation
// runs inside withRecovery and checks the program's fault plan, so a drive
// that is not ready is retried and a full disk takes the recovery's path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/recovery.h"
#include "store/replace_file.h"

namespace zanto {

struct Program;
struct FileCheck;

// The refusal of a damaged file inside its message frame: row 8 says so, row
// 9 gives the reason with its line, as the subcommands give it.
void showDamage(Program& program, const FileCheck& check);

// A file opened for reading, handed out in chunks.
class DataFileReader {
public:
    DataFileReader(Program& program, std::filesystem::path path);
    ~DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    // Up to `capacity` bytes of the file from where the last chunk ended;
    // 0 at the end.
    std::size_t fill(char* buffer, std::size_t capacity);
    void close();
    // The open file, for reads that take their own offsets (-1 once closed).
    int descriptor() const { return fd_; }

private:
    Program& program_;
    int fd_ = -1;
    long long offset_ = 0;
};

// A new version of a file, written into a temporary file beside it and put in
// its place by commit(): until then the old file stays exactly as it was, and
// a writer that is dropped without commit removes its temporary file.
class DataFileWriter {
public:
    DataFileWriter(Program& program, std::filesystem::path target, FailurePlace place);
    ~DataFileWriter();
    DataFileWriter(const DataFileWriter&) = delete;
    DataFileWriter& operator=(const DataFileWriter&) = delete;

    void writeLine(std::string_view line);
    // A line that `build(std::string& pending)` adds to the end of the
    // pending bytes itself, saving a copy.
    template <typename Build>
    void writeLineWith(Build&& build) {
        checkWrite();
        build(pending_);
        if (pending_.size() >= kWriteBlock) flush(false);
    }
    // Writes out what is pending, flushes it to the disk and renames the
    // temporary file over the target.
    void commit();

private:
    static constexpr std::size_t kWriteBlock = 128 * 1024;
    void checkWrite();
    // Writes what is pending, or only its whole blocks.
    void flush(bool all);

    Program& program_;
    FailurePlace place_;
    std::unique_ptr<ReplacementFile> file_;
    std::string pending_;
    std::size_t written_ = 0;      // bytes of pending_ already on the disk
    long long fileSize_ = 0;       // bytes written before pending_
    long long writeBackFrom_ = 0;  // first byte not yet handed to the disk
};

}  // namespace zanto
