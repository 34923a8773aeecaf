// zanto export SESSION.RDF --format json|csv: every input and every result of
// the session, numbers at full single precision.
#include <cmath>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "model/figures.h"
#include "core/numbers.h"

namespace zanto::cli {

namespace {

// Objects keep the program's order of fields; floats stay single values, so
// each is written in its shortest form that reads back the same.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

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
using RowSink = std::function<void(const Row&)>;

// A section is either named fields with one value each, or a table of rows.
struct Section {
    std::string name;
    std::vector<std::pair<std::string, Value>> fields;
    std::vector<std::string> columns;
    std::vector<Row> rows;
    std::function<void(const RowSink&)> streamRows;  // rows read as they are written
    bool isTable() const { return !columns.empty(); }
    void eachRow(const RowSink& sink) const {
        for (const Row& r : rows) sink(r);
        if (streamRows) streamRows(sink);
    }
};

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
    modules.streamRows = [&session](const RowSink& sink) {
        session.forEachModule([&](long long record, const CodeModule& m) {
            sink({whole(record), whole(static_cast<long long>(m.kind)), text(m.name), number(m.value1),
                  number(m.value2), number(m.value3), number(m.value4)});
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
        {"totalSchedule", number(s.totalSchedule)},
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
        risk.rows.push_back({text(r.column), number(r.kdsi), number(r.effort), number(r.schedule),
                             number(r.totalHours), number(r.totalCost)});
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
        years.rows.push_back({whole(y), number(m.yearEffort(y)), number(m.yearStaff(y)),
                              number(s.inflationPercent(y)), number(m.inflationIndex(y)), number(m.yearRate(y)),
                              number(m.yearCost(y))});
    out.push_back(years);

    Section pages = named("documentPages");
    pages.columns = {"document", "pages", "each"};
    for (const DocumentPages& d : f.documentPages)
        // A count too large for a whole number is written as the number it is.
        pages.rows.push_back({text(d.document), std::fabs(d.pages) < 1e15f ? whole(static_cast<long long>(d.pages)) : number(d.pages),
                              flagOfBool(d.each)});
    out.push_back(pages);

    return out;
}

// ---- JSON

Json toJson(const Value& v) {
    switch (v.kind) {
        case Value::Text: return Json(v.text);
        case Value::Number: return Json(v.number);
        case Value::Whole: return Json(static_cast<std::int64_t>(v.whole));
        case Value::Flag: return Json(v.flag);
        case Value::Nothing: return Json(nullptr);
        case Value::List: {
            Json list = Json::array();
            for (const Value& item : v.list) list.push_back(toJson(item));
            return list;
        }
    }
    return Json(nullptr);
}

Json rowObject(const Section& section, const Row& row) {
    Json object = Json::object();
    for (std::size_t c = 0; c < section.columns.size(); ++c) object[section.columns[c]] = toJson(row[c]);
    return object;
}

// One field or one table row on each line, so that a long module list
// streams out with no more than one row in memory.
void writeJson(const std::vector<Section>& all, std::ostream& out) {
    out << "{";
    bool firstSection = true;
    for (const Section& section : all) {
        out << (firstSection ? "\n  " : ",\n  ") << Json(section.name).dump() << ": ";
        firstSection = false;
        if (section.isTable()) {
            bool firstRow = true;
            out << "[";
            section.eachRow([&](const Row& row) {
                out << (firstRow ? "\n    " : ",\n    ") << rowObject(section, row).dump();
                firstRow = false;
            });
            out << (firstRow ? "]" : "\n  ]");
        } else {
            bool firstField = true;
            out << "{";
            for (const auto& [name, value] : section.fields) {
                out << (firstField ? "\n    " : ",\n    ") << Json(name).dump() << ": " << toJson(value).dump();
                firstField = false;
            }
            out << "\n  }";
        }
    }
    out << "\n}\n";
}

// ---- CSV

std::string csvValue(const Value& v) {
    switch (v.kind) {
        case Value::Text: {
            std::string quoted = "\"";
            for (char c : v.text) {
                if (c == '"') quoted += '"';
                quoted += c;
            }
            return quoted + "\"";
        }
        // The same digits as in JSON; a value that is no number stays empty.
        case Value::Number: return std::isfinite(v.number) ? Json(v.number).dump() : std::string();
        case Value::Whole: return std::to_string(v.whole);
        case Value::Flag: return v.flag ? "true" : "false";
        case Value::Nothing:
        case Value::List: break;
    }
    return "";
}

// One table per section, each with a header line; the first column names the
// section, so the tables can be told apart after a grep or a concatenation.
void writeCsv(const std::vector<Section>& all, std::ostream& out) {
    bool first = true;
    for (const Section& section : all) {
        if (!first) out << "\n";
        first = false;
        if (section.isTable()) {
            out << "section";
            for (const std::string& c : section.columns) out << "," << c;
            out << "\n";
            section.eachRow([&](const Row& row) {
                out << section.name;
                for (const Value& v : row) out << "," << csvValue(v);
                out << "\n";
            });
        } else {
            out << "section,field,value\n";
            for (const auto& [name, value] : section.fields) {
                if (value.kind == Value::List) {
                    for (std::size_t i = 0; i < value.list.size(); ++i)
                        out << section.name << "," << name << "(" << i + 1 << ")," << csvValue(value.list[i]) << "\n";
                } else {
                    out << section.name << "," << name << "," << csvValue(value) << "\n";
                }
            }
        }
    }
}

}  // namespace

int exportCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& /*clock*/) {
    Arguments args = arguments;
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 1) throw UsageError{"expects one factors file"};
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
