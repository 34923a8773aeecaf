// FACTFILE: saving and loading factors files (.RFF) and coefficient files (.RCF).
#pragma once

namespace zanto {

struct Program;

// 1 save factors, 2 load factors, 3 save coefficients, 4 load coefficients.
void factorFileRequest(Program& program, int request);

}  // namespace zanto
