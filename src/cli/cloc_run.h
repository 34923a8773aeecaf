// Counting with cloc: the files of a tree (inside a git work tree only those
// git tracks, vendored and generated folders left out), or the change
// between two commits, and the programs that do it run without a shell.
#pragma once

#include <string>
#include <vector>

#include "cli/code_counts.h"

namespace zanto::cli {

// A program run to its end: its exit status and what it wrote.
struct ProgramRun {
    bool started = false;  // false: not found or not runnable (startError says why)
    int startError = 0;
    int status = -1;  // exit status, or -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs `argv` (looked up on PATH) in `folder` (the current one when empty)
// with standard input from /dev/null.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& folder = {});

// The counts of the files below these paths (files or folders), with cloc
// --by-file. Throws FileRefused for a path that is not there, for a missing
// cloc (naming the package to install) and for a count that fails.
ClocCounts countTree(const std::vector<std::string>& paths, const CountRules& rules);

// A git range as given: BASE..HEAD, or BASE alone for BASE..HEAD.
struct GitRange {
    std::string base;
    std::string head;
};
// Throws UsageError for a range of another form.
GitRange gitRange(const std::string& text);

// The counts of the change between two commits of the repository that
// `path` stands in (only files below `path` count), with cloc --git --diff.
// Throws FileRefused for a path outside a work tree, a commit that does not
// resolve, a missing git or cloc, and a count that fails.
ClocCounts countChange(const std::string& path, const GitRange& range, const CountRules& rules);

// The name of the folder a count starts from, for a session's name: the
// work tree's folder for a path inside one, otherwise the path's own.
std::string countedFolderName(const std::string& path);

}  // namespace zanto::cli
