// FILLARRA: the built-in model tables and the values a new session starts with.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

struct SessionState;

// Which tables a fill writes: all of them, or the built-in coefficients
// only (the coefficient editor's F3), which also set the set name to
// "DEFAULT".
enum class TableFill { Whole, CoefficientsOnly };
void fillModelTables(SessionState& state, TableFill fill, std::string& coefficientSetName);

// The values a new session starts with; after a Restart only those that
// Restart resets, the tables and reference values stay.
enum class Restart { No, KeepTables };
void initialiseSessionState(SessionState& state, Restart restart = Restart::No);

// Development mode texts shown for factor 20 on the factors screen.
std::string modeCode(int mode);

}  // namespace zanto
