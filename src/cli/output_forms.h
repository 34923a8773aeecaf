// What `tradeoff` and `plan` write alike: single values in JSON and CSV,
// right-aligned columns of text, and their options in either form
// ("--step 2" or "--step=2").
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/commands.h"

namespace zanto::cli {

// Floats stay single values, written in their shortest form.
using SingleJson =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

enum class OutputFormat { Text, Json, Csv };
// "text", "json" or "csv"; anything else is a usage error.
OutputFormat outputFormatOf(const std::string& name);

// (csvText, a text as a CSV field, is in cli_session.h.)
// The digits JSON has for the single value.
std::string csvNumber(float value);
// A JSON value as a CSV cell: null empty, a text quoted, others as in JSON.
std::string csvCell(const SingleJson& value);
// CSV as `export` writes it: the members of `fields` as the lines
// "section,field,value" under that header; the objects of `rows` (alike) as
// a table, after an empty line, its header the objects' names.
void csvFields(std::ostream& out, const char* section, const SingleJson& fields);
void csvTable(std::ostream& out, const char* section, const std::vector<SingleJson>& rows);

// Writes the output in the form asked for, then makes sure it all went out.
struct OutputWriters {
    std::function<void(std::ostream&)> text, json, csv;
};
void writeOutput(std::ostream& out, OutputFormat format, const OutputWriters& writers);

std::string rightAligned(const std::string& text, std::size_t width);
std::string padded(std::string text, std::size_t width);
std::string withoutTrailingBlanks(std::string line);

// The arguments one by one: an option's name without its "=value", and its
// value inline or from the next argument.
class OptionWalk {
public:
    explicit OptionWalk(const Arguments& args) : args_(args) {}
    // On to the next argument; false after the last.
    bool next();
    // The argument, or the option's name.
    const std::string& name() const { return name_; }
    bool isOption() const;
    // The option's value; a usage error saying it `needs` what, when there is none.
    std::string value(const char* needs);
    // A usage error for an option that takes no value but was given one.
    void noValue() const;

private:
    const Arguments& args_;
    std::size_t next_ = 0;
    std::string name_;
    std::string inlineValue_;
    bool hasInline_ = false;
};

}  // namespace zanto::cli
