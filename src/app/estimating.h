// The estimate as the console runs it: the work file as the module source,
// read under the recovery, and the no-code notice when there is no size.
#pragma once

#include "core/code_module.h"

namespace zanto {

struct Program;
class WorkFile;

// The work file's records as a module source; every open, read and close
// goes through the recovery.
class WorkFileModules : public ModuleSource {
public:
    explicit WorkFileModules(Program& program) : program_(program) {}
    void sumSizes(long long count, SizeSums& sums) override;
    void forEachModule(long long count, const std::function<void(long long, const CodeModule&)>& visit) override;

private:
    Program& program_;
};

// Clears the screen and computes the estimate. When the modules add up to
// no size it shows the no-code notice and unwinds to the menu loop
// (ReturnToMenu).
void runEstimate(Program& program);

// Runs the estimate while recalcNeeded is set.
void recomputeIfNeeded(Program& program);

// "You have not entered any new or adapted code modules." in its frame.
void showNoCodeNotice(Program& program);

}  // namespace zanto
