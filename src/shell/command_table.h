// The menu bar's commands in one table: the menu texts, dispatch and the
// menu-walk test all read it.
#pragma once

#include <span>

namespace zanto {

struct Program;
struct SessionState;

struct MenuTitle {
    const char* title;
};

struct Command {
    int menu;  // 1 to 9, in the order of the titles
    int item;  // 1 to 5 within the menu
    const char* text;  // the item as the menu bar shows it
    void (*run)(Program&);
};

std::span<const MenuTitle> menuTitles();
std::span<const Command> commands();

// The command of a menu item; nullptr for none.
const Command* findCommand(int menu, int item);

// menuCountText and menuText (titles, item counts, items) from the table.
void fillMenuTexts(SessionState& state);

}  // namespace zanto
