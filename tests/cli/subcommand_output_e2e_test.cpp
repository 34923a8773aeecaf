// The long outputs of the subcommands as the real binary writes them to its
// standard output: into a pipe, into a file, and into a device that takes
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using EndToEnd = BinaryTest;
using zanto::test::readFile;
using zanto::test::TempFolder;

// Enough for each output to be more than the three blocks of 256 KiB the
// output holds at once.
constexpr int kModules = 16000;

// A session of kModules modules (one a folder of the line counts), made by
// the binary itself; its path.
std::string manyModules(const TempFolder& folder) {
    std::string counts = "language,filename,blank,comment,code\n";
    for (int k = 1; k <= kModules; ++k)
        counts += "C,m" + std::to_string(k) + "/a.c,0,0," + std::to_string(7 * k) + "\n";
    folder.write("counts.csv", counts);
    const std::string session = (folder.path() / "MANY.RDF").string();
    CommandResult made =
        runCommand({binaryPath(), "import-sloc", (folder.path() / "counts.csv").string(), "-o", session});
    EXPECT_EQ(made.status, 0) << made.err;
    return session;
}

// The command with its standard output sent to `to` by the shell.
CommandResult runInto(const std::vector<std::string>& args, const std::string& to) {
    std::string script = "exec";
    for (const std::string& a : args) script += " '" + a + "'";
    return runCommand({"/bin/sh", "-c", script + " > '" + to + "'"});
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(EndToEnd, ALongOutputIsTheSameThroughAPipeAsInAFile) {
    TempFolder folder;
    const std::string session = manyModules(folder);
    for (const std::string format : {"json", "csv"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> args = {binaryPath(), "export", session, "--format", format};
        CommandResult piped = runCommand(args);
        ASSERT_EQ(piped.status, 0) << piped.err;
        const std::filesystem::path file = folder.path() / ("out." + format);
        CommandResult filed = runInto(args, file.string());
        ASSERT_EQ(filed.status, 0) << filed.err;
        // More blocks of output than are held at once, every module once.
        EXPECT_GT(piped.out.size(), 3u * 256 * 1024);
        EXPECT_EQ(readFile(file), piped.out);
        EXPECT_EQ(count(piped.out, format == "json" ? "{\"record\":" : "\nmodules,"), std::size_t{kModules});
    }
    // The listing of the full report, its rows in record order after the
    // sections before it.
    CommandResult report = runCommand({binaryPath(), "report", "full", session});
    ASSERT_EQ(report.status, 0) << report.err;
    std::size_t at = report.out.find("INDEX #");
    ASSERT_NE(at, std::string::npos);
    for (int k = 1; k <= kModules; ++k) {
        at = report.out.find("\r\n " + std::to_string(k) + " ", at);
        ASSERT_NE(at, std::string::npos) << "row " << k;
    }
    EXPECT_EQ(report.out.substr(report.out.size() - 3), "\f\r\n");
}

TEST_F(EndToEnd, AFullDeviceEndsALongOutputWithAWriteError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempFolder folder;
    const std::string session = manyModules(folder);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"report", "full", session},
                                                 {"export", session, "--format", "json"},
                                                 {"export", session, "--format", "csv"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::vector<std::string> command = {binaryPath()};
        command.insert(command.end(), args.begin(), args.end());
        CommandResult r = runInto(command, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "zanto " + args[0] + ": cannot write the output\n");
    }
}

}  // namespace
