// The subcommands for scripts: estimate, report, export, import-sloc,
// compare, calibrate and simulate. They
// never touch the terminal or any file of the current folder but those named
// on the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zanto {

class Clock;

// -1 when argv[1] is not a subcommand; otherwise runs it and returns its exit
// status (0 done, 2 a file refused or unreadable, 64 wrong arguments, 1 other
// failures). Report headings take the date and time from the system clock.
int runSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err);
// The same with another clock.
int runSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err, Clock& clock);
// args[0] is the subcommand's name. With `utf8Text` the printer's texts that
// `report` writes come out in UTF-8 (for a terminal or a pipe).
int runSubcommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock,
                  bool utf8Text = false);

// A session file is read where it lies, mapped: should another program make
// it shorter while a subcommand reads it, the read of a part that is gone
// ends the subcommand with one line on standard error and exit status 2,
// rather than with a crash. Installed by the runs from the command line.
void endOnInputThatShrinks();

// Lines for `zanto --help`: how a subcommand is run, then one line for each,
// every line ending with a line end.
std::string subcommandHelp();

}  // namespace zanto
