// zanto: argument handling, the terminal and printer, then the program.
#include <cctype>
#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include "cli/subcommands.h"
#include "cli/text_encoding.h"
#include "text/clock.h"
#include "terminal/curses_terminal.h"
#include "text/printer.h"
#include "shell/ZANTO.h"
#include "core/errors.h"
#include "app/program.h"
#include "core/session_state.h"
#include "store/session_lock.h"

namespace {

const char* const kAbout =
    "\n"
    "Software cost and schedule estimating on an 80 x 25 text console.\n"
    "Files are read and written in the current folder: WORKLOC.CDE (the work\n"
    "file of code modules), *.RDF sessions, *.RFF factor sets, *.RCF coefficient\n"
    "sets, and ZANTO.PRN, where printed reports go unless --printer names\n"
    "another file or, after '|', a command to pipe each report into.\n";

void printUsage(std::ostream& out) {
    out << "usage: zanto [--printer FILE | --printer '|COMMAND']\n"
           "       zanto --help | --version\n"
        << zanto::subcommandHelp() << kAbout;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond a file-size limit or into a closed pipe fails with an
    // error that reaches the recovery like any other write error.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    // Subcommands work on session files without the terminal.
    int subcommandStatus = zanto::runSubcommand(argc, argv, std::cout, std::cerr);
    if (subcommandStatus >= 0) return subcommandStatus;

    std::string printerTarget = "ZANTO.PRN";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(std::cout);
            return 0;
        }
        if (arg == "--version") {
            std::cout << "zanto " << ZANTO_VERSION << " (data files: " << zanto::SessionState{}.versionText << ")\n";
            return 0;
        }
        if (arg == "--printer" && i + 1 < argc) {
            printerTarget = argv[++i];
            continue;
        }
        if (arg.rfind("--printer=", 0) == 0) {
            printerTarget = arg.substr(10);
            continue;
        }
        std::cerr << "zanto: unknown argument '" << arg << "'\n";
        printUsage(std::cerr);
        return 64;
    }

    // The locale decides whether the terminal shows the box characters as
    // Unicode or as line-drawing stand-ins.
    // When that locale is not installed the terminal still speaks UTF-8, so
    // its character set is kept.
    if (!std::setlocale(LC_ALL, "") && zanto::cli::environmentNamesUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");

    // Nothing in the folder is touched when there is no terminal to work on.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << "zanto needs a terminal: standard input and output must be a terminal\n";
        return 1;
    }

    // One console session per folder: the folder is locked for the life of
    // the session, and a folder where that cannot be is left as it is.
    std::error_code folderError;
    const std::filesystem::path folder = std::filesystem::current_path(folderError);
    if (folderError) {
        std::cerr << "zanto: fatal error: the current folder cannot be used: " << folderError.message() << "\n";
        return 1;
    }
    zanto::SessionLock lock = zanto::SessionLock::claim(folder / "WORKLOC.CDE");
    if (lock.outcome() != zanto::SessionLock::Outcome::Held) {
        std::cerr << "zanto: " << lock.refusal(folder / "WORKLOC.CDE") << "\n";
        return 1;
    }

    std::unique_ptr<zanto::PrinterSink> sink;
    if (!printerTarget.empty() && printerTarget[0] == '|') {
        sink = std::make_unique<zanto::CommandPrinterSink>(printerTarget.substr(1));
    } else {
        sink = std::make_unique<zanto::FilePrinterSink>(printerTarget);
    }
    zanto::Printer printer(*sink);
    zanto::SystemClock clock;

    int status = 0;
    std::string report;
    try {
        zanto::CursesTerminal terminal;
        try {
            zanto::Program program(terminal, printer, clock, folder);
            try {
                zanto::runProgram(program);
            } catch (const zanto::ProgramExit& exit) {
                status = exit.status;
                report = exit.report;
            }
        } catch (const std::exception& error) {
            // The program's files are closed by now; give the terminal back first.
            terminal.restore();
            std::cerr << "zanto: fatal error: " << error.what() << "\n";
            return 1;
        } catch (const zanto::RuntimeFailure& failure) {
            // A failure outside the menu loop's recovery (none is expected).
            terminal.restore();
            std::cerr << zanto::errorText(failure.code) << "\n";
            return 1;
        }
        terminal.restore();
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    if (!report.empty()) std::cerr << report << "\n";
    return status;
}
