// The line printer: lines end with CR LF, 80 columns, form feed ends a report.
// Output goes to a sink: a file in the current folder, a command to pipe into,
// or memory for tests. A sink that cannot take the output raises the printer's
// device error (24, device timeout).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "text/layout.h"

namespace zanto {

class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    virtual void write(const std::string& bytes) = 0;  // throws RuntimeFailure
    // The end of a report: output is handed on (a print job ends).
    virtual void finish() {}
};

class MemoryPrinterSink : public PrinterSink {
public:
    void write(const std::string& bytes) override { text += bytes; }
    std::string text;
};

// Appends to a file; opened for each report and closed at its end.
class FilePrinterSink : public PrinterSink {
public:
    explicit FilePrinterSink(std::string path) : path_(std::move(path)) {}
    ~FilePrinterSink() override;
    void write(const std::string& bytes) override;
    void finish() override;

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

// Pipes each report into a command started with the shell (the user's own
// --printer setting, e.g. "lp"); a command that fails is a printer fault.
class CommandPrinterSink : public PrinterSink {
public:
    explicit CommandPrinterSink(std::string command) : command_(std::move(command)) {}
    ~CommandPrinterSink() override;
    void write(const std::string& bytes) override;
    void finish() override;

private:
    std::string command_;
    std::FILE* pipe_ = nullptr;
};

class Printer : public LineLayout {
public:
    explicit Printer(PrinterSink& sink) : sink_(&sink) {}

    int column() const override { return column_; }
    // Form feed (character 12) followed by the line end; ends the report.
    void formFeed();
    // Hands the report on (after an abandoned report too), with a line
    // that is not ended yet.
    void finish();
    // After a failure: the report is dropped where it stands and the next one
    // starts on a fresh line; a sink that fails again is left for the next
    // report to find.
    void abandon();

    // Whole lines, each ending with its CR LF, made elsewhere (a long list
    // made in parallel): sent as they are, from column 1, where they leave
    // the print position.
    void printLines(const std::string& lines);

    // Bytes written since the start (for tests and progress).
    long long bytesWritten() const { return bytes_; }

protected:
    void putChar(unsigned char c) override;
    void putText(std::string_view text) override;
    void putBlanks(int count) override;
    void newLine() override;

private:
    // Sends the line so far with `ending` after it.
    void sendLine(std::string_view ending);

    PrinterSink* sink_;
    int column_ = 1;
    long long bytes_ = 0;
    // The line being printed: the sink takes whole lines.
    std::string line_;
};

}  // namespace zanto
