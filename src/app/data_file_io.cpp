#include "app/data_file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "app/program.h"

namespace zanto {

namespace {

constexpr long long kWriteBackStep = 1024 * 1024;

[[noreturn]] void failWith(int err) { throw RuntimeFailure{errorCodeFromErrno(err)}; }

// New files get the permissions the user's mask allows; a replaced file
// keeps its own.
void setMode(int fd, const std::filesystem::path& target) {
    struct stat st{};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
}

void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path reserveTemporaryName(Program& program, const std::filesystem::path& beside, FailurePlace place,
                                           int* fdOut) {
    // A leading period keeps the name out of the picker's listing.
    std::string hidden = ".";
    hidden += beside.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (beside.parent_path() / hidden).string();
    return withRecovery(program, place, [&] {
        program.faults.check(FaultPlace::DataFileOpen);
        std::string name = pattern;
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) failWith(errno);
        if (fdOut) {
            *fdOut = fd;
        } else {
            ::close(fd);
        }
        return std::filesystem::path(name);
    });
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
    : program_(program), target_(std::move(target)), place_(place) {
    temp_ = reserveTemporaryName(program, target_, place_, &fd_);
    setMode(fd_, target_);
}

DataFileWriter::~DataFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
}

void DataFileWriter::checkWrite() {
    withRecovery(program_, place_, [&] { program_.faults.check(FaultPlace::DataFileWrite); });
}

void DataFileWriter::writeLine(std::string_view line) {
    checkWrite();
    pending_ += line;
    if (pending_.size() >= kWriteBlock) flush();
}

void DataFileWriter::flush() {
    withRecovery(program_, place_, [&] {
        // A retry goes on from the first byte not yet written.
        while (written_ < pending_.size()) {
            ssize_t n = ::write(fd_, pending_.data() + written_, pending_.size() - written_);
            if (n < 0) {
                if (errno == EINTR) continue;
                failWith(errno);
            }
            written_ += static_cast<std::size_t>(n);
        }
    });
    fileSize_ += static_cast<long long>(pending_.size());
    pending_.clear();
    written_ = 0;
    startWriteBack();
}

// Hands what is written so far to the disk without waiting for it, so that
// the fsync of commit() waits only for the last part of a large file.
void DataFileWriter::startWriteBack() {
#ifdef SYNC_FILE_RANGE_WRITE
    if (fileSize_ - writeBackFrom_ < kWriteBackStep) return;
    ::sync_file_range(fd_, writeBackFrom_, fileSize_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = fileSize_;
#endif
}

void DataFileWriter::commit() {
    flush();
    withRecovery(program_, place_, [&] {
        if (::fsync(fd_) != 0 && errno != EINVAL) failWith(errno);
    });
    ::close(fd_);
    fd_ = -1;
    withRecovery(program_, place_, [&] {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) failWith(errno);
    });
    committed_ = true;
    syncFolder(target_.parent_path());
}

}  // namespace zanto
