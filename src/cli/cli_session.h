// What the command-line subcommands share: a program of their own on a
// virtual terminal in a private temporary folder, the checked load of a
// session file, and the failures that end a subcommand with its exit status.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/printer.h"
#include "console/virtual_terminal.h"
#include "app/program.h"

namespace zanto::cli {

constexpr int kExitFailure = 1;  // output could not be written, the private folder failed
constexpr int kExitRefused = 2;  // a file that is missing, unreadable, of another version or damaged
constexpr int kExitUsage = 64;   // wrong arguments

// Wrong arguments: the message goes before the usage text.
struct UsageError {
    std::string message;
};

// A file the subcommand cannot use; the message names the file and the reason.
struct FileRefused {
    std::string path;
    std::string reason;
};

// Anything else that ends the subcommand (exit status 1).
struct CommandFailed {
    std::string message;
};

// Printer output to a stream; a stream that fails ends the subcommand rather
// than going through the console's printer recovery.
class StreamPrinterSink : public PrinterSink {
public:
    explicit StreamPrinterSink(std::ostream& out) : out_(out) {}
    void write(const std::string& bytes) override;
    void finish() override;

private:
    std::ostream& out_;
};

// Counts and sizes of the code modules of a session, as they were read.
struct ModuleTotals {
    long long newModules = 0;
    double newSize = 0;  // expected sizes (value4), DSI
    long long adaptedModules = 0;
    double adaptedSize = 0;        // total sizes (value1), DSI
    double adaptedEquivalent = 0;  // equivalent new code, DSI
    long long deletedRecords = 0;

    void add(const CodeModule& module);
};

// A Program with a virtual terminal, printing to `printerOut`, in a private
// temporary folder that is removed again at the end. The session is set up as
// start-up sets it up, so its work file WORKLOC.CDE is private too.
class PrivateProgram {
public:
    PrivateProgram(std::ostream& printerOut, Clock& clock);
    PrivateProgram(const PrivateProgram&) = delete;
    PrivateProgram& operator=(const PrivateProgram&) = delete;

    Program& program() { return *program_; }
    SessionState& state() { return program_->state; }
    VirtualTerminal& terminal() { return terminal_; }
    const std::filesystem::path& folder() const { return folder_.path; }

    // Loads a session file as the console's load does it (the same version
    // check and refusal of a damaged file; modules go straight into the work
    // file), then runs the full computation. Throws FileRefused.
    void loadSession(const std::string& path);

    // After loadSession: the totals of the modules read, and whether the
    // computation found no size (the figures are then those of the file).
    const ModuleTotals& totals() const { return totals_; }
    bool withoutSize() const { return withoutSize_; }

    // Runs a procedure of the console with scripted keys; every key must be
    // used. A stop of the procedure on an unexpected screen is a CommandFailed.
    void runWithKeys(const std::vector<std::string>& keys, const std::function<void(Program&)>& procedure);

    // Walks the work file, records 1 to moduleCount.
    void forEachModule(const std::function<void(long long, const CodeModule&)>& visit);

private:
    // Removed when the program goes, also when the set-up fails half way.
    struct Folder {
        std::filesystem::path path;
        ~Folder();
    };

    Folder folder_;
    VirtualTerminal terminal_;
    StreamPrinterSink sink_;
    Printer printer_;
    std::unique_ptr<Program> program_;
    ModuleTotals totals_;
    bool withoutSize_ = false;
};

// What the console showed when it stopped (rows 23 and 24), for messages.
std::string consoleMessage(const Program& program);

// Texts of the program (code page 437) as UTF-8, and back.
std::string utf8FromCp437(std::string_view text);
std::string cp437FromUtf8(std::string_view text);

// The note on standard error for a session that has no size to compute.
void noteWithoutSize(std::ostream& err, const std::string& path);

}  // namespace zanto::cli
