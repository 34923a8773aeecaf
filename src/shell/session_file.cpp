// The session data file (.RDF): the whole session with its module list.
#include "shell/session_file.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "screens/SELECTNA.h"
#include "app/data_file_io.h"
#include "store/file_layouts.h"
#include "store/file_descriptor.h"
#include "store/line_format.h"
#include "store/module_lines.h"
#include "store/replace_file.h"
#include "app/estimating.h"
#include "reports/phase_display.h"
#include "app/dialogue.h"
#include "core/errors.h"
#include "parallel/ordered_chunks.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

namespace {

// Module lines made at a time on one thread: some 11 KiB.
constexpr long long kModuleLinesPerChunk = 256;

// The lines of records 1 to `count`, made in chunks on several threads and
// written in order. A record that cannot be read (a work file shorter than
// the module count among them) takes the recovery's path as any file
// operation does, and a retry goes on from the first line not written; a
// full disk or a drive that is not ready while writing is handled by the
// writer, line by line.
void writeModuleLines(Program& program, WorkFile& work, long long count, DataFileWriter& out) {
    long long next = 1;  // the first record whose line is not written yet
    while (next <= count) {
        withRecovery(program, FailurePlace::SaveDataFile, [&] {
            work.withSharedReads(count, [&](const SharedModuleReads& reads, long long held) {
                const long long from = next;
                if (held < from) return;
                formatInOrder(
                    held - from + 1, kModuleLinesPerChunk,
                    [&](long long first, long long n, std::string& text) {
                        reads.read(from + first - 1, n,
                                   [&](long long, const CodeModule& m) { appendModuleLine(text, m); });
                    },
                    [&](std::string& text) {
                        out.writeLine(text);
                        next += std::min(kModuleLinesPerChunk, held - next + 1);
                    });
            });
        });
    }
}

// One run of the save command, from the name entry on.
void saveOnce(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    con.clearScreen();
    const std::optional<std::string> name = selectFileName(program, FileNameWay::Typed, "", ".RDF");
    if (!name) return;
    const std::string& fileName = *name;

    con.clearScreen();
    printAt(program, 10, 20, "OPENING THE DATA FILE");
    DataFileWriter out(program, program.pathOf(fileName), FailurePlace::SaveDataFile);
    messageBox(program, 5);
    printAt(program, 7, 32, "WRITING THE DATA");
    printAt(program, 8, 24, "-  -  -  PLEASE STAND BY  -  -  -");

    writeSessionHead(s, [&](const std::string& line) { out.writeLine(line); });
    const long long count = s.moduleCount > 0 ? static_cast<long long>(s.moduleCount) : 0;
    WorkFile& work = program.workFile;
    if (count > 0) withRecovery(program, FailurePlace::SaveDataFile, [&] { work.open(); });
    writeModuleLines(program, work, count, out);
    withRecovery(program, FailurePlace::SaveDataFile, [&] { work.close(); });
    out.commit();
    program.ownFiles.session = fileName;
    showChooseNextAction(program);
}

// The records of a loaded file go into a new work file, which takes the work
// file's place only once the whole file has been read and checked. It holds
// the loaded records only: nothing reads a record beyond the module count,
// so the old file's tail (which may be large) is not copied.
class StagedWorkFile {
public:
    explicit StagedWorkFile(Program& program) : program_(program) {}
    ~StagedWorkFile() {
        if (!temp_) return;
        try {
            temp_->close();
        } catch (const RuntimeFailure&) {
        }
    }

    void store(long long record, const CodeModule& module) {
        if (!temp_) prepare();
        withRecovery(program_, [&] { temp_->write(record, module); });
    }

    // All `count` module lines from `offset` of the data file at once, when
    // they are in the saved form; false leaves them to store(), which writes
    // every record again.
    bool storeAll(int dataFile, long long offset, long long count) {
        if (!temp_) prepare();
        return loadSavedModuleLines(dataFile, offset, count, *temp_);
    }

    // Puts the new file in place of the work file (when any record was stored).
    void swapIn() {
        if (!temp_) return;
        withRecovery(program_, [&] { temp_->close(); });
        // The work file is scratch: its name need not survive a crash.
        withRecovery(program_, [&] { replacement_->commitByExchange(); });
    }

private:
    void prepare() {
        WorkFile& work = program_.workFile;
        // Pending writes of the work file belong to the records kept.
        withRecovery(program_, [&] { work.close(); });
        // The new file keeps the old one's permissions, or takes a new work file's.
        replacement_ = withRecovery(program_, [&] {
            program_.faults.check(FaultPlace::DataFileOpen);
            return std::make_unique<ReplacementFile>(work.path(), 0644);
        });
        replacement_->closeDescriptor();
        temp_ = std::make_unique<WorkFile>(replacement_->temporaryPath(), &program_.faults);
        withRecovery(program_, [&] { temp_->open(); });
    }

    Program& program_;
    std::unique_ptr<ReplacementFile> replacement_;
    std::unique_ptr<WorkFile> temp_;
};

void refuseSessionFile(Program& program, const FileCheck& check) {
    const SessionState& s = program.state;
    program.console.clearScreen();
    messageBox(program, 7);
    if (check == FileCheck::Damaged) {
        showDamage(program, check);
        return;
    }
    if (check == FileCheck::UnusableModule) {
        // Columns 14 to 71 lie inside the frame: the module on one row, what
        // is wrong with it on the next.
        printAt(program, 8, 14, "THE DATA FILE HOLDS A MODULE THAT CANNOT BE ESTIMATED");
        printAt(program, 9, 14, ("line " + std::to_string(check.line) + ": " + check.module).substr(0, 58));
        printAt(program, 10, 14, check.fault.substr(0, 58));
        return;
    }
    printAt(program, 8, 14, "SORRY, THE DATA FILE WAS NOT CREATED BY ZANTO");
    printAt(program, 9, 14, s.versionText.substr(0, 11) + " AND CANNOT BE READ");
    printAt(program, 10, 14, "BY THIS PROGRAM.");
}

}  // namespace

void saveSessionFile(Program& program) {
    // A full disk while the file is written starts the command again.
    for (;;) {
        try {
            saveOnce(program);
            return;
        } catch (const RestartSave&) {
        }
    }
}

std::string rescueFileName(int n) {
    if (n <= 0) return "ZANTOSAV";
    std::string digits = std::to_string(n);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return std::string("ZANTOSAV").substr(0, 8 - std::min<std::size_t>(digits.size(), 8)) + digits;
}

std::string sessionHeadText(SessionState& s) {
    std::string head;
    writeSessionHead(s, [&](const std::string& line) { head += line; });
    return head;
}

std::string saveRescueSession(Program& program) {
    SessionState& s = program.state;
    // Nothing typed or loaded: there is nothing to keep, and an earlier
    // rescue in the folder must not be buried under an empty one.
    std::string head = sessionHeadText(s);
    if (head == program.untouchedSessionHead) return "zanto: nothing was typed or loaded, so no session was saved";
    std::filesystem::path path = program.pathOf(rescueFileName(0) + ".RDF");
    try {
        // The ordinary session format; no screen and no recovery, as nobody
        // is there to answer.
        ReplacementFile file(path);
        std::string bytes = std::move(head);
        const long long count = s.moduleCount > 0 ? static_cast<long long>(s.moduleCount) : 0;
        WorkFileSource modules(program.workFile);
        modules.forEachModule(count, [&](long long, const CodeModule& module) {
            appendModuleLine(bytes, module);
            if (bytes.size() >= 64 * 1024) {
                file.write(bytes);
                bytes.clear();
            }
        });
        file.write(bytes);
        file.sync();
        // The first free name of the series: a rescue never replaces a file,
        // not even an earlier rescue that was never loaded again.
        for (int n = 0; n <= kLastRescueNumber; ++n) {
            path = program.pathOf(rescueFileName(n) + ".RDF");
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0) continue;
            if (file.commitAsNew(path)) break;
        }
        if (!file.committed())
            return "zanto: the session could not be saved: every rescue name from ZANTOSAV.RDF on is taken in " +
                   program.folder.string();
    } catch (const RuntimeFailure& failure) {
        return "zanto: the session could not be saved in " + path.string() + ": " +
               (failure.systemError ? std::strerror(failure.systemError) : errorText(failure.code));
    }
    const std::string name = path.stem().string();
    return "zanto: the session was saved in " + path.string() + "; load " + name + " to go on with it";
}

bool loadSessionFile(Program& program) {
    SessionState& s = program.state;
    const std::optional<std::string> name = selectFileName(program, FileNameWay::Picked, "", "*.RDF");
    if (!name) {
        showChooseNextAction(program);
        return false;
    }
    const std::string& fileName = *name;

    showChooseNextAction(program);
    printAt(program, 8, 14, "           OPENING THE DATA FILE              ");
    DataFileReader file(program, program.pathOf(fileName));
    printAt(program, 8, 14, "           NOW READING THE DATA               ");
    printAt(program, 9, 14, "        -  -  PLEASE STAND BY  -  -           ");

    // The whole file is read and checked before the session or the work file
    // changes: a damaged file is refused like one of another version.
    ItemReader in([&](char* buffer, std::size_t capacity) { return file.fill(buffer, capacity); });
    SessionState staged = s;
    StagedWorkFile work(program);
    // A test's fault plan aims at the reads and writes of the item reader's
    // path: with one in force, every line goes that way.
    std::function<bool(long long, long long)> storeAll;
    if (program.faults.idle())
        storeAll = [&](long long offset, long long count) { return work.storeAll(file.descriptor(), offset, count); };
    FileCheck check = readSessionFile(
        in, staged, [&](long long record, const CodeModule& module) { work.store(record, module); }, storeAll);
    file.close();
    if (check != FileCheck::Good) {
        refuseSessionFile(program, check);
        return true;
    }
    work.swapIn();
    takeSessionFields(s, staged);
    program.ownFiles.session = fileName;

    program.console.clearScreen();
    runEstimate(program);
    showPhaseDisplay(program);
    throw ReturnToMenu{};
}

}  // namespace zanto
