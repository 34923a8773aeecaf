// The subcommands for scripts: report, export, import-sloc and compare. They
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
// args[0] is the subcommand's name.
int runSubcommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock);

// Lines for `zanto --help`, one per subcommand, each ending with a line end.
const char* subcommandHelp();

}  // namespace zanto
