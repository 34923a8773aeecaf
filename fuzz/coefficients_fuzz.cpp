// The coefficient file reader on any bytes; an accepted file saves and reads back.
#include <string>

#include "store/file_layouts.h"
#include "fuzz_common.h"

using namespace zanto;

namespace {

std::string saved(SessionState& s) {
    std::string text;
    writeCoefficientsFile(s, [&](const std::string& line) { text += line; });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    SessionState first;
    auto in = input.reader();
    // A refused input ends the run without a failure; only accepted files are held to the round
    // trip.
    if (readCoefficientsFile(*in, first) != FileCheck::Good) return 0;

    std::string text = saved(first);
    SessionState second;
    ItemReader back(text);
    if (readCoefficientsFile(back, second) != FileCheck::Good)
        fuzz::fail("a saved coefficient file does not read back");
    // Compares two saved texts, not the raw input, since the reader may accept spellings that the
    // writer would not produce.
    fuzz::expectSameItems(text, saved(second));
    return 0;
}
