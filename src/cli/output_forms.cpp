/*
 * Shapes what a command prints and steps through the arguments it was given. A command reads its
 * options with an OptionWalk, where next() has to succeed before name(), value() or noValue() mean
 * anything. It then hands three writers to writeOutput, which runs the one asked for and checks
 * the stream. CSV writers build on csvFields and csvTable, text writers on the padding functions.
 */
#include "cli/output_forms.h"

#include "cli/cli_session.h"

namespace zanto::cli {

OutputFormat outputFormatOf(const std::string& name) {
    if (name == "text") return OutputFormat::Text;
    if (name == "json") return OutputFormat::Json;
    if (name == "csv") return OutputFormat::Csv;
    throw UsageError{"unknown format '" + name + "'"};
}

std::string csvNumber(float value) { return SingleJson(value).dump(); }

std::string csvCell(const SingleJson& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return csvText(value.get<std::string>());
    return value.dump();
}

void csvFields(std::ostream& out, const char* section, const SingleJson& fields) {
    out << "section,field,value\n";
    for (const auto& [key, value] : fields.items()) out << section << "," << key << "," << csvCell(value) << "\n";
}

// The header comes from the first row alone and later rows are not compared with it, so the rows
// need the same names in the same order. Without rows not even the header is written.
void csvTable(std::ostream& out, const char* section, const std::vector<SingleJson>& rows) {
    if (rows.empty()) return;
    out << "\nsection";
    for (const auto& [key, value] : rows.front().items()) out << "," << key;
    out << "\n";
    for (const SingleJson& row : rows) {
        out << section;
        for (const auto& [key, value] : row.items()) out << "," << csvCell(value);
        out << "\n";
    }
}

void writeOutput(std::ostream& out, OutputFormat format, const OutputWriters& writers) {
    switch (format) {
        case OutputFormat::Text: writers.text(out); break;
        case OutputFormat::Json: writers.json(out); break;
        case OutputFormat::Csv: writers.csv(out); break;
    }
    // A failed write of buffered bytes may show only once they are flushed, so the stream is
    // tested after it.
    out.flush();
    if (!out) throw CommandFailed{"cannot write the output"};
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

std::string withoutTrailingBlanks(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

bool OptionWalk::next() {
    if (next_ >= args_.size()) return false;
    name_ = args_[next_++];
    hasInline_ = false;
    // Split at the first '=', and only for an option: a file named "a=b.rdf" stays whole.
    if (std::size_t eq = name_.find('='); cli::isOption(name_) && eq != std::string::npos) {
        inlineValue_ = name_.substr(eq + 1);
        name_.resize(eq);
        hasInline_ = true;
    }
    return true;
}

bool OptionWalk::isOption() const { return cli::isOption(name_); }

std::string OptionWalk::value(const char* needs) {
    if (hasInline_) return inlineValue_;
    if (next_ >= args_.size()) throw UsageError{"'" + name_ + "' needs " + needs};
    return args_[next_++];
}

void OptionWalk::noValue() const {
    if (hasInline_) throw UsageError{"'" + name_ + "' takes no value"};
}

}  // namespace zanto::cli
