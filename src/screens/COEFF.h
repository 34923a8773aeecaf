// COEFF: the equation coefficient editor.
#pragma once

#include <string>

namespace zanto {

struct Program;

void editCoefficients(Program& program, std::string& coefficientSetName);

}  // namespace zanto
