// A session made from a count of code, as `estimate` and `import-sloc` make
// it: the options that say what counts and how the modules are grouped and
// sized, the modules of the count, and the session file of the result.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cloc_run.h"
#include "cli/code_counts.h"
#include "cli/commands.h"

namespace zanto::cli {

class CliSession;

struct CountOptions {
    CountRules rules;
    bool adapted = false;                  // the counted code is adapted code, not new
    std::optional<double> designModified;  // percentages of rework
    std::optional<double> codeModified;
    std::optional<double> integration;
    std::optional<GitRange> git;  // a change between two commits
};

// Takes --by, --exclude-dir, --include-dir, --exclude-lang, --include-lang,
// --adapted, --design-modified, --code-modified, --integration and (when
// `gitAllowed`) --git out of the arguments. Throws UsageError.
CountOptions takeCountOptions(Arguments& args, bool gitAllowed);

// A count as it became modules.
struct CountedCode {
    ClocCounts counts;
    std::vector<CountedModule> modules;
    LeftOut leftOut;
    long long files = 0;  // files that count
    double lines = 0;     // their code lines (of a change: those added)
    double base = 0;      // of a change: code lines of the changed files before it
    double reworked = 0;  // of a change: of those, modified or removed
};

// Groups the counts by the options' rules. Throws FileRefused (naming
// `source`) when nothing counts.
CountedCode countedCode(ClocCounts counts, const CountOptions& options, const std::string& source);

// Puts the modules of the count into the session: new code with its count
// as low, most probable and high size, or adapted code with the rework of
// the options; of a change, each module's added lines as new code and the
// code its changed files had before as adapted code, with code modified
// 100 x (modified + removed) / that code.
void storeCountedModules(CliSession& session, const CountedCode& code, const CountOptions& options);

// The first comment line the session leaves empty says where the sizes came
// from.
void noteTheCount(CliSession& session, const CountedCode& code, const CountOptions& options);

// The session file of the session, its modules as the work file holds them.
std::string sessionFileBytes(CliSession& session);

}  // namespace zanto::cli
