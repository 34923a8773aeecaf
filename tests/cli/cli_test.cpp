// The subcommands for scripts: report, export, import-sloc and compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/import_sloc.h"
#include "cli/input_file.h"
#include "cli/subcommands.h"
#include "cli_fixture.h"
#include "text/clock.h"
#include "store/file_layouts.h"
#include "scenario.h"
#include "store/file_descriptor.h"
#include "store/work_file.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::newModule;
using zanto::test::readFile;
using zanto::test::Scenario;
using zanto::test::TempFolder;

namespace {

using zanto::test::lines;

// ---- Sessions and runs

using Adjust = std::function<void(SessionState&)>;

// A session file as the console would save it: start-up defaults, then the
// changes of `adjust`, then the modules.
std::string sessionFile(const std::vector<CodeModule>& modules, const Adjust& adjust = {}) {
    Scenario s;
    s.initialise();
    SessionState& st = s.state();
    // The default argument is an empty std::function, which tests false, so a call without changes
    // keeps the start-up defaults. The changes run before the module count is set, so the count
    // below wins over one that they might set.
    if (adjust) adjust(st);
    // The count has to be in the state before the head is written and has to match the module
    // lines appended after it. A file whose lines stop short of its count is refused as one that
    // ends early, as the error tests show.
    st.moduleCount = static_cast<float>(modules.size());
    std::string bytes;
    writeSessionHead(st, [&](const std::string& line) { bytes += line; });
    for (const CodeModule& m : modules) bytes += moduleLine(m);
    return bytes;
}

// Sets a rating as well as its multiplier, because the state holds the two separately and writing
// just the rating would leave the old multiplier in the estimate. The ratings used here are 3
// nominal, 4 HI, 5 VH and 6 XH; for factor 13, rating 5 gives 1.30 and rating 6 gives 1.65.
void rate(SessionState& st, int factor, int rating) {
    st.factorRating(factor) = static_cast<float>(rating);
    st.factorValue(factor) = st.developmentMultiplier(factor, rating);
}

// The inputs that differ from the start-up defaults in the fixed session. The tests lean on them
// by value: the comma in the third comment exercises the CSV quoting, and the two ratings give the
// factor product 0.86 * 1.30.
void fixedInputs(SessionState& st) {
    st.sessionName = "CLI TEST";
    st.commentLine(1) = "Sizes from the design review";
    st.commentLine(3) = "Third comment, with a comma";
    rate(st, 1, 4);   // Analyst Capability HI
    rate(st, 13, 5);  // Product Complexity VH
}

// One record for each case the estimate treats differently: new code, adapted code and a deleted
// record of kind 0. A new module counts as (low + 4 * probable + high) / 6, so PARSER gives 62000
// / 6 = 10333.3 DSI and UI 19000 / 6 = 3166.7. LEGACY IO gives 3800, which is 19 % of 20000, and
// the deleted record adds nothing, so the sum is 17300. Changing a size here changes the golden
// files and the figures worked out by hand in later tests.
std::vector<CodeModule> fixedModules() {
    return {newModule("PARSER", 8000, 10000, 14000), adaptedModule("LEGACY IO", 20000, 10, 20, 30),
            CodeModule{0, "OLD", 1, 2, 3, 4}, newModule("UI", 2000, 3000, 5000)};
}

// The one fixed session of these tests.
std::string fixedSession() { return sessionFile(fixedModules(), fixedInputs); }

using Outcome = test::CliOutcome;

Outcome run(const std::vector<std::string>& args) { return test::runCli(args); }

// The printer bytes of the console for a session loaded through the Files
// menu and the report keys that follow.
std::string consolePrinted(const std::string& session, const std::vector<std::string>& reportKeys) {
    // The scenario is created anew for each call, so the returned bytes hold no print-out of an
    // earlier call and its folder holds no second data file that the menu could pick.
    Scenario s;
    s.folder.write("CLI.RDF", session);
    std::vector<std::string> keys = {"F", "L", "RETURN"};  // Load data file, pick the only file
    keys.insert(keys.end(), reportKeys.begin(), reportKeys.end());
    s.run(keys);
    return s.printed();
}

using zanto::test::consoleLoad;

// A line of the comparison's phase table ("EFFORT (mm)", "STAFF (FSP)" ...).
bool isFigureLine(const std::string& line) {
    // The phase name takes columns 0 to 16, the figure's name columns 17 to 29, and the first
    // number starts at column 30. The length check keeps substr from throwing on a shorter line,
    // such as an empty one or a heading.
    if (line.size() < 30) return false;
    std::string figure = line.substr(17, 13);
    return figure.starts_with("EFFORT") || figure.starts_with("SCHEDULE") || figure.starts_with("STAFF") ||
           figure.starts_with("COST");
}

// ---- Golden files

std::filesystem::path fixturePath(const std::string& name) {
    // Built from the path of this source file as the compiler was given it, so the fixtures are
    // found beside the source. If that path is relative, the lookup depends on the current folder,
    // which is one reason for a test that changes the folder to put it back.
    return std::filesystem::path(__FILE__).parent_path() / "fixtures" / "cli" / name;
}

// ZANTO_UPDATE_GOLDEN=1 writes the golden file anew instead of comparing.
void expectGolden(const std::string& name, const std::string& actual) {
    std::filesystem::path path = fixturePath(name);
    // The presence of the variable is what counts, so setting it to 0 updates the files as well.
    // In this mode nothing is compared, and the calling test goes on as if the output matched.
    if (std::getenv("ZANTO_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the CR LF pairs and form feeds of the reports as they are. The stream
        // is a temporary, so it is flushed and closed at the end of this statement.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    // A fatal assertion returns from this function alone; the calling test continues with its next
    // statement, so one missing golden file does not hide the check of a second one.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing (ZANTO_UPDATE_GOLDEN=1 writes it)";
    EXPECT_EQ(actual, readFile(path)) << "differs from " << path;
}

// A folder of session files for one test.
struct Files {
    TempFolder folder;
    // Writes the bytes and hands back the full path as a string, so that a call can stand directly
    // in an argument list. The folder belongs to this object, which therefore has to outlive the
    // runs that use the path.
    std::string put(const std::string& name, const std::string& bytes) const {
        folder.write(name, bytes);
        return (folder.path() / name).string();
    }
};

// ---- report

TEST(CliReport, FullReportIsTheGoldenOutput) {
    Files f;
    Outcome o = run({"report", "full", f.put("CLI.RDF", fixedSession())});
    // Checked before the golden comparison, so that in update mode the output of a failed run
    // cannot be stored as the new golden file.
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    expectGolden("full_report.prn", o.out);
}

// The four kinds in the table are those with a print-out of their own in the console. The risk and
// activity kinds are absent, because they are sections of the full report and are checked against
// it in a separate test.
TEST(CliReport, BytesAreThoseTheConsolePrints) {
    const std::string session = fixedSession();
    Files f;
    const std::string path = f.put("CLI.RDF", session);
    struct Case {
        const char* kind;
        std::vector<std::string> keys;  // Reports menu, item, session name, printer warning
    };
    const Case cases[] = {
        {"full", {"R", "F", "RETURN", "F2"}},
        {"phase", {"R", "P", "RETURN", "F2"}},
        {"maintenance", {"R", "M", "RETURN", "F2"}},
        {"cdrl", {"R", "C", "RETURN", "F2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string console = consolePrinted(session, c.keys);
        // Without this check, key presses that no longer reach the report would give an empty
        // print-out, and an equally empty report would pass the comparison below.
        ASSERT_FALSE(console.empty());
        Outcome o = run({"report", c.kind, path});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, console);
    }
}

// Enough modules of each kind that the subcommands make their rows in
// parallel, some of them too wide for their columns.
std::vector<CodeModule> manyModules() {
    // The tests for multiples are tried in order, so 87, a multiple of both 3 and 29, becomes an
    // adapted module. Of the 3000 records, 1000 are adapted, 69 are deleted and 1931 are new. The
    // deleted ones lie scattered among the others, so a mistake in numbering the records around
    // them would show up.
    std::vector<CodeModule> modules;
    for (int k = 1; k <= 3000; ++k) {
        const float f = static_cast<float>(k);
        if (k % 3 == 0) {
            // Dividing by 7 gives percentages with long fractions, such as 3 / 7 = 0.428571, which
            // test the rounding in the report and the digits in the export.
            modules.push_back(adaptedModule("ADAPTED " + std::to_string(k), f * 10, f / 7, 12.5f, 100));
        } else if (k % 29 == 0) {
            modules.push_back(CodeModule{0, "GONE", 0, 0, 0, 0});
        } else {
            // Every 31st number that reaches this branch gets a high size of 200 million beside
            // small low and probable sizes; 31, for example, gives 31, 46.5 and 2e8. These are the
            // values meant to overflow their columns.
            modules.push_back(newModule("NEW " + std::to_string(k), f, f * 1.5f, k % 31 == 0 ? 2e8f : f * 3));
        }
    }
    return modules;
}

TEST(CliReport, ALongModuleListIsPrintedAsTheConsolePrintsIt) {
    const std::string session = sessionFile(manyModules(), fixedInputs);
    Files f;
    Outcome o = run({"report", "full", f.put("MANY.RDF", session)});
    ASSERT_EQ(o.status, 0) << o.err;
    // The console loads these bytes under another file name than the subcommand does, so equality
    // also shows that the name of the data file does not enter the report.
    EXPECT_EQ(o.out, consolePrinted(session, {"R", "F", "RETURN", "F2"}));
}

TEST(CliExport, ALongModuleListComesOutInRecordOrder) {
    const std::vector<CodeModule> modules = manyModules();
    Files f;
    const std::string path = f.put("MANY.RDF", sessionFile(modules, fixedInputs));
    Outcome json = run({"export", path});
    ASSERT_EQ(json.status, 0) << json.err;
    // The element is copied out of the parsed document, which is a temporary. Binding a reference
    // to it instead would leave the reference dangling after this statement.
    const nlohmann::json rows = nlohmann::json::parse(json.out)["modules"];
    ASSERT_EQ(rows.size(), modules.size());
    Outcome csv = run({"export", path, "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The modules table is found by its header line, since other tables stand in front of it in
    // the same output. Once the position is moved past that line, each pass of the loop consumes
    // one row.
    std::size_t at = csv.out.find("section,record,kind,name,value1,value2,value3,value4\n");
    ASSERT_NE(at, std::string::npos);
    at = csv.out.find('\n', at) + 1;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const nlohmann::json& row = rows[i];
        EXPECT_EQ(row["record"], i + 1);
        std::string name = modules[i].name;
        // Names are stored in a field of 16 characters. resize pads a shorter name with blanks and
        // would cut a longer one, which gives the form that both exports show.
        name.resize(16, ' ');
        EXPECT_EQ(row["name"], name);
        // Read back as a float, because the exported digits are chosen to give back the same
        // single. Compared as doubles, a value such as 3 / 7 would differ in its later digits.
        EXPECT_EQ(row["value1"].get<float>(), modules[i].value1);
        EXPECT_EQ(row["value3"].get<float>(), modules[i].value3);
        const std::size_t end = csv.out.find('\n', at);
        const std::string line = csv.out.substr(at, end - at);
        // rfind with position 0 looks at the start of the line alone, so this tests for a prefix.
        // The comma after the number keeps record 1 from matching the rows of records 10 or 100.
        EXPECT_EQ(line.rfind("modules," + std::to_string(i + 1) + ",", 0), 0u) << line;
        EXPECT_NE(line.find(",\"" + name + "\","), std::string::npos) << line;
        at = end + 1;
    }
    EXPECT_EQ(csv.out.substr(at, 1), "\n");  // the table ends after the last module
}

TEST(CliReport, RiskAndActivityAreTheFullReportSectionsWithAFormFeed) {
    const std::string session = fixedSession();
    Files f;
    const std::string path = f.put("CLI.RDF", session);
    const std::string full = consolePrinted(session, {"R", "F", "RETURN", "F2"});
    const std::string formFeed = "\f\r\n";

    Outcome risk = run({"report", "risk", path});
    ASSERT_EQ(risk.status, 0) << risk.err;
    // The report has to hold more than the closing form feed, or the search for it in the full
    // report below would prove nothing.
    ASSERT_GT(risk.out.size(), formFeed.size());
    EXPECT_EQ(risk.out.rfind("ZANTO MODEL RESULTS FOR", 0), 0u);
    // The full report ends its results section with a form feed too.
    EXPECT_NE(full.find(risk.out), std::string::npos);

    Outcome activity = run({"report", "activity", path});
    ASSERT_EQ(activity.status, 0) << activity.err;
    ASSERT_TRUE(activity.out.ends_with(formFeed));
    // Inside the full report, the activity section is followed directly by the results section,
    // with no form feed between them. The form feed that ends the separate report is therefore
    // taken off before the section is looked up.
    std::string section = activity.out.substr(0, activity.out.size() - formFeed.size());
    EXPECT_EQ(section.rfind("ZANTO MODEL ACTIVITY DISTRIBUTION FOR CLI TEST\r\n", 0), 0u);
    // Searching for the section joined to the next heading shows that the section is complete: if
    // it stopped a line early, the heading would not follow at that point.
    EXPECT_NE(full.find(section + "ZANTO MODEL RESULTS FOR"), std::string::npos);
}

TEST(CliReport, LeavesTheCurrentFolderAlone) {
    Files f;
    const std::string path = f.put("CLI.RDF", fixedSession());
    TempFolder current;
    // This is the name the console gives its own work file. The marker text shows whether the
    // subcommand opened or replaced a file of that name, and the count of entries shows whether it
    // added one.
    current.write("WORKLOC.CDE", "the user's own work file");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(current.path());
    Outcome o = run({"report", "full", path});
    // The current folder belongs to the whole process. It is put back before the first assertion,
    // because a fatal one returns at once and would leave later tests running in this temporary
    // folder.
    std::filesystem::current_path(before);

    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(current.read("WORKLOC.CDE"), "the user's own work file");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(current.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// The private work file has no name from the start: whatever ends a
// subcommand (SIGKILL included), nothing of it is left in the temporary folder.
TEST(CliReport, PrivateWorkFileHasNoNameInTheTemporaryFolder) {
    Files f;
    const std::string path = f.put("CLI.RDF", fixedSession());
    // Both folders exist before TMPDIR is changed, so preparing the test puts nothing into the
    // folder that is expected to stay empty.
    TempFolder temporary;
    const char* before = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes the
    // same variable.
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    {
        // The inner block ends the session before the last check. The folder is thus looked at
        // twice: while the work file is in use, and after the session has released it.
        cli::CliSession session;
        session.loadSession(path);
        long long records = 0;
        // Deleted records are visited too, so the count is 4 for the fixed modules although one of
        // them is of kind 0. Reading the records also shows that the work file is really in use
        // when the folder is checked.
        session.forEachModule([&](long long, const CodeModule&) { ++records; });
        EXPECT_EQ(records, static_cast<long long>(fixedModules().size()));
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
    }
    // An unset TMPDIR and an empty one are different states, and the saved string alone cannot
    // tell them apart. The original pointer is used here for its null test only, not for its text.
    if (before) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

TEST(CliReport, SessionWithoutSizePrintsTheFiguresOfTheFileWithANote) {
    // Adapted code without rework adds no size; the console then keeps the
    // loaded figures, and so does the report.
    Files f;
    // With all three rework percentages at 0, the 5000 lines count as 0 DSI, so the session has a
    // module but no size to estimate from.
    const std::string session =
        sessionFile({adaptedModule("FROZEN", 5000, 0, 0, 0)}, [](SessionState& st) { st.sessionName = "NO SIZE"; });
    const std::string path = f.put("Z.RDF", session);
    Outcome o = run({"report", "phase", path});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, consolePrinted(session, {"R", "P", "RETURN", "F2"}));
    // The note goes to the error stream and the status stays 0. That keeps the report on standard
    // output byte for byte the console's, also when it is piped on.
    EXPECT_EQ(o.err,
              "zanto: " + path + ": note: the code modules add up to no size; the figures are those of the file\n");
}

// ---- export

TEST(CliExport, JsonAndCsvAreTheGoldenOutputs) {
    Files f;
    const std::string path = f.put("CLI.RDF", fixedSession());
    Outcome json = run({"export", path, "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    expectGolden("export.json", json.out);
    // Written with an equals sign here and as two words for JSON above, so that both spellings of
    // the option are covered.
    Outcome csv = run({"export", path, "--format=csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    expectGolden("export.csv", csv.out);
    EXPECT_EQ(run({"export", path}).out, json.out);  // JSON unless told otherwise
}

TEST(CliExport, JsonHoldsTheConsoleFiguresExactly) {
    const std::string session = fixedSession();
    Scenario s;
    consoleLoad(s, session);
    const SessionState& st = s.state();
    // A console that computed nothing would hold zeros, and the equalities below could then pass
    // against an export full of zeros.
    ASSERT_NE(st.effortNominal, 0);

    Files f;
    Outcome o = run({"export", f.put("CLI.RDF", session)});
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json j = nlohmann::json::parse(o.out);

    // Floats at full single precision: each reads back as the same single.
    auto single = [](const nlohmann::json& v) { return v.get<float>(); };
    const nlohmann::json& r = j["results"];
    EXPECT_EQ(single(r["kdsiNominal"]), st.kdsiNominal);
    EXPECT_EQ(single(r["kdsiSigma"]), st.kdsiSigma);
    EXPECT_EQ(single(r["eaf"]), st.eaf);
    EXPECT_EQ(single(r["effortLow"]), st.effortLow);
    EXPECT_EQ(single(r["effortNominal"]), st.effortNominal);
    EXPECT_EQ(single(r["effortHigh"]), st.effortHigh);
    EXPECT_EQ(single(r["tdev"]), st.tdev);
    EXPECT_EQ(single(r["totalSchedule"]), st.totalSchedule);
    ASSERT_EQ(j["phases"].size(), 6u);
    for (int k = 1; k <= 6; ++k) {
        // The accessors of the state count phases from 1, while JSON arrays count from 0. The
        // phase field in each row carries the number that counts from 1.
        const nlohmann::json& p = j["phases"][k - 1];
        EXPECT_EQ(p["phase"], k);
        EXPECT_EQ(single(p["effort"]), st.phases(k).effort);
        EXPECT_EQ(single(p["schedule"]), st.phases(k).schedule);
        EXPECT_EQ(single(p["staff"]), st.phases(k).staff);
    }

    // The model by hand: 17.3 KDSI (10333.3 + 3800 + 3166.7 DSI), HI analysts
    // and a VH complexity, Embedded, plus 12 % and 22 % on top.
    EXPECT_NEAR(single(r["kdsiNominal"]), 17.3, 1e-4);
    // 0.86 is the multiplier for a HI analyst rating and 1.30 the one for VH complexity. The
    // remaining factors contribute 1, so the product is 1.118.
    EXPECT_NEAR(single(r["eaf"]), 0.86 * 1.30, 1e-6);
    // The two percentages are added, not compounded: 1 + 0.12 + 0.22 = 1.34. In numbers, 17.3 to
    // the power 1.2 is about 30.6, times 3.312 is 101.3, times 1.118 is 113.3, and times 1.34 is
    // about 151.8 man-months.
    EXPECT_NEAR(single(r["effortNominal"]), 3.312 * std::pow(17.3, 1.2) * 0.86 * 1.30 * 1.34, 0.01);

    EXPECT_EQ(j["session"]["sessionName"], "CLI TEST");
    EXPECT_EQ(j["session"]["commentLine"][2], "Third comment, with a comma");
    EXPECT_EQ(j["session"]["moduleCount"], 4);
    EXPECT_EQ(j["factors"][12]["factorName"], "Product Complexity");
    EXPECT_EQ(j["factors"][12]["ratingCode"], "VH");
    EXPECT_EQ(j["settings"]["totalScheduleForced"], false);
    ASSERT_EQ(j["modules"].size(), 4u);
    // The name keeps the blanks that fill it to 16 characters. A script that looks up a module by
    // name has to expect them.
    EXPECT_EQ(j["modules"][1]["name"], "LEGACY IO       ");
    EXPECT_EQ(j["modules"][1]["kind"], 2);
    EXPECT_EQ(j["modules"][2]["kind"], 0);  // deleted records are part of the session
    EXPECT_EQ(j["risk"][1]["column"], "NOMINAL");
    EXPECT_EQ(single(j["risk"][1]["effort"]), st.effortNominal);
    EXPECT_EQ(j["activityEffort"].size(), 8u);
    EXPECT_EQ(j["maintenanceYears"].size(), 15u);
    // INT(17300 / 75 + 5) and INT(17300 / 1000 + 3)
    EXPECT_EQ(j["documentPages"][0]["pages"], 235);
    // The fraction is dropped, not rounded: 17300 / 75 + 5 is 235.67 and gives 235 pages, and
    // 17300 / 1000 + 3 is 20.3 and gives 20.
    EXPECT_EQ(j["documentPages"][9]["pages"], 20);
}

TEST(CliExport, CsvIsOneTablePerSection) {
    Files f;
    Outcome csv = run({"export", f.put("CLI.RDF", fixedSession()), "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    Outcome json = run({"export", f.put("CLI.RDF", fixedSession())});
    // The ordered variant keeps the keys in the order of the file. The plain json type would sort
    // them by name, and the comparison of the section order below would then fail.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(json.out);

    // Tables are separated by an empty line; each has a header and its rows
    // name the section in the first column.
    std::vector<std::string> sectionNames;
    std::string current;
    std::size_t columns = 0;
    bool header = true;
    for (const std::string& line : lines(csv.out)) {
        if (line.empty()) {
            header = true;
            continue;
        }
        std::size_t commas = 0;
        bool quoted = false;
        // Counts the separating commas only. Each quotation mark flips the state, so a doubled
        // mark inside a quoted text flips it twice and changes nothing. The row of the third
        // comment holds three commas, of which two separate columns.
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted) ++commas;
        }
        if (header) {
            ASSERT_EQ(line.rfind("section,", 0), 0u) << line;
            columns = commas;
            header = false;
            // The header does not tell which section follows, so the name is cleared here and
            // taken from the first row. A table without rows would add no name, and the list would
            // then differ from the JSON keys.
            current.clear();
            continue;
        }
        EXPECT_EQ(commas, columns) << line;
        std::string name = line.substr(0, line.find(','));
        if (current.empty()) {
            current = name;
            sectionNames.push_back(name);
        }
        EXPECT_EQ(name, current) << line;
    }
    std::vector<std::string> jsonSections;
    for (const auto& [key, value] : j.items()) jsonSections.push_back(key);
    EXPECT_EQ(sectionNames, jsonSections);

    // Numbers have the same digits in both.
    EXPECT_NE(csv.out.find("results,effortNominal," + j["results"]["effortNominal"].dump() + "\n"), std::string::npos);
    // A parsed number is dumped with the fewest digits that read back as the same value, which
    // reproduces the digits of the JSON text, so it can be searched for in the CSV.
    EXPECT_NE(csv.out.find("\nphases,3,\"CRITICAL DESIGN\",\"CDR\"," + j["phases"][2]["effort"].dump() + ","),
              std::string::npos);
    EXPECT_NE(csv.out.find("session,commentLine(3),\"Third comment, with a comma\"\n"), std::string::npos);
    EXPECT_NE(csv.out.find("modules,2,2,\"LEGACY IO       \",20000.0,10.0,20.0,30.0\n"), std::string::npos);
}

// ---- import-sloc

TEST(CliImportSloc, GroupsFilesByTheirTopLevelFolder) {
    struct Case {
        const char* title;
        std::string counts;
        std::vector<std::pair<std::string, double>> modules;
    };
    // The code counts by folder are 3 + 2 for src, 1 for lib and 1 for the file outside a folder.
    // The header and SUM entries are not files; counting SUM as one would add another 7 lines.
    const std::string json =
        "{\"header\":{\"cloc_version\":\"1.96\"},"
        "\"./src/a.c\":{\"blank\":1,\"comment\":1,\"code\":3,\"language\":\"C\"},"
        "\"./src/sub/b.py\":{\"blank\":0,\"comment\":0,\"code\":2,\"language\":\"Python\"},"
        "\"./lib/f.h\":{\"blank\":0,\"comment\":0,\"code\":1,\"language\":\"C/C++ Header\"},"
        "\"./run.sh\":{\"blank\":0,\"comment\":0,\"code\":1,\"language\":\"Bourne Shell\"},"
        "\"SUM\":{\"blank\":1,\"comment\":1,\"code\":7,\"nFiles\":4}}";
    // Expected modules are listed in name order, not in input order: src comes first in the JSON
    // text and last in the result. Folders shared by all files are dropped, so /home/u/p/a/x.c and
    // /home/u/p/b/y.c give a and b. The quoted path shows that a comma inside a name does not
    // split it. The string literals are broken after the hex escapes, because a following b would
    // otherwise be read as another hex digit.
    const Case cases[] = {
        {"json with ./", json, {{"(top level)", 1}, {"lib", 1}, {"src", 5}}},
        {"csv under a common folder",
         "language,filename,blank,comment,code,\"github.com/AlDanial/cloc v 1.96\"\n"
         "C,proj/src/a.c,1,1,3\n"
         "Python,proj/src/sub/b.py,0,0,2\n"
         "C,\"proj/odd, name/x.c\",0,0,4\n"
         "SUM,,1,1,9\n",
         {{"odd, name", 4}, {"src", 5}}},
        {"progress lines before the csv header",
         "       2 text files.\nclassified 2 files\n\n"
         "language,filename,blank,comment,code\n"
         "C,/home/u/p/a/x.c,0,0,10\nC,/home/u/p/b/y.c,0,0,20\n",
         {{"a", 10}, {"b", 20}}},
        {"name cut to 16 characters, UTF-8 to the console's characters",
         "{\"a_very_long_folder_name_indeed/x.c\":{\"code\":5,\"language\":\"C\"},"
         "\"\xC3\x9C"
         "bersicht/y.c\":{\"code\":6,\"language\":\"C\"}}",
         {{"a_very_long_fold", 5},
          {"\x9A"
           "bersicht",
           6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<cli::CountedModule> modules = cli::groupClocCounts(c.counts);
        // Fatal, because the loop below indexes the expected list by the size of the result and
        // would run past its end if the result were longer.
        ASSERT_EQ(modules.size(), c.modules.size());
        for (std::size_t i = 0; i < modules.size(); ++i) {
            EXPECT_EQ(modules[i].name, c.modules[i].first);
            EXPECT_EQ(modules[i].lines, c.modules[i].second);
        }
    }
}

// A small tree counted by the installed cloc, imported, loaded by the console
// and estimated.
TEST(CliImportSloc, ClocCountsOfATreeLoadInTheConsole) {
    // The shell's status is nonzero when the command is not found. The test is then reported as
    // skipped rather than failed, since it depends on a program outside this project.
    if (std::system("command -v cloc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cloc is not installed (scripts/deps.sh installs it)";
    TempFolder tree;
    std::filesystem::create_directories(tree.path() / "proj/engine/core");
    std::filesystem::create_directories(tree.path() / "proj/tools");
    // Of the six lines, one is blank and one is a comment, which leaves 4 code lines. The file in
    // core adds 3 to the same module, because grouping looks at the top folder alone.
    tree.write("proj/engine/main.c", "#include <stdio.h>\n\nint main(void) {\n    /* start */\n    return run();\n}\n");
    tree.write("proj/engine/core/run.c", "int run(void) {\n    return 0;\n}\n");
    tree.write("proj/tools/gen.py", "# generator\nimport sys\n\nprint(sys.argv)\n");
    tree.write("proj/build.sh", "#!/bin/sh\nmake all\n");
    const std::string proj = (tree.path() / "proj").string();
    const std::string json = (tree.path() / "counts.json").string();
    const std::string csv = (tree.path() / "counts.csv").string();
    // The single quotes keep the shell from splitting a temporary path that contains blanks. The
    // redirected files lie beside proj and not in it, so they are not counted themselves.
    ASSERT_EQ(std::system(("cloc --quiet --by-file --json '" + proj + "' > '" + json + "'").c_str()), 0);
    ASSERT_EQ(std::system(("cloc --quiet --by-file --csv '" + proj + "' > '" + csv + "'").c_str()), 0);

    const std::string session = (tree.path() / "IMPORT.RDF").string();
    Outcome fromJson = run({"import-sloc", json, "-o", session});
    ASSERT_EQ(fromJson.status, 0) << fromJson.err;
    EXPECT_EQ(fromJson.out, "");
    Outcome fromCsv = run({"import-sloc", csv});  // to standard output
    ASSERT_EQ(fromCsv.status, 0) << fromCsv.err;
    // Both formats describe the same tree, so the sessions must agree byte for byte, whether
    // written to a file or to standard output.
    EXPECT_EQ(fromCsv.out, tree.read("IMPORT.RDF"));

    Scenario s;
    consoleLoad(s, tree.read("IMPORT.RDF"));
    ASSERT_EQ(s.state().moduleCount, 3);
    // engine: 4 + 3 code lines; tools: 2; build.sh (2, its #! line is code)
    // stands at the top. Low and high are 80 and 125 % of the count.
    const std::vector<CodeModule> expected = {newModule("(top level)", 1.6f, 2, 2.5f),
                                              newModule("engine", 5.6f, 7, 8.75f), newModule("tools", 1.6f, 2, 2.5f)};
    // Opens the work file that the console filled while loading, to look at the stored records
    // themselves rather than at a display of them. Records are read by a number that starts at 1.
    WorkFile work(s.folder.path() / "WORKLOC.CDE");
    for (int k = 1; k <= 3; ++k) {
        CodeModule m = work.read(k);
        EXPECT_EQ(m.kind, 1);
        // Appending 16 blanks and cutting at 16 gives the padded name for names of any length up
        // to that width.
        EXPECT_EQ(m.name, (expected[k - 1].name + "                ").substr(0, 16));
        // The low and high sizes come from a multiplication by 0.8 and 1.25, so a difference of a
        // few units in the last place is allowed. The probable size is the count itself and has to
        // be exact.
        EXPECT_FLOAT_EQ(m.value1, expected[k - 1].value1);
        EXPECT_EQ(m.value2, expected[k - 1].value2);
        EXPECT_FLOAT_EQ(m.value3, expected[k - 1].value3);
        EXPECT_FLOAT_EQ(m.value4, expected[k - 1].value4);
    }
    // The weighted mean (low + 4 * probable + high) / 6, summed over the modules: 12.1 / 6 twice
    // and 42.35 / 6 make 11.09 DSI, divided by 1000 for KDSI. It lies above the 11 lines counted,
    // because the high size is further from the count than the low one.
    EXPECT_NEAR(s.state().kdsiNominal, (2 * (1.6 + 8 + 2.5) + 5.6 + 28 + 8.75) / 6 / 1000, 1e-8);
    // A module's deviation is (high - low) / 6: 0.9 / 6 = 0.15 for the two small ones and 3.15 / 6
    // = 0.525 for engine. Deviations are combined as the root of the sum of their squares.
    EXPECT_NEAR(s.state().kdsiSigma, std::sqrt(2 * 0.15 * 0.15 + 0.525 * 0.525) / 1000, 1e-8);
    EXPECT_GT(s.state().effortNominal, 0);
    // Default factors: nominal, Mgmt Reserve For Risk VL, Embedded.
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(s.state().factorRating(i), i == 18 ? 1 : i == 20 ? 4 : 3) << i;

    // --spread 0: the count is low, most probable and high size alike.
    Outcome alike = run({"import-sloc", json, "--spread", "0"});
    ASSERT_EQ(alike.status, 0) << alike.err;
    Scenario u;
    consoleLoad(u, alike.out);
    // With three equal sizes the mean is the count itself, so the 4 + 3 + 2 + 2 lines give exactly
    // 11 DSI, and the range that feeds the deviation is 0.
    EXPECT_NEAR(u.state().kdsiNominal, 0.011, 1e-6);
    EXPECT_EQ(u.state().kdsiSigma, 0);

    // Adapted code: the counts as total sizes, no rework yet.
    Outcome adapted = run({"import-sloc", "--adapted", json});
    ASSERT_EQ(adapted.status, 0) << adapted.err;
    Scenario t;
    consoleLoad(t, adapted.out);
    WorkFile adaptedWork(t.folder.path() / "WORKLOC.CDE");
    // Record 2 is engine here as well, because the module for files at the top sorts in front of
    // it.
    CodeModule engine = adaptedWork.read(2);
    EXPECT_EQ(engine.kind, 2);
    EXPECT_EQ(engine.value1, 7);
    EXPECT_EQ(engine.value2 + engine.value3 + engine.value4, 0);
}

// ---- compare

TEST(CliCompare, ShowsTheInputsThatDifferAndThePhaseFigures) {
    Files f;
    const std::string a = f.put("A.RDF", fixedSession());
    std::vector<CodeModule> modules = fixedModules();
    // The high size rises from 5000 to 8000. That moves the mean by 3000 / 6 = 500 DSI and doubles
    // this module's deviation from 500 to 1000, which is why the size and deviation rows are
    // expected along with the row for new code.
    modules[3] = newModule("UI", 2000, 3000, 8000);  // one module wider
    // The fixed inputs are applied first and the complexity rating after them; the other way
    // round, the fixed VH rating would overwrite XH and the row would vanish from the comparison.
    const std::string b = f.put("B.RDF", sessionFile(modules, [](SessionState& st) {
                                    fixedInputs(st);
                                    rate(st, 13, 6);  // Product Complexity XH
                                }));
    Outcome o = run({"compare", a, b});
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<std::string> out = lines(o.out);
    for (const std::string& line : out) EXPECT_LE(line.size(), 80u) << line;

    // The inputs block: heading, then one row per differing input.
    auto start = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.starts_with("INPUTS"); });
    ASSERT_NE(start, out.end());
    std::vector<std::string> labels;
    // The label fills the first 31 columns, and the values of the two sessions follow. Comparing
    // the whole list also fails on an extra row, such as an input that is equal in both sessions.
    for (auto it = start + 1; it != out.end() && !it->empty(); ++it) labels.push_back(it->substr(0, 31));
    const std::vector<std::string> expected = {"Product Complexity             ", "New code, expected DSI         ",
                                               "Size (KDSI)                    ", "Standard deviation (KDSI)      "};
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(*(start + 1), "Product Complexity              VH  1.30                XH  1.65");
    // (2000 + 12000 + 5000) / 6 = 3166.7 more than 500 DSI below the new one
    EXPECT_NE(o.out.find("New code, expected DSI          13,500.0                14,000.0"), std::string::npos);

    // Per phase and in total: four figures each, with B - A.
    Scenario sa;
    consoleLoad(sa, f.folder.read("A.RDF"));
    Scenario sb;
    consoleLoad(sb, f.folder.read("B.RDF"));
    // Six phases and the total, with four figures for each, make 28 lines. The count also guards
    // the loop further down, which would check nothing if no line were recognised.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), isFigureLine), 28);
    // Both efforts are rounded to the one decimal shown before they are subtracted. Take 10.04 and
    // 10.06: the columns show 10.0 and 10.1, so the difference has to read 0.1, although the
    // unrounded values differ by 0.02.
    const double ea = std::round(sa.state().effortNominal * 10) / 10;
    const double eb = std::round(sb.state().effortNominal * 10) / 10;
    char expectedTotal[120];
    // The widths add up to the terminal's 80 columns: 17 + 13 for the names, 14 + 14 for the
    // values, 13 for the difference, 7 for the percentage and 2 for its sign. Both totals lie
    // below 1000 here, so the expected text needs no thousands separators.
    std::snprintf(expectedTotal, sizeof expectedTotal, "TOTAL            EFFORT (mm)  %14.1f%14.1f%+13.1f%+7.1f %%", ea,
                  eb, eb - ea, 100 * (eb - ea) / ea);
    EXPECT_NE(o.out.find(expectedTotal), std::string::npos) << expectedTotal;

    // Every difference is that of the values as the columns show them, and
    // the percentage that difference over A.
    for (const std::string& line : out) {
        if (!isFigureLine(line)) continue;
        // Cuts a number out by its column. The commas have to go first, because std::stod stops at
        // the first character it cannot use and would read 13,500.0 as 13.
        auto number = [&](std::size_t from, std::size_t width) {
            std::string text = line.substr(from, width);
            std::erase(text, ',');
            return std::stod(text);
        };
        const double a = number(30, 14), b = number(44, 14), difference = number(58, 13);
        EXPECT_NEAR(difference, b - a, 1e-6) << line;
        // A percentage of zero is undefined, so such a row has its difference checked and its
        // percentage left alone.
        if (a != 0) {
            // The percentage is printed with one decimal, so it may be off by half a unit of that
            // digit, 0.05. The tiny addition absorbs the error of the binary arithmetic.
            EXPECT_NEAR(number(71, 7), 100 * difference / a, 0.05 + 1e-9) << line;
        }
    }
}

TEST(CliCompare, ASessionWithItselfDiffersInNothing) {
    Files f;
    const std::string a = f.put("A.RDF", fixedSession());
    Outcome o = run({"compare", a, a});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\nThe inputs do not differ.\n"), std::string::npos);
    std::vector<std::string> out = lines(o.out);
    // Equal sessions still get the full table. The loop below relies on this count, as it would
    // pass without a single figure line.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), isFigureLine), 28);
    for (const std::string& line : out) {
        if (!isFigureLine(line)) continue;
        // The two endings cover figures printed as whole numbers and figures printed with one
        // decimal. The percentage has its decimal in both.
        EXPECT_TRUE(line.ends_with("   0    0.0 %") || line.ends_with(" 0.0    0.0 %")) << line;
    }
}

// The forced schedule is the sum of the phase schedules; totalSchedule keeps
// the calculated one while the constraint is in force.
TEST(CliCompare, AForcedTotalScheduleShowsTheForcedMonths) {
    Files f;
    const std::string plain = f.put("A.RDF", fixedSession());
    Scenario s;
    s.folder.write("CLI.RDF", fixedSession());
    // The forced schedule is entered through the console and saved there under a new name, so the
    // file compared below is one that the program wrote itself, not one put together by the test.
    s.run({"F", "L", "RETURN", "C", "T", "25", "RETURN", "F", "S", "FORCED", "RETURN"});
    ASSERT_TRUE(isSet(s.state().totalScheduleForced));
    // The calculated schedule has to be clearly different from 25 months. If it happened to be
    // near it, the output could show the calculated value and the test would not notice.
    ASSERT_GT(std::fabs(s.state().totalSchedule - 25), 1);
    const std::string forced = f.put("B.RDF", s.folder.read("FORCED.RDF"));

    char months[32];
    std::snprintf(months, sizeof months, "%.1f", s.state().phaseScheduleSum);
    ASSERT_EQ(std::string(months), "25.0");
    Outcome o = run({"compare", plain, forced});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\nTotal schedule forced           no                      yes, 25.0 months\n"),
              std::string::npos)
        << o.out;
}

// ---- --factors

// The settings a session file does not hold, from the factors file saved
// beside it: the subcommands then print what the console printed.
TEST(CliFactors, TheFactorsFileSavedWithTheSessionReproducesTheConsole) {
    Scenario s;
    s.folder.write("CLI.RDF", fixedSession());
    s.run({"F", "L", "RETURN",                                           // load
           "E", "E", "END",    "9",      "UP", "3", "F2",                // annual change traffic 9, default DT&E 3 %
           "E", "S", "MINE",   "RETURN", "F",  "S", "MINE",   "RETURN",  // both files
           "R", "F", "RETURN", "F2",     "R",  "M", "RETURN", "F2"});    // full and maintenance reports
    // Confirms that the key presses reached the intended fields. A changed menu would otherwise
    // leave the defaults in place, and the reports could match without testing the settings.
    ASSERT_EQ(s.state().dteNominalPercent, 3);
    ASSERT_EQ(s.state().annualChangeTraffic, 9);
    Files f;
    const std::string session = f.put("MINE.RDF", s.folder.read("MINE.RDF"));
    const std::string factors = f.put("MINE.RFF", s.folder.read("MINE.RFF"));

    // Runs the two reports in the order in which the console printed them and joins their bytes,
    // since the scenario collects its print-out as one stream. The status is checked with EXPECT
    // because a fatal assertion cannot be used in a function that returns a value.
    auto reports = [&](const std::vector<std::string>& extra) {
        std::string bytes;
        for (const char* kind : {"full", "maintenance"}) {
            std::vector<std::string> args = {"report", kind, session};
            args.insert(args.end(), extra.begin(), extra.end());
            Outcome o = run(args);
            EXPECT_EQ(o.status, 0) << o.err;
            bytes += o.out;
        }
        return bytes;
    };
    EXPECT_EQ(reports({"--factors", factors}), s.printed());
    EXPECT_EQ(reports({"--factors=" + factors}), s.printed());
    // The counter-check: without the factors file the reports must differ, or the two equalities
    // above would hold even if the option were ignored.
    EXPECT_NE(reports({}), s.printed());

    Outcome json = run({"export", session, "--factors", factors});
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["results"]["effortNominal"].get<float>(), s.state().effortNominal);

    // In the console: the session, then its factors.
    Scenario again;
    again.folder.write("MINE.RDF", s.folder.read("MINE.RDF"));
    again.folder.write("MINE.RFF", s.folder.read("MINE.RFF"));
    again.run({"F", "L", "RETURN", "E", "L", "RETURN", "F2", "D", "P"});
    EXPECT_EQ(again.state().effortNominal, s.state().effortNominal);
}

TEST(CliFactors, OnlyTheSettingsTheSessionLacksComeFromTheFactorsFile) {
    Scenario other;
    other.initialise();
    SessionState& st = other.state();
    st.annualChangeTraffic = 21;
    st.dteNominalPercent = 7.5f;
    // Quarters and halves are exact in binary, so these values can be compared for equality after
    // their trip through the text of the file.
    for (int i = 1; i <= 6; ++i) st.adaWeightValue(i) = 0.25f * static_cast<float>(i);
    for (int y = 1; y <= 15; ++y) st.inflationPercent(y) = static_cast<float>(y) / 2;
    // From here on come values that the session file holds as well. They are set to something else
    // in the factors file so that the checks below can tell which file won.
    st.hoursPerManMonth = 200;
    st.dollarsPerManHour = 99;
    st.factorRating(1) = 1;
    st.commentLine(1) = "from the factors file";
    std::string bytes;
    writeFactorsFile(st, [&](const std::string& line) { bytes += line; });
    Files f;
    const std::string factors = f.put("OTHER.RFF", bytes);
    const std::string session = f.put("CLI.RDF", fixedSession());

    cli::CliSession cli;
    // The factor settings are taken before the session is loaded. The checks show the result of
    // this order: the settings missing from the session survive the load, while hours, rates,
    // ratings and comments end up as the session has them.
    cli.takeFactorSettings(factors);
    cli.loadSession(session);
    const SessionState& got = cli.state();
    EXPECT_EQ(got.annualChangeTraffic, 21);
    EXPECT_EQ(got.dteNominalPercent, 7.5f);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(got.adaWeightValue(i), 0.25f * static_cast<float>(i));
    for (int y = 1; y <= 15; ++y) EXPECT_EQ(got.inflationPercent(y), static_cast<float>(y) / 2);
    EXPECT_EQ(got.hoursPerManMonth, 152);
    EXPECT_EQ(got.dollarsPerManHour, 73);
    EXPECT_EQ(got.factorRating(1), 4);
    EXPECT_EQ(got.commentLine(1), "Sizes from the design review");

    // compare: one factors file for both sessions, or one each.
    Outcome same = run({"compare", session, session, "--factors", factors});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("\nThe inputs do not differ.\n"), std::string::npos) << same.out;
    // Two factors files go to the two sessions in the order given. The session is the same on both
    // sides, so the rows that differ come from the factors alone: 7.5 and 21 from the first file,
    // the defaults 22 and 15 from the second. The function called on the spot makes a factors file
    // of defaults.
    Outcome each = run({"compare", session, session, "--factors", factors, "--factors", f.put("MINE.RFF", [] {
                            Scenario d;
                            d.initialise();
                            std::string defaults;
                            writeFactorsFile(d.state(), [&](const std::string& line) { defaults += line; });
                            return defaults;
                        }())});
    ASSERT_EQ(each.status, 0) << each.err;
    EXPECT_NE(each.out.find("\nDefault DT&E percentage         7.5                     22\n"), std::string::npos)
        << each.out;
    EXPECT_NE(each.out.find("\nAnnual change traffic           21                      15\n"), std::string::npos);
}

// ---- errors

TEST(CliErrors, RefusedAndUnreadableFilesExitWithTwoAndOneLine) {
    Files f;
    const std::string good = f.put("GOOD.RDF", fixedSession());
    std::string other = fixedSession();
    // The new text is as long as the old, so nothing but the version changes. If the text were not
    // found, replace would throw on the position npos, and the test could not go on with an
    // unedited file by mistake.
    other.replace(other.find("Version 8.7.6"), 13, "Version 7.7.6");
    const std::string refused = f.put("OLD.RDF", other);
    std::string session = fixedSession();
    // Cuts the file in front of its last module while the head still announces four records, so
    // the reader looks for a line that is not there.
    const std::string endsEarly = f.put("SHORT.RDF", session.substr(0, session.rfind("\"UI")));
    std::string badRating = session;
    // Changes the rating of the first factor from 4 to 9. The first match of this text is the
    // start of the list of ratings, where the fixed inputs put the 4.
    badRating.replace(badRating.find("4,3,3,3,3"), 9, "9,3,3,3,3");
    const std::string outOfRange = f.put("RATING.RDF", badRating);
    const std::string missing = (f.folder.path() / "MISSING.RDF").string();
    // A folder can be opened for reading on Linux and fails at the first read, which is why its
    // message says that it cannot be read, while that of a missing file says that it cannot be
    // opened.
    const std::string folder = f.folder.path().string();
    const std::string notCloc = f.put("notes.txt", "just some words\n");
    const std::string empty = f.put("empty.json", "");
    const std::string byLanguage =
        f.put("lang.json", "{\"header\":{},\"C\":{\"nFiles\":2,\"blank\":0,\"comment\":0,\"code\":9}}");

    const std::string negative = f.put("neg.json", "{\"a/x.c\":{\"code\":-500,\"language\":\"C\"}}");
    const std::string fraction = f.put("half.json", "{\"a/x.c\":{\"code\":1.5,\"language\":\"C\"}}");
    // This number is beyond the range of a double, so parsing the JSON fails before the count is
    // looked at. The message therefore names the file's format and not the entry, unlike those for
    // -500 and 1.5.
    const std::string huge = f.put("huge.json", "{\"a/x.c\":{\"code\":1e400,\"language\":\"C\"}}");
    const std::string infinite = f.put("inf.csv", "language,filename,blank,comment,code\nC,a/x.c,0,0,inf\n");

    const std::string kRefused = "refused: not a data file of ZANTO Version 8.7";
    const std::string kEndsEarly = "damaged: line 27: the data ends early";
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {{"report", "full", missing}, missing, "cannot open: No such file or directory"},
        {{"report", "full", refused}, refused, kRefused},
        {{"report", "phase", endsEarly}, endsEarly, kEndsEarly},
        {{"report", "risk", outOfRange}, outOfRange, "damaged: line 10: factor 1 has a rating that is not 1 to 7"},
        {{"report", "cdrl", folder}, folder, "cannot read: Is a directory"},
        {{"export", missing}, missing, "cannot open: No such file or directory"},
        {{"export", refused, "--format", "csv"}, refused, kRefused},
        {{"export", endsEarly}, endsEarly, kEndsEarly},
        {{"compare", good, missing}, missing, "cannot open: No such file or directory"},
        {{"compare", refused, good}, refused, kRefused},
        {{"compare", good, endsEarly}, endsEarly, kEndsEarly},
        {{"report", "full", good, "--factors", missing}, missing, "cannot open: No such file or directory"},
        {{"export", good, "--factors", refused}, refused, "refused: not a factors file of ZANTO Version 8.7"},
        {{"compare", good, good, "--factors", good}, good, "damaged: line 2: an item is not a number"},
        {{"import-sloc", missing}, missing, "cannot open: No such file or directory"},
        {{"import-sloc", notCloc}, notCloc, "not cloc output: no CSV header \"language,filename,...\""},
        {{"import-sloc", byLanguage}, byLanguage, "counts by language, not by file (run cloc with --by-file)"},
        {{"import-sloc", empty}, empty, "not cloc output: the file is empty"},
        {{"import-sloc", folder}, folder, "cannot read: Is a directory"},
        {{"import-sloc", negative},
         negative,
         "entry \"a/x.c\": the code count -500 is not a whole number of lines from 0 to 1,000,000,000"},
        {{"import-sloc", fraction},
         fraction,
         "entry \"a/x.c\": the code count 1.5 is not a whole number of lines from 0 to 1,000,000,000"},
        {{"import-sloc", huge}, huge, "not cloc output: a number in the JSON is out of range"},
        {{"import-sloc", infinite},
         infinite,
         "line 2: the code count inf is not a whole number of lines from 0 to 1,000,000,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2);
        // The whole error text is compared, so a second line or an added usage text would fail.
        // The path named is that of the file at fault, which in the comparisons may be the first
        // or the second.
        EXPECT_EQ(o.err, "zanto: " + c.file + ": " + c.reason + "\n");
        // Nothing may reach standard output on failure, not even when the first of two sessions
        // was read without trouble; a script must not mistake a partial result for a report.
        EXPECT_EQ(o.out, "");
    }
    // The version is compared in its first 11 characters only.
    std::string later = fixedSession();
    // The first 11 characters are "Version 8.7", so another third number and another date are
    // accepted, whereas the 7.7.6 used above differs within them.
    later.replace(later.find("Version 8.7.6 - 25 Oct 1989"), 27, "Version 8.7.9 - 01 Jan 2000");
    EXPECT_EQ(run({"report", "full", f.put("LATER.RDF", later)}).status, 0);
}

// FIFOs, devices and files over their kind's limit: input_files_e2e_test,
// where a run that waits is stopped. What comes through a pipe is counted as
// it is read.
TEST(CliErrors, AnInputThatGoesOnPastItsLimitIsRefused) {
    const cli::InputKind kind{"test input", 10, "10 bytes"};
    // The two sizes stand on either side of the limit: 10 bytes are still accepted and 11 are
    // refused.
    for (const std::string& bytes : {std::string(10, 'x'), std::string(11, 'x')}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // So few bytes fit into the pipe's buffer, so the write finishes without a reader. The
        // writing end is closed before the read, because readAll would otherwise wait for more
        // input instead of seeing the end.
        ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(ends[1]);
        cli::InputFile in("the pipe", kind, FileDescriptor(ends[0]));
        if (bytes.size() <= 10) {
            EXPECT_EQ(in.readAll(), bytes);
            continue;
        }
        try {
            in.readAll();
            // Reached only if no exception was thrown, in which case the limit had no effect.
            ADD_FAILURE() << "read past the limit";
        } catch (const cli::FileRefused& refused) {
            EXPECT_EQ(refused.path, "the pipe");
            EXPECT_EQ(refused.reason, "refused: larger than any test input (over 10 bytes)");
        }
    }
}

TEST(CliErrors, UsageErrorsExitWith64AndTheUsageText) {
    Files f;
    const std::string good = f.put("GOOD.RDF", fixedSession());
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The arguments are judged before the files are opened: a session file given twice as a
    // factors file is answered with the usage error for too many files and status 64, not with
    // status 2 for a damaged file.
    const Case cases[] = {
        {{"report"}, "zanto report: expects a report kind and a session file"},
        {{"report", "full"}, "zanto report: expects a report kind and a session file"},
        {{"report", "weekly", good}, "zanto report: unknown report kind 'weekly'"},
        {{"report", "full", good, "--wide"}, "zanto report: unknown option '--wide'"},
        {{"export"}, "zanto export: expects one session file"},
        {{"export", good, "--format", "xml"}, "zanto export: unknown format 'xml'"},
        {{"export", good, "--format"}, "zanto export: '--format' needs a value"},
        {{"compare", good}, "zanto compare: expects two session files"},
        {{"report", "full", good, "--factors"}, "zanto report: '--factors' needs a value"},
        {{"export", good, "--factors="}, "zanto export: '--factors' needs a factors file (.RFF)"},
        {{"export", good, "--factors", good, "--factors", good}, "zanto export: expects one factors file"},
        {{"compare", good, good, "--factors", good, "--factors", good, "--factors", good},
         "zanto compare: expects at most two factors files"},
        {{"import-sloc"}, "zanto import-sloc: expects one file of cloc counts (or - for standard input)"},
        {{"import-sloc", good, "-o"}, "zanto import-sloc: '-o' needs a value"},
        {{"import-sloc", good, "--merge"}, "zanto import-sloc: unknown option '--merge'"},
    };
    // After the message, the synopsis of that subcommand alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, 64);
        EXPECT_EQ(o.err, c.message + "\n" + test::usageOf(c.args[0], {c.args.begin() + 1, c.args.end()}));
        // The search starts behind the message, since the message of the compare cases contains
        // the same words. Both sides are truth values, so this also fails if the synopsis of
        // compare is missing where it belongs.
        EXPECT_EQ(o.err.find("zanto compare", c.message.size()) != std::string::npos, c.args[0] == "compare");
        EXPECT_EQ(o.out, "");
    }
}

TEST(CliErrors, OutputThatCannotBeWrittenExitsWithOne) {
    Files f;
    const std::string good = f.put("GOOD.RDF", fixedSession());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"report", "full", good},
                                                 {"export", good, "--format", "csv"},
                                                 {"compare", good, good}}) {
        SCOPED_TRACE(args[0]);
        // A stream without a buffer is in a failed state from the start. The subcommand is called
        // directly here, with a fixed clock, so that this stream can be passed in.
        std::ostream broken(nullptr);  // every write fails
        std::ostringstream err;
        FixedClock clock{2026, 12, 22, 14, 5, 9};
        EXPECT_EQ(runSubcommand(args, broken, err, clock), 1);
        EXPECT_EQ(err.str(), "zanto " + args[0] + ": cannot write the output\n");
    }
    Outcome o = run({"import-sloc", f.put("c.csv", "language,filename,blank,comment,code\nC,a/x.c,0,0,5\n"), "-o",
                     (f.folder.path() / "no such folder" / "S.RDF").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot create"), std::string::npos) << o.err;
}

TEST(CliErrors, OtherArgumentsAreLeftToTheConsoleProgram) {
    // A status of -1 means that the arguments are not a subcommand and nothing was done with them.
    // The word "reports" shows that a name has to match as a whole and not just at its beginning.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}, {"reports"}, {"--printer"}})
        EXPECT_EQ(run(args).status, -1);
    std::vector<std::string> words = {"zanto", "--version"};
    std::vector<char*> argv;
    // The pointers lead into the strings of the vector above, which therefore must not be changed
    // or resized until the call is over.
    for (std::string& w : words) argv.push_back(w.data());
    std::ostringstream out, err;
    EXPECT_EQ(runSubcommand(static_cast<int>(argv.size()), argv.data(), out, err), -1);
    EXPECT_EQ(out.str() + err.str(), "");

    // One entry of help for each subcommand, in the table's order. No line
    // is wider than the terminal.
    std::vector<std::string> entries;
    // An entry starts with exactly two blanks. Lines indented further continue the entry above
    // them and are left out of the list, though their width is checked like that of the others.
    for (const std::string& line : lines(subcommandHelp())) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.size() > 2 && line.starts_with("  ") && line[2] != ' ')
            entries.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    const std::vector<std::string> names = {"estimate",  "report",   "export",   "import-sloc", "compare",
                                            "calibrate", "simulate", "tradeoff", "plan"};
    EXPECT_EQ(entries, names);
}

}  // namespace

// A page count too large for a whole number: written as the number it is,
// never as a wrapped integer.
TEST(CliExport, PageCountsOfTheLargestSessionsStayNumbers) {
    Files f;
    // A thousand modules of the largest size a session file may hold.
    const float largest = static_cast<float>(kLargestModuleSize);
    const std::string path =
        f.put("BIG.RDF", sessionFile(std::vector<CodeModule>(1000, newModule("a", largest, largest, largest))));
    Outcome o = run({"export", path});
    ASSERT_EQ(o.status, 0) << o.err;
    // This text is the smallest 64-bit integer, a usual result of converting a number that does
    // not fit. Searching the raw output finds it wherever it might appear, not just among the
    // pages.
    EXPECT_EQ(o.out.find("-9223372036854775808"), std::string::npos);
    nlohmann::json document = nlohmann::json::parse(o.out);
    for (const auto& page : document["documentPages"]) {
        ASSERT_TRUE(page["pages"].is_number());
        // The lower bound catches a count that was wrapped or cut to a smaller, still positive
        // number, which the search above would miss.
        EXPECT_GE(page["pages"].get<double>(), 1e10);
    }
}

// Numbers in the export as the JSON library writes a single, whether or not
// they take the short cut for common values.
TEST(JsonNumbers, AsTheLibraryWritesThem) {
    using Json =
        nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;
    // Chosen around the places where the notation may change: negative zero, very small and very
    // large exponents, and numbers of six to eight digits. NAN and INFINITY have no JSON number,
    // and the library writes null for them.
    std::vector<float> values = {0.0f,    -0.0f,    1.0f,      8000.0f,   10333.333f,  65.9f,      0.5f,       0.0001f,
                                 0.001f,  0.00012f, 123456.0f, 999999.0f, 1000000.0f,  1234567.0f, 9999999.0f, 1e7f,
                                 3.4e38f, 1e-30f,   1.5e-7f,   2.5e-8f,   -3166.6667f, NAN,        INFINITY};
    // Steps of 7 up to a million give 142858 whole numbers of one to six digits. All of them are
    // exact in a float, which holds whole numbers up to 2^24 without loss.
    for (int n = 0; n <= 1000000; n += 7) values.push_back(static_cast<float>(n));  // every length of digits
    // The fixed seed makes a failure repeatable. The generator's sequence is laid down by the C++
    // standard.
    std::mt19937 random(5);
    for (int i = 0; i < 50000; ++i) {
        values.push_back(static_cast<float>(random() % 2000000) / static_cast<float>(1 + random() % 1000));
        // Random bit patterns reach values that the quotients above do not, such as negative and
        // subnormal numbers, extreme exponents and NaN. memcpy is the permitted way to read the
        // bits as a float; a pointer cast would break the aliasing rules.
        std::uint32_t bits = random();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    for (float v : values) {
        char text[cli::kJsonNumberRoom];
        // The string is built from the returned length, so the buffer needs no terminating zero.
        // Comparing texts instead of numbers lets NaN take part, which is unequal even to itself.
        EXPECT_EQ(std::string(text, cli::jsonNumberChars(v, text)), Json(v).dump()) << v;
    }
}

// A session file read where it lies and made shorter by another program
// while a subcommand reads it: one line and status 2, not a crash.
TEST(CliSessionFiles, ASessionFileMadeShorterWhileReadEndsWithStatusTwo) {
    TempFolder folder;
    folder.write("SHRINKS.RDF", test::reportSession());
    const std::string path = (folder.path() / "SHRINKS.RDF").string();
    const std::string said = (folder.path() / "said.txt").string();
    // The subcommand is expected to end its process when the input shrinks, so it runs in a child.
    // In the test process itself, that exit would stop the whole test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The message is written while the process is ending, so it is caught in a file through
        // the descriptor of standard error, where the parent can read it after the child has gone.
        const int to = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(to, STDERR_FILENO);
        // Has to be in place before the file is shortened. On a mapped file, reading a page beyond
        // the new end raises SIGBUS, whose default action ends the process by a signal instead of
        // with a status.
        endOnInputThatShrinks();
        try {
            cli::CliSession session;
            session.loadSession(path);
            // The order matters here: the load must succeed on the complete file, so that the
            // shortening hits a session that is already open and is noticed during the
            // computation.
            if (::truncate(path.c_str(), 0) != 0) _exit(90);
            session.computeEstimate();  // sums the lines again where they were
        } catch (...) {
            // Statuses 90, 91 and 92 tell the parent which step went wrong: the shortening, an
            // exception, or a computation that ended normally. _exit skips the destructors and
            // exit handlers that the child inherited from the test program and that belong to the
            // parent.
            _exit(91);
        }
        _exit(92);  // the lines were not read where they lie
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit status exists only if the child ended by itself, so this is asserted before the
    // status is taken apart.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(test::readFile(said), "zanto: an input file was made shorter by another program while it was read\n");
}
