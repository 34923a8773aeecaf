// FILLARRA: the built-in model tables and the values a new session starts with.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

struct SessionState;

// Full fill of the tables (the menu texts come from the command table) for
// any request word but "RESTORE COEFF", which copies the built-in
// coefficients and sets the set name to "DEFAULT" only.
void fillModelTables(SessionState& state, std::string_view request, std::string& coefficientSetName);

// The values a new session starts with; with actionWord "NEW RUN" (Restart)
// only those that Restart resets, the tables and reference values stay.
void initialiseSessionState(SessionState& state);

// Development mode texts shown for factor 20 on the factors screen.
std::string modeCode(int mode);

}  // namespace zanto
