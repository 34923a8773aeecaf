// Line counts of the line counter cloc (its --by-file output, JSON or CSV),
// grouped into one code module per top-level folder.
#pragma once

#include <string_view>
#include <vector>

#include "cli/code_counts.h"

namespace zanto::cli {

// The modules of a count with the rules a count starts with (see
// groupCounts): one per top-level folder, vendored and generated folders and
// prose and data languages left out.
std::vector<CountedModule> groupClocCounts(std::string_view counts);

}  // namespace zanto::cli
