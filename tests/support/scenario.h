// Scenario tests: a whole program on the virtual terminal, in a fresh folder,
// driven by scripted keys, with every cell, the printer text and the files
// readable afterwards.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "text/clock.h"
#include "text/printer.h"
#include "terminal/virtual_terminal.h"
#include "app/program.h"

namespace zanto::test {

struct Scenario {
    Scenario();

    TempFolder folder;
    VirtualTerminal terminal;
    MemoryPrinterSink printerSink;
    Printer printer{printerSink};
    FixedClock clock{2026, 12, 22, 14, 5, 9};
    std::unique_ptr<Program> program;

    // Outcome of the last run.
    bool exited = false;
    int exitStatus = 0;
    std::string exitReport;

    Program& p() { return *program; }
    SessionState& state() { return program->state; }

    // Runs the whole program from start-up with these keys (names such as
    // "RIGHT", "F2", "RETURN", "ESC", or literal text typed key by key) until
    // the keys run out or the program ends.
    Scenario& run(const std::vector<std::string>& keys);
    // Sets up the session as start-up does, without the menu loop.
    Scenario& initialise();
    // Runs one procedure with these keys, until it returns, unwinds to the
    // menu or the keys run out. Returns true when it returned normally.
    bool call(const std::vector<std::string>& keys, const std::function<void(Program&)>& procedure);

    // Screen row as 80 characters, and with trailing blanks removed.
    std::string row(int r) const;
    std::string rowTrimmed(int r) const;
    std::string text(int r, int c, int n) const;
    // True when every cell of the range is black on white.
    bool reverse(int r, int c, int n) const;
    int fg(int r, int c) const;
    int bg(int r, int c) const;
    std::string printed() const { return printerSink.text; }

    // Writes work-file records directly (1-based, in order) and sets moduleCount.
    void writeModules(const std::vector<CodeModule>& modules);
};

CodeModule newModule(const std::string& name, float low, float mostProbable, float high);
CodeModule adaptedModule(const std::string& name, float adsi, float dm, float cm, float im);

// Replaces code page 437 frame characters by plain ASCII (+ - |) for readable
// comparisons.
std::string asciiFrames(const std::string& text);

}  // namespace zanto::test
