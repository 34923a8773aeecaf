#include "text/printer.h"

#include <algorithm>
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
        file_ = nullptr;
        throw RuntimeFailure{kDeviceTimeout};
    }
}

void FilePrinterSink::finish() {
    if (!file_) return;
    bool ok = std::fflush(file_) == 0;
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
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw RuntimeFailure{kDeviceTimeout};
}

void Printer::sendLine(std::string_view ending) {
    // The line is gone whether or not the sink takes it, so that a retried
    // block does not print it twice.
    line_ += ending;
    column_ = 1;
    const std::size_t size = line_.size();
    try {
        sink_->write(line_);
    } catch (...) {
        line_.clear();
        throw;
    }
    line_.clear();
    bytes_ += static_cast<long long>(size);
}

void Printer::putChar(unsigned char c) {
    if (column_ > kWidth) newLine();
    line_ += static_cast<char>(c);
    ++column_;
}

void Printer::putText(std::string_view text) {
    while (!text.empty()) {
        if (column_ > kWidth) newLine();
        const std::size_t room = static_cast<std::size_t>(kWidth - column_ + 1);
        const std::size_t n = std::min(room, text.size());
        line_.append(text.data(), n);
        column_ += static_cast<int>(n);
        text.remove_prefix(n);
    }
}

void Printer::abandon() {
    line_.clear();
    column_ = 1;
    try {
        sink_->finish();
    } catch (const RuntimeFailure&) {
    }
}

void Printer::putBlanks(int count) {
    while (count > 0) {
        if (column_ > kWidth) newLine();
        const int n = std::min(count, kWidth - column_ + 1);
        line_.append(static_cast<std::size_t>(n), ' ');
        column_ += n;
        count -= n;
    }
}

void Printer::printLines(const std::string& lines) {
    if (lines.empty()) return;
    if (column_ != 1) newLine();
    sink_->write(lines);
    bytes_ += static_cast<long long>(lines.size());
}

void Printer::newLine() { sendLine("\r\n"); }

void Printer::formFeed() { sendLine("\f\r\n"); }

void Printer::finish() {
    // A line not ended yet goes as it is; the print position stays.
    if (!line_.empty()) {
        const int column = column_;
        sendLine("");
        column_ = column;
    }
    sink_->finish();
}

}  // namespace zanto
