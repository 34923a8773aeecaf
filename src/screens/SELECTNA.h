// File names: typed for every save, picked from a listing for every load.
#pragma once

#include <optional>
#include <string>

namespace zanto {

struct Program;

// A name typed (every save) or picked from a listing (every load), with its
// extension ".RDF", ".RFF", ".RCF" (or "*.RDF" for the picker). Nothing when
// the user cancelled or no file was found.
enum class FileNameWay { Typed, Picked };
std::optional<std::string> selectFileName(Program& program, FileNameWay way, const std::string& path,
                                          const std::string& extension);

}  // namespace zanto
