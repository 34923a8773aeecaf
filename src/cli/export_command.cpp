// zanto export SESSION.RDF --format json|csv: every input and every result of
// the session, numbers at full single precision.
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "parallel/block_output.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/estimate_inputs.h"
#include "model/figures.h"
#include "core/numbers.h"
#include "parallel/ordered_chunks.h"

namespace zanto::cli {

namespace {

// Objects keep the program's order of fields; floats stay single values, so
// each is written in its shortest form that reads back the same.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

struct Value {
    enum Kind { Text, Number, Whole, Flag, Nothing, List };
    Kind kind = Nothing;
    std::string text;
    float number = 0;
    long long whole = 0;
    bool flag = false;
    std::vector<Value> list;
};

Value text(std::string_view t) {
    Value v;
    v.kind = Value::Text;
    v.text = utf8FromCp437(t);
    return v;
}
// A text in UTF-8: plain ASCII as it stands, anything else converted into
// `storage`.
std::string_view asUtf8(std::string_view t, std::string& storage) {
    for (char c : t) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            storage = utf8FromCp437(t);
            return storage;
        }
    }
    return t;
}
Value number(float f) {
    Value v;
    v.kind = Value::Number;
    v.number = f;
    return v;
}
Value whole(long long n) {
    Value v;
    v.kind = Value::Whole;
    v.whole = n;
    return v;
}
Value flag(float f) {
    Value v;
    v.kind = Value::Flag;
    v.flag = isSet(f);
    return v;
}
Value flagOfBool(bool b) {
    Value v;
    v.kind = Value::Flag;
    v.flag = b;
    return v;
}
Value nothing() { return Value{}; }
template <typename T, int N>
Value numbers(const Table<T, N>& table) {
    Value v;
    v.kind = Value::List;
    for (int i = 1; i <= N; ++i) v.list.push_back(number(table(i)));
    return v;
}
template <int N>
Value texts(const Table<std::string, N>& table) {
    Value v;
    v.kind = Value::List;
    for (int i = 1; i <= N; ++i) v.list.push_back(text(table(i)));
    return v;
}

using Row = std::vector<Value>;

// A value of a table row as the writers take it, holding nothing of its own:
// a view of a Value, or of a field of a module's record as it was read.
struct Cell {
    Value::Kind kind = Value::Nothing;
    std::string_view text;  // UTF-8
    float number = 0;
    long long whole = 0;
    bool flag = false;
    const Value* list = nullptr;  // a List's items
};

Cell cellOf(const Value& v) {
    return Cell{v.kind, v.text, v.number, v.whole, v.flag, v.kind == Value::List ? &v : nullptr};
}

// Adds a row's text to the end of `text`; called from several threads at once.
using RowText = std::function<void(std::string& text, std::span<const Cell> row)>;
// Takes the text of rows that follow the ones it took before.
using TextSink = std::function<void(std::string& text)>;

// A section is either named fields with one value each, or a table of rows.
struct Section {
    std::string name;
    std::vector<std::pair<std::string, Value>> fields;
    std::vector<std::string> columns;
    std::vector<Row> rows;
    // Rows read as they are written, their texts made in chunks in parallel
    // and handed on in order.
    std::function<void(const RowText&, const TextSink&)> streamRows;
    bool isTable() const { return !columns.empty(); }
    void eachRowText(const RowText& rowText, const TextSink& sink) const {
        std::string text;
        std::vector<Cell> cells;
        for (const Row& r : rows) {
            cells.clear();
            for (const Value& v : r) cells.push_back(cellOf(v));
            text.clear();
            rowText(text, cells);
            sink(text);
        }
        if (streamRows) streamRows(rowText, sink);
    }
};

// Module rows made at a time on one thread: some 11 KiB of JSON.
constexpr long long kModuleRowsPerChunk = 96;

Section named(std::string name) {
    Section section;
    section.name = std::move(name);
    return section;
}

std::vector<Section> sections(CliSession& session) {
    SessionState& s = session.state();
    ResultFigures f = deriveFigures(s);
    std::vector<Section> out;

    Section head = named("session");
    head.fields = {
        {"versionText", text(s.versionText)},
        {"sessionName", text(s.sessionName)},
        {"commentLine", texts(s.commentLine)},
        {"coefficientSetName", text(s.coefficientSetName)},
        {"moduleCount", whole(static_cast<long long>(s.moduleCount))},
    };
    out.push_back(head);

    Section settings = named("settings");
    settings.fields = {
        {"hoursPerManMonth", number(s.hoursPerManMonth)},
        {"dollarsPerManHour", number(s.dollarsPerManHour)},
        {"annualChangeTraffic", number(s.annualChangeTraffic)},
        {"totalScheduleForced", flag(s.totalScheduleForced)},
        {"phaseScheduleForced", flag(s.phaseScheduleForced)},
        {"phaseStaffForced", flag(s.phaseStaffForced)},
        {"sysEngForced", flag(s.sysEngForced)},
        {"sysEngPercent", number(s.sysEngPercent)},
        {"dteForced", flag(s.dteForced)},
        {"dtePercent", number(s.dtePercent)},
        {"dteNominalPercent", number(s.dteNominalPercent)},
        {"dteNominalSchedulePercent", number(s.dteNominalSchedulePercent)},
        {"inflationPercent", numbers(s.inflationPercent)},
    };
    out.push_back(settings);

    Section factors = named("factors");
    factors.columns = {"factor", "factorName", "factorRating", "ratingCode", "factorValue"};
    for (int i = 1; i <= 20; ++i)
        factors.rows.push_back({whole(i), text(s.factorName(i)), number(s.factorRating(i)),
                                text(factorRatingText(s, i)), number(s.factorValue(i))});
    out.push_back(factors);

    Section coefficients = named("modeCoefficients");
    coefficients.columns = {"mode", "modeName", "A", "B", "C", "D"};
    for (int m = 1; m <= 4; ++m)
        coefficients.rows.push_back({whole(m), text(modeName(m)), number(s.modeCoefficients(m, 1)),
                                     number(s.modeCoefficients(m, 2)), number(s.modeCoefficients(m, 3)),
                                     number(s.modeCoefficients(m, 4))});
    out.push_back(coefficients);

    Section modules = named("modules");
    modules.columns = {"record", "kind", "name", "value1", "value2", "value3", "value4"};
    modules.streamRows = [&session](const RowText& rowText, const TextSink& sink) {
        session.withSharedModuleReads([&](const SharedModuleReads& reads, long long held) {
            formatInOrder(
                held, kModuleRowsPerChunk,
                [&](long long first, long long n, std::string& chunk) {
                    // One row for the chunk's modules, in the order of the
                    // columns; a name in UTF-8 keeps its storage.
                    Cell row[7];
                    row[0].kind = row[1].kind = Value::Whole;
                    row[2].kind = Value::Text;
                    for (int c = 3; c < 7; ++c) row[c].kind = Value::Number;
                    std::string utf8;
                    reads.readRuns(first, n, nullptr, [&](std::span<const ModuleView> run) {
                        for (const ModuleView& m : run) {
                            row[0].whole = m.record;
                            row[1].whole = static_cast<long long>(m.kind);
                            row[2].text = asUtf8(m.name, utf8);
                            row[3].number = m.value1;
                            row[4].number = m.value2;
                            row[5].number = m.value3;
                            row[6].number = m.value4;
                            rowText(chunk, row);
                        }
                    });
                },
                sink);
        });
    };
    out.push_back(modules);

    Section results = named("results");
    results.fields = {
        {"kdsiNominal", number(s.kdsiNominal)},
        {"kdsiSigma", number(s.kdsiSigma)},
        {"eaf", number(s.eaf)},
        {"coefA", number(s.coefA)},
        {"coefB", number(s.coefB)},
        {"coefC", number(s.coefC)},
        {"coefD", number(s.coefD)},
        {"effortLow", number(s.effortLow)},
        {"effortNominal", number(s.effortNominal)},
        {"effortHigh", number(s.effortHigh)},
        {"tdev", number(s.tdev)},
        {"phaseScheduleSum", number(s.phaseScheduleSum)},
        // totalSchedule is the calculated schedule, also while a constraint
        // holds; the schedule in force and the calculated one under names
        // that say which is which.
        {"totalSchedule", number(s.totalSchedule)},
        {"schedule", number(s.phaseScheduleSum)},
        {"calculatedSchedule", number(s.totalSchedule)},
        {"directLaborHours", number(f.directLaborHours)},
        {"totalCost", number(f.totalCost)},
        {"developmentEffort", number(f.developmentEffort)},
        {"excludedActivityEffort", number(f.excludedActivityEffort)},
        {"totalProductivity", number(f.totalProductivity)},
        {"adjustedProductivity", f.adjustedProductivity ? number(*f.adjustedProductivity) : nothing()},
        {"sizeClass", number(s.sizeClass)},
        {"computed", flagOfBool(!session.withoutSize())},
    };
    out.push_back(results);

    Section phases = named("phases");
    phases.columns = {"phase", "name", "review", "effort", "schedule", "staff", "cost"};
    for (int k = 1; k <= 6; ++k) {
        const PhaseFigures& p = s.phases(k);
        phases.rows.push_back({whole(k), text(kPhaseLabels[k - 1].phase), text(kPhaseLabels[k - 1].review),
                               number(p.effort), number(p.schedule), number(p.staff), number(f.phaseCost[k - 1])});
    }
    out.push_back(phases);

    Section risk = named("risk");
    risk.columns = {"column", "kdsi", "effort", "schedule", "totalHours", "totalCost"};
    for (const RiskColumn& r : f.risk)
        risk.rows.push_back({text(r.column), number(r.kdsi), number(r.effort), number(r.schedule), number(r.totalHours),
                             number(r.totalCost)});
    out.push_back(risk);

    Section activity = named("activityEffort");
    activity.columns = {"activity", "name", "sysEng", "prelimDesign", "programming", "integrationTest"};
    for (int a = 1; a <= 8; ++a)
        activity.rows.push_back({whole(a), text(kActivityLabels[a - 1]), number(s.activityEffort(a, 1)),
                                 number(s.activityEffort(a, 2)), number(s.activityEffort(a, 3)),
                                 number(s.activityEffort(a, 4))});
    out.push_back(activity);

    const MaintenanceFigures& m = f.maintenance;
    Section maintenance = named("maintenance");
    maintenance.fields = {
        {"annualChangeTraffic", number(s.annualChangeTraffic)},
        {"maintenanceEaf", number(m.maintenanceEaf)},
        {"maintenanceBaseEffort", number(m.maintenanceBaseEffort)},
        {"totalMaintenanceCost", number(m.totalMaintenanceCost)},
    };
    out.push_back(maintenance);

    Section years = named("maintenanceYears");
    years.columns = {"year", "yearEffort", "yearStaff", "inflationPercent", "inflationIndex", "yearRate", "yearCost"};
    for (int y = 1; y <= 15; ++y)
        years.rows.push_back({whole(y), number(m.yearEffort(y)), number(m.yearStaff(y)), number(s.inflationPercent(y)),
                              number(m.inflationIndex(y)), number(m.yearRate(y)), number(m.yearCost(y))});
    out.push_back(years);

    Section pages = named("documentPages");
    pages.columns = {"document", "pages", "each"};
    for (const DocumentPages& d : f.documentPages)
        // A count too large for a whole number is written as the number it is.
        pages.rows.push_back({text(d.document),
                              std::fabs(d.pages) < 1e15f ? whole(static_cast<long long>(d.pages)) : number(d.pages),
                              flagOfBool(d.each)});
    out.push_back(pages);

    return out;
}

// ---- JSON

// Texts as the JSON library writes them: in quotes, with its escapes.
bool plainJsonText(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

void appendJsonText(std::string& out, std::string_view text) {
    if (!plainJsonText(text)) {
        out += Json(std::string(text)).dump();  // escapes and UTF-8 as the library has them
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// A whole number's digits at `o`, which has room for 24 bytes.
char* putWhole(char* o, long long whole) {
    if (whole >= 0 && whole < 10000000) return wholeDigitsAndBlanks(static_cast<std::uint32_t>(whole), o);
    return std::to_chars(o, o + 24, whole).ptr;
}

// A whole number as JSON and CSV write it.
void appendWhole(std::string& out, long long whole) {
    char buffer[24];
    out.append(buffer, putWhole(buffer, whole));
}

void appendJson(std::string& out, const Cell& c) {
    switch (c.kind) {
        case Value::Text: appendJsonText(out, c.text); return;
        case Value::Number: {
            char buffer[kJsonNumberRoom];
            out.append(buffer, jsonNumberChars(c.number, buffer));
            return;
        }
        case Value::Whole: appendWhole(out, c.whole); return;
        case Value::Flag: out += c.flag ? "true" : "false"; return;
        case Value::Nothing: out += "null"; return;
        case Value::List: {
            out += '[';
            for (std::size_t i = 0; i < c.list->list.size(); ++i) {
                if (i > 0) out += ',';
                appendJson(out, cellOf(c.list->list[i]));
            }
            out += ']';
            return;
        }
    }
}

std::size_t listJsonRoom(const Value& list);

// The most a cell's JSON text can take (an escape takes six bytes).
std::size_t jsonRoom(const Cell& c) {
    switch (c.kind) {
        case Value::Text: return 6 * c.text.size() + 2;
        case Value::Number: return kJsonNumberRoom;
        case Value::Whole: return 24;
        case Value::Flag:
        case Value::Nothing: return 5;
        case Value::List: return listJsonRoom(*c.list);
    }
    return 0;
}

std::size_t listJsonRoom(const Value& list) {
    std::size_t room = 2;
    for (const Value& item : list.list) room += jsonRoom(cellOf(item)) + 1;
    return room;
}

// A cell's JSON text written at `o`, which has its room.
char* putJson(char* o, const Cell& c) {
    switch (c.kind) {
        case Value::Number: return jsonNumberChars(c.number, o);
        case Value::Whole: return putWhole(o, c.whole);
        case Value::Text:
            if (plainJsonText(c.text)) {
                *o++ = '"';
                std::memcpy(o, c.text.data(), c.text.size());
                o += c.text.size();
                *o++ = '"';
                return o;
            }
            break;
        default: break;
    }
    std::string text;
    appendJson(text, c);
    std::memcpy(o, text.data(), text.size());
    return o + text.size();
}

// One field or one table row on each line, so that a long module list
// streams out with no more than one row in memory. A row is one object, its
// fields in the order of the columns.
void writeJson(const std::vector<Section>& all, std::ostream& out) {
    BlockOutput writer(out);
    writer.put("{");
    bool firstSection = true;
    for (const Section& section : all) {
        std::string head = firstSection ? "\n  " : ",\n  ";
        appendJsonText(head, section.name);
        head += ": ";
        writer.put(head);
        firstSection = false;
        if (section.isTable()) {
            // The keys of the row objects, each with its colon, written once.
            std::vector<std::string> keys;
            std::size_t keysRoom = 0;
            for (const std::string& c : section.columns) {
                std::string key;
                appendJsonText(key, c);
                key += ':';
                keysRoom += key.size() + 1;
                keys.push_back(std::move(key));
            }
            bool firstRow = true;
            writer.put("[");
            // Every row's text opens with the comma that the first row goes
            // without.
            auto rowText = [&](std::string& text, std::span<const Cell> row) {
                std::size_t room = keysRoom + 8;
                for (const Cell& c : row) room += jsonRoom(c);
                // An ordinary row is put together on the stack.
                char small[1024];
                std::string large;
                if (room > sizeof small) large.resize(room);
                char* const start = room > sizeof small ? large.data() : small;
                char* o = start;
                std::memcpy(o, ",\n    {", 7);
                o += 7;
                for (std::size_t c = 0; c < keys.size(); ++c) {
                    if (c > 0) *o++ = ',';
                    std::memcpy(o, keys[c].data(), keys[c].size());
                    o = putJson(o + keys[c].size(), row[c]);
                }
                *o++ = '}';
                text.append(start, o);
            };
            section.eachRowText(rowText, [&](std::string& text) {
                if (text.empty()) return;
                writer.put(firstRow ? std::string_view(text).substr(1) : std::string_view(text));
                firstRow = false;
            });
            writer.put(firstRow ? "]" : "\n  ]");
        } else {
            std::string fields = "{";
            bool firstField = true;
            for (const auto& [name, value] : section.fields) {
                fields += firstField ? "\n    " : ",\n    ";
                appendJsonText(fields, name);
                fields += ": ";
                appendJson(fields, cellOf(value));
                firstField = false;
            }
            fields += "\n  }";
            writer.put(fields);
        }
    }
    writer.put("\n}\n");
    writer.flush();
}

// ---- CSV

void appendCsv(std::string& out, const Cell& c) {
    switch (c.kind) {
        case Value::Text: {
            out += '"';
            for (char ch : c.text) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
            return;
        }
        // The same digits as in JSON; a value that is no number stays empty.
        case Value::Number:
            if (std::isfinite(c.number)) {
                char buffer[kJsonNumberRoom];
                out.append(buffer, jsonNumberChars(c.number, buffer));
            }
            return;
        case Value::Whole: appendWhole(out, c.whole); return;
        case Value::Flag: out += c.flag ? "true" : "false"; return;
        case Value::Nothing:
        case Value::List: return;
    }
}

// One table per section, each with a header line; the first column names the
// section, so the tables can be told apart after a grep or a concatenation.
void writeCsv(const std::vector<Section>& all, std::ostream& out) {
    BlockOutput writer(out);
    std::string text;  // the part not yet handed to the writer
    bool first = true;
    for (const Section& section : all) {
        if (!first) text += '\n';
        first = false;
        if (section.isTable()) {
            text += "section";
            for (const std::string& c : section.columns) text += "," + c;
            text += '\n';
            writer.put(text);
            text.clear();
            section.eachRowText(
                [&](std::string& rows, std::span<const Cell> row) {
                    rows += section.name;
                    for (const Cell& c : row) {
                        rows += ',';
                        appendCsv(rows, c);
                    }
                    rows += '\n';
                },
                [&](std::string& rows) { writer.put(rows); });
        } else {
            text += "section,field,value\n";
            for (const auto& [name, value] : section.fields) {
                if (value.kind == Value::List) {
                    for (std::size_t i = 0; i < value.list.size(); ++i) {
                        text += section.name + "," + name + "(" + std::to_string(i + 1) + "),";
                        appendCsv(text, cellOf(value.list[i]));
                        text += '\n';
                    }
                } else {
                    text += section.name + "," + name + ",";
                    appendCsv(text, cellOf(value));
                    text += '\n';
                }
            }
        }
        writer.put(text);
        text.clear();
    }
    writer.flush();
}

}  // namespace

int exportCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& /*clock*/) {
    Arguments args = arguments;
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 1) throw UsageError{"expects one factors file"};
    const EstimateInputs inputs = takeEstimateInputs(args, FactorsOption::LeaveIt);
    std::string format = "json";
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--format" || a == "-f") {
            if (i + 1 >= args.size()) throw UsageError{"'" + a + "' needs json or csv"};
            format = args[++i];
        } else if (a.rfind("--format=", 0) == 0) {
            format = a.substr(9);
        } else if (isOption(a)) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            files.push_back(a);
        }
    }
    if (format != "json" && format != "csv") throw UsageError{"unknown format '" + format + "'"};
    if (files.size() != 1) throw UsageError{"expects one session file"};

    CliSession session;
    for (const std::string& file : factors) session.takeFactorSettings(file);
    session.loadSession(files[0]);
    applyEstimateInputs(session, inputs);
    if (session.withoutSize()) noteWithoutSize(err, files[0]);
    std::vector<Section> all = sections(session);
    if (format == "json") {
        writeJson(all, out);
    } else {
        writeCsv(all, out);
    }
    out.flush();
    if (!out) throw CommandFailed{"cannot write the output"};
    return 0;
}

}  // namespace zanto::cli
