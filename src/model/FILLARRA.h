// The built-in model tables and their defaults.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

struct Program;

// Full fill for any request word but "RESTORE COEFF"; "RESTORE COEFF" copies
// the built-in coefficients and sets the set name to "DEFAULT" only.
void fillModelTables(Program& program, std::string_view request, std::string& coefficientSetName);

// Development mode texts shown for factor 20 on the factors screen.
std::string modeCode(int mode);

}  // namespace zanto
