// The two-line menu bar on rows 23 and 24 and its key loop.
#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"
#include "console/keys.h"
#include "core/numbers.h"
#include "core/words.h"
#include "help/HELP.h"
#include "shell/ZANTO.h"
#include "shell/commands.h"

namespace zanto {

namespace {

int menuCount(const SessionState& s) { return static_cast<int>(textToNumber(s.menuCountText)); }

// The menu number is a float because callers pass menuIndex as the session holds it.
int itemCount(const SessionState& s, float menu) {
    return static_cast<int>(textToNumber(s.menuText(menu).itemCountText));
}

// The blank before the text is printed in normal colours, so the highlight covers the text alone.
// The colours are set back each time, so the next item starts out normal.
void printHighlighted(Console& con, const std::string& text, bool highlighted) {
    con.printItem(" ");
    if (highlighted) con.setColour(0, 15);
    con.printItem(text);
    con.setColour(15, 0);
}

// Title mode moves along the menu titles; Item mode moves along the items of the chosen menu.
enum class Mode { Title, Item };

// One pass of the loop from title mode; returns after a dispatched command.
void menuLoop(Program& program) {
    SessionState& s = program.state;
    Mode mode = Mode::Title;
    for (;;) {
        if (mode == Mode::Title) {
            drawMenuBar(program);
            readMenuKey(program);
            int n = menuCount(s);
            // This refers to the word that readMenuKey has just set. Words without a branch below,
            // such as Escape in title mode, only cause the bar to be drawn again.
            const std::string& word = s.actionWord;
            if (word == words::kAdd) {
                // Movement wraps at both ends: with nine titles, a step on from 9 gives 1 and a
                // step back from 1 gives 9.
                s.menuIndex = s.menuIndex + 1 > n ? 1 : s.menuIndex + 1;
            } else if (word == words::kSubtract) {
                s.menuIndex = s.menuIndex - 1 < 1 ? static_cast<float>(n) : s.menuIndex - 1;
            } else if (word == words::kSelect) {
                // menuItem is not reset here, so the last item number carries over to the new menu
                // until drawMenuItems checks it.
                mode = Mode::Item;
            } else if (word == words::kSearch) {
                int found = 0;
                // The first match wins, and 0 can stand for no match because menus count from 1.
                // The empty test must come before the look at the first character.
                for (int i = 1; i <= n && !found; ++i)
                    if (!s.menuText(i).title.empty() && s.menuText(i).title[0] == s.keyText[0]) found = i;
                if (found) {
                    s.menuIndex = static_cast<float>(found);
                    mode = Mode::Item;
                } else {
                    program.console.beep();
                    s.menuIndex = 1;
                }
            }
            continue;
        }

        drawMenuItems(program);
        readMenuKey(program);
        int m = itemCount(s, s.menuIndex);
        const std::string& word = s.actionWord;
        if (word == words::kEscape) {
            s.menuIndex = 1;
            s.menuItem = 1;
            mode = Mode::Title;
        } else if (word == words::kAdd) {
            s.menuItem = s.menuItem + 1 > m ? 1 : s.menuItem + 1;
        } else if (word == words::kSubtract) {
            s.menuItem = s.menuItem - 1 < 1 ? static_cast<float>(m) : s.menuItem - 1;
        } else if (word == words::kSelect) {
            dispatchCommand(program);
            // Returning makes runMenuBar start a new loop, so the bar comes back in title mode
            // after a command.
            return;
        } else if (word == words::kSearch) {
            int found = 0;
            for (int j = 1; j <= m && !found; ++j) {
                const std::string& item = s.menuText(s.menuIndex).items(j);
                if (!item.empty() && item[0] == s.keyText[0]) found = j;
            }
            if (found) {
                // A matching letter runs the item at once, without Return. The item number must be
                // stored first because dispatchCommand reads it from the session.
                s.menuItem = static_cast<float>(found);
                dispatchCommand(program);
                return;
            }
            program.console.beep();
            s.menuItem = 1;
        }
    }
}

}  // namespace

void drawMenuBar(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    con.setColour(15, 0);
    blankRow(program, 24);
    blankRow(program, 23);
    con.locate(23, 1);
    int n = menuCount(s);
    for (int i = 1; i <= n; ++i) printHighlighted(con, s.menuText(i).title, i == s.menuIndex);
    con.locate(24, 1);
    int m = itemCount(s, s.menuIndex);
    // Row 24 previews the items of the highlighted title, without a highlight of their own.
    for (int j = 1; j <= m; ++j) {
        con.printItem(" ");
        con.printItem(s.menuText(s.menuIndex).items(j));
    }
}

void drawMenuItems(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    con.setColour(15, 0);
    blankRow(program, 23);
    blankRow(program, 24);
    int m = itemCount(s, s.menuIndex);
    // An item number left from a longer menu goes back to 1: item 5 carried into Files, which has
    // three items, would otherwise highlight nothing.
    if (s.menuItem > m) s.menuItem = 1;
    con.locate(23, 1);
    for (int j = 1; j <= m; ++j) printHighlighted(con, s.menuText(s.menuIndex).items(j), j == s.menuItem);
}

// Turns one key into an action word for menuLoop and leaves the character in keyText for the
// letter search. Help and the two shortcuts do not return here: they throw ReturnToMenu, which
// runMenuBar catches to begin again in title mode.
void readMenuKey(Program& program) {
    SessionState& s = program.state;
    s.keyText = readRawKey(program);
    if (isExtendedKey(s.keyText)) {
        // An extended key carries its code in the second character; the first only marks it as
        // extended.
        int scan = static_cast<unsigned char>(s.keyText[1]);
        s.keyScanChar = s.keyText.substr(1);
        if (scan == 'M') {
            s.actionWord = words::kAdd;
            return;
        }
        if (scan == 'K') {
            s.actionWord = words::kSubtract;
            return;
        }
        if (scan == 59) {
            s.helpTopic = 35;
            showHelp(program, s.helpTopic);
            throw ReturnToMenu{};
        }
        if (scan == 127) {
            runShortcut(program, 5);
            throw ReturnToMenu{};
        }
        if (scan == 121) {
            runShortcut(program, 4);
            throw ReturnToMenu{};
        }
        s.actionWord = words::kOff;
        return;
    }
    // An empty key text counts as 0 and ends up as Off, which the menu loop ignores.
    int c = s.keyText.empty() ? 0 : static_cast<unsigned char>(s.keyText[0]);
    if (c == 9) {
        s.actionWord = words::kAdd;
    } else if (c == 13) {
        s.actionWord = words::kSelect;
        blankRow(program, 23);
        blankRow(program, 24);
    } else if (c >= 32 && c <= 122) {
        // Small letters become capitals to match the menu texts, as the search compares exactly:
        // 'f' is 102, less 32 gives 70, which is 'F'.
        if (c > 96) s.keyText = std::string(1, static_cast<char>(c - 32));
        s.actionWord = words::kSearch;
    } else if (c == 27) {
        s.actionWord = words::kEscape;
    } else {
        s.actionWord = words::kOff;
    }
}

// A normal return, ReturnToMenu and RestartSave all lead to a fresh menuLoop, so commands can
// leave from any depth by throwing. The menu position lives in the session and survives the
// restart.
void runMenuBar(Program& program) {
    for (;;) {
        try {
            menuLoop(program);
        } catch (const ReturnToMenu&) {
        } catch (const RestartSave&) {
        } catch (const RuntimeFailure& failure) {
            // A failure outside any retryable operation: the operation is gone,
            // so a retry simply returns to the menu.
            handleFailure(program, failure, FailurePlace::Elsewhere);
        }
    }
}

}  // namespace zanto
