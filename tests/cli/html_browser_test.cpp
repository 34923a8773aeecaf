// The HTML page in a real browser (headless chromium): no browser error, the
// charts and tables in the parsed page with the session's figures,
// screenshots at desktop width, in the dark colour scheme and 360 pixels
// wide that show every chart in its colours, in the order of the page, and
// the layout at 360 pixels measured in the browser.
// Skipped when chromium is not installed; scripts/deps.sh --tests installs
// it. With ZANTO_SCREENSHOT_DIR set the pages and screenshots are kept there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/svg.h"
#include "cli/simulation_options.h"
#include "cli_fixture.h"
#include "model/figures.h"
#include "png_reader.h"

namespace fs = std::filesystem;
using namespace zanto;
using zanto::test::Image;
using zanto::test::readPng;
using zanto::test::rgbOf;

namespace {

std::string findChromium() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
    return "";
}

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

struct BrowserRun {
    int status = -1;
    std::string out;  // the DOM with --dump-dom
    std::string log;  // standard error, with the page's console messages
};

// One headless run on a page, in a profile folder of its own.
BrowserRun runBrowser(const std::string& chromium, const fs::path& folder, const std::string& name,
                      const std::vector<std::string>& options, const fs::path& page) {
    const fs::path profile = folder / ("profile-" + name);
    fs::create_directories(profile);
    std::string command = "timeout 120 " + quoted(chromium) +
                          " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --hide-scrollbars --enable-logging=stderr --v=0"
                          " --user-data-dir=" +
                          quoted(profile.string());
    if (::geteuid() == 0) command += " --no-sandbox";  // the sandbox refuses to run as root
    for (const std::string& o : options) command += " " + quoted(o);
    command += " " + quoted("file://" + page.string());
    const fs::path out = folder / (name + ".out"), log = folder / (name + ".log");
    command += " > " + quoted(out.string()) + " 2> " + quoted(log.string());
    BrowserRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(out);
    run.log = readText(log);
    return run;
}

// The page's own complaints: console messages and uncaught errors.
std::vector<std::string> pageErrors(const std::string& log) {
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(":CONSOLE") != std::string::npos || line.find("Uncaught") != std::string::npos)
            errors.push_back(line);
    return errors;
}

// Where a colour shows in a picture: how many pixels, the first and last row.
struct Place {
    long long pixels = 0;
    int top = -1;
    int bottom = -1;
};

std::map<std::string, Place> placesOf(const Image& image, const std::vector<std::string>& colours) {
    std::unordered_map<std::uint32_t, std::string> wanted;
    for (const std::string& c : colours) {
        const test::Rgb rgb = rgbOf(c);
        wanted[(std::uint32_t(rgb.r) << 16) | (std::uint32_t(rgb.g) << 8) | rgb.b] = c;
    }
    std::map<std::string, Place> places;
    for (const std::string& c : colours) places[c];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const test::Rgb& p = image.at(x, y);
            auto it = wanted.find((std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b);
            if (it == wanted.end()) continue;
            Place& place = places[it->second];
            if (place.pixels++ == 0) place.top = y;
            place.bottom = y;
        }
    return places;
}

// A picture with something drawn on it: not one colour nearly everywhere,
// and more than a handful of colours.
bool looksDrawn(const Image& image, test::Rgb background) {
    long long plain = 0;
    std::unordered_map<std::uint32_t, int> colours;
    for (const test::Rgb& p : image.pixels) {
        plain += p == background;
        if (colours.size() < 1000) colours[(std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b] = 1;
    }
    return !image.pixels.empty() && double(plain) / double(image.pixels.size()) < 0.97 && colours.size() > 50;
}

// One chart colour of each chart, light and dark, in the order of the page:
// staffing, cumulative cost, phases, activities, histograms, the trade-off's
// refused region and its P80 band, factors (both sides), maintenance.
struct Palette {
    std::string background, staff, cumulative, phase, activity, histogram, refused, band, below, above, maintenance;
    std::vector<std::string> all() const {
        return {background, staff, cumulative, phase, activity, histogram, refused, band, below, above, maintenance};
    }
};
const Palette kLight{"#ffffff", "#3b7dd8", "#6b9a3a", "#2a9d8f", "#e69f00", "#4f7cac",
                     "#eedcdc", "#f3c89e", "#1a9850", "#d73027", "#8e6bbf"};
const Palette kDark{"#15181c", "#5b9bf0", "#7fb24a", "#3cc4b4", "#f5b335", "#78a6d8",
                    "#43292d", "#6e4b2b", "#4cc27a", "#f0625a", "#b294e0"};

void expectChartColours(const Image& image, const Palette& palette, long long enough) {
    ASSERT_TRUE(looksDrawn(image, rgbOf(palette.background)));
    std::map<std::string, Place> places = placesOf(image, palette.all());
    // The background is the colour of most pixels.
    EXPECT_GT(places[palette.background].pixels, static_cast<long long>(image.pixels.size()) / 2);
    const std::vector<std::string> charts = {palette.staff,     palette.cumulative, palette.phase, palette.activity,
                                             palette.histogram, palette.refused,    palette.below, palette.maintenance};
    for (const std::string& c : charts) EXPECT_GE(places[c].pixels, enough) << c;
    EXPECT_GE(places[palette.above].pixels, enough);
    // The band lies in the trade-off chart, over its refused region's rows.
    EXPECT_GE(places[palette.band].pixels, enough);
    EXPECT_GE(places[palette.band].top, places[palette.refused].top);
    EXPECT_LE(places[palette.band].bottom, places[palette.refused].bottom);
    for (std::size_t i = 1; i < charts.size(); ++i)
        EXPECT_GT(places[charts[i]].top, places[charts[i - 1]].bottom) << charts[i] << " below " << charts[i - 1];
    // The two sides of the factor chart share its rows.
    EXPECT_LT(std::abs(places[palette.above].top - places[palette.below].top), 400);
}

// Measures the page at 360 pixels, in a frame of that width (a headless
// window is never narrower than 500): the page's own overflow, each headline
// figure and each number cell on one line and within its box, each table
// wider than its box free to scroll in it, and the factor names of at least
// 12 pixels (a box of 13) clear of the bars and their values. The results go
// into the DOM as JSON.
const char* const kLayoutCheck = R"js(
window.addEventListener('load', function () {
  const frame = document.getElementById('page');
  const doc = frame.contentDocument, win = frame.contentWindow;
  const out = { width: win.innerWidth, overflow: doc.documentElement.scrollWidth - win.innerWidth,
                brokenFigures: [], unscrolledTables: [], smallLabels: 0, labels: 0, overlaps: 0 };
  const oneLine = (node) => {
    const r = doc.createRange();
    r.selectNodeContents(node);
    const tops = new Set([...r.getClientRects()].filter((b) => b.width > 0).map((b) => Math.round(b.top)));
    return tops.size <= 1;
  };
  for (const dd of doc.querySelectorAll('.headline dd'))
    if (!oneLine(dd.firstChild) || dd.scrollWidth > dd.clientWidth + 1) out.brokenFigures.push(dd.textContent);
  for (const cell of doc.querySelectorAll('td.n')) if (!oneLine(cell)) out.brokenFigures.push(cell.textContent);
  for (const wrap of doc.querySelectorAll('.table-wrap')) {
    const table = wrap.querySelector('table');
    if (table.offsetWidth > wrap.clientWidth + 1 && win.getComputedStyle(wrap).overflowX !== 'auto')
      out.unscrolledTables.push(table.dataset.table);
  }
  const chart = doc.querySelector('figure[data-chart="drivers"] svg');
  const labels = [...chart.querySelectorAll('text.label')].map((t) => t.getBoundingClientRect());
  const others = [...chart.querySelectorAll('rect, text.value')].map((t) => t.getBoundingClientRect());
  out.labels = labels.length;
  for (const l of labels) {
    if (l.height < 13) out.smallLabels++;
    for (const o of others)
      if (l.left < o.right - 0.5 && o.left < l.right - 0.5 && l.top < o.bottom - 0.5 && o.top < l.bottom - 0.5)
        out.overlaps++;
  }
  const pre = document.createElement('pre');
  pre.id = 'layout-check';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
});
)js";

// A page that shows `page` in a frame 360 pixels wide and measures it there.
std::string layoutCheckPage(const std::string& page) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
           "<iframe id=\"page\" style=\"border:0;width:360px;height:3000px\" srcdoc=\"" +
           cli::escapeMarkup(page) + "\"></iframe><script>" + kLayoutCheck + "</script></body></html>";
}

class BrowserPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        chromium_ = findChromium();
        if (chromium_.empty()) return;
        const char* keep = std::getenv("ZANTO_SCREENSHOT_DIR");
        folder_ = keep ? fs::path(keep) : fs::temp_directory_path() / ("zanto-browser-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const fs::path session = folder_ / "ORBIT.RDF";
        std::ofstream(session, std::ios::binary) << test::reportSession();
        page_ = folder_ / "report.html";
        test::CliOutcome made =
            test::runCli({"report", "html", session.string(), "--simulate", "4000", "-o", page_.string()});
        made_ = made.status == 0 && made.err.empty();

        // The figures the page must show, from the same load as the page's.
        state_ = new SessionState;
        cli::CliSession loaded;
        loaded.loadSession(session.string());
        *state_ = loaded.state();

        auto shot = [&](const std::string& name, const std::string& size, bool dark) {
            std::vector<std::string> options = {"--window-size=" + size,
                                                "--screenshot=" + (folder_ / (name + ".png")).string()};
            if (dark) options.push_back("--force-dark-mode");
            return std::async(std::launch::async, runBrowser, chromium_, folder_, name, options, page_);
        };
        auto light = shot("desktop-light", "1280,8000", false);
        auto dark = shot("desktop-dark", "1280,8000", true);
        auto narrow = shot("phone-light", "360,17000", false);
        auto dom = std::async(std::launch::async, runBrowser, chromium_, folder_, "dom",
                              std::vector<std::string>{"--dump-dom"}, page_);
        // The layout at 360 pixels with a cost of hundreds of millions, the
        // longest figure of the headline.
        const fs::path costly = folder_ / "COSTLY.RDF";
        std::ofstream(costly, std::ios::binary) << test::reportSession(2280);
        const test::CliOutcome costlyPage = test::runCli({"report", "html", costly.string()});
        made_ = made_ && costlyPage.status == 0;
        std::ofstream(folder_ / "layout.html", std::ios::binary) << layoutCheckPage(costlyPage.out);
        auto layout =
            std::async(std::launch::async, runBrowser, chromium_, folder_, "layout",
                       std::vector<std::string>{"--dump-dom", "--virtual-time-budget=10000"}, folder_ / "layout.html");
        runs_ = new std::map<std::string, BrowserRun>{{"desktop-light", light.get()},
                                                      {"desktop-dark", dark.get()},
                                                      {"phone-light", narrow.get()},
                                                      {"dom", dom.get()},
                                                      {"layout", layout.get()}};
    }
    static void TearDownTestSuite() {
        delete runs_;
        delete state_;
        runs_ = nullptr;
        state_ = nullptr;
        if (!chromium_.empty() && !std::getenv("ZANTO_SCREENSHOT_DIR")) {
            std::error_code ec;
            fs::remove_all(folder_, ec);
        }
    }
    void SetUp() override {
        if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed (scripts/deps.sh --tests installs it)";
        ASSERT_TRUE(made_) << "zanto report html failed";
    }
    static const BrowserRun& run(const std::string& name) { return runs_->at(name); }

    static inline std::string chromium_;
    static inline fs::path folder_;
    static inline fs::path page_;
    static inline bool made_ = false;
    static inline SessionState* state_ = nullptr;
    static inline std::map<std::string, BrowserRun>* runs_ = nullptr;
};

// The part of the DOM from a marker to the end of its element.
std::string part(const std::string& dom, const std::string& marker, const std::string& end) {
    const std::size_t from = dom.find(marker);
    if (from == std::string::npos) return "";
    const std::size_t to = dom.find(end, from);
    return dom.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A table cell's text as the DOM holds it.
std::string cell(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
    return ">" + escaped + "<";
}

}  // namespace

TEST_F(BrowserPage, BrowserReportsNoError) {
    for (const auto& [name, r] : *runs_) {
        SCOPED_TRACE(name);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(pageErrors(r.log), std::vector<std::string>{});
    }
    EXPECT_NE(run("dom").out.find("</html>"), std::string::npos);
}

TEST_F(BrowserPage, DomHasEveryChartAndTableWithTheSessionsFigures) {
    const std::string& dom = run("dom").out;
    const SessionState& s = *state_;
    for (const char* chart : {"staffing", "plan", "phases", "activities", "tradeoff", "drivers", "maintenance",
                              "histogram-effort", "histogram-schedule", "histogram-cost"}) {
        const std::string figure = part(dom, std::string("data-chart=\"") + chart + "\"", "</figure>");
        EXPECT_NE(figure.find("<svg"), std::string::npos) << chart;
        EXPECT_NE(figure.find("role=\"img\""), std::string::npos) << chart;
    }
    for (const char* table : {"headline", "staffing", "plan", "phases", "activities", "risk", "simulation", "tradeoff",
                              "drivers", "maintenance", "new-modules", "adapted-modules", "documents"})
        EXPECT_NE(dom.find(std::string("data-table=\"") + table + "\""), std::string::npos) << table;
    // Every chart has a table in its section.
    for (std::size_t at = dom.find("<section"); at != std::string::npos; at = dom.find("<section", at + 1)) {
        const std::string section = dom.substr(at, dom.find("</section>", at) - at);
        EXPECT_GE(count(section, "data-table="), std::min<std::size_t>(1, count(section, "data-chart=")))
            << section.substr(0, 60);
    }
    EXPECT_NE(part(dom, "id=\"risk\"", "</section>").find("<p class=\"commitment\">Commitment at 80 % confidence:"),
              std::string::npos);

    // The phase table holds the phase display's figures, one row a phase.
    const std::string phases = part(dom, "data-table=\"phases\"", "</table>");
    for (int k = 1; k <= 6; ++k) {
        const PhaseFigures& f = s.phases(k);
        const std::string row = part(phases, cell(kPhaseLabels[k - 1].phase), "</tr>");
        EXPECT_NE(row.find(cell(cli::shown("#,###,###.#", f.effort))), std::string::npos) << row;
        EXPECT_NE(row.find(cell(cli::shown("#,###.#", f.schedule))), std::string::npos) << row;
        EXPECT_NE(row.find(cell(cli::shown("##,###.#", f.staff))), std::string::npos) << row;
    }
    EXPECT_NE(phases.find(cell(cli::shown("##,###,###.#", s.effortNominal))), std::string::npos);
    EXPECT_NE(dom.find("ORBIT PLANNER"), std::string::npos);
    EXPECT_NE(part(dom, "id=\"staffing\"", "</section>").find("The schedule has been FORCED"), std::string::npos);

    // One step a phase, one bar a phase, eight parts in four bars, 19
    // factors, 15 years, 16 bins in each of three histograms.
    const std::string staffing = part(dom, "data-chart=\"staffing\"", "</figure>");
    EXPECT_EQ(count(staffing, "class=\"staff-a\"") + count(staffing, "class=\"staff-b\""), 6u);
    EXPECT_EQ(count(part(dom, "data-chart=\"phases\"", "</figure>"), "class=\"phase\""), 6u);
    const std::string activities = part(dom, "data-chart=\"activities\"", "</svg>");
    for (int a = 1; a <= 8; ++a) EXPECT_EQ(count(activities, "class=\"part" + std::to_string(a) + "\""), 4u) << a;
    const std::string drivers = part(dom, "data-chart=\"drivers\"", "</figure>");
    EXPECT_EQ(
        count(drivers, "class=\"below\"") + count(drivers, "class=\"above\""), 19u - [&] {
            std::size_t ones = 0;
            for (int i = 1; i <= 19; ++i) ones += s.factorValue(i) == 1.0f;
            return ones;
        }());
    EXPECT_EQ(count(part(dom, "data-chart=\"maintenance\"", "</figure>"), "class=\"maint\""), 15u);
    EXPECT_EQ(count(part(part(dom, "data-table=\"maintenance\"", "</table>"), "<tbody>", "</tbody>"), "<tr>"), 15u);
    // The forced total schedule holds in every run: its histogram is one
    // column, its four percentiles one mark.
    struct Histogram {
        const char* figure;
        std::size_t bins, marks;
    };
    for (const Histogram& h : {Histogram{"effort", 16, 4}, Histogram{"schedule", 1, 1}, Histogram{"cost", 16, 4}}) {
        const std::string histogram = part(dom, std::string("data-chart=\"histogram-") + h.figure + "\"", "</figure>");
        EXPECT_EQ(count(histogram, "class=\"hist\""), h.bins) << h.figure;
        EXPECT_EQ(count(histogram, "class=\"marker\""), h.marks) << h.figure;
    }
    EXPECT_NE(part(dom, "data-chart=\"histogram-schedule\"", "</figure>").find(">P10 P50 P80 P90<"), std::string::npos);

    // The factor table is sorted by the distance of the multiplier from 1.
    const std::string factors = part(part(dom, "data-table=\"drivers\"", "</table>"), "<tbody>", "</tbody>");
    double last = 10;
    std::size_t at = 0;
    for (int rows = 0; rows < 19; ++rows) {
        at = factors.find("<tr>", at + 1);
        ASSERT_NE(at, std::string::npos);
        const std::string row = factors.substr(at, factors.find("</tr>", at) - at);
        const std::size_t value = row.rfind("<td class=\"n\">");
        const double multiplier = std::stod(row.substr(value + 14));
        EXPECT_LE(std::fabs(multiplier - 1), last + 1e-9) << row;
        last = std::fabs(multiplier - 1);
    }
}

TEST_F(BrowserPage, ScreenshotsShowEveryChartInItsColoursInLightDarkAndNarrow) {
    {
        SCOPED_TRACE("desktop, light");
        expectChartColours(readPng((folder_ / "desktop-light.png").string()), kLight, 200);
    }
    {
        SCOPED_TRACE("desktop, dark");
        const Image dark = readPng((folder_ / "desktop-dark.png").string());
        expectChartColours(dark, kDark, 200);
        // None of the light chart colours is left in the dark scheme.
        std::map<std::string, Place> light = placesOf(dark, kLight.all());
        for (const std::string& c : {kLight.staff, kLight.phase, kLight.maintenance})
            EXPECT_EQ(light[c].pixels, 0) << c;
    }
    {
        SCOPED_TRACE("360 pixels wide");
        const Image phone = readPng((folder_ / "phone-light.png").string());
        EXPECT_EQ(phone.width, 360);
        expectChartColours(phone, kLight, 60);
    }
}

TEST_F(BrowserPage, NothingBreaksAtThreeHundredAndSixtyPixels) {
    const std::string& dom = run("layout").out;
    const std::size_t from = dom.find("<pre id=\"layout-check\">");
    ASSERT_NE(from, std::string::npos) << dom.substr(0, 300);
    const std::size_t start = dom.find('>', from) + 1;
    const nlohmann::json layout = nlohmann::json::parse(dom.substr(start, dom.find("</pre>", start) - start));
    EXPECT_EQ(layout["width"], 360);
    EXPECT_LE(layout["overflow"].get<double>(), 0);
    EXPECT_EQ(layout["brokenFigures"], nlohmann::json::array());
    EXPECT_EQ(layout["unscrolledTables"], nlohmann::json::array());
    EXPECT_EQ(layout["labels"], 19);
    EXPECT_EQ(layout["smallLabels"], 0);
    EXPECT_EQ(layout["overlaps"], 0);
}

TEST(BrowserChecks, ErrorsAndBlankPagesAreSeen) {
    const std::string chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/deps.sh --tests installs it)";
    test::TempFolder folder;
    folder.write("bad.html",
                 "<!DOCTYPE html><html><body><p>x</p><script>console.error('broken')</script></body></html>");
    BrowserRun bad = runBrowser(chromium, folder.path(), "bad",
                                {"--window-size=400,300", "--screenshot=" + (folder.path() / "bad.png").string()},
                                folder.path() / "bad.html");
    EXPECT_EQ(pageErrors(bad.log).size(), 1u) << bad.log;
    const Image blank = readPng((folder.path() / "bad.png").string());
    EXPECT_EQ(blank.width, 400);
    EXPECT_FALSE(looksDrawn(blank, rgbOf("#ffffff")));
}
