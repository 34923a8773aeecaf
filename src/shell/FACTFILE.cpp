// FACTFILE: the commands that save and load factors files (.RFF) and
// coefficient files (.RCF).
#include "shell/FACTFILE.h"

#include <functional>
#include <string>

#include "screens/SELECTNA.h"
#include "app/data_file_io.h"
#include "store/file_layouts.h"
#include "store/line_format.h"
#include "app/dialogue.h"
#include "app/program.h"

namespace zanto {

namespace {

using Writer = std::function<void(SessionState&, const LineSink&)>;
using Reader = std::function<FileCheck(ItemReader&, SessionState&)>;
using Taker = std::function<void(SessionState&, SessionState&)>;

void showWritingNotice(Program& program) {
    program.console.clearScreen();
    messageBox(program, 5);
    printAt(program, 7, 32, "WRITING THE DATA");
    printAt(program, 8, 24, "-  -  -  PLEASE STAND BY  -  -  -");
}

// Damaged is the one result with its own text; whatever else the caller passes gets the version
// message. The wait for a key at the end keeps the message on the screen until the user has seen
// it.
void refuseFile(Program& program, const FileCheck& check) {
    program.console.clearScreen();
    messageBox(program, 7);
    if (check == FileCheck::Damaged) {
        showDamage(program, check);
        printAt(program, 10, 14, "HIT ANY KEY TO CONTINUE.");
    } else {
        printAt(program, 8, 14, "SORRY, THE DATA FILE WAS NOT CREATED BY ZANTO");
        printAt(program, 9, 14, program.state.versionText + " AND CANNOT BE READ");
        printAt(program, 10, 14, "BY THIS PROGRAM. HIT ANY KEY TO CONTINUE.");
    }
    waitForAnyKey(program);
}

// Name entry, then the file written beside the old one and put in its place.
// False when the user cancelled.
bool saveFile(Program& program, const std::string& extension, const Writer& write) {
    program.console.clearScreen();
    const std::optional<std::string> name = selectFileName(program, FileNameWay::Typed, "", extension);
    if (!name) return false;
    const std::string& fileName = *name;
    DataFileWriter out(program, program.pathOf(fileName), FailurePlace::Elsewhere);
    showWritingNotice(program);
    // The session's name for its own file changes only after commit() has returned, so an
    // exception while writing or committing leaves the earlier name in ownFiles.
    write(program.state, [&](const std::string& line) { out.writeLine(line); });
    out.commit();
    program.ownFiles.of(extension) = fileName;
    return true;
}

// Picker, then the whole file read and checked before the session takes its
// values; a file of another version or a damaged one is refused.
void loadFile(Program& program, const std::string& extension, const Reader& read, const Taker& take) {
    Console& con = program.console;
    con.setColour(kNormal);
    con.clearScreen();
    con.locate(1, 1);
    const std::optional<std::string> name = selectFileName(program, FileNameWay::Picked, "", extension);
    if (!name) return;
    const std::string& fileName = *name;
    DataFileReader file(program, program.pathOf(fileName));
    // The item reader pulls its bytes through this lambda, which refers to `file`, so the file
    // must stay open until read() has returned.
    ItemReader in([&](char* buffer, std::size_t capacity) { return file.fill(buffer, capacity); });
    // The reader fills a copy of the session. A refused file therefore returns with program.state
    // untouched, and fields that the reader does not set keep their present values in the copy.
    SessionState staged = program.state;
    FileCheck check = read(in, staged);
    file.close();
    if (check != FileCheck::Good) {
        refuseFile(program, check);
        return;
    }
    // The taker receives the live session first and the checked copy second. Each kind of file
    // passes its own taker, so reader and taker must be changed together when a field joins the
    // format.
    take(program.state, staged);
    program.ownFiles.of(extension) = fileName;
}

}  // namespace

void factorFileRequest(Program& program, FactorFileRequest request) {
    switch (request) {
        // The result is dropped here, and loadFile returns none, so for these requests the caller
        // cannot tell a cancelled choice from a finished one and goes on the same way after both.
        case FactorFileRequest::SaveFactors: saveFile(program, ".RFF", writeFactorsFile); break;
        case FactorFileRequest::LoadFactors: loadFile(program, ".RFF", readFactorsFile, takeFactorsFields); break;
        case FactorFileRequest::SaveCoefficients:
            if (saveFile(program, ".RCF", writeCoefficientsFile)) showChooseNextAction(program);
            break;
        case FactorFileRequest::LoadCoefficients:
            loadFile(program, ".RCF", readCoefficientsFile, takeCoefficientsFields);
            break;
    }
}

}  // namespace zanto
