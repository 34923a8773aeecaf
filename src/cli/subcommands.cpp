/*
 * Dispatches a command line to one of the subcommands that work on files and turns what it throws
 * into a message and an exit status. The three runSubcommand overloads form a chain: the first
 * supplies the system clock, the second sets up signals and decides on UTF-8 output, the third
 * works on plain strings, answers help, checks the arguments and runs the command. A return of -1
 * means that no subcommand was named. takeFactorsOptions is there for the commands to call on
 * their own copy of the arguments.
 */
#include "cli/subcommands.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <unistd.h>
#include <string_view>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/options_table.h"
#include "cli/text_encoding.h"
#include "text/clock.h"
#include "core/errors.h"

namespace zanto {

namespace {

using Command = int (*)(const cli::Arguments&, std::ostream&, std::ostream&, Clock&);

struct Subcommand {
    std::string_view name;
    Command run;
};

// Decides what counts as a subcommand. The same name is later passed to commandHelp and
// commandEntry, so an entry added here has to be known to them too.
const Subcommand kSubcommands[] = {
    {"estimate", cli::estimateCommand},      {"report", cli::reportCommand},     {"export", cli::exportCommand},
    {"import-sloc", cli::importSlocCommand}, {"compare", cli::compareCommand},   {"calibrate", cli::calibrateCommand},
    {"simulate", cli::simulateCommand},      {"tradeoff", cli::tradeoffCommand}, {"plan", cli::planCommand},
};

// Exact, case-sensitive match; null when there is none. The pointer stays valid because the table
// is static.
const Subcommand* findSubcommand(std::string_view name) {
    for (const Subcommand& c : kSubcommands)
        if (c.name == name) return &c;
    return nullptr;
}

// Looks at every argument, so "report x.rdf --help" shows the help before anything is checked or
// opened.
bool asksForHelp(const cli::Arguments& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace

namespace {

// Runs as a signal handler, so it keeps to write and _exit, which may be called there; streams and
// exit may not. Returning would repeat the read that faulted.
extern "C" void onInputGone(int) {
    static const char kSaid[] = "zanto: an input file was made shorter by another program while it was read\n";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
    _exit(cli::kExitRefused);
}

}  // namespace

void endOnInputThatShrinks() {
    struct sigaction action {};
    action.sa_handler = onInputGone;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

int runSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    SystemClock clock;
    return runSubcommand(argc, argv, out, err, clock);
}

int runSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err, Clock& clock) {
    // Tested before the signals are changed, so a -1 leaves the process's signal handling as it
    // was.
    if (argc < 2 || !findSubcommand(argv[1])) return -1;
    // A reader that goes away early (| head) makes the output fail instead of
    // ending the process, so the private folder is still removed.
    std::signal(SIGPIPE, SIG_IGN);
    endOnInputThatShrinks();
    // The descriptor test says something about `out` only if `out` really writes to standard
    // output; any other stream keeps code page 437.
    const bool utf8Text = out.rdbuf() == std::cout.rdbuf() && cli::wantsUtf8(STDOUT_FILENO);
    return runSubcommand(std::vector<std::string>(argv + 1, argv + argc), out, err, clock, utf8Text);
}

int runSubcommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock,
                  bool utf8Text) {
    if (args.empty()) return -1;
    const Subcommand* command = findSubcommand(args[0]);
    if (!command) return -1;
    const std::string name(command->name);
    cli::Arguments rest(args.begin() + 1, args.end());
    if (asksForHelp(rest)) {
        out << cli::commandHelp(name);
        return 0;
    }
    const cli::CommandEntry* entry = cli::commandEntry(name, rest);
    // The argument check stands inside the try, so its errors are reported like those of the
    // command. The handler for std::exception comes last to leave the more specific ones their
    // turn.
    try {
        // What the table does not name, the subcommand does not take.
        cli::checkArguments(*entry, rest);
        // The printer's bytes of a report, to be read on a terminal.
        if (utf8Text && name == "report" && entry->kind.empty()) {
            // The buffer holds no text back, so nothing is lost when it goes out of scope on
            // return. Error messages go to `err` unconverted.
            cli::Utf8FromCp437Buffer buffer(out);
            std::ostream converted(&buffer);
            return command->run(rest, converted, err, clock);
        }
        return command->run(rest, out, err, clock);
    } catch (const cli::UsageError& e) {
        err << "zanto " << name << ": " << e.message << "\n" << cli::synopsis(*entry);
        return cli::kExitUsage;
    } catch (const cli::FileRefused& e) {
        err << "zanto: " << e.path << ": " << e.reason << "\n";
        return cli::kExitRefused;
    } catch (const cli::CommandFailed& e) {
        err << "zanto " << name << ": " << e.message << "\n";
        return cli::kExitFailure;
    } catch (const ProgramExit& e) {
        err << "zanto " << name << ": " << (e.report.empty() ? "ended early" : e.report) << "\n";
        return cli::kExitFailure;
    } catch (const ScriptEnded&) {
        err << "zanto " << name << ": stopped at an unexpected screen\n";
        return cli::kExitFailure;
    } catch (const RuntimeFailure& e) {
        err << "zanto " << name << ": " << errorText(e.code) << "\n";
        return cli::kExitFailure;
    } catch (const std::exception& e) {
        err << "zanto " << name << ": " << e.what() << "\n";
        return cli::kExitFailure;
    }
}

std::string subcommandHelp() {
    return "       zanto COMMAND ... (zanto COMMAND --help says more)\n"
           "\n"
           "Commands that work on files, without a terminal:\n" +
           cli::subcommandList();
}

namespace cli {

// A lone "-" is not an option.
bool isOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Moves each --factors file out of `args`, in either spelling, and returns them in order; the
// other arguments keep their order. Repeats are all returned, so a caller that wants one must
// count. On a throw `args` is unchanged.
std::vector<std::string> takeFactorsOptions(Arguments& args) {
    std::vector<std::string> files;
    Arguments rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--factors") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw UsageError{"'--factors' needs a factors file (.RFF)"};
            files.push_back(args[++i]);
        } else if (a.rfind("--factors=", 0) == 0) {
            // 10 is the length of "--factors=", so nothing follows the equals sign.
            if (a.size() == 10) throw UsageError{"'--factors' needs a factors file (.RFF)"};
            files.push_back(a.substr(10));
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return files;
}

}  // namespace cli

}  // namespace zanto
