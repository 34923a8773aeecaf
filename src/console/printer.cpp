/*
 * Carries printed bytes to a file opened for appending or to the standard input of a shell
 * command, and tracks the print column above either. Both sinks open at the first write and stay
 * open until finish, so a write after finish opens the target anew. Failures to open, write or
 * close come out as RuntimeFailure with code 24.
 */
#include "console/printer.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

#include "core/errors.h"

namespace zanto {

namespace {
constexpr int kDeviceTimeout = 24;
}

FilePrinterSink::~FilePrinterSink() {
    if (file_) std::fclose(file_);
}

void FilePrinterSink::write(const std::string& bytes) {
    if (!file_) {
        file_ = std::fopen(path_.c_str(), "ab");
        if (!file_) throw RuntimeFailure{kDeviceTimeout};
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        std::fclose(file_);
        // Cleared before the throw, so that neither finish nor the destructor closes the handle
        // again.
        file_ = nullptr;
        throw RuntimeFailure{kDeviceTimeout};
    }
}

void FilePrinterSink::finish() {
    if (!file_) return;
    bool ok = std::fflush(file_) == 0;
    // Buffered bytes may fail only here. fclose stands left of && so that it runs even after a
    // failed flush.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) throw RuntimeFailure{kDeviceTimeout};
}

CommandPrinterSink::~CommandPrinterSink() {
    if (pipe_) pclose(pipe_);
}

void CommandPrinterSink::write(const std::string& bytes) {
    if (!pipe_) {
        // A print command that exits early must not kill the program.
        std::signal(SIGPIPE, SIG_IGN);
        // The command's own output must not land on the screen; redirections
        // inside the command still apply.
        std::string quiet = "{ " + command_ + "\n} >/dev/null 2>&1";
        // The line break before the closing brace keeps a trailing # comment in the command from
        // swallowing it.
        pipe_ = popen(quiet.c_str(), "w");
        if (!pipe_) throw RuntimeFailure{kDeviceTimeout};
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), pipe_) != bytes.size()) {
        pclose(pipe_);
        pipe_ = nullptr;
        throw RuntimeFailure{kDeviceTimeout};
    }
}

void CommandPrinterSink::finish() {
    if (!pipe_) return;
    std::fflush(pipe_);
    int status = pclose(pipe_);
    pipe_ = nullptr;
    // pclose gives a wait status: a command that ends with exit 3 or dies by a signal counts as
    // failed.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw RuntimeFailure{kDeviceTimeout};
}

void Printer::send(const std::string& bytes) {
    sink_->write(bytes);
    bytes_ += static_cast<long long>(bytes.size());
}

void Printer::putChar(unsigned char c) {
    // The wrap waits for the character after a full line, so exactly kWidth characters and then
    // newLine leave no blank line.
    if (column_ > kWidth) newLine();
    send(std::string(1, static_cast<char>(c)));
    ++column_;
}

void Printer::newLine() {
    send("\r\n");
    column_ = 1;
}

void Printer::abandon() {
    column_ = 1;
    try {
        sink_->finish();
    } catch (const RuntimeFailure&) {
    }
}

void Printer::formFeed() {
    send("\f\r\n");
    column_ = 1;
}

}  // namespace zanto
