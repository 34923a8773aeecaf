// What cloc counted, file by file, and how those counts become code modules:
// the folders and languages left out, the grouping into modules by folder or
// by file, and names that keep different folders apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zanto::cli {

// Output that is not a by-file count; the reason is a short phrase.
struct CountsError {
    std::string reason;
};

// One counted file. A count of a whole tree gives its code lines; a count of
// a change between two commits (cloc --diff) gives, in code lines, what was
// added, what stayed the same, what was modified and what was removed.
struct CountedFile {
    std::string path;      // as cloc names it, UTF-8
    std::string language;  // empty when the count does not say (a change)
    double code = 0;
    double added = 0;
    double same = 0;
    double modified = 0;
    double removed = 0;

    // Code lines of a changed file before the change.
    double base() const { return same + modified + removed; }
};

struct ClocCounts {
    bool change = false;  // counts of a change (cloc --diff), not of a tree
    std::vector<CountedFile> files;
    long long uncountedFolderFiles = 0;  // files in folders left out before cloc ran
};

// The whole of a file of counts; "-" is standard input. Throws FileRefused.
std::string readCountsFile(const std::string& path);

// cloc's --by-file output: JSON, CSV, or the JSON of --diff. Throws
// CountsError for anything else, and for a count of no files unless it
// `mayBeEmpty`.
ClocCounts readClocCounts(std::string_view text, bool mayBeEmpty = false);

// Folders (by name, anywhere below the counted folder) and languages (cloc's
// names, in any case) that a count leaves out unless told otherwise.
const std::vector<std::string>& defaultExcludedFolders();
const std::vector<std::string>& defaultExcludedLanguages();

// The same letters, in any case: how languages are compared.
bool sameLetters(std::string_view a, std::string_view b);

// Which files count and how they are grouped.
struct CountRules {
    std::vector<std::string> excludedFolders = defaultExcludedFolders();
    std::vector<std::string> excludedLanguages = defaultExcludedLanguages();
    bool byFile = false;  // one module per file, not per folder
    int depth = 1;        // folder levels below the common folder that name a module

    bool excludesFolder(std::string_view name) const;
    bool excludesLanguage(std::string_view language) const;
};

// Modules of a count. A file stands in the module of its first `depth`
// folders below the longest folder prefix that all counted files share
// ("./" and such a prefix as "proj/" thus make no difference); files with no
// folder below it form kTopLevelModule. Modules come in the order of their
// folders (or files), and no two of them share a name.
struct CountedModule {
    std::string name;  // code page 437, at most 16 characters
    double lines = 0;  // code lines, comments and blank lines left out
    long long files = 0;
    // Of a change: code lines added, and of the changed files their code
    // before the change and the part of it modified or removed.
    double added = 0;
    double base = 0;
    double reworked = 0;
};

// Name of the module of the files that stand in no folder of their own.
inline constexpr const char* kTopLevelModule = "(top level)";
// Longest module name a record holds.
inline constexpr std::size_t kModuleNameLength = 16;

// What the rules left out of a count.
struct LeftOut {
    long long folderFiles = 0;    // files in excluded folders
    long long languageFiles = 0;  // files of excluded languages
};

std::vector<CountedModule> groupCounts(const ClocCounts& counts, const CountRules& rules, LeftOut* leftOut = nullptr);

// Names for the modules of these folders (or files), in this order: each the
// folder's name in code page 437, cut to 16 characters; where two would be
// the same, each of those gets a number ("core~1", "core~2").
std::vector<std::string> distinctModuleNames(const std::vector<std::string>& folders);

}  // namespace zanto::cli
