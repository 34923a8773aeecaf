// Shared by the subcommands' fuzz targets: a private folder for the files a
// run reads and writes, and the property that no output holds a number that
// is none.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "fuzz_common.h"

namespace zanto::fuzz {

// A folder of the process's own in the temporary folder, made once.
inline const std::string& privateFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/zanto-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

inline std::string putFile(const std::string& name, std::string_view bytes) {
    const std::string path = privateFolder() + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// "inf" or "nan" as a word of its own (printf's text for a number that is
// none), outside the texts of the input itself.
inline bool holdsNoNumber(std::string_view text) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::string_view word : {"inf", "nan"}) {
        for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
            const bool before = at > 0 && letter(text[at - 1]);
            const bool after = at + 3 < text.size() && letter(text[at + 3]);
            if (!before && !after) return true;
        }
    }
    return false;
}

// An input whose own texts could bring the words into an output.
inline bool mayHoldTheWords(std::string_view input) {
    return input.find("inf") != std::string_view::npos || input.find("nan") != std::string_view::npos;
}

}  // namespace zanto::fuzz
