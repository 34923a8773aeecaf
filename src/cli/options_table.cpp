/*
 * Holds the command line of the subcommands as one table, and derives from it both the help text
 * and the check of what a user typed, so that the two agree on which options exist. makeTable
 * builds the entries, from shared groups of options where several commands take the same ones;
 * commandTable builds it once and hands it out. synopsis, commandHelp and subcommandList turn
 * entries into text through wrapped, which breaks the lines. On the other path commandEntry picks
 * the entry for the arguments, and checkArguments holds the options among them against it.
 */
#include "cli/options_table.h"

#include <algorithm>
#include <cctype>

#include "cli/cli_session.h"

namespace zanto::cli {

namespace {

// A line may fill all 80 columns: at 74 characters a 5-letter word still fits after its space, and
// a 6-letter word starts the next line.
constexpr std::size_t kWidth = 80;
// Column of the descriptions in `zanto CMD --help`.
constexpr std::size_t kTextColumn = 30;

using Options = std::vector<OptionEntry>;

Options joined(std::initializer_list<Options> groups) {
    Options all;
    for (const Options& g : groups) all.insert(all.end(), g.begin(), g.end());
    return all;
}

// The inputs of an estimate that the console takes on its screens.
Options inputOptions() {
    return {
        {{"--mode"}, "MODE", "ada, organic, semidetached or embedded"},
        {{"--rating"}, "NAME=CODE", "a factor's rating, e.g. CPLX=HI or ACAP=VH (repeatable)"},
        {{"--coefficients"}, "FILE.RCF", "the equation coefficients of a coefficient file"},
        {{"--name"}, "TEXT", "the session's name"},
        {{"--hours-per-month"}, "HOURS", "hours in a man-month (152)"},
        {{"--dollars-per-hour"}, "DOLLARS", "cost of an hour (73)"},
        {{"--schedule"}, "MONTHS", "force the total schedule, as the Constraints menu does"},
        {{"--spread"}, "LOW%,HIGH%", "new code's low and high size as percentages of the most probable; 0: none"},
    };
}

// Goes to estimate and import-sloc, which build a new session and so take the ratings too;
// importSlocCommand asks for the same with FactorsOption::WholeFile.
const OptionEntry kWholeFactors{
    {"--factors"}, "FILE.RFF", "ratings and settings of a factors file, as Load factors takes them"};
// For commands that read an existing session: report, export, simulate, tradeoff and plan. compare
// has an entry of its own, since it may be given two files.
const OptionEntry kSettingsFactors{{"--factors"}, "FILE.RFF", "the settings a session file lacks, from a factors file"};

Options countOptions(bool git) {
    Options o = {
        {{"--by"}, "file|dir[:DEPTH]", "one module a file, or a folder DEPTH levels down (dir:1)"},
        {{"--exclude-dir"}, "NAME[,NAME]", "leave out folders of these names too (repeatable)"},
        {{"--include-dir"}, "NAME[,NAME]", "count folders that are left out by default (repeatable)"},
        {{"--exclude-lang"}, "LANG[,LANG]", "leave out these languages of cloc too (repeatable)"},
        {{"--include-lang"}, "LANG[,LANG]", "count languages that are left out by default (repeatable)"},
    };
    // estimate passes true and import-sloc false, so a --git given to import-sloc is refused by
    // checkArguments as unknown.
    if (git) o.push_back({{"--git"}, "BASE..HEAD", "estimate the change between two commits (BASE: BASE..HEAD)"});
    o.push_back({{"--adapted"}, "", "the counted code is adapted code, not new code"});
    o.push_back({{"--design-modified"}, "PCT", "design modified of adapted code (0)"});
    o.push_back({{"--code-modified"}, "PCT", "code modified of adapted code (0; with --git from the change)"});
    o.push_back({{"--integration"}, "PCT", "integration and test redone of adapted code (0; --git: CM)"});
    return o;
}

// Entries with the same name must stand together, the one with the empty kind first, because
// subcommandList compares only with the name before and shows the first summary. An option left
// out here is refused by checkArguments: calibrate, tradeoff and plan list no inputOptions, so
// --mode is unknown to them.
std::vector<CommandEntry> makeTable() {
    return {
        {"estimate", "", "[PATH... | -]", "an estimate from a code base or a change to it, in one command",
         joined({countOptions(true),
                 {kWholeFactors},
                 inputOptions(),
                 {{{"-f", "--format"}, "text|json|md|html", "what to write: text, JSON, Markdown or the HTML page"},
                  {{"-o", "--output"}, "FILE.RDF", "also save the session, for the console and the other commands"}}}),
         "zanto estimate . --mode organic --rating CPLX=HI --format md"},
        {"report", "", "full|phase|risk|activity|maintenance|cdrl SESSION.RDF|-",
         "a printed report of a session, as the printer gets it", joined({{kSettingsFactors}, inputOptions()}),
         "zanto report full PROJECT.RDF --factors PROJECT.RFF > PROJECT.PRN"},
        {"report", "html", "html SESSION.RDF|-", "the estimate as one self-contained web page",
         joined({{{{"-o", "--output"}, "FILE.html", "write the page to a file (replaced once whole)"},
                  {{"--simulate"}, "N", "add the spread of N simulated runs to the risk section"},
                  kSettingsFactors},
                 inputOptions()}),
         "zanto report html PROJECT.RDF --simulate 10000 -o PROJECT.html"},
        {"export", "", "SESSION.RDF|-", "every input and result of a session, as JSON or CSV",
         joined({{{{"-f", "--format"}, "json|csv", "the format (json)"}, kSettingsFactors}, inputOptions()}),
         "zanto export PROJECT.RDF --format csv > PROJECT.csv"},
        {"import-sloc", "", "COUNTS|-", "a session file from cloc's counts by file (JSON or CSV)",
         joined({countOptions(false),
                 {kWholeFactors},
                 inputOptions(),
                 {{{"-o", "--output"}, "SESSION.RDF", "write the session to a file (replaced once whole)"}}}),
         "cloc --by-file --json --quiet src | zanto import-sloc - -o PROJECT.RDF"},
        {"compare", "", "A.RDF B.RDF", "two sessions side by side: the inputs that differ, the figures",
         joined({{{{"-f", "--format"}, "text|json|csv", "the format (text)"},
                  {{"--factors"}, "FILE.RFF", "settings from a factors file: one for both, or A's then B's"}},
                 inputOptions()}),
         "zanto compare PROJECT.RDF PROJECT.RDF --mode organic"},
        {"calibrate",
         "",
         "HISTORY.csv",
         "coefficients fitted to completed projects",
         {{{"--fit"},
           "pooled|a|ab",
           "one shop factor for every mode (pooled), or per mode the constant (a) or the constant and the exponent "
           "(ab)"},
          {{"--outlier-ratio"}, "R", "name the projects off the fit by more than R times either way (4)"},
          {{"--force"}, "", "write a fit far from the starting coefficients, or with size columns that disagree"},
          {{"--base"}, "FILE.RCF", "start from the coefficients of a coefficient file"},
          {{"-o", "--output"}, "LOCAL.RCF", "write the fitted coefficients to a coefficient file"},
          {{"--title"}, "TEXT", "the title of the fitted set"},
          {{"--format"}, "text|json", "the format of the report (text)"}},
         "zanto calibrate history.csv -o LOCAL.RCF --title \"SHOP 2026\""},
        {"simulate", "", "SESSION.RDF|-", "Monte Carlo runs over the session's uncertainty",
         joined({{{{"--runs"}, "N", "the number of runs (10000)"},
                  {{"--seed"}, "S", "the seed of the random numbers (0)"},
                  {{"--rating-spread"}, "P", "chance that a rating moves one step up or down (0)"},
                  {{"--target-months"}, "M", "the chance of a schedule of at most M months"},
                  {{"--target-cost"}, "C", "the chance of a cost of at most C dollars"},
                  {{"--threads"}, "N", "threads to run on (all cores)"},
                  {{"--confidence"}, "P", "the schedule and cost to commit to at P percent, and the contingency (80)"},
                  {{"-f", "--format"}, "text|json|csv", "the format (text)"},
                  kSettingsFactors},
                 inputOptions()}),
         "zanto simulate PROJECT.RDF --runs 100000 --target-months 24"},
        {"tradeoff",
         "",
         "SESSION.RDF|-",
         "what finishing sooner or later costs: effort and cost by required schedule",
         {{{"--step"}, "MONTHS", "the months between rows (about twenty rows from 75 % to twice the calculated)"},
          {{"--months"}, "M1,M2,...", "these required schedules instead"},
          {{"--simulate"}, "N", "P50 and P80 of effort and cost in each feasible row, from N runs"},
          {{"--seed"}, "S", "with --simulate: the seed of the random numbers (0)"},
          {{"--rating-spread"}, "P", "with --simulate: chance that a rating moves one step (0)"},
          {{"--threads"}, "N", "with --simulate: threads to run on (all cores)"},
          {{"-f", "--format"}, "text|json|csv", "the format (text)"},
          kSettingsFactors},
         "zanto tradeoff PROJECT.RDF --simulate 2000"},
        {"plan",
         "",
         "SESSION.RDF|-",
         "the plan month by month: phases, staff, effort and cumulative cost",
         {{{"--maintenance"}, "", "the fifteen maintenance years after the months"},
          {{"-f", "--format"}, "text|json|csv", "the format (text)"},
          kSettingsFactors},
         "zanto plan PROJECT.RDF --format csv"},
    };
}

// Shows the first name only, so the order of the names decides the usage line: -o before --output
// gives -o FILE.html. A flag such as --adapted is shown bare.
std::string optionUse(const OptionEntry& o) {
    std::string use(o.names.front());
    if (!o.value.empty()) use += " " + std::string(o.value);
    return use;
}

// Matches whole names, long or short, with no abbreviations. The pointer leads into the entry;
// null means that the command has no such option.
const OptionEntry* findOption(const CommandEntry& entry, std::string_view name) {
    for (const OptionEntry& o : entry.options)
        if (std::find(o.names.begin(), o.names.end(), name) != o.names.end()) return &o;
    return nullptr;
}

// Words put on lines of at most 80 columns, the first line after `head`,
// the others indented to `indent`.
std::string wrapped(const std::string& head, const std::vector<std::string>& words, std::size_t indent) {
    std::string out;
    std::string line = head;
    // The first word stays beside the head however long it is; a break there would leave the head
    // alone on its line.
    bool first = true;
    for (const std::string& w : words) {
        if (!first && line.size() + 1 + w.size() > kWidth) {
            out += line + "\n";
            line = std::string(indent, ' ') + w;
        } else {
            // A head that ends in a space, like the padded option names, already has its
            // separator, so the first word is joined without another.
            line += (first && (head.empty() || head.back() == ' ') ? "" : " ") + w;
        }
        first = false;
    }
    return out + line + "\n";
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

}  // namespace

const std::vector<CommandEntry>& commandTable() {
    // Built on the first call and kept until the program ends, so the pointers that commandEntry
    // and findOption give out stay good.
    static const std::vector<CommandEntry> table = makeTable();
    return table;
}

// For report with html as first argument this gives the html entry, for report with full the plain
// one. Only the first argument is looked at, so a file called html later on changes nothing. An
// unknown name gives null.
const CommandEntry* commandEntry(std::string_view name, const Arguments& args) {
    const bool html = !args.empty() && args[0] == "html";
    const CommandEntry* found = nullptr;
    for (const CommandEntry& e : commandTable()) {
        if (e.name != name) continue;
        // Remembered and not returned yet, because the html entry may still follow.
        if (e.kind.empty() && !found) found = &e;
        if (html && e.kind == "html") return &e;
    }
    return found;
}

std::string synopsis(const CommandEntry& entry, std::string_view lead) {
    // Later lines are indented by the length of the head: "usage: zanto plan " has 18 characters,
    // so its options go on after 18 spaces.
    const std::string head = std::string(lead) + "zanto " + std::string(entry.name) + " ";
    std::vector<std::string> words;
    // The operands stay together.
    words.push_back(std::string(entry.operands));
    // Each option with its value is one word to wrapped, so a line never breaks between --step and
    // MONTHS.
    for (const OptionEntry& o : entry.options) words.push_back("[" + optionUse(o) + "]");
    return wrapped(head, words, head.size());
}

std::string commandHelp(std::string_view name) {
    std::string out;
    std::vector<const CommandEntry*> entries;
    // A name can have several entries, as report does; their usage lines come first, then the
    // options and example of each. A name that is not in the table gives empty text.
    for (const CommandEntry& e : commandTable())
        if (e.name == name) entries.push_back(&e);
    for (std::size_t k = 0; k < entries.size(); ++k) out += synopsis(*entries[k], k == 0 ? "usage: " : "       ");
    for (const CommandEntry* e : entries) {
        out += "\n" + std::string(e->kind.empty() ? "" : "html: ") +
               std::string(1, static_cast<char>(std::toupper(e->summary[0]))) + std::string(e->summary.substr(1)) +
               ".\n\nOptions:\n";
        for (const OptionEntry& o : e->options) {
            std::string names;
            for (std::string_view n : o.names) names += (names.empty() ? "" : ", ") + std::string(n);
            if (!o.value.empty()) names += " " + std::string(o.value);
            std::string head = "  " + names;
            // Names of up to 29 characters leave at least one space before the text: "  -o,
            // --output FILE.html" has 24. "  -f, --format text|json|md|html" has 32, so it gets a
            // line of its own and the text starts below.
            if (head.size() + 1 > kTextColumn) {
                out += head + "\n";
                head.clear();
            }
            head.resize(kTextColumn, ' ');
            out += wrapped(head, wordsOf(o.text), kTextColumn);
        }
        out += "\nExample:\n  " + std::string(e->example) + "\n";
    }
    return out;
}

std::string subcommandList() {
    std::string out;
    std::string last;
    for (const CommandEntry& e : commandTable()) {
        if (e.name == last) continue;
        last = e.name;
        std::string line = "  " + std::string(e.name);
        // import-sloc, the longest name, takes 13 of the 16 columns with its indent. resize also
        // cuts, so a name over 14 characters would lose its end.
        line.resize(16, ' ');
        out += wrapped(line, wordsOf(e.summary), 16);
    }
    return out;
}

// Throws UsageError at the first option that the entry lacks, or that has a value where none
// belongs or none where one is needed. Whether a value makes sense is not judged here, and
// operands are passed over.
void checkArguments(const CommandEntry& entry, const Arguments& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!isOption(a)) continue;
        std::string name = a;
        bool inlineValue = false;
        // Only long options take a value after =. The split is at the first one, so
        // --rating=CPLX=HI is --rating with CPLX=HI. A short -o=x keeps its whole text as the
        // name, which no entry has.
        if (std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            inlineValue = true;
        }
        const OptionEntry* option = findOption(entry, name);
        if (!option) throw UsageError{"unknown option '" + name + "'"};
        if (option->value.empty()) {
            if (inlineValue) throw UsageError{"'" + name + "' takes no value"};
        } else if (!inlineValue) {
            // As the last argument the option has no value to take. --name= passes, since an empty
            // value after = counts as given.
            if (i + 1 >= args.size()) throw UsageError{"'" + name + "' needs a value"};
            ++i;  // its value, whatever it looks like
        }
    }
}

}  // namespace zanto::cli
