#include "app/estimating.h"

#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"
#include "core/errors.h"
#include "model/estimate.h"

namespace zanto {

void WorkFileModules::sumSizes(long long count, SizeSums& sums) {
    WorkFile& file = program_.workFile;
    // One walk over the whole list; when the recovery retries it, the walk
    // starts again from record 1 with the sums as they were before it.
    const SizeSums before = sums;
    withRecovery(program_, [&] {
        SizeSums walk = before;
        file.open();
        file.sumSizes(count, walk);
        file.close();
        sums = walk;
    });
}

void WorkFileModules::forEachModule(long long count, const std::function<void(long long, const CodeModule&)>& visit) {
    WorkFile& file = program_.workFile;
    withRecovery(program_, [&] { file.open(); });
    CodeModule module;  // one for all records: the name keeps its storage
    for (long long k = 1; k <= count; ++k) {
        withRecovery(program_, [&] { file.read(k, module); });
        visit(k, module);
    }
    withRecovery(program_, [&] { file.close(); });
}

void runEstimate(Program& program) {
    program.console.clearScreen();
    WorkFileModules modules(program);
    if (!computeEstimate(program.state, modules, Sizing::ReadModules, &program.counters)) {
        showNoCodeNotice(program);
        throw ReturnToMenu{};
    }
}

void recomputeIfNeeded(Program& program) {
    while (isSet(program.state.recalcNeeded)) runEstimate(program);
}

void showNoCodeNotice(Program& program) {
    messageBox(program, 7);
    printAt(program, 8, 14, "You have not entered any new or adapted code modules.");
    printAt(program, 9, 14, "The program must have at least one entered to continue.");
}

}  // namespace zanto
