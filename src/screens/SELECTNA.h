// File names: typed for every save, picked from a listing for every load.
#pragma once

#include <string>

namespace zanto {

struct Program;

// request 1 name entry, 2 picker. result 0 a name was obtained, -1 cancelled
// or no file found. extension ".RDF", ".RFF", ".RCF" (or "*.RDF" for the picker).
void selectFileName(Program& program, int request, const std::string& path, std::string& fileName,
                    float& result, const std::string& extension);

}  // namespace zanto
