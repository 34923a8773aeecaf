// The menu bar's commands in one table: the menu texts, dispatch and the
// menu-walk test all read it.
#pragma once

#include <span>
#include <string>

namespace zanto {

struct Program;

struct MenuTitle {
    const char* title;
};

struct Command {
    int menu;          // 1 to 9, in the order of the titles
    int item;          // 1 to 5 within the menu
    const char* text;  // the item as the menu bar shows it
    void (*run)(Program&);
};

std::span<const MenuTitle> menuTitles();
std::span<const Command> commands();

// The command of a menu item; nullptr for none.
const Command* findCommand(int menu, int item);

// The menu bar's texts from the table: the number of titles, the items of a
// menu, a title and an item as shown ("" past the end).
int menuCount();
int itemCount(int menu);
std::string menuTitleText(int menu);
std::string itemText(int menu, int item);

}  // namespace zanto
