#include "cli/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "cli/cli_session.h"

namespace zanto::cli {

const InputKind kSessionInput{"session file", 2LL << 30, "2 GiB"};
const InputKind kFactorsInput{"factors file", 64LL << 10, "64 KiB"};
const InputKind kCoefficientsInput{"coefficient file", 64LL << 10, "64 KiB"};
const InputKind kHistoryInput{"history", 256LL << 20, "256 MiB"};
const InputKind kCountsInput{"cloc output", 512LL << 20, "512 MiB"};

namespace {

[[noreturn]] void refuse(const std::string& path, const char* step, int err) {
    throw FileRefused{path, std::string(step) + ": " + std::strerror(err)};
}

[[noreturn]] void refuseTooLarge(const std::string& path, const InputKind& kind) {
    throw FileRefused{path, std::string("refused: larger than any ") + kind.noun + " (over " + kind.limitText + ")"};
}

// What a regular file must be: a folder says so as its read would, anything
// else is refused for what it is not.
void requireRegular(const std::string& path, const struct stat& st, const InputKind& kind) {
    if (S_ISDIR(st.st_mode)) refuse(path, "cannot read", EISDIR);
    if (!S_ISREG(st.st_mode)) throw FileRefused{path, "refused: not a regular file"};
    if (st.st_size > kind.limit) refuseTooLarge(path, kind);
}

}  // namespace

InputFile::InputFile(const std::string& path, const InputKind& kind) : path_(path), kind_(&kind) {
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device may do something to it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) refuse(path, "cannot open", errno);
    requireRegular(path, st, kind);
    // Without waiting, in case something else now has the name; then looked
    // at again, as what was opened.
    fd_.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd_.isOpen()) refuse(path, "cannot open", errno);
    if (::fstat(fd_.get(), &st) != 0) refuse(path, "cannot open", errno);
    requireRegular(path, st, kind);
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd_.get(), F_SETFL, flags & ~O_NONBLOCK);
}

InputFile::InputFile(std::string name, const InputKind& kind, FileDescriptor fd)
    : path_(std::move(name)), kind_(&kind), fd_(std::move(fd)) {}

InputFile InputFile::standardInput(const std::string& name, const InputKind& kind) {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) refuse(name, "cannot read", errno);
    if (S_ISDIR(st.st_mode)) refuse(name, "cannot read", EISDIR);
    // Pipes are FIFOs, or sockets in some shells.
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode))
        throw FileRefused{name, "refused: not a regular file or a pipe"};
    if (S_ISREG(st.st_mode) && st.st_size > kind.limit) refuseTooLarge(name, kind);
    // A descriptor of its own, closed with the file; standard input stays.
    FileDescriptor own(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!own.isOpen()) refuse(name, "cannot read", errno);
    return InputFile(name, kind, std::move(own));
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer, capacity);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refuse(path_, "cannot read", errno);
        taken_ += n;
        if (taken_ > kind_->limit) refuseTooLarge(path_, *kind_);
        return static_cast<std::size_t>(n);
    }
}

ItemReader::Fill InputFile::fill() {
    return [this](char* buffer, std::size_t capacity) { return read(buffer, capacity); };
}

std::string InputFile::readAll() {
    std::string all;
    char buffer[64 * 1024];
    while (const std::size_t n = read(buffer, sizeof buffer)) all.append(buffer, n);
    return all;
}

}  // namespace zanto::cli
