// The environmental factors screen on a fresh session, opened with scripted
// keys; its working values stay readable after the keys run out.
#pragma once

#include <string>
#include <vector>

#include "scenario.h"
#include "screens/factors_screen.h"

namespace zanto::test {

// DOWN from field 1 to the field, then the further keys.
inline std::vector<std::string> keysToField(int field, std::vector<std::string> more = {}) {
    std::vector<std::string> keys(static_cast<std::size_t>(field - 1), "DOWN");
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

struct FactorsScreen : Scenario {
    FactorsScreen() { initialise(); }
    bool open(const std::vector<std::string>& keys) {
        return call(keys, [this](Program& p) { editEnvironmentalFactors(p, values); });
    }
    std::string screen() const { return screenOf(*this); }
    static std::string screenOf(const Scenario& s) {
        std::string all;
        for (int r = 1; r <= 25; ++r) all += s.row(r) + "\n";
        return all;
    }
    FactorsScreenValues values;
};

}  // namespace zanto::test
