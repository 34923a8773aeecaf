// The one table of the subcommands and their options. It makes `zanto
// --help` (one line a subcommand), `zanto CMD --help` (the synopsis, every
// option with a line of description, an example), the usage error (the
// synopsis alone) and the check of the arguments before a subcommand runs:
// an option that is not in the table is refused, so the table is what the
// subcommands take.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace zanto::cli {

struct OptionEntry {
    std::vector<std::string_view> names;  // "-o", "--output"
    std::string_view value;               // "FILE.RDF"; empty for an option without a value
    std::string_view text;                // one line
};

struct CommandEntry {
    std::string_view name;      // "report"
    std::string_view kind;      // "html" for the entry of `report html`; empty otherwise
    std::string_view operands;  // "SESSION.RDF|-"
    std::string_view summary;   // for `zanto --help`
    std::vector<OptionEntry> options;
    std::string_view example;
};

const std::vector<CommandEntry>& commandTable();

// The entry for these arguments of the subcommand `name` (args after it):
// `report html` has one of its own. Null for a name not in the table.
const CommandEntry* commandEntry(std::string_view name, const Arguments& args);

// `lead` and "zanto export SESSION.RDF|- [-f json|csv] ...", wrapped at 80
// columns under the first operand, each line ending with a line end.
std::string synopsis(const CommandEntry& entry, std::string_view lead = "usage: ");
// `zanto NAME --help`: the synopsis of every entry of the name, then each
// option with its description, then the example.
std::string commandHelp(std::string_view name);
// `zanto --help`'s lines of the subcommands.
std::string subcommandList();

// Refuses (UsageError) an option the entry does not have, and one without
// the value it needs.
void checkArguments(const CommandEntry& entry, const Arguments& args);

}  // namespace zanto::cli
