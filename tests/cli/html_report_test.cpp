// zanto report html without a browser: a page that fetches nothing, texts
// escaped, the options and refusals, the module list's limit, and the SVG
// writer and charts it is built from.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli/html_charts.h"
#include "cli/html_report.h"
#include "cli/simulation_options.h"
#include "cli/svg.h"
#include "cli_fixture.h"

using namespace zanto;
using namespace zanto::cli;
using zanto::test::adaptedModule;
using zanto::test::ConsoleSession;
using zanto::test::newModule;
using zanto::test::runCli;
using zanto::test::TempFolder;

namespace {

// Counts occurrences that do not overlap, since each search resumes behind the last match. The
// sought text must not be empty: the search would then find the same place again and never end.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Gives back the full path, as the command line takes it. The tests read a file back by its bare
// name through the folder.
std::string put(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    folder.write(name, bytes);
    return (folder.path() / name).string();
}

}  // namespace

// The searches run over the whole page, text included, so a session name holding "//" or "src="
// would fail this test as surely as a real reference.
TEST(HtmlReport, PageFetchesNothingAndRunsNoScript) {
    TempFolder folder;
    const std::string path = put(folder, "ORBIT.RDF", test::reportSession());
    test::CliOutcome o = runCli({"report", "html", path, "--simulate", "200"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(o.out.starts_with("<!DOCTYPE html>\n"));
    EXPECT_TRUE(o.out.ends_with("</html>\n"));
    for (const char* outside : {"<script", "<link", "<img", "<iframe", "<object", "src=", "href=", "url(", "@import",
                                "http:", "https:", "//"})
        EXPECT_EQ(o.out.find(outside), std::string::npos) << outside;
    // Colours for a dark screen and for paper, and the width of a phone.
    for (const char* style : {"@media (prefers-color-scheme: dark)", "@media print", "@media (max-width: 480px)",
                              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"})
        EXPECT_NE(o.out.find(style), std::string::npos) << style;
}

TEST(HtmlReport, TextsOfTheSessionAreEscaped) {
    // The T after \x82 is not a hexadecimal digit, so the escape ends there and the name holds the
    // single byte 0x82.
    ConsoleSession s({newModule("R&D <CORE>", 1000, 2000, 3000), adaptedModule("OLD \x82TAT", 5000, 10, 10, 10)});
    s.state().sessionName = "A<B> & C";
    s.estimate();
    TempFolder folder;
    test::CliOutcome o = runCli({"report", "html", put(folder, "ESC.RDF", s.file())});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("<title>ZANTO estimate: A&lt;B&gt; &amp; C</title>"), std::string::npos);
    EXPECT_NE(o.out.find("<h1>A&lt;B&gt; &amp; C</h1>"), std::string::npos);
    EXPECT_NE(o.out.find("R&amp;D &lt;CORE&gt;"), std::string::npos);
    EXPECT_EQ(o.out.find("<CORE>"), std::string::npos);
    EXPECT_NE(o.out.find("OLD \u00e9TAT"), std::string::npos);  // code page 437 as UTF-8
}

// Bytes the session reader takes in a name but a page may not hold come out
// as the replacement character, never as they are.
TEST(HtmlReport, ControlBytesOfTheSessionShowAsTheReplacementCharacter) {
    // The length of 8 is given because a string built from the bare literal would end at the NUL,
    // leaving "NUL" alone. The count is 3 letters, the NUL and 4 letters.
    ConsoleSession s({newModule(std::string("NUL\0HERE", 8), 1000, 2000, 3000), newModule("BEL\aHERE", 10, 20, 30)});
    s.state().sessionName = "ESC\x1B DEL\x7F";
    s.estimate();
    TempFolder folder;
    test::CliOutcome o = runCli({"report", "html", put(folder, "CTRL.RDF", s.file())});
    ASSERT_EQ(o.status, 0) << o.err;
    for (char c : o.out) {
        // Where char is signed, a byte of a UTF-8 sequence such as 0xC3 would be negative and be
        // judged as a control byte. Unsigned, bytes from 0x80 up pass the check below.
        const unsigned char b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 ? b != 0x7F : c == '\n' || c == '\t') << "byte " << int(b);
    }
    EXPECT_NE(o.out.find("NUL\uFFFDHERE"), std::string::npos);
    EXPECT_NE(o.out.find("BEL\uFFFDHERE"), std::string::npos);
    EXPECT_NE(o.out.find("<h1>ESC\uFFFD DEL\uFFFD</h1>"), std::string::npos);
}

// Three kinds of failure have their own status: 64 for a wrong command line, with the usage text;
// 2 for a session that cannot be read or simulated; 1 for a page that cannot be written.
TEST(HtmlReport, OptionsAndRefusals) {
    TempFolder folder;
    const std::string good = put(folder, "GOOD.RDF", test::reportSession());
    ConsoleSession empty({});
    const std::string noSize = put(folder, "EMPTY.RDF", empty.file());
    const std::string missing = (folder.path() / "MISSING.RDF").string();
    const std::string usage = test::usageOf("report", {"html"});
    // Each expected message of the first loop ends in this text, so it is checked first to be the
    // usage of the html report.
    ASSERT_NE(usage.find("zanto report html SESSION.RDF|- [-o FILE.html] [--simulate N]"), std::string::npos);

    struct Usage {
        std::vector<std::string> args;
        std::string message;
    };
    // The bad run counts come once as a separate argument and once behind an equals sign; both
    // forms must be refused with the same words and the value as typed.
    for (const Usage& c : {Usage{{"report", "html"}, "expects a report kind and a session file"},
                           Usage{{"report", "html", good, good}, "expects a report kind and a session file"},
                           Usage{{"report", "html", good, "--simulate", "0"},
                                 "'--simulate' needs a whole number of runs from 1 to 10000000, not '0'"},
                           Usage{{"report", "html", good, "--simulate=-3"},
                                 "'--simulate' needs a whole number of runs from 1 to 10000000, not '-3'"},
                           Usage{{"report", "html", good, "--simulate"}, "'--simulate' needs a value"},
                           Usage{{"report", "html", good, "-o"}, "'-o' needs a value"},
                           Usage{{"report", "html", good, "--wide"}, "unknown option '--wide'"}}) {
        SCOPED_TRACE(c.message);
        test::CliOutcome o = runCli(c.args);
        EXPECT_EQ(o.status, 64);
        // Compared as a whole, so a second message or an extra line on standard error fails too.
        EXPECT_EQ(o.err, "zanto report: " + c.message + "\n" + usage);
        EXPECT_EQ(o.out, "");
    }
    for (auto [args, file, reason] :
         {std::tuple{std::vector<std::string>{"report", "html", missing}, missing,
                     std::string("cannot open: No such file or directory")},
          std::tuple{std::vector<std::string>{"report", "html", noSize, "--simulate", "10"}, noSize,
                     std::string("the code modules add up to no size: nothing to simulate")}}) {
        test::CliOutcome o = runCli(args);
        EXPECT_EQ(o.status, 2);
        // Here the message names the file at fault and no usage text follows, as the command line
        // itself was in order.
        EXPECT_EQ(o.err, "zanto: " + file + ": " + reason + "\n");
        EXPECT_EQ(o.out, "");
    }
    // Without a simulation a session of no size still has a page, with the
    // note the other reports give.
    test::CliOutcome plain = runCli({"report", "html", noSize});
    // The note goes to standard error while the status stays 0: a session of no size is refused
    // only when a simulation is asked for.
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.err.find("add up to no size"), std::string::npos);
    EXPECT_EQ(plain.out.find("data-chart=\"histogram-"), std::string::npos);

    // -o writes the same page to the file, and nothing to standard output.
    const std::string page = (folder.path() / "page.html").string();
    test::CliOutcome written = runCli({"report", "html", good, "-o", page, "--simulate", "300"});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    // Two separate runs must give the same bytes. That holds only while the simulation repeats its
    // draws for the same session and run count, and the page carries nothing that changes between
    // runs, such as a time of day.
    EXPECT_EQ(folder.read("page.html"), runCli({"report", "html", good, "--simulate", "300"}).out);
    EXPECT_EQ(count(folder.read("page.html"), "data-chart=\"histogram-"), 3u);
    // The folders on the way to this page do not exist, and the command is expected to fail rather
    // than create them.
    test::CliOutcome nowhere = runCli({"report", "html", good, "-o", (folder.path() / "no/such/page.html").string()});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("cannot create"), std::string::npos) << nowhere.err;
}

// Odd numbers become new modules and even ones adapted, so both kinds are cut by one common limit.
// With a limit of 1,000 there are 1,003 modules: 502 odd, 501 even, and 3 left over.
TEST(HtmlReport, ModuleListStopsAtItsLimitAndSaysHowManyMore) {
    std::vector<CodeModule> modules;
    for (int i = 1; i <= kHtmlModuleRows + 3; ++i)
        modules.push_back(i % 2 ? newModule("M" + std::to_string(i), 100, 200, 300)
                                : adaptedModule("A" + std::to_string(i), 1000, 10, 10, 10));
    ConsoleSession s(modules);
    s.estimate();
    TempFolder folder;
    test::CliOutcome o = runCli({"report", "html", put(folder, "BIG.RDF", s.file())});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::size_t from = o.out.find("<section id=\"modules\"");
    const std::string listing = o.out.substr(from, o.out.find("</section>", from) - from);
    // Two header rows, then one row a module up to the limit.
    EXPECT_EQ(count(listing, "<tr>"), static_cast<std::size_t>(kHtmlModuleRows) + 2);
    // These figures are written out for a limit of 1,000; a change to kHtmlModuleRows needs new
    // ones here.
    EXPECT_NE(listing.find("502 new-code and 501 adapted modules. The first 1,000 are listed; 3 more are in"),
              std::string::npos);
}

TEST(SvgWriter, NumbersTextsAndShapes) {
    struct Case {
        double value;
        const char* text;
    };
    // At most two decimals, no trailing zeros, no exponent and no minus sign on a zero. The double
    // nearest to -2.675 lies slightly closer to zero, so a plain print to two decimals would give
    // -2.67; the expected -2.68 rounds the half away from zero. A value that is not a number
    // becomes 0, which an attribute can hold.
    for (const Case& c : {Case{0, "0"}, Case{-0.001, "0"}, Case{12.5, "12.5"}, Case{1.0 / 3, "0.33"},
                          Case{-2.675, "-2.68"}, Case{1e6, "1000000"}, Case{std::nan(""), "0"}})
        EXPECT_EQ(svgNumber(c.value), c.text) << c.value;
    // Both kinds of quote are escaped, so the result can stand inside an attribute as well as
    // between tags.
    EXPECT_EQ(escapeMarkup("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;");
    // What a page may hold stays; anything else is one U+FFFD a character or stray byte.
    EXPECT_EQ(escapeMarkup("tab\tline\ncr\rff\f \u00e9\u20ac\U0001F600"), "tab\tline\ncr\rff\f \u00e9\u20ac\U0001F600");
    const std::string r = "\uFFFD";
    EXPECT_EQ(escapeMarkup(std::string("a\0b", 3)), "a" + r + "b");
    EXPECT_EQ(escapeMarkup("\a\x1B\x7F"), r + r + r);
    // Each of these is well-formed UTF-8 for one character, so its two or three bytes give one
    // mark together.
    EXPECT_EQ(escapeMarkup("\xC2\x85 \xEF\xBF\xBE \xEF\xB7\x90"), r + " " + r + " " + r);  // C1, noncharacters
    // Malformed bytes are marked one by one: the overlong pair gives two marks and the encoded
    // surrogate three.
    EXPECT_EQ(escapeMarkup("\xFF \x80 \xC0\xAF \xED\xA0\x80"), r + " " + r + " " + r + r + " " + r + r + r);
    // A sequence cut off by the end of the text gives a mark for each byte left, and nothing is
    // read beyond the end.
    EXPECT_EQ(escapeMarkup("cut \xE2\x82"), "cut " + r + r);

    Svg svg(100, 50, "A & B");
    // Starting from 10 and 20, the extents of -4 and -6 reach 6 and 14, which become the corner,
    // with 4 and 6 as the size.
    svg.rect(10, 20, -4, -6, "bar", "tip <1>");
    svg.text(5, 5, "x<y", "label", Svg::Anchor::End);
    const std::string markup = svg.markup();
    EXPECT_NE(markup.find("viewBox=\"0 0 100 50\" role=\"img\" aria-label=\"A &amp; B\""), std::string::npos);
    // A negative extent is turned round, so the rectangle is drawn.
    EXPECT_NE(markup.find("<rect x=\"6\" y=\"14\" width=\"4\" height=\"6\" class=\"bar\"><title>tip &lt;1&gt;</title>"),
              std::string::npos);
    EXPECT_NE(markup.find("text-anchor=\"end\">x&lt;y</text>"), std::string::npos);
}

TEST(HtmlCharts, StepsBarsAndTicks) {
    struct Step {
        double range;
        int count;
        double step;
    };
    // The step is rounded up from range divided by count: 46.9 / 6 is about 7.8 and gives 10, 0.9
    // / 4 is 0.225 and gives 0.25, 120 / 4 is 30 and gives 50. A range of 0 still gives 1, so the
    // step is never zero there.
    for (const Step& c :
         {Step{10, 5, 2}, Step{46.9, 6, 10}, Step{0.9, 4, 0.25}, Step{3, 4, 1}, Step{120, 4, 50}, Step{0, 4, 1}})
        EXPECT_EQ(niceStep(c.range, c.count), c.step) << c.range;
    EXPECT_EQ(plainTicks()(2.5, 2.5), "2.5");
    EXPECT_EQ(plainTicks()(0.75, 0.25), "0.75");
    EXPECT_EQ(plainTicks(true)(1500000, 500000), "$1,500,000");

    // A phase without months has no step; every review that ends a step is named.
    const std::string staffing = staffingChart(
        {{"A", "SSR", 0, 3, 2}, {"B", "PDR", 3, 0, 0}, {"C", "CDR", 3, 4, 5}, {"D", "TRR", 7, 2, 3}}, "staff");
    // A step carries one of two classes, so only their sum tells the number of steps. Phase B has
    // 0 months, which leaves A, C and D.
    EXPECT_EQ(count(staffing, "class=\"staff-a\"") + count(staffing, "class=\"staff-b\""), 3u);
    EXPECT_EQ(count(staffing, ">PDR<"), 0u);
    for (const char* review : {">SSR<", ">CDR<", ">TRR<"}) EXPECT_EQ(count(staffing, review), 1u) << review;

    // Below 1 to the left, above to the right, 1.00 without a bar.
    const std::string tornado = tornadoChart({{"low", 0.8, "0.80"}, {"high", 1.2, "1.20"}, {"even", 1, "1.00"}}, "t");
    EXPECT_EQ(count(tornado, "class=\"below\""), 1u);
    EXPECT_EQ(count(tornado, "class=\"above\""), 1u);
    // Both factors lie 0.2 from 1, the largest distance here, so each bar is 150 long. They meet
    // at the axis at 210: the left one runs from 60 to 210, the right one from 210 to 360.
    EXPECT_NE(tornado.find("<rect x=\"60\" y=\"42\" width=\"150\""), std::string::npos);   // 0.8: the full half
    EXPECT_NE(tornado.find("<rect x=\"210\" y=\"74\" width=\"150\""), std::string::npos);  // 1.2: the full half

    // All runs alike: one column, the markers at one place share one label.
    Histogram flat;
    flat.min = 46.9;
    // The only bin starts and ends at 46.9, so it has no width from which a scale could be taken;
    // the chart must still draw a column.
    flat.bins = {HistogramBin{46.9, 46.9, 100}};
    const std::string one = histogramChart(flat, {{"P10", 46.9}, {"P90", 46.9}}, plainTicks(), "h");
    EXPECT_EQ(count(one, "class=\"hist\""), 1u);
    EXPECT_EQ(count(one, "class=\"marker\""), 1u);
    EXPECT_NE(one.find(">P10 P90<"), std::string::npos);
}

// The part of a page from a marker to the end of its element.
static std::string partOf(const std::string& page, const std::string& marker, const std::string& end) {
    const std::size_t from = page.find(marker);
    // An absent marker gives an empty text, so nested calls stay empty and counts come out as 0.
    // When only the end is absent, the part runs to the end of the page.
    if (from == std::string::npos) return "";
    return page.substr(from, page.find(end, from) - from);
}

// Expected values come from the other subcommands on the same file, not from fixed numbers. The
// run count must be 300 throughout, as another count would give other percentiles.
TEST(HtmlReport, PlanTradeoffAndCommitmentCarryTheSubcommandsFigures) {
    TempFolder folder;
    const std::string path = put(folder, "ORBIT.RDF", test::reportSession());
    test::CliOutcome o = runCli({"report", "html", path, "--simulate", "300"});
    ASSERT_EQ(o.status, 0) << o.err;

    // The plan: a row a month, the last with the total cost.
    const nlohmann::json plan = nlohmann::json::parse(runCli({"plan", path, "--format", "json"}).out);
    // Cutting down to the table body leaves out the header rows, so each remaining row stands for
    // a month.
    const std::string planTable = partOf(partOf(o.out, "data-table=\"plan\"", "</table>"), "<tbody>", "</tbody>");
    EXPECT_EQ(count(planTable, "<tr>"), plan["months"].size());
    const std::string lastRow = planTable.substr(planTable.rfind("<tr>"));
    // The number from the JSON goes through the formatter for cost to get the page's spelling.
    // With the angle brackets around it, it must fill a whole cell, so it cannot match inside a
    // longer figure.
    const std::string total = shownFigure(infoOf(SimFigure::Cost), plan["cost"].get<float>());
    EXPECT_NE(lastRow.find(">" + total + "<"), std::string::npos) << lastRow << " " << total;
    EXPECT_EQ(count(partOf(o.out, "data-chart=\"plan\"", "</figure>"), "class=\"review\""), 6u);

    // The trade-off: the rows of `tradeoff` with its P80 for the same runs.
    const nlohmann::json t =
        nlohmann::json::parse(runCli({"tradeoff", path, "--simulate", "300", "--format", "json"}).out);
    const std::string table = partOf(partOf(o.out, "data-table=\"tradeoff\"", "</table>"), "<tbody>", "</tbody>");
    EXPECT_EQ(count(table, "<tr>"), t["rows"].size());
    EXPECT_EQ(count(table, ">not feasible<"), 1u);
    EXPECT_EQ(count(table, ">calculated<"), 1u);
    for (const nlohmann::json& row : t["rows"])
        if (row["feasible"].get<bool>()) {
            // Looked up for feasible rows only; the others have no cost to compare.
            const std::string p80 = shownFigure(infoOf(SimFigure::Cost), row["costP80"].get<float>());
            EXPECT_NE(table.find(">" + p80 + "<"), std::string::npos) << p80;
        }
    const std::string chart = partOf(o.out, "data-chart=\"tradeoff\"", "</figure>");
    EXPECT_EQ(count(chart, "class=\"infeasible\""), 1u);
    EXPECT_EQ(count(chart, "class=\"band\""), 1u);
    EXPECT_EQ(count(chart, "class=\"trade-calc\""), 1u);
    // The two rows not drawn as plain points are the refused one, shown as a region, and the
    // calculated one, which has its own mark.
    EXPECT_EQ(count(chart, "class=\"trade-point\"") + 2, t["rows"].size());

    // The commitment line of `simulate` with the same runs.
    const std::string simulated = runCli({"simulate", path, "--runs", "300"}).out;
    const std::size_t from = simulated.find("Commitment at 80 % confidence:");
    // Stops here if the line is absent, because taking a part from that position would throw.
    ASSERT_NE(from, std::string::npos);
    const std::string line = simulated.substr(from, simulated.find('\n', from) - from);
    EXPECT_NE(partOf(o.out, "id=\"risk\"", "</section>").find("<p class=\"commitment\">" + line), std::string::npos)
        << line;
    // Without a simulation no band and no commitment.
    const std::string plain = runCli({"report", "html", path}).out;
    // The band and the commitment depend on simulated costs, while the trade-off chart itself is
    // drawn without them.
    EXPECT_EQ(count(plain, "class=\"band\""), 0u);
    EXPECT_EQ(count(plain, "class=\"commitment\""), 0u);
    EXPECT_EQ(count(plain, "data-chart=\"tradeoff\""), 1u);
}
