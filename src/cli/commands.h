// The subcommands behind runSubcommand. Each takes the arguments after its
// name and returns the exit status, or throws UsageError, FileRefused or
// CommandFailed (src/cli/cli_session.h).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zanto {
class Clock;
}

namespace zanto::cli {

using Arguments = std::vector<std::string>;

int reportCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int exportCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int importSlocCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int compareCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int calibrateCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int simulateCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int estimateCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int tradeoffCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);
int planCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);

// True for an argument that looks like an option ("-o", "--format"), not "-".
bool isOption(const std::string& arg);

// Takes every "--factors FILE" (or "--factors=FILE") out of the arguments and
// returns the files named, in order. Throws UsageError for one without a file.
std::vector<std::string> takeFactorsOptions(Arguments& args);

}  // namespace zanto::cli
