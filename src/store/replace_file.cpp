#include "store/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"

namespace zanto {

namespace {

[[noreturn]] void fail(int err) { throw failureFromErrno(err); }

// New files get the permissions the user's mask allows; a replaced file
// keeps its own.
void setMode(int fd, const std::filesystem::path& target, unsigned newFileMode) {
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = static_cast<mode_t>(newFileMode) & ~mask;
    }
    ::fchmod(fd, mode);
}

void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen()) ::fsync(fd.get());
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target, unsigned newFileMode) : target_(std::move(target)) {
    std::string name =
        (target_.parent_path() / ("." + target_.filename().string() + "." + std::to_string(::getpid()) + ".XXXXXX"))
            .string();
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) fail(errno);
    fd_.reset(fd);
    temp_ = name;
    setMode(fd, target_, newFileMode);
}

ReplacementFile::~ReplacementFile() {
    fd_.reset();
    if (!committed_) ::unlink(temp_.c_str());
}

void ReplacementFile::write(std::string_view bytes, std::size_t& done) {
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void ReplacementFile::startWriteBack([[maybe_unused]] long long from, [[maybe_unused]] long long length) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd_.get(), from, length, SYNC_FILE_RANGE_WRITE);
#endif
}

void ReplacementFile::sync() {
    if (::fsync(fd_.get()) != 0 && errno != EINVAL) fail(errno);
}

void ReplacementFile::commit(FolderFlush folder) {
    fd_.reset();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
    committed_ = true;
    if (folder == FolderFlush::Flush) syncFolder(target_.parent_path());
}

void ReplacementFile::commitByExchange() {
    fd_.reset();
    // Held open across the swap, the old file is freed by the close aside
    // rather than by the removal of its name.
    FileDescriptor old(::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        committed_ = true;
        // Only a name is left of the old file to remove; should that fail,
        // the next save in the folder removes it once this process is gone.
        ::unlink(temp_.c_str());
        old.closeAside();
        return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT && errno != ENOTSUP) fail(errno);
    commit(FolderFlush::Skip);
}

bool ReplacementFile::commitAsNew(const std::filesystem::path& name) {
    fd_.reset();
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) fail(errno);
        // A file system that cannot refuse to replace in a rename: a second
        // name, which link never puts over an existing one, then the first
        // name goes.
        if (::link(temp_.c_str(), name.c_str()) != 0) {
            if (errno == EEXIST) return false;
            fail(errno);
        }
        ::unlink(temp_.c_str());
    }
    target_ = name;
    committed_ = true;
    syncFolder(target_.parent_path());
    return true;
}

int removeStaleReplacements(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        // ".NAME.PID.XXXXXX": a leading period, the process number between
        // the last two periods, six characters of mkstemp's after them.
        const std::string name = entry.path().filename().string();
        if (name.size() < 10 || name[0] != '.') continue;
        std::size_t last = name.rfind('.');
        if (last == std::string::npos || name.size() - last - 1 != 6) continue;
        std::size_t before = name.rfind('.', last - 1);
        if (before == std::string::npos || before == 0 || before + 1 >= last) continue;
        const std::string digits = name.substr(before + 1, last - before - 1);
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to know
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace zanto
