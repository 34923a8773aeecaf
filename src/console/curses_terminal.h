// The real terminal: ncursesw renders the cell model and decodes the
// terminal's key sequences into the raw PC key form.
#pragma once

#include <memory>
#include <string>

#include "console/terminal.h"

namespace zanto {

class CursesTerminal : public Terminal {
public:
    // Takes over the terminal (raw keys, no echo, keypad, colours).
    CursesTerminal();
    // Gives the terminal back as it was.
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void present(Console& console) override;
    std::string readRawKey() override;
    bool keyAvailable() override;

    // Restores the terminal now (idempotent); used before the program ends.
    void restore();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zanto
