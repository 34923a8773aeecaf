/*
 * Turns cloc's per-file counts into code modules with short, distinct names. groupCounts splits
 * each path into folders, drops the files whose folder or language the rules exclude, and sums the
 * rest in a map ordered by folder or file. Its labels then pass through distinctModuleNames, which
 * answers in the same order, so names and groups are matched by position alone. The prefix that
 * files share is worked out twice, once for the exclusions and once for the grouping.
 */
#include "cli/code_counts.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "cli/cli_session.h"

namespace zanto::cli {

namespace {

// The parts of a path: its folders, then the file's own name.
struct PathParts {
    std::vector<std::string> folders;
    std::string file;
};

// Empty parts and "." are dropped, so "./proj//src/a.c" gives the folders proj and src and the
// file a.c. A ".." stays as a folder like another. The last part is taken for the file; an empty
// path leaves both members empty.
PathParts partsOf(std::string_view path) {
    PathParts parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.folders.emplace_back(part);
        start = end + 1;
    }
    if (!parts.folders.empty()) {
        parts.file = std::move(parts.folders.back());
        parts.folders.pop_back();
    }
    return parts;
}

// Folders that all these files share, from the first.
std::size_t commonFolders(const std::vector<const PathParts*>& files) {
    if (files.empty()) return 0;
    const std::vector<std::string>& first = files.front()->folders;
    // Starts at the first file's depth and can only shrink, so the result never exceeds the folder
    // count of a file in the list. For proj/src/a.c and proj/lib/b.c it goes from 2 to 1; a single
    // file shares all its folders with itself.
    std::size_t common = first.size();
    for (const PathParts* f : files) {
        std::size_t k = 0;
        while (k < common && k < f->folders.size() && f->folders[k] == first[k]) ++k;
        common = k;
    }
    return common;
}

// A name as a record and a session file keep it: no control characters, a
// single quote for a double one, no blanks at the end.
std::string recordName(std::string_view label) {
    // Converted before the cut below, so that the limit counts converted characters and cannot
    // split a UTF-8 sequence.
    std::string name = cp437FromUtf8(label);
    for (char& c : name) {
        // Without the cast, characters from 0x80 up would be negative where char is signed, and
        // accented letters would turn into blanks.
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        if (c == '"') c = '\'';
    }
    // Cut before the blanks are trimmed, since the cut itself can leave a blank at the end. A name
    // with nothing left becomes "~", so a module always has one.
    if (name.size() > kModuleNameLength) name.resize(kModuleNameLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? std::string("~") : name;
}

}  // namespace

bool sameLetters(std::string_view a, std::string_view b) {
    // The lengths are compared first because std::equal reads as many characters of b as a has.
    // The casts keep std::tolower within the values it is defined for.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const std::vector<std::string>& defaultExcludedFolders() {
    // Code that others wrote and the project carries (package managers'
    // folders, vendored copies), and what a build or a tool writes.
    static const std::vector<std::string> folders = {
        // vendored
        "node_modules", "bower_components", "jspm_packages", "vendor", "third_party", "third-party", "thirdparty",
        "3rdparty", "external", "Pods", "Carthage",
        // generated
        "build", "_build", "dist", "target", "obj", "out", "generated", "__pycache__", ".venv", "venv", ".tox",
        // kept by version control
        ".git", ".hg", ".svn"};
    return folders;
}

const std::vector<std::string>& defaultExcludedLanguages() {
    // Prose, markup of documents, and data: counted lines of these are no
    // delivered source instructions.
    static const std::vector<std::string> languages = {"Markdown",   "Text",     "reStructuredText",
                                                       "AsciiDoc",   "TeX",      "Rmd",
                                                       "PO File",    "JSON",     "JSON5",
                                                       "CSON",       "YAML",     "TOML",
                                                       "XML",        "XMI",      "XSD",
                                                       "CSV",        "SVG",      "INI",
                                                       "Properties", "SQL Data", "diff"};
    return languages;
}

// Folder names must match exactly, so "Build" is not excluded by "build"; languages are compared
// in any case.
bool CountRules::excludesFolder(std::string_view name) const {
    return std::find(excludedFolders.begin(), excludedFolders.end(), name) != excludedFolders.end();
}

bool CountRules::excludesLanguage(std::string_view language) const {
    return std::any_of(excludedLanguages.begin(), excludedLanguages.end(),
                       [&](const std::string& l) { return sameLetters(l, language); });
}

std::vector<CountedModule> groupCounts(const ClocCounts& counts, const CountRules& rules, LeftOut* leftOut) {
    std::vector<PathParts> parts;
    parts.reserve(counts.files.size());
    std::vector<const PathParts*> all;
    for (const CountedFile& f : counts.files) parts.push_back(partsOf(f.path));
    // Pointers are taken only once parts is full: a later push could move its elements and leave
    // them dangling.
    for (const PathParts& p : parts) all.push_back(&p);

    // Folders are left out by their names below the folders that all files
    // share; the modules are the folders below those that all counted ones
    // share.
    const std::size_t shared = commonFolders(all);
    LeftOut out;
    out.folderFiles = counts.uncountedFolderFiles;
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < counts.files.size(); ++i) {
        const CountedFile& f = counts.files[i];
        const std::vector<std::string>& folders = parts[i].folders;
        // A folder that every file stands in is not tested: when all paths begin with build/, that
        // name excludes nothing. The shared depth is within each file's folders, so the offset is
        // valid. This test comes before the language, so a file is left out under one heading
        // only.
        if (std::any_of(folders.begin() + static_cast<std::ptrdiff_t>(shared), folders.end(),
                        [&](const std::string& d) { return rules.excludesFolder(d); })) {
            ++out.folderFiles;
        } else if (!f.language.empty() && rules.excludesLanguage(f.language)) {
            ++out.languageFiles;
        } else if (!counts.change || f.added > 0 || f.same + f.modified > 0) {
            // A file that a change deleted adds nothing.
            counted.push_back(i);
        }
    }
    if (leftOut) *leftOut = out;

    std::vector<const PathParts*> kept;
    for (std::size_t i : counted) kept.push_back(&parts[i]);
    // Worked out again, as excluded files no longer hold the prefix back. With proj/src/a.c,
    // proj/src/b.c and an excluded proj/docs/x.md, shared is 1 but common is 2, and both sources
    // stand at the top.
    const std::size_t common = commonFolders(kept);

    // The key orders the modules; the label names them.
    struct Group {
        std::string label;
        CountedModule module;
    };
    std::map<std::string, Group> groups;
    for (std::size_t i : counted) {
        const CountedFile& f = counts.files[i];
        const PathParts& p = parts[i];
        std::string key;
        std::string label;
        const std::size_t below = p.folders.size() - common;
        if (rules.byFile) {
            // The key holds the folders too, so a/util.c and b/util.c stay two modules although
            // both are labelled util.c; the numbering at the end tells them apart.
            for (std::size_t k = common; k < p.folders.size(); ++k) key += p.folders[k] + "/";
            key += p.file;
            label = p.file;
        } else if (below == 0) {
            label = kTopLevelModule;
        } else {
            // With depth 2 below proj, proj/a/b/c/x.c goes to "a/b", and proj/a/y.c, which has
            // fewer folders, to "a".
            const std::size_t levels = std::min<std::size_t>(below, static_cast<std::size_t>(rules.depth));
            for (std::size_t k = common; k < common + levels; ++k) key += (key.empty() ? "" : "/") + p.folders[k];
            label = key;
        }
        // Files at the top come first, as "(" sorts before letters.
        Group& g = groups[below == 0 && !rules.byFile ? std::string() : "/" + key];
        g.label = label;
        CountedModule& m = g.module;
        ++m.files;
        if (counts.change) {
            m.added += f.added;
            m.base += f.base();
            m.reworked += f.modified + f.removed;
            m.lines += f.added;
        } else {
            m.lines += f.code;
        }
    }

    // Both loops walk the unchanged map, which is what lets names[k] belong to the k-th group.
    std::vector<std::string> labels;
    for (const auto& [key, g] : groups) labels.push_back(g.label);
    const std::vector<std::string> names = distinctModuleNames(labels);
    std::vector<CountedModule> modules;
    std::size_t k = 0;
    for (auto& [key, g] : groups) {
        modules.push_back(g.module);
        modules.back().name = names[k++];
    }
    return modules;
}

std::vector<std::string> distinctModuleNames(const std::vector<std::string>& labels) {
    std::vector<std::string> names;
    std::map<std::string, int> uses;
    for (const std::string& label : labels) {
        names.push_back(recordName(label));
        ++uses[names.back()];
    }
    // Every name in use is reserved before numbers are given, so a numbered name cannot take one
    // that stands by itself: "core", "core", "core~1" become "core~2", "core~3", "core~1".
    std::set<std::string> taken;
    for (const auto& [name, count] : uses) taken.insert(name);
    std::map<std::string, int> next;
    for (std::string& name : names) {
        if (uses[name] == 1) continue;
        const std::string base = name;
        for (;;) {
            const std::string suffix = "~" + std::to_string(++next[base]);
            // The base gives way to the suffix to keep within 16 characters: a full name keeps 14
            // before "~1" and 13 before "~10". Different bases can then meet in one candidate,
            // which the set refuses, and the next number is tried.
            std::string candidate = base.substr(0, kModuleNameLength - suffix.size()) + suffix;
            if (taken.insert(candidate).second) {
                name = std::move(candidate);
                break;
            }
        }
    }
    return names;
}

}  // namespace zanto::cli
