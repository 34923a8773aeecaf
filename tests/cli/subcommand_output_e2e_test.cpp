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

// A session of a few thousand modules of odd values and names (deleted
// records, short, long and empty names, fractions of many digits, numbers
// far from the common ones), made from a session the binary wrote.
std::string oddModules(const TempFolder& folder) {
    std::string session = readFile(manyModules(folder));
    // The head ends with the module count, the line before the first module.
    const std::size_t firstModule = session.find("\r\n1,\"");
    const std::size_t countStart = session.rfind("\r\n", firstModule - 1) + 2;
    constexpr int kOdd = 3000;
    std::string text = session.substr(0, countStart) + std::to_string(kOdd) + "\r\n";
    static const char* const kSizes[] = {"0",       ".5",          "123.4567",   "9999999.1234567", "1234567890",
                                         "7",       "0.0000001",   "12345.6789012345", "0.00000000000000000001",
                                         "3.14159", "100000000.5", "2500"};
    static const char* const kPercents[] = {"0", "100", "33.3333", ".1", "99.99999", "50"};
    static const char* const kNames[] = {"", "A", "MODULE WITH, COMMA", "EXACTLY SIXTEEN!", "\x8e\x81 HIGH BYTES",
                                         "A NAME LONGER THAN SIXTEEN BYTES"};
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int k = 1; k <= kOdd; ++k) {
        const std::uint32_t kind = k % 7 == 0 ? 0 : 1 + next(2);
        std::string line = std::to_string(kind) + ",\"" + kNames[next(6)] + "\"";
        if (kind == 0) {
            line += ",-5.5,123456789012,0,1";
        } else if (kind == 1) {
            for (int v = 0; v < 4; ++v) line += std::string(",") + kSizes[next(12)];
        } else {
            line += std::string(",") + kSizes[next(10)];
            for (int v = 0; v < 3; ++v) line += std::string(",") + kPercents[next(6)];
        }
        text += line + "\r\n";
    }
    folder.write("ODD.RDF", text);
    return (folder.path() / "ODD.RDF").string();
}

// The same command with the session read from a pipe, which the work file
// takes line by line as it always has.
CommandResult throughAPipe(const std::vector<std::string>& args, const std::string& session) {
    std::string script = "cat '" + session + "' | exec";
    for (const std::string& a : args) script += " '" + (a == session ? std::string("-") : a) + "'";
    return runCommand({"/bin/sh", "-c", script});
}

TEST_F(EndToEnd, SessionLinesReadInPlaceGiveTheOutputsOfTheWorkFile) {
    TempFolder folder;
    const std::string session = oddModules(folder);
    const std::string other = manyModules(folder);
    const std::vector<std::vector<std::string>> commands = {
        {binaryPath(), "report", "phase", session},
        {binaryPath(), "report", "full", session},
        {binaryPath(), "export", session, "--format", "json"},
        {binaryPath(), "export", session, "--format", "csv"},
        {binaryPath(), "compare", other, session},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        CommandResult mapped = runCommand(args);
        ASSERT_EQ(mapped.status, 0) << mapped.err;
        CommandResult piped = throughAPipe(args, session);
        ASSERT_EQ(piped.status, 0) << piped.err;
        // The file's name shows in some outputs: "-" for the pipe.
        std::string expected = piped.out;
        for (std::size_t at = 0; (at = expected.find("\"-\"", at)) != std::string::npos;)
            expected.replace(at, 3, "\"" + session + "\"");
        if (std::size_t at = expected.find("\nB: -\n"); at != std::string::npos)
            expected.replace(at, 5, "\nB: " + session);
        EXPECT_GT(mapped.out.size(), 1000u);
        EXPECT_EQ(mapped.out, expected);
    }
}
