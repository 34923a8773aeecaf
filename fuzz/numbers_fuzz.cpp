// The readers' and writers' quick number forms against the program's number
// rules: any text reads to the same value, any single writes the same text.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_common.h"

using namespace zanto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    float quick;
    if (quickNumber(text, quick)) {
        float rule = textToNumber(text);
        if (std::memcmp(&quick, &rule, sizeof quick) != 0) fuzz::fail("quick number differs from the rule");
    }
    if (size >= sizeof(float)) {
        float value;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) {
            std::string expected = numberText(value);
            if (!expected.empty() && expected[0] == ' ') expected.erase(0, 1);
            if (numberItem(value) != expected) fuzz::fail("number item differs from the number text");
        }
    }
    return 0;
}
