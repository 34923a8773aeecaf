// The session file reader on any bytes: it must never fail other than by
// refusing the file, and a file it accepts must save and read back the same.
#include <string>
#include <vector>

#include "store/file_layouts.h"
#include "fuzz_common.h"

using namespace zanto;

namespace {

std::string saved(SessionState& s, const std::vector<CodeModule>& modules) {
    std::string text;
    writeSessionHead(s, [&](const std::string& line) { text += line; });
    for (const CodeModule& m : modules) text += moduleLine(m);
    return text;
}

FileCheck read(ItemReader& in, SessionState& s, std::vector<CodeModule>& modules) {
    return readSessionFile(in, s, [&](long long k, const CodeModule& m) {
        if (k != static_cast<long long>(modules.size()) + 1) fuzz::fail("records out of order");
        decodeRecord(encodeRecord(m));  // must fit a work-file record
        modules.push_back(m);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    SessionState first;
    std::vector<CodeModule> modules;
    auto in = input.reader();
    if (read(*in, first, modules) != FileCheck::Good) return 0;
    if (static_cast<float>(modules.size()) != first.moduleCount) fuzz::fail("module count");

    std::string text = saved(first, modules);
    SessionState second;
    std::vector<CodeModule> again;
    ItemReader back(text);
    if (read(back, second, again) != FileCheck::Good) fuzz::fail("a saved session does not read back");
    fuzz::expectSameItems(text, saved(second, again));
    return 0;
}
