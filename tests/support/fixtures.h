// Small helpers every kind of test shares: a temporary folder, whole files,
// trimmed text, key lists, lines built from column positions and the screen
// texts that many tests wait for. Nothing here knows the program.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zanto::test {

// The title on the title screen and the menu bar's titles, as shown.
inline const std::string kTitle = " Z   A   N   T   O ";
inline const std::string kMenuTitles = " Files Reports Environment Constraints Misc Displays Sloc Begin Quit";

// A temporary folder removed at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    bool exists(const std::string& name) const;
    // Names of everything in the folder.
    std::set<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// The text without its trailing blanks.
std::string rightTrimmed(std::string text);

// Two key lists, one after the other.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b);

// Texts placed at 1-based columns; the line ends after the last character.
std::string placed(std::initializer_list<std::pair<int, std::string>> items);

// The same padded to a whole screen row.
std::string screenRow(std::initializer_list<std::pair<int, std::string>> items);
std::string screenRow(const std::string& text);

// Text right-aligned in a field of the given width.
std::string right(std::size_t width, const std::string& text);

}  // namespace zanto::test
