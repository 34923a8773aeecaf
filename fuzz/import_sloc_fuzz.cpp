// The reader of cloc's counts (JSON and CSV) on any bytes: it either refuses
// them with a reason or gives modules whose sizes the work file can hold.
#include <cmath>
#include <string_view>

#include "cli/import_sloc.h"
#include "fuzz_common.h"

using namespace zanto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view counts(reinterpret_cast<const char*>(data), size);
    try {
        for (const cli::CountedModule& m : cli::groupClocCounts(counts)) {
            if (!std::isfinite(m.lines) || m.lines < 0) fuzz::fail("a module size that is no count");
            if (m.name.size() > 16) fuzz::fail("a module name longer than a record's");
            if (m.files <= 0) fuzz::fail("a module without files");
        }
    } catch (const cli::CountsError&) {
    }
    return 0;
}
