// zanto estimate, the inputs of an estimate as options of every subcommand,
// sessions read from standard input, and the one table of options.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/code_counts.h"
#include "cli/options_table.h"
#include "cli/simulation_options.h"
#include "cli/text_encoding.h"
#include "cli_fixture.h"
#include "store/work_file.h"

using namespace zanto;
using test::CliOutcome;
using test::runCli;
using test::Scenario;
using test::TempFolder;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Goes through the shell because command -v is a shell builtin; its exit status is 0 only when
// cloc is found on the PATH of this process.
bool haveCloc() { return std::system("command -v cloc >/dev/null 2>&1") == 0; }

// A macro rather than a function because GTEST_SKIP returns from the function it stands in; inside
// a helper it would leave only the helper, and the test would carry on without cloc. It belongs at
// the top of a test body.
#define REQUIRE_CLOC() \
    if (!haveCloc()) GTEST_SKIP() << "cloc is not installed (scripts/deps.sh --tests installs it)"

// Single quotes keep blanks and other special characters of a path from the shell. The path itself
// must hold no single quote, which would end the quoting early.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Replaces the file if it exists. The folders come first because an ofstream does not create them.
// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before a following git or cloc run reads them; binary mode keeps the text as given.
void put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A small repository: code with comments and blank lines in two folders, a
// vendored folder, prose and data, a file git does not track; a second
// commit changes one file and adds one.
struct Repository {
    // Must stay above root, which is initialised from it. The repository lies one level down in
    // proj, so this folder itself is outside the work tree: tests save sessions here without
    // changing the repository, and one uses it as a path that is in no work tree.
    TempFolder folder;
    fs::path root = folder.path() / "proj";

    // Passes a user name and address on each call, so that commit works on a machine with no git
    // configuration. The arguments reach the shell unquoted, so one string can hold several. All
    // output is dropped, and only the status tells of a failure, 0 being success.
    int git(const std::string& args) const {
        return std::system(
            ("git -C " + quoted(root) + " -c user.name=t -c user.email=t@t " + args + " >/dev/null 2>&1").c_str());
    }

    // After construction HEAD~1 holds main.c, run.py, v.c, README.md and c.yaml, and HEAD changes
    // main.c and adds added.c. The checks are EXPECT because the ASSERT macros return from their
    // function, which a constructor does not allow.
    Repository() {
        put(root / "src/main.c", "// main\n#include <stdio.h>\n\nint main(void) {\n    /* go */\n    return 0;\n}\n");
        put(root / "src/core/run.py", "# tool\nimport sys\n\n\ndef run():\n    return 1\n");
        put(root / "vendor/lib/v.c", "int v(void) { return 1; }\n");
        put(root / "README.md", "# Read me\n\nSome prose.\n");
        put(root / "docs/c.yaml", "a: 1\n");
        EXPECT_EQ(git("init -q"), 0);
        EXPECT_EQ(git("add src vendor README.md docs"), 0);
        EXPECT_EQ(git("commit -qm one"), 0);
        // Written after the first add, and the second add names its files, so git never tracks it.
        // A later commit with -a leaves it out as well, since -a takes tracked files only.
        put(root / "src/untracked.c", "int u;\n");
        // One line modified, one added; a new file.
        put(root / "src/main.c",
            "// main\n#include <stdio.h>\n\nint main(void) {\n    /* go */\n    int x = 2;\n    return x;\n}\n");
        put(root / "src/core/added.c", "int added(void) {\n    return 2;\n}\n");
        EXPECT_EQ(git("add src/main.c src/core/added.c"), 0);
        EXPECT_EQ(git("commit -qm two"), 0);
    }
    std::string path() const { return root.string(); }
};

// What cloc itself writes for these arguments, run in `folder`.
Json clocJson(const fs::path& folder, const std::string& args) {
    // The result goes to a folder of its own, so that cloc cannot count its own output and the
    // repository stays unchanged. The cd acts in the child shell only, and the folder of the test
    // process stays as it is. If cloc wrote no valid JSON, parse throws and the test fails there.
    TempFolder out;
    const fs::path file = out.path() / "cloc.json";
    const int status =
        std::system(("cd " + quoted(folder) + " && cloc --quiet --json " + args + " > " + quoted(file)).c_str());
    EXPECT_EQ(status, 0) << args;
    return Json::parse(test::readFile(file));
}

// The records of a session file as the console's load puts them in the
// work file, and the console's session.
struct Loaded {
    // Owns the folder with the work file from which the records are read, as well as the session
    // state the tests look at.
    Scenario console;
    std::vector<CodeModule> modules;
};

// Loads the text of a session, not a file name, and then reads the records back from the work file
// that the load left in the console's folder.
std::unique_ptr<Loaded> loadInConsole(const std::string& session) {
    auto loaded = std::make_unique<Loaded>();
    test::consoleLoad(loaded->console, session);
    WorkFile work(loaded->console.folder.path() / "WORKLOC.CDE");
    // Records in the work file count from 1 and the vector from 0, so record k is modules[k - 1].
    for (int k = 1; k <= static_cast<int>(loaded->console.state().moduleCount); ++k)
        loaded->modules.push_back(work.read(k));
    return loaded;
}

// Record names are compared without the blanks at their end. The test for empty comes first
// because back() on an empty string is undefined, which a name of blanks alone would otherwise
// reach.
std::string trimmed(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Standard input of the process, for one test, from a file of these bytes
// or from a pipe that a thread fills.
class StandardInput {
public:
    // Keeps a duplicate of the real standard input for the destructor to put back. Standard input
    // belongs to the whole process, so an object of this class must outlive the run that reads it,
    // and two of them must end in reverse order of their creation.
    StandardInput(const std::string& bytes, bool pipe) : saved_(::dup(STDIN_FILENO)) {
        // If the program stops reading early, the writer's next write to the closed pipe must fail
        // with an error instead of ending the whole test process by signal. The setting stays in
        // force after the object is gone.
        std::signal(SIGPIPE, SIG_IGN);
        if (pipe) {
            int fds[2];
            EXPECT_EQ(::pipe(fds), 0);
            // A pipe holds a limited number of bytes, so writing a long session here in the
            // constructor would block for good, as nobody reads yet. The thread has its own copy
            // of the bytes and of the descriptor, and closes that descriptor when done, which
            // gives the reader its end of file.
            writer_ = std::thread([fd = fds[1], bytes] {
                // One write may take only part of the bytes, so the loop goes on from where the
                // last one stopped. An error, such as a reader that has gone, ends it.
                for (std::size_t done = 0; done < bytes.size();) {
                    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
                ::close(fd);
            });
            ::dup2(fds[0], STDIN_FILENO);
            ::close(fds[0]);
        } else {
            std::FILE* file = std::tmpfile();
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            // The bytes may still sit in the buffer of the FILE; the reader uses the descriptor
            // and would not see them without this.
            std::fflush(file);
            // A duplicated descriptor shares its position with the original. Without going back to
            // the start, the program would begin to read at the end and find nothing.
            std::rewind(file);
            ::dup2(::fileno(file), STDIN_FILENO);
            // Closes only the original descriptor. The duplicate on standard input keeps the
            // temporary file alive until the destructor replaces it.
            std::fclose(file);
        }
    }
    // The order matters: putting the old standard input back closes the read end of the pipe, so a
    // writer still blocked on a full pipe gets an error and ends. Joining first could wait for
    // ever when the program did not read everything.
    ~StandardInput() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        // True only for a pipe; with a file the thread was never started. A std::thread destroyed
        // while joinable would terminate the process.
        if (writer_.joinable()) writer_.join();
    }
    // A copy would restore and close the same saved descriptor a second time.
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

private:
    // Duplicate of the descriptor that was standard input before this object, closed by the
    // destructor.
    int saved_;
    std::thread writer_;
};

// cloc's by-file JSON for files of these sizes.
std::string countsJson(const std::vector<std::pair<std::string, int>>& files) {
    // A JSON object keeps its keys sorted, so the files come out in byte order of their paths,
    // whatever the order of the list, and a path given twice keeps its last size. The blank and
    // comment counts are fixed, as the tests look at code lines only.
    Json j = Json::object();
    j["header"] = Json{{"cloc_version", "1.96"}};
    for (const auto& [path, code] : files)
        j[path] = Json{{"blank", 1}, {"comment", 1}, {"code", code}, {"language", "C"}};
    return j.dump();
}

// An estimate of counts given on standard input.
CliOutcome estimateOf(const std::string& counts, std::vector<std::string> args) {
    // Lives until runCli has returned, so each call brings its own standard input and puts the old
    // one back.
    StandardInput in(counts, false);
    args.insert(args.begin(), {"estimate", "-"});
    return runCli(args);
}

// 50,000 lines in three files. Grouped by first folder they make two modules: app with 30000 +
// 12000 = 42000, which becomes the first record, and lib with 8000, the second. Tests below rely
// on these sizes and on this order.
const std::string kBigCounts = countsJson({{"app/engine/a.c", 30000}, {"app/ui/b.c", 12000}, {"lib/c.c", 8000}});

// ---- Counting

TEST(EstimateCount, CountsTheTrackedCodeAsClocDoesLeavingOutVendoredCodeAndProse) {
    REQUIRE_CLOC();
    Repository repo;
    CliOutcome o = runCli({"estimate", repo.path(), "--format", "json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Json e = Json::parse(o.out);

    // Tracked code only: not the untracked file, the vendored folder, the
    // Markdown and the YAML.
    const Json cloc = clocJson(repo.root, "--by-file src/main.c src/core/run.py src/core/added.c");
    // The three are main.c, run.py and added.c. Left out are v.c for its folder, and README.md and
    // c.yaml for their languages.
    EXPECT_EQ(e["counted"]["files"], 3);
    EXPECT_EQ(e["counted"]["codeLines"], cloc["SUM"]["code"]);
    EXPECT_EQ(e["counted"]["leftOut"]["folderFiles"], 1);
    EXPECT_EQ(e["counted"]["leftOut"]["languageFiles"], 2);
    // One module per folder below src, which all files share; the sizes are
    // the code lines, 80 and 125 % of them low and high.
    ASSERT_EQ(e["modules"].size(), 2u);
    // Files that lie directly in the shared folder src, here main.c, have no folder below it and
    // go to a module of this fixed name.
    EXPECT_EQ(e["modules"][0]["name"], "(top level)");
    EXPECT_EQ(e["modules"][0]["mostProbable"], cloc["src/main.c"]["code"]);
    EXPECT_EQ(e["modules"][1]["name"], "core");
    EXPECT_EQ(e["modules"][1]["mostProbable"],
              cloc["src/core/run.py"]["code"].get<int>() + cloc["src/core/added.c"]["code"].get<int>());
    // The core module has 3 code lines of run.py and 3 of added.c, so 6 in all, giving 4.8 as low
    // and 7.5 as high.
    EXPECT_FLOAT_EQ(e["modules"][1]["low"].get<float>(), 0.8f * e["modules"][1]["mostProbable"].get<float>());
    EXPECT_FLOAT_EQ(e["modules"][1]["high"].get<float>(), 1.25f * e["modules"][1]["mostProbable"].get<float>());
    // Without --name the session takes the name of the counted folder.
    EXPECT_EQ(e["sessionName"], "proj");

    struct Case {
        std::vector<std::string> options;
        int files;
        int modules;
    };
    // The modules follow from the files that are left. With vendor included, src is no longer
    // shared by all, so src and vendor are the two modules. With Markdown and YAML there are src,
    // docs and the top level. Without core only main.c remains. At depth 2, counted below src,
    // core has no deeper folders, so the split stays at two. Language names match in any case, as
    // markdown shows.
    for (const Case& c : {Case{{"--include-dir", "vendor"}, 4, 2}, Case{{"--include-lang", "markdown,YAML"}, 5, 3},
                          Case{{"--exclude-lang", "Python"}, 2, 2}, Case{{"--exclude-dir", "core"}, 1, 1},
                          Case{{"--by", "file"}, 3, 3}, Case{{"--by", "dir:2"}, 3, 2}}) {
        SCOPED_TRACE(c.options[0]);
        std::vector<std::string> args = {"estimate", repo.path(), "--format", "json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CliOutcome with = runCli(args);
        ASSERT_EQ(with.status, 0) << with.err;
        EXPECT_EQ(Json::parse(with.out)["counted"]["files"], c.files);
        EXPECT_EQ(Json::parse(with.out)["counted"]["modules"], c.modules);
    }

    // Outside a work tree every file below the folder counts.
    TempFolder plain;
    // The copy has no git data, so nothing marks untracked.c as untracked: the three files of src
    // and that one make 4.
    fs::copy(repo.root / "src", plain.path() / "src", fs::copy_options::recursive);
    CliOutcome untracked = runCli({"estimate", plain.path().string(), "--format", "json"});
    ASSERT_EQ(untracked.status, 0) << untracked.err;
    EXPECT_EQ(Json::parse(untracked.out)["counted"]["files"], 4);
}

TEST(EstimateCount, ModulesByFolderDepthOrByFileWithNamesThatStayApart) {
    // Turns the grouped modules into NAME=LINES, in the order groupCounts returns them, so that
    // one comparison checks names, sizes and order together.
    auto names = [](const std::string& counts, cli::CountRules rules) {
        std::vector<std::string> out;
        for (const cli::CountedModule& m : cli::groupCounts(cli::readClocCounts(counts), rules))
            out.push_back(m.name + "=" + std::to_string(static_cast<int>(m.lines)));
        return out;
    };
    // The sizes are powers of two, so a sum tells which files went into it: a=15 is 1 + 2 + 4 + 8,
    // all four files below a. At depth 2, a=8 is z.c alone, which lies directly in a, while a/x=3
    // is 1 + 2. The leading ./ must not count as a folder.
    const std::string counts = countsJson(
        {{"./a/x/1.c", 1}, {"./a/x/2.c", 2}, {"./a/y/main.c", 4}, {"./a/z.c", 8}, {"./b/main.c", 16}, {"./top.c", 32}});
    cli::CountRules byDir2;
    byDir2.depth = 2;
    cli::CountRules byFile;
    byFile.byFile = true;
    EXPECT_EQ(names(counts, {}), (std::vector<std::string>{"(top level)=32", "a=15", "b=16"}));
    EXPECT_EQ(names(counts, byDir2), (std::vector<std::string>{"(top level)=32", "a=8", "a/x=3", "a/y=4", "b=16"}));
    // Only a name that occurs more than once gets a number, and the numbers follow the order of
    // the paths: a/y/main.c comes before b/main.c.
    EXPECT_EQ(names(counts, byFile),
              (std::vector<std::string>{"1.c=1", "2.c=2", "main.c~1=4", "z.c=8", "main.c~2=16", "top.c=32"}));

    // Names cut to 16 characters or holding characters that code page 437
    // lacks stay apart; a folder called like the numbered name does too.
    const std::string clashing = countsJson({{"engine_component_one/a.c", 1},
                                             {"engine_component_two/a.c", 2},
                                             {"\xE6\x97\xA5\xE6\x9C\xAC/a.c", 4},
                                             {"\xE4\xB8\xAD\xE6\x96\x87/a.c", 8},
                                             {"??~1/a.c", 16},
                                             {"\xC3\x9C"
                                              "ber/a.c",
                                              32}});
    EXPECT_EQ(names(clashing, {}), (std::vector<std::string>{"??~1=16", "engine_compone~1=1", "engine_compone~2=2",
                                                             "\x9A"
                                                             "ber=32",
                                                             "??~2=8", "??~3=4"}));
}

// ---- A change between two commits

TEST(EstimateChange, AddedCodeIsNewAndChangedFilesAreAdaptedByTheirModifiedShare) {
    REQUIRE_CLOC();
    Repository repo;
    // Taken once for both ranges below, as BASE alone means the change from BASE to HEAD.
    const Json diff = clocJson(repo.root, "--by-file --git --diff HEAD~1 HEAD");
    const fs::path saved = repo.folder.path() / "CHANGE.RDF";
    for (const std::string range : {"HEAD~1", "HEAD~1..HEAD"}) {
        SCOPED_TRACE(range);
        CliOutcome o = runCli({"estimate", repo.path(), "--git", range, "-o", saved.string()});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("Change HEAD~1..HEAD counted by cloc: 2 files in 2 modules;"), std::string::npos) << o.out;
        const auto loaded = loadInConsole(test::readFile(saved));
        // main.c: its added lines new code; its code before the change adapted,
        // with CM = 100 x (modified + removed) / that code and IM = CM; the
        // new file only new code.
        const double mainBase = diff["same"]["src/main.c"]["code"].get<double>() +
                                diff["modified"]["src/main.c"]["code"].get<double>() +
                                diff["removed"]["src/main.c"]["code"].get<double>();
        const double mainReworked =
            diff["modified"]["src/main.c"]["code"].get<double>() + diff["removed"]["src/main.c"]["code"].get<double>();
        // Two files give three records, because main.c is split into a new part and an adapted
        // part under one module name.
        ASSERT_EQ(loaded->modules.size(), 3u);
        // The meaning of the values depends on kind. For new code, kind 1, value1 to value3 are
        // the low, most probable and high size. For adapted code, kind 2, value1 is the size
        // before the change, and value2 to value4 are the percentages of design modified, code
        // modified and integration.
        const CodeModule& added = loaded->modules[0];
        const CodeModule& adapted = loaded->modules[1];
        const CodeModule& fresh = loaded->modules[2];
        EXPECT_EQ(added.kind, 1);
        EXPECT_EQ(trimmed(added.name), "(top level)");
        EXPECT_EQ(added.value2, diff["added"]["src/main.c"]["code"].get<float>());
        EXPECT_EQ(adapted.kind, 2);
        EXPECT_EQ(trimmed(adapted.name), "(top level)");
        EXPECT_EQ(adapted.value1, mainBase);
        // Design rework cannot be read from a diff, so it is 0 unless --design-modified gives it.
        EXPECT_EQ(adapted.value2, 0);
        EXPECT_FLOAT_EQ(adapted.value3, static_cast<float>(100 * mainReworked / mainBase));
        EXPECT_EQ(adapted.value4, adapted.value3);
        EXPECT_EQ(fresh.kind, 1);
        EXPECT_EQ(trimmed(fresh.name), "core");
        EXPECT_EQ(fresh.value2, diff["added"]["src/core/added.c"]["code"].get<float>());
    }

    // Design and integration rework as given; a deleted file adds nothing.
    std::filesystem::remove(repo.root / "src/core/run.py");
    put(repo.root / "src/core/added.c", "int added(void) {\n    int y = 3;\n    return y;\n}\n");
    // The -a stages both the edit of added.c and the deletion of run.py. HEAD~1 now stands for the
    // second commit, so the estimate below covers this third commit alone.
    ASSERT_EQ(repo.git("commit -qam three"), 0);
    CliOutcome o = runCli({"estimate", repo.path(), "--git", "HEAD~1", "--design-modified", "10", "--integration", "50",
                           "-o", saved.string(), "--format", "json"});
    ASSERT_EQ(o.status, 0) << o.err;
    // These are the 3 code lines that added.c had before the commit; the 3 of the deleted run.py
    // must not be in the sum.
    EXPECT_EQ(Json::parse(o.out)["counted"]["changedFilesLines"], 3);
    const auto loaded = loadInConsole(test::readFile(saved));
    ASSERT_EQ(loaded->modules.size(), 2u);
    EXPECT_EQ(loaded->modules[1].kind, 2);
    EXPECT_EQ(loaded->modules[1].value1, 3);  // added.c's code before; run.py is gone
    EXPECT_EQ(loaded->modules[1].value2, 10);
    EXPECT_EQ(loaded->modules[1].value4, 50);
}

// ---- The saved session

TEST(EstimateSession, TheSavedSessionLoadsInTheConsoleAndReportPrintsTheSameFigures) {
    TempFolder folder;
    const std::string saved = (folder.path() / "BIG.RDF").string();
    // The JSON figures and the saved session come from the same run, so the checks below compare
    // one estimate in two forms.
    CliOutcome o = estimateOf(kBigCounts, {"--format", "json", "-o", saved, "--name", "Big one"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Json e = Json::parse(o.out);
    const auto loaded = loadInConsole(folder.read("BIG.RDF"));
    const SessionState& s = loaded->console.state();
    EXPECT_EQ(s.sessionName, "Big one");
    // The floats are compared for equality, without a tolerance: the JSON must carry enough digits
    // to give back the very value the loaded session holds.
    EXPECT_EQ(s.effortNominal, e["figures"]["effort"]["nominal"].get<float>());
    EXPECT_EQ(s.phaseScheduleSum, e["figures"]["schedule"]["nominal"].get<float>());
    EXPECT_EQ(s.effortLow, e["figures"]["effort"]["low"].get<float>());
    EXPECT_EQ(s.effortHigh, e["figures"]["effort"]["high"].get<float>());
    // No spread is given here, so the default of 80 and 125 % must leave an uncertainty in the
    // size. A spread of 0 makes it zero, as another test checks.
    EXPECT_GT(s.kdsiSigma, 0);
    EXPECT_EQ(s.commentLine(1), "Code sizes counted by cloc: 3 files in 2 modules");

    // The phase report of the file shows the text's total effort and schedule.
    CliOutcome report = runCli({"report", "phase", saved});
    ASSERT_EQ(report.status, 0) << report.err;
    // estimateOf has used up its own standard input, so this run, which writes text and saves
    // nothing, needs the counts again.
    StandardInput in(kBigCounts, false);
    CliOutcome text = runCli({"estimate", "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The figures are looked for as formatted text, since both outputs show rounded values; the
    // format must be the one they print with.
    const std::string effort = cli::shown("#,###,###.#", s.effortNominal);
    const std::string schedule = cli::shown("#,###.#", s.phaseScheduleSum);
    EXPECT_NE(report.out.find(effort), std::string::npos) << effort;
    EXPECT_NE(report.out.find(schedule), std::string::npos) << schedule;
    EXPECT_NE(text.out.find(effort), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(schedule), std::string::npos) << text.out;
}

TEST(EstimateOutput, TextAndMarkdownExplainTheFiguresAndNameWhatMovesThem) {
    // The ratings are given out of order of their weight, to show that the text sorts them: x1.30
    // is farthest from 1, then x0.86, which lowers the estimate, then x1.11. TOOL at x1.10 comes
    // fourth and is not named.
    CliOutcome text = estimateOf(kBigCounts, {"--rating", "CPLX=VH", "--rating", "TOOL=LO", "--rating", "ACAP=HI",
                                              "--rating", "TIME=HI", "--mode", "organic"});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const std::string& line : test::lines(text.out)) EXPECT_LE(line.size(), 80u) << line;
    for (const char* expected :
         {"                                -3 SIGMA             NOMINAL            +3 SIGMA\n",
          "Effort is in man-months of 152 hours", "Schedule is in calendar months",
          "Staff is the average number of full-time people", "Mode: Organic, a small team",
          "The factors that move the estimate most: Product Complexity VH (x1.30), Analyst\n  Capability HI (x0.86), "
          "Execution Time Constraint HI (x1.11).\n"}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }
    EXPECT_EQ(text.out.find("Tools"), std::string::npos);  // the fourth factor, x1.10

    CliOutcome md = estimateOf(kBigCounts, {"--format", "md", "--rating", "CPLX=VH"});
    ASSERT_EQ(md.status, 0) << md.err;
    EXPECT_NE(md.out.find("| | -3σ | nominal | +3σ |\n|:--|--:|--:|--:|\n| Size (KDSI) | "), std::string::npos)
        << md.out;
    for (const char* row : {"| Effort (man-months) |", "| Schedule (months) |", "| Staff (full-time) |", "| Cost | $"})
        EXPECT_NE(md.out.find(row), std::string::npos) << row;
    // No --mode is given in this run, so it also checks that Embedded is the default.
    EXPECT_NE(md.out.find("Mode: **Embedded**. Factors away from nominal: CPLX VH x1.30.\n"), std::string::npos);

    // The range: smaller size, smaller effort and schedule; the staff follows.
    CliOutcome json = estimateOf(kBigCounts, {"--format", "json"});
    const Json f = Json::parse(json.out)["figures"];
    for (const char* figure : {"size", "effort", "schedule", "staff", "cost"}) {
        EXPECT_LT(f[figure]["low"].get<double>(), f[figure]["nominal"].get<double>()) << figure;
        EXPECT_GT(f[figure]["high"].get<double>(), f[figure]["nominal"].get<double>()) << figure;
    }
    // Staff is effort divided by schedule. The small tolerance allows for rounding, as the three
    // numbers are written separately.
    EXPECT_NEAR(f["staff"]["nominal"].get<double>(),
                f["effort"]["nominal"].get<double>() / f["schedule"]["nominal"].get<double>(), 1e-3);

    CliOutcome html = estimateOf(kBigCounts, {"--format", "html"});
    ASSERT_EQ(html.status, 0) << html.err;
    EXPECT_TRUE(html.out.starts_with("<!DOCTYPE html>"));
}

// ---- The inputs of an estimate

TEST(EstimateInputs, EachOptionSetsWhatTheConsoleWouldSet) {
    TempFolder folder;
    // Files saved as the console saves them: a factors set with ratings and
    // settings, a coefficient set.
    Scenario made;
    made.initialise();
    test::rateFactor(made.state(), 3, 5);  // Applications Experience VH
    made.state().hoursPerManMonth = 140;
    made.state().annualChangeTraffic = 9;
    made.state().commentLine(2) = "From the factors file";
    std::string factors;
    // The writer hands over the file in pieces through the callback, which joins them as they come
    // and adds no line ends. This is done before the coefficients below are changed, so each file
    // tests its own option.
    writeFactorsFile(made.state(), [&](const std::string& line) { factors += line; });
    folder.write("SET.RFF", factors);
    made.state().coefficientSetName = "LOCAL";
    // Row 4 is the Embedded mode and column 1 the coefficient that a session holds as coefA. The
    // estimate below is run without --mode, stays Embedded, and so must pick up 2.5.
    made.state().modeCoefficients(4, 1) = 2.5f;
    std::string coefficients;
    writeCoefficientsFile(made.state(), [&](const std::string& line) { coefficients += line; });
    folder.write("SET.RCF", coefficients);

    // The options go to zanto estimate, and check then looks at the session as the console loads
    // it, with its records. A case needs at least two options, because the trace in the loop
    // prints the first two.
    struct Case {
        std::vector<std::string> options;
        std::function<void(const SessionState&, const std::vector<CodeModule>&)> check;
    };
    const Case cases[] = {
        {{"--mode", "Semidetached"}, [](const SessionState& s, auto&) { EXPECT_EQ(s.factorRating(20), 3); }},
        {{"--rating", "CPLX=XH", "--rating", "analyst capability=lo", "--rating", "SECU=CL", "--rating", "MODE=OR"},
         [](const SessionState& s, auto&) {
             // Ratings count from VL as 1, so XH is 6 and LO is 2. The number is not the place in
             // a factor's own list: SECU knows only UN and CL, and CL is 7. A factor can be named
             // by abbreviation or by its full name, and names and codes match in any case.
             EXPECT_EQ(s.factorRating(13), 6);
             EXPECT_FLOAT_EQ(s.factorValue(13), 1.65f);
             EXPECT_EQ(s.factorRating(1), 2);
             EXPECT_FLOAT_EQ(s.factorValue(1), 1.19f);
             EXPECT_EQ(s.factorRating(17), 7);
             EXPECT_FLOAT_EQ(s.factorValue(17), 1.10f);
             EXPECT_EQ(s.factorRating(20), 2);
         }},
        {{"--name",
          "\xC3\x9C"
          "berall"},
         [](const SessionState& s, auto&) {
             EXPECT_EQ(s.sessionName,
                       "\x9A"
                       "berall");
         }},
        {{"--hours-per-month", "160", "--dollars-per-hour=120.5"},
         [](const SessionState& s, auto&) {
             EXPECT_EQ(s.hoursPerManMonth, 160);
             EXPECT_EQ(s.dollarsPerManHour, 120.5f);
         }},
        {{"--spread", "90%,150%"},
         [](const SessionState&, const std::vector<CodeModule>& m) {
             // 90 % of the 42000 lines of the first module is 37800, and 150 % is 63000; the most
             // probable size stays as counted.
             EXPECT_EQ(m[0].value1, 37800);
             EXPECT_EQ(m[0].value2, 42000);
             EXPECT_EQ(m[0].value3, 63000);
         }},
        {{"--spread", "0"}, [](const SessionState& s, auto&) { EXPECT_EQ(s.kdsiSigma, 0); }},
        {{"--adapted", "--design-modified", "10", "--code-modified", "20%", "--integration", "30"},
         [](const SessionState&, const std::vector<CodeModule>& m) {
             // With --adapted the counted lines become code to be reworked, so the 8000 of the
             // second module move to value1 and no low or high size is kept. A percentage may be
             // written with or without its sign.
             EXPECT_EQ(m[1].kind, 2);
             EXPECT_EQ(m[1].value1, 8000);
             EXPECT_EQ(m[1].value2, 10);
             EXPECT_EQ(m[1].value3, 20);
             EXPECT_EQ(m[1].value4, 30);
         }},
        {{"--factors", (folder.path() / "SET.RFF").string()},
         [](const SessionState& s, auto&) {
             EXPECT_EQ(s.factorRating(3), 5);
             EXPECT_FLOAT_EQ(s.factorValue(3), 0.82f);
             EXPECT_EQ(s.hoursPerManMonth, 140);
             EXPECT_EQ(s.commentLine(2), "From the factors file");
             // The factors file brings comment lines of its own, but the first line still tells
             // where the sizes come from.
             EXPECT_EQ(s.commentLine(1), "Code sizes counted by cloc: 3 files in 2 modules");
         }},
        {{"--coefficients", (folder.path() / "SET.RCF").string()},
         [](const SessionState& s, auto&) {
             EXPECT_EQ(s.coefficientSetName, "LOCAL");
             EXPECT_EQ(s.coefA, 2.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        // The same name is used for each case, so from the second one on the run must also replace
        // an existing session.
        const std::string saved = (folder.path() / "S.RDF").string();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", saved});
        CliOutcome o = estimateOf(kBigCounts, args);
        ASSERT_EQ(o.status, 0) << o.err;
        const auto loaded = loadInConsole(folder.read("S.RDF"));
        c.check(loaded->console.state(), loaded->modules);
    }
}

// --schedule is the console's total schedule: the same rating of Required
// Schedule and the same search, for the same request.
TEST(EstimateInputs, ForcedScheduleIsTheConsolesTotalSchedule) {
    TempFolder folder;
    const std::string plain = (folder.path() / "PLAIN.RDF").string();
    // The unforced session is the start for both sides: the console loads it and forces a
    // schedule, and export takes it with --schedule.
    ASSERT_EQ(estimateOf(kBigCounts, {"-o", plain}).status, 0);
    // One share asks for less than the calculated schedule and one for more, so both directions of
    // the search are run.
    for (double share : {0.8, 1.5}) {
        SCOPED_TRACE(share);
        // A fresh console for each share; otherwise the second request would start from the
        // schedule forced by the first.
        test::ConsoleSession console({});
        test::consoleLoad(console, folder.read("PLAIN.RDF"));
        // Read before the force, from the plain session, and rounded to a tenth of a month: 20.07
        // x 0.8 = 16.056 gives 16.1. Both sides must work from the same request, or the exact
        // comparisons below fail.
        const float months = static_cast<float>(std::round(console.state().totalSchedule * share * 10) / 10);
        ASSERT_TRUE(console.forceShare(share));
        const SessionState& s = console.state();
        const std::string forced = (folder.path() / "FORCED.RDF").string();
        CliOutcome o =
            estimateOf(kBigCounts, {"--schedule", shortestDecimal(months), "-o", forced, "--format", "json"});
        ASSERT_EQ(o.status, 0) << o.err;
        const Json e = Json::parse(o.out);
        // After a force phaseScheduleSum is the schedule reached, while totalSchedule remains the
        // calculated one; the JSON reports both under different names.
        EXPECT_EQ(e["schedule"].get<float>(), s.phaseScheduleSum);
        EXPECT_EQ(e["calculatedSchedule"].get<float>(), s.totalSchedule);
        EXPECT_EQ(e["figures"]["effort"]["nominal"].get<float>(), s.effortNominal);
        EXPECT_TRUE(e["scheduleForced"].get<bool>());
        // The force works through factor 19, Required Schedule, so its new value must be listed
        // among the factors away from nominal, at any place in the list.
        bool rated = false;
        for (const Json& d : e["factorsAwayFromNominal"])
            rated = rated || (d["abbreviation"] == "SCED" && d["value"].get<float>() == s.factorValue(19));
        EXPECT_TRUE(rated) << e["factorsAwayFromNominal"].dump();
        EXPECT_NE(e["explanation"][1].get<std::string>().find("forced to " + cli::shown("#,###.#", s.phaseScheduleSum)),
                  std::string::npos);
        const auto loaded = loadInConsole(folder.read("FORCED.RDF"));
        EXPECT_TRUE(isSet(loaded->console.state().totalScheduleForced));
        EXPECT_EQ(loaded->console.state().factorRating(19), s.factorRating(19));

        // On top of a saved session, as the other subcommands take it.
        CliOutcome json = runCli({"export", plain, "--schedule", shortestDecimal(months)});
        ASSERT_EQ(json.status, 0) << json.err;
        const Json results = Json::parse(json.out)["results"];
        EXPECT_EQ(results["schedule"].get<float>(), s.phaseScheduleSum);
        EXPECT_EQ(results["calculatedSchedule"].get<float>(), s.totalSchedule);
        EXPECT_EQ(results["totalSchedule"].get<float>(), s.totalSchedule);
    }
}

// ---- Refusals

TEST(EstimateRefusals, OneLineNamesWhatIsWrongAndNothingIsWritten) {
    TempFolder folder;
    const std::string saved = (folder.path() / "OUT.RDF").string();
    // The message is a part of the expected error text. A trailing line end in it also checks that
    // the text stops there.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 64 is for a command line that is wrong in itself, and 2 for one that is well formed
    // but cannot be carried out, such as a missing factors file or a schedule too short for this
    // size.
    const Case cases[] = {
        {{"--rating", "XYZ=HI"}, 64, "zanto estimate: '--rating XYZ=HI': no factor 'XYZ' (ACAP, PCAP,"},
        {{"--rating", "CPLX=QQ"},
         64,
         "zanto estimate: '--rating CPLX=QQ': Product Complexity has no code 'QQ' (it has VL, LO, NM, HI, VH, XH, "
         "XX)\n"},
        {{"--rating", "SECU=HI"},
         64,
         "zanto estimate: '--rating SECU=HI': Required Security has no code 'HI' (it has UN, CL)\n"},
        {{"--rating", "SCED=LO"},
         64,
         "Required Schedule follows from the schedule; force one with --schedule MONTHS\n"},
        {{"--rating", "CPLX"}, 64, "'--rating CPLX' needs NAME=CODE"},
        {{"--mode", "fast"}, 64, "zanto estimate: '--mode' is ada, organic, semidetached or embedded, not 'fast'\n"},
        {{"--spread", "120,130"}, 64, "zanto estimate: '--spread' needs LOW%,HIGH% (LOW from 0 to 100, HIGH from 100"},
        {{"--spread", "abc"}, 64, "'--spread' needs LOW%,HIGH%"},
        {{"--hours-per-month", "0"}, 64, "'--hours-per-month' needs hours from above 0 to 248, not '0'\n"},
        {{"--hours-per-month", "300"}, 64, "'--hours-per-month' needs hours from above 0 to 248, not '300'\n"},
        {{"--dollars-per-hour", "-5"}, 64, "'--dollars-per-hour' needs dollars from above 0 to 999.99, not '-5'\n"},
        {{"--schedule", "0"}, 64, "'--schedule' needs months from above 0 to 1000000, not '0'\n"},
        {{"--schedule", "3"}, 2, "zanto: --schedule 3: too short: the calculated schedule is"},
        {{"--name", "a\tb"}, 64, "'--name' holds a control character\n"},
        {{"--mode", "ada", "--mode", "organic"}, 64, "'--mode' is given twice\n"},
        {{"--design-modified", "10"}, 64, "'--design-modified' goes with '--adapted' or '--git'\n"},
        {{"--adapted", "--design-modified", "150"},
         64,
         "'--design-modified' needs a percentage from 0 to 100, not '150'\n"},
        {{"--by", "dir:0"}, 64, "'--by' is file, dir or dir:DEPTH (1 to 99), not 'dir:0'\n"},
        {{"--format", "xml"}, 64, "'--format' is text, json, md or html, not 'xml'\n"},
        {{"--git", "a...b"}, 64, "'--git' takes BASE..HEAD or BASE, not a three-dot range: 'a...b'\n"},
        {{"--git", "HEAD~1", "--code-modified", "5"}, 64, "'--code-modified' follows from the change with '--git'\n"},
        {{"--git", "HEAD~1", "--adapted"}, 64, "'--adapted' and '--git' do not go together"},
        {{"--exclude-dir", ","}, 64, "'--exclude-dir' needs one name or more, separated by commas\n"},
        {{"--frobnicate"}, 64, "zanto estimate: unknown option '--frobnicate'\nusage: zanto estimate "},
        {{"--factors", (folder.path() / "NONE.RFF").string()}, 2, "NONE.RFF: cannot open: No such file or directory\n"},
        {{"--coefficients", (folder.path() / "NONE.RCF").string()},
         2,
         "NONE.RCF: cannot open: No such file or directory\n"},
        {{"-o", "-"}, 64, "'-o' needs the name of a session file (.RDF)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        std::vector<std::string> args = c.args;
        // The last case brings its own -o. A second one would make it a repeated option, which is
        // refused for another reason, as the case with two --mode shows.
        if (c.args[0] != "-o") args.insert(args.end(), {"-o", saved});
        CliOutcome o = estimateOf(kBigCounts, args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        // Only failures with status 2 are held to one line; an unknown option is followed by a
        // usage text.
        if (c.status == 2) {
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        }
        EXPECT_EQ(o.out, "");
        // The cases share this name, so a file wrongly written by one of them would show in the
        // later ones as well.
        EXPECT_FALSE(fs::exists(saved));
    }
}

TEST(EstimateRefusals, MissingPathsCommitsAndCloc) {
    REQUIRE_CLOC();
    Repository repo;
    const std::string saved = (repo.folder.path() / "OUT.RDF").string();
    const std::string missing = (repo.folder.path() / "gone").string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The last case takes the folder around the repository, which works only as long as the
    // temporary folder is not itself inside a git work tree.
    const Case cases[] = {
        {{missing}, "zanto: " + missing + ": cannot count: No such file or directory\n"},
        {{repo.path(), "--git", "no-such-tag"}, "zanto: no-such-tag: not a commit of the repository at "},
        {{repo.path(), "--git", "HEAD~1..nowhere"}, "zanto: nowhere: not a commit of the repository at "},
        {{repo.folder.path().string(), "--git", "HEAD~1"}, ": not in a git work tree\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args = {"estimate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", saved});
        CliOutcome o = runCli(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(fs::exists(saved));
    }

    // Without cloc on the PATH: which package to install.
    TempFolder emptyPath;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", emptyPath.path().c_str(), 1);
    // Nothing can be found through the PATH here, git included, and the message must still be the
    // one about cloc. The PATH is put back straight after the run, because later tests in this
    // process need it.
    CliOutcome o = runCli({"estimate", repo.path(), "-o", saved});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "zanto: cloc: not installed: install the Debian package cloc (apt-get install cloc)\n");
    EXPECT_FALSE(fs::exists(saved));
}

// ---- The other subcommands

TEST(SessionFromStandardInput, EverySubcommandReadsItsSessionFromDash) {
    TempFolder folder;
    const std::string session = test::reportSession();
    ASSERT_FALSE(session.empty());
    folder.write("S.RDF", session);
    const std::string file = (folder.path() / "S.RDF").string();
    // The @ stands for the session and is replaced by the file name for the expected output and by
    // - for the run under test. In compare only the second side comes from standard input.
    const std::vector<std::vector<std::string>> commands = {
        {"report", "phase", "@"},          {"report", "full", "@"}, {"export", "@", "--format", "csv"},
        {"simulate", "@", "--runs", "50"}, {"compare", file, "@"},  {"report", "html", "@"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        std::vector<std::string> fromFile = command, fromInput = command;
        std::replace(fromFile.begin(), fromFile.end(), std::string("@"), file);
        std::replace(fromInput.begin(), fromInput.end(), std::string("@"), std::string("-"));
        CliOutcome expected = runCli(fromFile);
        ASSERT_EQ(expected.status, 0) << expected.err;
        // The comparison, the simulation and the page name the file they read.
        if (command[0] == "compare") {
            // Only side B is renamed, since side A is still read from the file. The 3 is the
            // length of the label before the name.
            expected.out.replace(expected.out.find("B: " + file), 3 + file.size(), "B: -");
        } else {
            // The full path must be replaced before the bare name; the other way round, the folder
            // part would be left in front of the dash.
            for (const std::string& named : {file, std::string("S.RDF")})
                for (std::size_t at; (at = expected.out.find(named)) != std::string::npos;)
                    expected.out.replace(at, named.size(), "-");
        }
        // A pipe cannot be rewound and may deliver its bytes in parts, unlike a file, so both are
        // tried, each with a fresh standard input.
        for (bool pipe : {false, true}) {
            StandardInput in(session, pipe);
            CliOutcome o = runCli(fromInput);
            ASSERT_EQ(o.status, 0) << o.err;
            // The outputs must match byte for byte, so the simulation also has to draw the same
            // runs each time it is called with the same session.
            EXPECT_EQ(o.out, expected.out) << (pipe ? "pipe" : "file");
        }
    }
    // A damaged session on standard input is named so.
    StandardInput in(session.substr(0, 200), true);
    CliOutcome o = runCli({"report", "phase", "-"});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.starts_with("zanto: standard input: damaged: ")) << o.err;
}

TEST(SessionInputs, ApplyOnTopOfTheSessionAndCompareShowsWhatTheyDo) {
    TempFolder folder;
    folder.write("S.RDF", test::reportSession());
    const std::string file = (folder.path() / "S.RDF").string();
    // Both sides are the same file and the inputs go to side B only, so each difference shown is
    // the effect of --mode.
    CliOutcome o = runCli({"compare", file, file, "--mode", "organic", "--format", "json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Json j = Json::parse(o.out);
    bool modeDiffers = false;
    for (const Json& row : j["inputsThatDiffer"])
        modeDiffers = modeDiffers || row["input"] == "Software Development Mode";
    EXPECT_TRUE(modeDiffers) << j["inputsThatDiffer"].dump();
    // A forced schedule is removed by the change of mode, as in the console.
    bool forcedDiffers = false;
    // This holds only because the session of the fixture has a forced schedule to begin with.
    for (const Json& row : j["inputsThatDiffer"])
        forcedDiffers = forcedDiffers || row["input"] == "Total schedule forced";
    EXPECT_TRUE(forcedDiffers);
    ASSERT_EQ(j["figures"].size(), 28u);
    for (const Json& row : j["figures"]) {
        const double a = row["a"], b = row["b"], difference = row["difference"];
        // Cost is shown in whole units and the other figures with one decimal, so unit is 1 or 10.
        // A value of 123.4 passes because 123.4 x 10 is a whole number.
        const int decimals = row["figure"] == "cost" ? 0 : 1;
        const double unit = std::pow(10.0, decimals);
        EXPECT_EQ(std::round(a * unit), a * unit) << row.dump();  // as shown
        // The difference is that of the rounded sides, so a reader who subtracts the shown numbers
        // gets the shown result.
        EXPECT_NEAR(difference, b - a, 1e-6) << row.dump();
        if (a != 0) {
            // The percentage has one decimal, so it may be off by half of 0.1, with a little more
            // for floating point. Where a is 0 there is no percentage to compare.
            EXPECT_NEAR(row["percent"].get<double>(), 100 * difference / a, 0.05 + 1e-9);
        }
    }

    CliOutcome csv = runCli({"compare", file, file, "--name", "Renamed", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> out = test::lines(csv.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0], "section,side,file,sessionName");
    // The lines are the header, side A and side B. File and session name are in quotes, and the
    // new name appears on side B alone.
    EXPECT_EQ(out[2], "sessions,B,\"" + file + "\",\"Renamed\"");
    EXPECT_NE(csv.out.find("\nsection,phase,figure,a,b,difference,percent\n"), std::string::npos);
    EXPECT_NE(csv.out.find("\nfigures,\"TOTAL\",effort,"), std::string::npos);

    // report and simulate take the inputs too.
    CliOutcome report = runCli({"report", "phase", file, "--name", "ON TOP"});
    EXPECT_NE(report.out.find("ZANTO MODEL RESULTS FOR     ON TOP\r\n"), std::string::npos) << report.out;
    CliOutcome simulate = runCli({"simulate", file, "--runs", "20", "--spread", "50,200", "--format", "json"});
    ASSERT_EQ(simulate.status, 0) << simulate.err;
    EXPECT_EQ(Json::parse(simulate.out)["constraint"], "none");
}

TEST(ReportText, Utf8ToATerminalOrPipeCodePage437ToAFile) {
    TempFolder folder;
    const std::string file = (folder.path() / "S.RDF").string();
    folder.write("S.RDF", test::reportSession());
    std::ostringstream utf8, cp437, err;
    // One fixed time for both runs, so that a time printed in the report cannot make the two texts
    // differ.
    FixedClock clock{2026, 12, 22, 14, 5, 9};
    const std::vector<std::string> args = {"report", "phase", file, "--name",
                                           "\xC3\x9C"
                                           "BER"};
    // The last argument selects the encoding of the output: true gives UTF-8, where the first
    // letter of the name takes two bytes, and false gives code page 437, where it is the single
    // byte 9A.
    ASSERT_EQ(runSubcommand(args, utf8, err, clock, true), 0) << err.str();
    ASSERT_EQ(runSubcommand(args, cp437, err, clock, false), 0) << err.str();
    EXPECT_NE(utf8.str().find(" \xC3\x9C"
                              "BER\r\n"),
              std::string::npos);
    EXPECT_NE(cp437.str().find(" \x9A"
                               "BER\r\n"),
              std::string::npos);
    // Beyond the name, the whole report must be the same text in both encodings.
    EXPECT_EQ(utf8.str(), cli::utf8FromCp437(cp437.str()));

    // Which descriptors get UTF-8: a pipe under a UTF-8 locale, never a file.
    const char* saved = std::getenv("LC_ALL");
    // Copied before setenv can invalidate the pointer. Afterwards saved only tells whether the
    // variable was set at all, which an empty string alone could not.
    const std::string before = saved ? saved : "";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE* regular = std::tmpfile();
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // With the same UTF-8 locale the pipe gets UTF-8 and the regular file does not; with the C
    // locale the pipe does not either, so both conditions are needed.
    EXPECT_TRUE(cli::wantsUtf8(fds[1]));
    EXPECT_FALSE(cli::wantsUtf8(::fileno(regular)));
    ::setenv("LC_ALL", "C", 1);
    EXPECT_FALSE(cli::wantsUtf8(fds[1]));
    // A variable that was not set has to be removed again, because an empty LC_ALL is not the same
    // environment as none.
    if (saved) {
        ::setenv("LC_ALL", before.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    ::close(fds[0]);
    ::close(fds[1]);
    std::fclose(regular);
}

// ---- The table of options

TEST(OptionsTable, EveryOptionIsTakenByItsSubcommandAndShownInItsHelp) {
    TempFolder folder;
    // A path that does not exist ends each run below before any real work, once the options have
    // been read.
    const std::string missing = (folder.path() / "NONE").string();
    for (const cli::CommandEntry& entry : cli::commandTable()) {
        const std::string help = runCli({std::string(entry.name), "--help"}).out;
        const std::string synopsis = cli::synopsis(entry);
        // The first seven characters of the synopsis are cut off, so the help has to contain only
        // the rest of it.
        EXPECT_NE(help.find(synopsis.substr(7)), std::string::npos) << entry.name;
        EXPECT_NE(help.find(std::string(entry.example)), std::string::npos) << entry.name;
        for (const cli::OptionEntry& option : entry.options) {
            for (std::string_view name : option.names) {
                SCOPED_TRACE(std::string(entry.name) + " " + std::string(entry.kind) + " " + std::string(name));
                std::vector<std::string> args = {std::string(entry.name)};
                if (!entry.kind.empty()) args.push_back(std::string(entry.kind));
                // The report entry without a kind holds options shared by its kinds, but the
                // command line still needs one, so phase stands in.
                if (entry.name == "report" && entry.kind.empty()) args.push_back("phase");
                args.push_back(missing);
                if (entry.name == "compare") args.push_back(missing);
                args.push_back(std::string(name));
                // The value 1 does not suit each option, and the missing file makes the run fail
                // anyway. That is why only the words about an unknown option are checked, and not
                // the status.
                if (!option.value.empty()) args.push_back("1");
                CliOutcome o = runCli(args);
                EXPECT_EQ(o.err.find("unknown option"), std::string::npos) << o.err;
                EXPECT_NE(help.find(std::string(name)), std::string::npos);
            }
            // The help must hold each name of an option, the synopsis only its first.
            EXPECT_NE(synopsis.find("[" + std::string(option.names.front())), std::string::npos);
        }
    }
    // An option the program knows from estimate is still unknown to export. Comparing the position
    // with 0 means the error output must begin with this text.
    EXPECT_EQ(runCli({"export", missing, "--adapted"}).err.find("zanto export: unknown option '--adapted'\nusage: "),
              0u);
}

}  // namespace
