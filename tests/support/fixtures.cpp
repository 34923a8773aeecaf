/*
 * Gives tests a scratch folder with whole-file access by bare name, and builds the blank-padded
 * lines that screens are compared with. The folder methods join a name to the one path set at
 * construction, which goes with the object. Lines built from columns go through placed, and
 * screenRow then brings them to 80 characters.
 */
#include "fixtures.h"

#include <fstream>
#include <random>
#include <sstream>

namespace zanto::test {

TempFolder::TempFolder() {
    std::random_device rd;
    for (;;) {
        auto candidate =
            std::filesystem::temp_directory_path() / ("zanto-test-" + std::to_string(rd()) + std::to_string(rd()));
        // create_directory returns false without throwing when the folder already exists, so a
        // name clash only leads to another draw and path_ is a folder made here.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            break;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The overload with an error_code reports failure without a filesystem_error, which must not
    // escape a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::read(const std::string& name) const { return readFile(path_ / name); }

void TempFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
}

bool TempFolder::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::set<std::string> TempFolder::entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.insert(e.path().filename().string());
    return names;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string rightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string placed(std::initializer_list<std::pair<int, std::string>> items) {
    std::string line;
    for (const auto& [column, text] : items) {
        std::size_t start = static_cast<std::size_t>(column - 1);
        // Growing only, never shrinking, lets items come in any column order: {1, "AB"} then {5,
        // "C"} has start 4, grows to 5 and gives AB, two blanks, C.
        if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
        line.replace(start, text.size(), text);
    }
    return line;
}

std::string screenRow(std::initializer_list<std::pair<int, std::string>> items) { return screenRow(placed(items)); }

std::string screenRow(const std::string& text) {
    std::string line = text;
    // Also cuts a text longer than 80.
    line.resize(80, ' ');
    return line;
}

std::string right(std::size_t width, const std::string& text) {
    // The comparison keeps the unsigned subtraction from wrapping; a text wider than the field
    // comes back whole.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

}  // namespace zanto::test
