// What the command-line subcommands share: a session with a private work
// file, the checked load of a session file, and the failures that end a
// subcommand with its exit status.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parallel/block_output.h"
#include "text/printer.h"
#include "core/code_module.h"
#include "core/session_state.h"
#include "store/module_lines.h"
#include "store/work_file.h"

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

// Printer output to a stream, gathered into large blocks; a stream that
// fails ends the subcommand rather than going through the console's printer
// recovery.
class StreamPrinterSink : public PrinterSink {
public:
    explicit StreamPrinterSink(std::ostream& out) : output_(out) {}
    void write(const std::string& bytes) override;
    void finish() override;

private:
    BlockOutput output_;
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

// A session of a subcommand: the session record as start-up sets it up, the
// module lines of a loaded session file read where they lie in it (each walk
// over them on every core), and a private work file for modules otherwise, a file without a name in the temporary
// folder, so that nothing is left behind whatever ends the subcommand. No
// terminal, no printer: the subcommand runs the model and the sections on it
// directly.
class CliSession {
public:
    CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    SessionState& state() { return state_; }
    ModuleSource& modules() { return *active_; }

    // Loads a session file as the console's load does it (the same version
    // check and refusal of a damaged file or one with a module no estimate
    // takes; modules go straight into the work file), then runs the full
    // computation. "-" is standard input. Throws FileRefused, also for a
    // session whose figures overflow (refusedOverflow).
    void loadSession(const std::string& path);
    // Takes from a factors file the settings that a session file does not
    // hold: the annual change traffic, the default DT&E percentage, the Ada
    // weights and the inflation table (hours, dollars, ratings and comments
    // stay the session's). Before loadSession, which computes with them.
    // Throws FileRefused.
    void takeFactorSettings(const std::string& path);
    // Every item of a factors file, as "Load factors," takes them (the
    // multipliers follow from the ratings), or of a coefficient file. Throw
    // FileRefused.
    void takeFactorsFile(const std::string& path);
    void takeCoefficientsFile(const std::string& path);
    // Puts these modules in the work file as records 1 to n and sets the
    // module count.
    void storeModules(const std::vector<CodeModule>& records);
    // Runs the full computation; false when the modules add up to no size
    // (the figures are then those the session held).
    bool computeEstimate();
    // The same, and withoutSize() says how it went.
    void recompute();
    // Records 1 to moduleCount as they stand.
    std::vector<CodeModule> readModules();

    // After loadSession: the totals of the modules read, and whether the
    // computation found no size.
    const ModuleTotals& totals();
    bool withoutSize() const { return withoutSize_; }

    // Walks the work file, records 1 to moduleCount.
    void forEachModule(const std::function<void(long long, const CodeModule&)>& visit);
    // Runs `walk` with records 1 to moduleCount readable from several
    // threads at once (ModuleSource::withSharedReads).
    void withSharedModuleReads(const std::function<void(const SharedModuleReads&, long long held)>& walk);

private:
    SessionState state_;
    WorkFile workFile_;
    WorkFileSource modules_;
    // The module lines of the loaded file where they lie, when they are all
    // in the saved form; the work file holds the modules otherwise.
    std::unique_ptr<MappedModuleLines> mapped_;
    ModuleSource* active_ = &modules_;
    ModuleTotals totals_;
    long long totalsToCount_ = 0;  // records loaded in bulk, not yet in totals_
    bool withoutSize_ = false;
};

// A single in the JSON library's form ("800.0", "10333.33", "1e+07"; null for
// what is no number), written at `out` (kJsonNumberRoom bytes of room); the
// common values without the library's general conversion. Returns the end;
// the bytes after it within the room may be overwritten.
constexpr std::size_t kJsonNumberRoom = 32;
char* jsonNumberChars(float value, char* out);

// Texts of the program (code page 437) as UTF-8, and back.
std::string utf8FromCp437(std::string_view text);
std::string cp437FromUtf8(std::string_view text);

// Puts `bytes` in place of the file at `path` once they are written whole
// (the old file stays as it was until then); a failure is a CommandFailed
// that names the step and the file.
void replaceFileWith(const std::string& path, std::string_view bytes);

// The reason for refusing a session whose estimate has a figure ("the
// cost") beyond the largest single value.
std::string refusedOverflow(const std::string& figure);

// A text as a CSV field: in double quotes, each double quote doubled.
std::string csvText(std::string_view text);

// The note on standard error for a session that has no size to compute.
void noteWithoutSize(std::ostream& err, const std::string& path);

}  // namespace zanto::cli
