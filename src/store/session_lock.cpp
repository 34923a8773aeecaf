/*
 * Claims a folder for one session with a non-blocking flock on the folder's own descriptor, then
 * checks or creates the work file in it. The order matters: until the lock is won, the work file's
 * name is neither looked at nor created. The returned object keeps the descriptor, and with it the
 * lock, only when the outcome is Held. Otherwise it carries the errno, the kind found or the
 * holder's process number, which refusal() turns into text.
 */
#include "store/session_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The process that holds a whole-file lock on this inode (the folder), from the kernel's
// list of locks; -1 when it cannot be known.
int lockHolder(ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234567 0 EOF"
        std::istringstream fields(line);
        std::string id, type, advisory, mode, device;
        long pid = -1;
        if (!(fields >> id >> type)) continue;
        if (type == "->") fields >> type;  // a waiting lock
        if (!(fields >> advisory >> mode >> pid >> device)) continue;
        // The inode is the decimal number after the last colon: "fd:01:1234567" gives 1234567.
        std::size_t colon = device.rfind(':');
        if (colon == std::string::npos) continue;
        if (std::strtoull(device.c_str() + colon + 1, nullptr, 10) == inode && pid > 0) return static_cast<int>(pid);
    }
    return -1;
}

}  // namespace

SessionLock SessionLock::claim(const std::filesystem::path& path) {
    SessionLock lock;
    // The folder first: a program that finds it taken changes nothing.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // The outcome is still the initial CannotOpen, so only the errno has to be stored.
        lock.systemError_ = errno;
        return lock;
    }
    lock.fd_.reset(dir);
    struct stat st {};
    if (::flock(dir, LOCK_EX | LOCK_NB) != 0) {
        lock.systemError_ = errno;
        lock.outcome_ = Outcome::TakenByOther;
        // The inode is taken from the open descriptor, so it is that of the very folder whose lock
        // was refused.
        if (::fstat(dir, &st) == 0) lock.otherProcess_ = lockHolder(st.st_ino);
        lock.fd_.reset();
        return lock;
    }
    // Then the work file's name, which must be a regular file; a missing
    // file is created.
    auto refuse = [&](Outcome outcome, const char* kind, int err) {
        lock.outcome_ = outcome;
        if (kind) lock.kindFound_ = kind;
        lock.systemError_ = err;
        lock.fd_.reset();
        // The lambda holds lock by reference, so a plain return would copy it rather than move it.
        return std::move(lock);
    };
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(Outcome::NotAFile, kindOf(st.st_mode), 0);
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the name since the
    // lstat.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_EXCL a name that appears between the two opens is not adopted: the call fails with
    // EEXIST and ends as CannotOpen.
    if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        // O_NOFOLLOW makes open fail with ELOOP when the name itself is a link.
        if (err == ELOOP) return refuse(Outcome::NotAFile, "a symbolic link", err);
        return refuse(Outcome::CannotOpen, nullptr, err);
    }
    FileDescriptor work(fd);
    // Checked again on the descriptor, since the name may have changed after the lstat.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) return refuse(Outcome::NotAFile, kindOf(st.st_mode), 0);
    lock.outcome_ = Outcome::Held;
    return lock;
}

std::string SessionLock::refusal(const std::filesystem::path& path) const {
    // A bare file name has no parent and is shown as ".", the same folder claim() locks for it.
    std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
    switch (outcome_) {
        case Outcome::Held: return {};
        case Outcome::TakenByOther:
            return "ZANTO is already running in this folder" +
                   (otherProcess_ > 0 ? " (process " + std::to_string(otherProcess_) + ")" : std::string()) + ": " +
                   folder;
        case Outcome::NotAFile:
            return path.filename().string() + " in " + folder + " is " + kindFound_ +
                   ", not a work file; remove it or start ZANTO in another folder";
        case Outcome::CannotOpen:
            return "cannot create the work file " + path.filename().string() + " in the folder " + folder + ": " +
                   std::strerror(systemError_);
    }
    return {};
}

}  // namespace zanto
