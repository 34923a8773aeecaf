// The two-line menu bar on rows 23 and 24 and its key loop.
#include <functional>
#include <string>

#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"
#include "terminal/keys.h"
#include "shell/command_table.h"
#include "help/HELP.h"
#include "shell/ZANTO.h"
#include "shell/commands.h"

namespace zanto {

namespace {

// The help page of the menu bar.
constexpr int kMenuBarHelpTopic = 35;

// The blank goes out before the colour changes, so the highlight covers the text alone. The normal
// colour is set again for whatever is printed next.
void printHighlighted(Console& con, const std::string& text, bool highlighted) {
    con.printItem(" ");
    if (highlighted) con.setColour(kReverse);
    con.printItem(text);
    con.setColour(kNormal);
}

// The title or item whose first letter is the key's, upper-cased; 0 for none.
int startingWith(const std::string& rawKey, int count, const std::function<std::string(int)>& text) {
    // The casts to unsigned char keep bytes above 127 from turning negative. Only the key is
    // upper-cased ('e', 101, becomes 'E', 69), so a menu text must begin with a capital to be
    // found by its letter.
    int c = rawKey.empty() ? 0 : static_cast<unsigned char>(rawKey[0]);
    if (c > 96) c -= 32;
    for (int i = 1; i <= count; ++i) {
        const std::string t = text(i);
        if (!t.empty() && static_cast<unsigned char>(t[0]) == c) return i;
    }
    return 0;
}

enum class Mode { Title, Item };

// One pass of the loop from title mode; returns after a dispatched command.
void menuLoop(Program& program) {
    Dialogue& d = program.dialogue;
    Mode mode = Mode::Title;
    for (;;) {
        if (mode == Mode::Title) {
            drawMenuBar(program);
            const int n = menuCount();
            switch (readMenuKey(program)) {
                case Key::Right:
                // Both ends wrap: with nine titles, Right on 9 gives 10, which is past the end and
                // becomes 1, and Left on 1 gives 9.
                case Key::Tab: d.menuIndex = d.menuIndex + 1 > n ? 1 : d.menuIndex + 1; break;
                case Key::Left: d.menuIndex = d.menuIndex - 1 < 1 ? n : d.menuIndex - 1; break;
                case Key::Return: mode = Mode::Item; break;
                case Key::Char:
                    if (int found = startingWith(d.rawKey, n, menuTitleText)) {
                        d.menuIndex = found;
                        mode = Mode::Item;
                    } else {
                        // A letter that starts no title beeps and moves the highlight back to the
                        // first title.
                        program.console.beep();
                        d.menuIndex = 1;
                    }
                    break;
                default: break;
            }
            continue;
        }

        drawMenuItems(program);
        const int m = itemCount(d.menuIndex);
        switch (readMenuKey(program)) {
            case Key::Escape:
                d.menuIndex = 1;
                d.menuItem = 1;
                mode = Mode::Title;
                break;
            case Key::Right:
            case Key::Tab: d.menuItem = d.menuItem + 1 > m ? 1 : d.menuItem + 1; break;
            case Key::Left: d.menuItem = d.menuItem - 1 < 1 ? m : d.menuItem - 1; break;
            case Key::Return: dispatchCommand(program); return;
            case Key::Char:
                // A matching letter runs the item at once, without Return: in the Files menu, 'l'
                // finds item 2 and loads a data file.
                if (int found = startingWith(d.rawKey, m, [&](int j) { return itemText(d.menuIndex, j); })) {
                    d.menuItem = found;
                    dispatchCommand(program);
                    return;
                }
                program.console.beep();
                d.menuItem = 1;
                break;
            default: break;
        }
    }
}

}  // namespace

void drawMenuBar(Program& program) {
    const Dialogue& d = program.dialogue;
    Console& con = program.console;
    con.setColour(kNormal);
    blankRow(program, 24);
    blankRow(program, 23);
    con.locate(23, 1);
    for (int i = 1; i <= menuCount(); ++i) printHighlighted(con, menuTitleText(i), i == d.menuIndex);
    con.locate(24, 1);
    // Row 24 previews the items of the highlighted title, none of them highlighted, as no item is
    // being chosen yet.
    for (int j = 1; j <= itemCount(d.menuIndex); ++j) {
        con.printItem(" ");
        con.printItem(itemText(d.menuIndex, j));
    }
}

void drawMenuItems(Program& program) {
    Dialogue& d = program.dialogue;
    Console& con = program.console;
    con.setColour(kNormal);
    blankRow(program, 23);
    blankRow(program, 24);
    const int m = itemCount(d.menuIndex);
    // menuItem survives a change of menu and may be too large for the new one: item 5 of
    // Environment becomes item 1 in Files, which has three.
    if (d.menuItem > m) d.menuItem = 1;
    con.locate(23, 1);
    for (int j = 1; j <= m; ++j) printHighlighted(con, itemText(d.menuIndex, j), j == d.menuItem);
}

Key readMenuKey(Program& program) {
    const Key key = readKey(program, KeyVariant::MenuBar);
    switch (key) {
        // Throwing abandons the current pass of menuLoop in either mode, so after help or a
        // shortcut runMenuBar starts again in title mode and redraws the bar.
        case Key::F1: showHelp(program, kMenuBarHelpTopic); throw ReturnToMenu{};
        case Key::Alt8: runShortcut(program, MiscItem::EquationsSaved); throw ReturnToMenu{};
        case Key::Alt2: runShortcut(program, MiscItem::ChangeEquations); throw ReturnToMenu{};
        case Key::Return:
            blankRow(program, 23);
            blankRow(program, 24);
            break;
        default: break;
    }
    return key;
}

// Each command ends in one of two ways, a plain return from menuLoop or an exception. The first
// two handlers are empty because a new pass is all that is needed. Exceptions of other types, such
// as the StopRequested that runProgram catches, pass through and end the loop.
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
