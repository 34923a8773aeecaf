#include "app/data_file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/dialogue.h"
#include "app/program.h"
#include "core/errors.h"
#include "store/file_layouts.h"

namespace zanto {

namespace {

constexpr long long kWriteBackStep = 1024 * 1024;

[[noreturn]] void failWith(int err) { throw failureFromErrno(err); }

}  // namespace

void showDamage(Program& program, const FileCheck& check) {
    printAt(program, 8, 14, "THE DATA FILE IS DAMAGED AND CANNOT BE READ");
    // Columns 14 to 71 lie inside the frame.
    printAt(program, 9, 14, check.reason().substr(0, 58));
}

DataFileReader::DataFileReader(Program& program, std::filesystem::path path) : program_(program) {
    fd_ = withRecovery(program, [&] {
        program.faults.check(FaultPlace::DataFileOpen);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) failWith(errno);
        return fd;
    });
}

DataFileReader::~DataFileReader() { close(); }

void DataFileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::size_t DataFileReader::fill(char* buffer, std::size_t capacity) {
    if (fd_ < 0) return 0;
    return withRecovery(program_, [&]() -> std::size_t {
        program_.faults.check(FaultPlace::DataFileRead);
        for (;;) {
            ssize_t n = ::pread(fd_, buffer, capacity, offset_);
            if (n < 0) {
                if (errno == EINTR) continue;
                failWith(errno);
            }
            offset_ += n;
            return static_cast<std::size_t>(n);
        }
    });
}

DataFileWriter::DataFileWriter(Program& program, std::filesystem::path target, FailurePlace place)
    : program_(program), place_(place) {
    // Room for a block and what comes past it before it goes out, once: the
    // memory a save takes does not depend on the size of the file.
    pending_.reserve(2 * kWriteBlock);
    // Files that an earlier run left when it was killed during a save go now.
    removeStaleReplacements(target.parent_path());
    file_ = withRecovery(program, place, [&] {
        program.faults.check(FaultPlace::DataFileOpen);
        return std::make_unique<ReplacementFile>(target);
    });
}

DataFileWriter::~DataFileWriter() = default;

void DataFileWriter::checkWrite() {
    withRecovery(program_, place_, [&] { program_.faults.check(FaultPlace::DataFileWrite); });
}

void DataFileWriter::writeLine(std::string_view line) {
    checkWrite();
    pending_ += line;
    if (pending_.size() >= kWriteBlock) flush(false);
}

void DataFileWriter::flush(bool all) {
    // Whole blocks, unless it is the end: the file takes writes of one large
    // size, each starting at a multiple of it, at the least cost.
    const std::size_t end = all ? pending_.size() : pending_.size() / kWriteBlock * kWriteBlock;
    // A retry goes on from the first byte not yet written.
    withRecovery(program_, place_, [&] { file_->write(std::string_view(pending_).substr(0, end), written_); });
    fileSize_ += static_cast<long long>(end);
    pending_.erase(0, end);
    written_ = 0;
    // What is written so far goes to the disk without waiting for it, so that
    // the flush of commit() waits only for the last part of a large file.
    if (fileSize_ - writeBackFrom_ >= kWriteBackStep) {
        file_->startWriteBack(writeBackFrom_, fileSize_ - writeBackFrom_);
        writeBackFrom_ = fileSize_;
    }
}

void DataFileWriter::commit() {
    flush(true);
    withRecovery(program_, place_, [&] { file_->sync(); });
    withRecovery(program_, place_, [&] { file_->commit(); });
}

}  // namespace zanto
