#include "cli/subcommands.h"

#include <csignal>
#include <exception>
#include <string_view>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "console/clock.h"
#include "core/errors.h"

namespace zanto {

namespace {

const char* const kHelpLines =
    "       zanto report full|phase|risk|activity|maintenance|cdrl|html SESSION.RDF\n"
    "                    [--factors FILE.RFF]\n"
    "       zanto export SESSION.RDF [--format json|csv] [--factors FILE.RFF]\n"
    "       zanto import-sloc COUNTS [--adapted] [-o SESSION.RDF]\n"
    "       zanto compare A.RDF B.RDF [--factors FILE.RFF [--factors FILE.RFF]]\n"
    "       zanto calibrate HISTORY.csv [--fit a|ab] [--base FILE.RCF] [-o LOCAL.RCF]\n"
    "                       [--title TEXT] [--format text|json]\n"
    "       zanto simulate SESSION.RDF [--runs N] [--seed S] [--confidence P]\n"
    "                      [--format text|json|csv]\n"
    "       zanto tradeoff SESSION.RDF [--step MONTHS | --months M1,M2,...]\n"
    "                      [--simulate N [--seed S]] [--format text|json|csv]\n"
    "       zanto plan SESSION.RDF [--maintenance] [--format text|json|csv]\n";

const char* const kUsage =
    "usage: zanto report full|phase|risk|activity|maintenance|cdrl SESSION.RDF\n"
    "                    [--factors FILE.RFF]\n"
    "       zanto report html SESSION.RDF [-o FILE.html] [--simulate N]\n"
    "                    [--factors FILE.RFF]\n"
    "       zanto export SESSION.RDF [--format json|csv] [--factors FILE.RFF]\n"
    "       zanto import-sloc COUNTS [--adapted] [-o SESSION.RDF]\n"
    "       zanto compare A.RDF B.RDF [--factors FILE.RFF [--factors FILE.RFF]]\n"
    "       zanto calibrate HISTORY.csv [--fit a|ab] [--base FILE.RCF] [-o LOCAL.RCF]\n"
    "                       [--title TEXT] [--format text|json]\n"
    "       zanto simulate SESSION.RDF [--runs N] [--seed S] [--rating-spread P]\n"
    "                [--target-months M] [--target-cost C] [--confidence P]\n"
    "                [--format text|json|csv] [--factors FILE.RFF]\n"
    "       zanto tradeoff SESSION.RDF [--step MONTHS | --months M1,M2,...]\n"
    "                [--simulate N [--seed S] [--rating-spread P]]\n"
    "                [--format text|json|csv] [--factors FILE.RFF]\n"
    "       zanto plan SESSION.RDF [--maintenance] [--format text|json|csv]\n"
    "                [--factors FILE.RFF]\n";

using Command = int (*)(const cli::Arguments&, std::ostream&, std::ostream&, Clock&);

struct Subcommand {
    std::string_view name;
    Command run;
};

const Subcommand kSubcommands[] = {
    {"report", cli::reportCommand},
    {"export", cli::exportCommand},
    {"import-sloc", cli::importSlocCommand},
    {"compare", cli::compareCommand},
    {"calibrate", cli::calibrateCommand},
    {"simulate", cli::simulateCommand},
    {"tradeoff", cli::tradeoffCommand},
    {"plan", cli::planCommand},
};

const Subcommand* findSubcommand(std::string_view name) {
    for (const Subcommand& c : kSubcommands)
        if (c.name == name) return &c;
    return nullptr;
}

bool asksForHelp(const cli::Arguments& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace

int runSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    SystemClock clock;
    return runSubcommand(argc, argv, out, err, clock);
}

int runSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err, Clock& clock) {
    if (argc < 2 || !findSubcommand(argv[1])) return -1;
    // A reader that goes away early (| head) makes the output fail instead of
    // ending the process, so the private folder is still removed.
    std::signal(SIGPIPE, SIG_IGN);
    return runSubcommand(std::vector<std::string>(argv + 1, argv + argc), out, err, clock);
}

int runSubcommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock) {
    if (args.empty()) return -1;
    const Subcommand* command = findSubcommand(args[0]);
    if (!command) return -1;
    const std::string name(command->name);
    cli::Arguments rest(args.begin() + 1, args.end());
    if (asksForHelp(rest)) {
        out << kUsage;
        return 0;
    }
    try {
        return command->run(rest, out, err, clock);
    } catch (const cli::UsageError& e) {
        err << "zanto " << name << ": " << e.message << "\n" << kUsage;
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

const char* subcommandHelp() { return kHelpLines; }

namespace cli {

bool isOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

std::vector<std::string> takeFactorsOptions(Arguments& args) {
    std::vector<std::string> files;
    Arguments rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--factors") {
            if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError{"'--factors' needs a factors file (.RFF)"};
            files.push_back(args[++i]);
        } else if (a.rfind("--factors=", 0) == 0) {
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
