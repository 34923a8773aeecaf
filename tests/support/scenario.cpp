/*
 * Runs a whole program or a single procedure against scripted keys and records how it ended. The
 * keys are queued on the terminal first; running out of them arrives as an exception and is a
 * normal end, while ProgramExit fills the outcome fields. The screen readers then look at the
 * program's console as the run left it.
 */
#include "scenario.h"

#include "screens/factors_screen.h"
#include "shell/ZANTO.h"
#include "core/errors.h"

namespace zanto::test {

// The members passed here are declared before program, so they are built before it and destroyed
// after it; keep that order.
Scenario::Scenario() : program(std::make_unique<Program>(terminal, printer, clock, folder.path())) {}

Scenario& Scenario::run(const std::vector<std::string>& keys) {
    terminal.push(keys);
    try {
        startProgram(*program);
    } catch (const ScriptEnded&) {
    } catch (const ProgramExit& e) {
        exited = true;
        exitStatus = e.status;
        exitReport = e.report;
    }
    return *this;
}

Scenario& Scenario::initialise() {
    initialiseSession(*program);
    return *this;
}

bool Scenario::call(const std::vector<std::string>& keys, const std::function<void(Program&)>& procedure) {
    terminal.push(keys);
    try {
        procedure(*program);
        // Reached only on a normal return. The three exceptions below give false, and others go on
        // to the test.
        return true;
    } catch (const ScriptEnded&) {
    } catch (const ReturnToMenu&) {
    } catch (const ProgramExit& e) {
        exited = true;
        exitStatus = e.status;
        exitReport = e.report;
    }
    return false;
}

std::string Scenario::row(int r) const { return program->console.rowText(r); }

std::string Scenario::rowTrimmed(int r) const { return rightTrimmed(row(r)); }

std::string Scenario::text(int r, int c, int n) const { return program->console.screenText(r, c, n); }

bool Scenario::reverse(int r, int c, int n) const {
    for (int i = 0; i < n; ++i) {
        const Cell& cell = program->console.cell(r, c + i);
        if (cell.fg != 0 || cell.bg != 15) return false;
    }
    return true;
}

int Scenario::fg(int r, int c) const { return program->console.cell(r, c).fg; }
int Scenario::bg(int r, int c) const { return program->console.cell(r, c).bg; }

void Scenario::writeModules(const std::vector<CodeModule>& modules) {
    WorkFile file(folder.path() / "WORKLOC.CDE");
    file.recreate();
    for (std::size_t i = 0; i < modules.size(); ++i) file.write(static_cast<long long>(i + 1), modules[i]);
    file.close();
    program->state.moduleCount = static_cast<float>(modules.size());
}

CodeModule newModule(const std::string& name, float low, float mostProbable, float high) {
    // The last figure is a weighted mean: 6, 9 and 18 give (6 + 36 + 18) / 6 = 10.
    return CodeModule{1, name, low, mostProbable, high, (low + 4 * mostProbable + high) / 6};
}

CodeModule adaptedModule(const std::string& name, float adsi, float dm, float cm, float im) {
    return CodeModule{2, name, adsi, dm, cm, im};
}

std::string asciiFrames(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        // Where char is signed, these codes would be negative and match none of the numbers below.
        // Each replacement is one byte for one, so columns stay in place.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == 201 || c == 187 || c == 200 || c == 188) ch = '+';
        if (c == 205) ch = '-';
        if (c == 186) ch = '|';
    }
    return out;
}

}  // namespace zanto::test
