// FACTFILE: saving and loading factors files (.RFF) and coefficient files (.RCF).
#pragma once

namespace zanto {

struct Program;

enum class FactorFileRequest { SaveFactors, LoadFactors, SaveCoefficients, LoadCoefficients };
void factorFileRequest(Program& program, FactorFileRequest request);

}  // namespace zanto
