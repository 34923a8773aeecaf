// What the subcommands read, as the real binary meets it: a FIFO or a device
// in the place of any file they are given (on the command line, in a
// calibration history's session column), and files larger than any of their
// kind. Each run has a short time limit, so a reader that waits or reads for
// ever fails here instead of hanging the suite.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using EndToEnd = BinaryTest;
using zanto::test::TempFolder;

// Far more than any refusal takes, far less than what reading /dev/zero into
// memory or waiting for a FIFO's writer takes.
constexpr Duration kAtOnce = 5s;

struct Inputs {
    TempFolder folder;
    std::string good;     // a session
    std::string history;  // five projects
    std::string fifo;

    Inputs() {
        folder.write("counts.csv", "language,filename,blank,comment,code\nC,a/x.c,0,0,5000\nC,b/y.c,0,0,3000\n");
        good = path("GOOD.RDF");
        CommandResult made = runCommand({binaryPath(), "import-sloc", path("counts.csv"), "-o", good});
        EXPECT_EQ(made.status, 0) << made.err;
        folder.write("HISTORY.csv",
                     "project,mode,kdsi,effort\na,organic,10,30\nb,organic,20,60\nc,organic,5,14\n"
                     "d,organic,40,130\ne,organic,8,25\n");
        history = path("HISTORY.csv");
        fifo = path("pipe");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }
    std::string path(const std::string& name) const { return (folder.path() / name).string(); }
    // A history whose second line names `session` in its session column.
    std::string historyNaming(const std::string& session) const {
        folder.write("CELL.csv", "project,session,effort\nfrom a session," + session + ",30\n");
        return path("CELL.csv");
    }
    // A file of `size` bytes that takes no room on the disk.
    std::string sparse(const std::string& name, long long size) const {
        const std::string p = path(name);
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return p;
    }
};

struct Case {
    std::vector<std::string> args;
    std::string refusal;  // the line on standard error
};

void expectRefusedAtOnce(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " " + a;
        SCOPED_TRACE("zanto" + shown);
        std::vector<std::string> argv = {binaryPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto started = std::chrono::steady_clock::now();
        CommandResult r = runCommand(argv, {}, kAtOnce);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, kAtOnce) << "still running when stopped";
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.refusal + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// Every file argument of every subcommand, and the session column of a
// history, as a FIFO that nothing writes to and as /dev/zero.
TEST_F(EndToEnd, AFifoOrADeviceInPlaceOfAnyInputIsRefusedAtOnce) {
    Inputs in;
    for (const std::string& odd : {in.fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(odd);
        const std::string refused = "zanto: " + odd + ": refused: not a regular file";
        const std::string cell = in.historyNaming(odd);
        expectRefusedAtOnce({
            {{"report", "full", odd}, refused},
            {{"report", "phase", in.good, "--factors", odd}, refused},
            {{"report", "html", odd, "--simulate", "10"}, refused},
            {{"report", "html", in.good, "--factors", odd}, refused},
            {{"export", odd, "--format", "csv"}, refused},
            {{"export", in.good, "--factors", odd}, refused},
            {{"import-sloc", odd}, refused},
            {{"compare", odd, in.good}, refused},
            {{"compare", in.good, odd}, refused},
            {{"compare", in.good, in.good, "--factors", odd}, refused},
            {{"simulate", odd}, refused},
            {{"simulate", in.good, "--factors", odd}, refused},
            {{"calibrate", odd}, refused},
            {{"calibrate", in.history, "--base", odd}, refused},
            {{"calibrate", cell}, "zanto: " + cell + ": line 2: session " + odd + ": refused: not a regular file"},
        });
    }
}

// Standard input for the counts may be a pipe or a file, but not a device.
TEST_F(EndToEnd, ADeviceAsStandardInputOfTheCountsIsRefusedAtOnce) {
    CommandResult r = runCommand({"/bin/sh", "-c", "exec \"$0\" import-sloc - < /dev/zero", binaryPath()}, {}, kAtOnce);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zanto: -: refused: not a regular file or a pipe\n");
    CommandResult piped = runCommand(
        {"/bin/sh", "-c", "printf 'language,filename,blank,comment,code\\nC,a/x.c,0,0,70\\n' | \"$0\" import-sloc -",
         binaryPath()});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find("Version 8.7"), std::string::npos);
}

// Each kind of input has a limit far above its real files: one byte more is
// refused before any of it is read.
TEST_F(EndToEnd, AFileLargerThanAnyOfItsKindIsRefusedAtOnce) {
    Inputs in;
    const std::string session = in.sparse("HUGE.RDF", (2LL << 30) + 1);
    const std::string factors = in.sparse("HUGE.RFF", (64 << 10) + 1);
    const std::string coefficients = in.sparse("HUGE.RCF", (64 << 10) + 1);
    const std::string history = in.sparse("huge.csv", (256LL << 20) + 1);
    const std::string counts = in.sparse("huge.json", (512LL << 20) + 1);
    const std::string cell = in.historyNaming(session);
    auto refused = [](const std::string& file, const std::string& kind, const std::string& limit) {
        return "zanto: " + file + ": refused: larger than any " + kind + " (over " + limit + ")";
    };
    expectRefusedAtOnce({
        {{"report", "full", session}, refused(session, "session file", "2 GiB")},
        {{"export", in.good, "--factors", factors}, refused(factors, "factors file", "64 KiB")},
        {{"calibrate", in.history, "--base", coefficients}, refused(coefficients, "coefficient file", "64 KiB")},
        {{"calibrate", history}, refused(history, "history", "256 MiB")},
        {{"import-sloc", counts}, refused(counts, "cloc output", "512 MiB")},
        {{"calibrate", cell},
         "zanto: " + cell + ": line 2: session " + session + ": refused: larger than any session file (over 2 GiB)"},
    });
}

}  // namespace
