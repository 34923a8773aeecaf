// Line counts of the line counter cloc (its --by-file output, JSON or CSV),
// grouped into one code module per top-level folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zanto::cli {

// Output that is not a by-file count; the reason is a short phrase.
struct CountsError {
    std::string reason;
};

struct CountedModule {
    std::string name;  // the folder's name, code page 437, at most 16 characters
    double lines = 0;  // code lines, comments and blank lines left out
    long long files = 0;
};

// Name of the module of the files that stand in no folder of their own.
inline constexpr const char* kTopLevelModule = "(top level)";

// The top-level folder of a file is the first folder below the longest
// folder prefix that all counted files share ("./" and such a prefix as
// "proj/" thus make no difference). Modules come in the order of the names.
std::vector<CountedModule> groupClocCounts(std::string_view counts);

}  // namespace zanto::cli
