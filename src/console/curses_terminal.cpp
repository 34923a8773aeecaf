// Minimal backend until the full terminal layer lands.
#include "console/curses_terminal.h"

#include <curses.h>

#include "console/console.h"

namespace zanto {

struct CursesTerminal::Impl {
    bool active = false;
};

CursesTerminal::CursesTerminal() : impl_(std::make_unique<Impl>()) {
    initscr();
    ::raw();
    noecho();
    // With keypad on, getch returns one code such as KEY_UP for an arrow key, which the switch in
    // readRawKey relies on.
    keypad(stdscr, TRUE);
    impl_->active = true;
}

CursesTerminal::~CursesTerminal() { restore(); }

void CursesTerminal::restore() {
    // The flag pairs one endwin with the constructor's initscr, so an early call followed by the
    // destructor's ends curses once.
    if (impl_ && impl_->active) {
        endwin();
        impl_->active = false;
    }
}

void CursesTerminal::present(Console& console) {
    for (int r = 1; r <= Console::kRows; ++r)
        for (int c = 1; c <= Console::kColumns; ++c) {
            unsigned char ch = console.screenChar(r, c);
            // Cells count from 1 and curses from 0; bytes outside printable ASCII, such as 200,
            // show as '#'.
            mvaddch(r - 1, c - 1, ch >= 32 && ch < 127 ? ch : '#');
        }
    refresh();
    console.takeBells();
}

std::string CursesTerminal::readRawKey() {
    int k = getch();
    switch (k) {
        case KEY_UP: return raw::up;
        case KEY_DOWN: return raw::down;
        case KEY_LEFT: return raw::left;
        case KEY_RIGHT: return raw::right;
        default: break;
    }
    // Enter can arrive as a line feed (10), which decodeKey would turn into OFF; it takes 13 for
    // RETURN.
    if (k == '\n') k = '\r';
    return std::string(1, static_cast<char>(k));
}

bool CursesTerminal::keyAvailable() { return false; }

}  // namespace zanto
