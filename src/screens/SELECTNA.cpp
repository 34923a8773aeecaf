// SELECTNA: file names, typed for every save and picked for every load from
// a listing of the current folder.
#include "screens/SELECTNA.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "terminal/keys.h"
#include "app/dialogue.h"
#include "core/errors.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

namespace {

// Plain ASCII ranges, so the result does not depend on the locale. Typing and listing share this
// test: a name with an underscore or hyphen is neither accepted for a save nor offered for a load.
bool isFileNameCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True for an empty text as well, so callers deal with that case themselves: enterFileName returns
// before it asks, and matchingFiles drops a file whose period comes first.
bool allFileNameCharacters(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isFileNameCharacter(static_cast<unsigned char>(c)); });
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The lengths are compared first, which keeps b[i] in range in the loop. "rdf" equals "RDF", while
// "RD" does not.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// ---- Name entry

// True when saving under the name replaces no file, or the session's own, or
// the user answers Y.
bool mayReplace(Program& program, const std::string& name, const std::string& extension) {
    std::error_code ec;
    // The comparison with the session's own name is exact, including upper and lower case. It
    // comes second, so it matters only when the file is already there.
    if (!std::filesystem::exists(program.pathOf(name), ec) || name == program.ownFiles.of(extension)) return true;
    program.console.setColour(kNormal);
    program.console.locate(17, 10);
    askKey(program, name + " already exists - replace it? (Y/[N])");
    return program.dialogue.answerKey == "Y";
}

// Asks until it has a usable name or an empty line. Both ways out clear the screen and restore the
// normal colour; a refused replacement or a bad name goes round again.
std::optional<std::string> enterFileName(Program& program, const std::string& extension) {
    Console& con = program.console;
    con.setColour(kNormal);
    con.clearScreen();
    printLinesAt(program, 8,
                 {"Please enter a filename (8 characters maximum with no extension).",
                  "The file will be saved in the current subdirectory (use the PATHNAME option",
                  "under the ENVIRONMENT menu to change the current subdirectory.",
                  "Hitting ENTER without entering anything will cancel this operation."});
    for (;;) {
        con.setColour(kReverse);
        // 23 reverse blanks from column 20 paint the entry field and wipe what the last round left
        // in it. The one-blank prompt starts at column 19, just before the field.
        printAt(program, 15, 20, std::string(23, ' '));
        con.locate(15, 19);
        std::string line = readLine(program, " ");
        if (line.empty()) {
            con.setColour(kNormal);
            con.clearScreen();
            return std::nullopt;
        }
        // The period is not an allowed character, so "JOB.RDF" is turned down here, while "JOB"
        // passes and gets its extension below.
        if (allFileNameCharacters(line)) {
            // A longer name is cut to eight characters, so two names may
            // give one file: replacing a file other than the session's own
            // is asked first, and N gives a new entry.
            std::string name = line.substr(0, 8) + extension;
            if (!mayReplace(program, name, extension)) {
                con.setColour(kNormal);
                // Row 17 is where mayReplace put its question; it has to go before the name is
                // asked for again.
                blankRow(program, 17);
                continue;
            }
            con.setColour(kNormal);
            con.clearScreen();
            return name;
        }
        // The message on row 14 stays in view during the next entry, because the top of the loop
        // repaints only row 15.
        con.beep();
        con.setColour(kReverse);
        printAt(program, 14, 10, "INVALID FILENAME SPECIFICATION  -  PLEASE REENTER");
        con.setColour(kNormal);
    }
}

// ---- The listing

constexpr int kHeadingLines = 4;
constexpr int kPageLines = 10;
// The heading takes rows 1 to 4 and the page rows 5 to 14, so kPageLines must stay equal to
// kLastRow - kFirstRow + 1, which is 14 - 5 + 1 = 10.
constexpr int kFirstRow = 5;
constexpr int kLastRow = 14;
// 8 name characters, a blank and 3 extension characters. Cells start 16 columns apart, at 1, 17,
// 33, 49 and 65; cellText, right, left and selectedName all count on these positions.
constexpr int kCellWidth = 12;
constexpr int kCellsPerLine = 5;

struct Listing {
    std::vector<std::string> heading;  // 4 lines
    std::vector<std::string> lines;    // entry lines, then the closing summary
    // Counts only the lines with file names. The summary always follows them, so lines is one
    // longer and never empty.
    std::size_t entryLines = 0;
};

// The summary is known by its wording alone, so this text must stay the same as the one
// makeListing builds.
bool isSummary(const std::string& line) { return line.find("bytes free") != std::string::npos; }

struct Entry {
    std::string name;
    std::string extension;
};

// The extension the pattern asks for: "*.RDF" and ".RDF" both give "RDF".
std::string patternExtension(const std::string& extension) {
    std::size_t dot = extension.rfind('.');
    return dot == std::string::npos ? extension : extension.substr(dot + 1);
}

// Files of the folder with the extension (in any case) whose names fit the
// listing: 1 to 8 letters or digits, a period, the extension. Sorted by name.
std::vector<Entry> matchingFiles(Program& program, const std::string& wanted) {
    return withRecovery(program, [&] {
        // The vector starts empty inside the lambda, so a repeated run of it would not add the
        // same files twice.
        std::vector<Entry> entries;
        std::error_code ec;
        std::filesystem::directory_iterator it(program.folder, ec);
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            // A separate error code for the type check: a single entry that cannot be examined is
            // skipped, whereas an error in ec would end the whole loop.
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            std::string file = it->path().filename().string();
            // The split is at the first period. "A.B.RDF" gives the extension "B.RDF" and is
            // passed over, and a period beyond index 8 means a name of more than 8 characters.
            std::size_t dot = file.find('.');
            if (dot == std::string::npos || dot == 0 || dot > 8) continue;
            std::string name = file.substr(0, dot);
            std::string ext = file.substr(dot + 1);
            if (!allFileNameCharacters(name) || !sameIgnoringCase(ext, wanted)) continue;
            entries.push_back({name, ext});
        }
        // Reached after a failed open as well as a failed step, since both leave their error in
        // ec. The names gathered so far are given up rather than shown as a complete list.
        if (ec) throw RuntimeFailure{errorCodeFromErrno(ec.value())};
        // Upper-case forms decide first. The exact name and then the extension break ties, so
        // "JOB" and "job", which can stand side by side where file names are case sensitive, come
        // in a fixed order.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            std::string ua = a.name, ub = b.name;
            std::transform(ua.begin(), ua.end(), ua.begin(), upper);
            std::transform(ub.begin(), ub.end(), ub.begin(), upper);
            if (ua != ub) return ua < ub;
            if (a.name != b.name) return a.name < b.name;
            return a.extension < b.extension;
        });
        return entries;
    });
}

// JOB with RDF becomes "JOB", 6 blanks, "RDF" and 4 blanks: 16 characters in all, with the
// extension at index 9, where selectedName looks for it.
std::string cellText(const Entry& e) {
    std::string cell = e.name;
    cell.resize(8, ' ');
    cell += ' ';
    cell += e.extension;
    cell.resize(kCellWidth + 4, ' ');
    return cell;
}

// The wide listing of the folder, kept in memory while the picker runs.
Listing makeListing(Program& program, const std::string& extension) {
    std::vector<Entry> entries = matchingFiles(program, patternExtension(extension));
    Listing listing;
    std::string folder = " Directory of " + program.folder.string();
    // 76 characters and three periods make 79, the longest heading that is let through uncut.
    if (folder.size() > 79) folder = folder.substr(0, 76) + "...";
    listing.heading = {"", folder, "", ""};
    // Each step takes one line of five cells: 12 files give lines of 5, 5 and 2. Only the last
    // line can be short, which left relies on.
    for (std::size_t i = 0; i < entries.size(); i += kCellsPerLine) {
        std::string line;
        for (std::size_t k = i; k < std::min(entries.size(), i + kCellsPerLine); ++k) line += cellText(entries[k]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        listing.lines.push_back(line);
    }
    // Must be taken before the summary is added, because showPage uses it to tell whether any
    // names remain.
    listing.entryLines = listing.lines.size();
    std::error_code ec;
    auto space = std::filesystem::space(program.folder, ec);
    // When the free space cannot be read, the summary shows 0 and the listing is still usable.
    unsigned long long freeBytes = ec ? 0 : space.available;
    std::string count = std::to_string(entries.size());
    std::string bytes = std::to_string(freeBytes);
    // The count is right-aligned in 9 columns and the bytes in 12: 12 files print as 7 blanks and
    // "12". A number too wide for its place just makes the line longer, with at least one blank
    // kept before the bytes.
    listing.lines.push_back(std::string(count.size() < 9 ? 9 - count.size() : 0, ' ') + count + " File(s)" +
                            std::string(bytes.size() < 12 ? 12 - bytes.size() : 1, ' ') + bytes + " bytes free");
    return listing;
}

// ---- The picker

class Picker {
public:
    Picker(Program& program, Listing listing)
        : program_(program), con_(program.console), listing_(std::move(listing)) {}

    // Runs the picker; true with the chosen file name, false when cancelled
    // or when no file matches.
    bool run(const std::string& path, std::string& fileName) {
        // Nothing is blanked on rows 5 to 14 here, so the screen must already be clear, as
        // pickFileName leaves it. Old text on row 5 would be taken for a file name.
        showHeading();
        showPage();
        // Without matches the listing holds only the summary, which showPage does not print. The
        // first cell is then blank and startPage reports it.
        if (!startPage()) return noFiles(path);
        for (;;) {
            switch (readKey(program_, KeyVariant::Picker)) {
                case Key::Right:
                case Key::Tab: right(); break;
                case Key::Left:
                case Key::ShiftTab: left(); break;
                case Key::Up:
                    if (row_ == kFirstRow) {
                        con_.beep();
                    } else {
                        moveTo(row_ - 1, column_);
                    }
                    break;
                case Key::Down:
                    // The row test comes first, so the row below the page is never read. A blank
                    // cell below also turns the page.
                    if (row_ == kLastRow || !moveTo(row_ + 1, column_)) nextPage();
                    break;
                case Key::Home: moveTo(kFirstRow, 1); break;
                case Key::PageDown: nextPage(); break;
                case Key::PageUp:
                    // Goes to the first page of the listing from wherever the picker is, not to
                    // the page before.
                    next_ = 0;
                    showHeading();
                    blankPage();
                    showPage();
                    startPage();
                    break;
                case Key::Return: fileName = selectedName(); return true;
                case Key::Escape: return false;
                default: break;
            }
        }
    }

private:
    // The screen itself serves as the table of cells. Whatever stands on rows 5 to 14 can be
    // selected, so nothing else may be printed there while the picker runs.
    std::string cellAt(int row, int column) { return con_.screenText(row, column, kCellWidth); }
    static bool blank(const std::string& cell) { return cell.find_first_not_of(' ') == std::string::npos; }

    void showHeading() {
        con_.setColour(kNormal);
        for (int i = 0; i < kHeadingLines; ++i) {
            blankRow(program_, i + 1);
            printAt(program_, i + 1, 1, listing_.heading[static_cast<std::size_t>(i)]);
        }
    }

    // Needed before a new page is shown: showPage prints only the lines it has, and after a
    // shorter page the old names below would still be selectable.
    void blankPage() {
        con_.setColour(kNormal);
        for (int r = kFirstRow; r <= kLastRow; ++r) blankRow(program_, r);
    }

    // Reads up to 10 listing lines onto rows 5 to 14; at the end of the
    // listing the next page is the first again. A page would hold only the
    // closing summary when the entries fill the pages exactly: the first
    // page comes instead.
    void showPage() {
        con_.setColour(kNormal);
        // With 50 files there are 10 entry lines and the summary. The first page leaves next_ at
        // 10, which is not the end of the 11 lines, so this test brings the first page back.
        if (next_ >= listing_.entryLines && listing_.entryLines > 0) next_ = 0;
        int row = kFirstRow;
        for (int n = 0; n < kPageLines && next_ < listing_.lines.size(); ++n) {
            const std::string& line = listing_.lines[next_++];
            // The summary is read but takes no row. Passing over it still moves next_ to the end,
            // so the test after the loop wraps to the first page.
            if (isSummary(line)) continue;
            printAt(program_, row++, 1, line);
        }
        if (next_ >= listing_.lines.size()) next_ = 0;
    }

    // The first cell of the page becomes current; false when it is blank.
    bool startPage() {
        row_ = kFirstRow;
        column_ = 1;
        current_ = cellAt(row_, column_);
        previous_ = current_;
        if (blank(current_)) return false;
        con_.setColour(kReverse);
        printAt(program_, row_, column_, current_);
        con_.setColour(kNormal);
        return true;
    }

    // next_ already points past the page on screen, so showing again is enough to advance. A
    // listing of one page comes back with the highlight on its first cell.
    void nextPage() {
        blankPage();
        showPage();
        startPage();
    }

    // Moves the highlight to a cell unless that cell is blank.
    bool moveTo(int row, int column) {
        // The target is read before anything changes, so a refusal leaves the highlight and the
        // position as they were. The old cell must be reprinted in normal colour while row_ and
        // column_ still point to it.
        std::string target = cellAt(row, column);
        if (blank(target)) return false;
        con_.setColour(kNormal);
        printAt(program_, row_, column_, current_);
        previous_ = current_;
        row_ = row;
        column_ = column;
        current_ = target;
        con_.setColour(kReverse);
        printAt(program_, row_, column_, current_);
        con_.setColour(kNormal);
        return true;
    }

    // A blank cell to the right, after a short last line, turns the page. From column 65 the
    // highlight goes to the start of the next row, and if that row is empty, to the first cell of
    // the same page.
    void right() {
        if (column_ < 65) {
            if (!moveTo(row_, column_ + 16)) nextPage();
        } else if (row_ == kLastRow) {
            nextPage();
        } else if (!moveTo(row_ + 1, 1)) {
            moveTo(kFirstRow, 1);
        }
    }

    void left() {
        if (column_ > 1) {
            moveTo(row_, column_ - 16);
        } else if (row_ == kFirstRow) {
            con_.beep();
        } else {
            // Column 65 of the row above is filled, since every line but the last holds five
            // cells.
            moveTo(row_ - 1, 65);
        }
    }

    // NAME.EXT from the cell: 8 name characters, a period, 3 extension
    // characters, blanks removed.
    std::string selectedName() const {
        // "JOB", 6 blanks and "RDF" becomes "JOB     .RDF" and, without blanks, "JOB.RDF". The
        // second substr needs a cell of at least 9 characters.
        std::string name = current_.substr(0, 8) + "." + current_.substr(kCellWidth - 3, 3);
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    }

    // Always returns false, so that run can pass it on as a cancelled choice once the user has
    // seen the message.
    bool noFiles(const std::string& path) {
        con_.clearScreen();
        messageBox(program_, 5);
        con_.setColour(kReverse);
        printAt(program_, 8, 24, "There were no files in the pathname " + path);
        con_.setColour(kNormal);
        printAt(program_, 9, 24, "Please hit any key to continue.");
        waitForAnyKey(program_);
        return false;
    }

    Program& program_;
    Console& con_;
    Listing listing_;
    std::size_t next_ = 0;  // listing line the next page starts with
    int row_ = kFirstRow;
    int column_ = 1;
    // Text of the highlighted cell: moveTo reprints it in normal colour when the highlight leaves,
    // and selectedName builds the result from it.
    std::string current_;
    std::string previous_;
};

// The path appears only in the message for an empty result; the files come from program.folder.
std::optional<std::string> pickFileName(Program& program, const std::string& path, const std::string& extension) {
    Console& con = program.console;
    con.setColour(kNormal);
    con.clearScreen();
    // The instructions start at row 18, below the last page row, so blankPage never wipes them.
    printLinesAt(program, 18,
                 {"Use the cursor and tab keys to move between fields.  Select a file name by",
                  "hitting the ENTER key when ready.  Hit the 'ESCape' key when ready to exit.",
                  "Exiting without selecting a file name will cancel this operation."});
    Picker picker(program, makeListing(program, extension));
    std::string fileName;
    const bool picked = picker.run(path, fileName);
    con.setColour(kNormal);
    if (!picked) return std::nullopt;
    return fileName;
}

}  // namespace

// For a typed name the extension is appended as given and must start with its period. A pattern
// such as "*.RDF" suits only the picker, which cuts it at the period.
std::optional<std::string> selectFileName(Program& program, FileNameWay way, const std::string& path,
                                          const std::string& extension) {
    std::optional<std::string> name =
        way == FileNameWay::Typed ? enterFileName(program, extension) : pickFileName(program, path, extension);
    program.console.setColour(kNormal);
    return name;
}

}  // namespace zanto
