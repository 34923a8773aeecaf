// The inputs of an estimate that the console takes on its screens, as
// options of the subcommands: the mode, factor ratings, factors and
// coefficient files, the session's name, hours and dollars, a forced total
// schedule and the size spread of new code. `estimate` and `import-sloc`
// start from them; `report`, `export`, `simulate` and `compare` apply them on
// top of the session they load.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/code_module.h"

namespace zanto::cli {

class CliSession;

// Low and high size of new code as percentages of the count.
struct SizeSpread {
    double low = 100;
    double high = 100;
};
// The spread of a count of existing code unless --spread says otherwise.
inline constexpr SizeSpread kCountSpread{80, 125};

struct FactorRating {
    int factor = 0;  // 1 to 20
    int rating = 0;  // 1 to 7
};

struct EstimateInputs {
    std::string factorsFile;  // whole, as "Load factors," takes it
    std::string coefficientsFile;
    std::optional<int> mode;  // 1 Ada to 4 Embedded
    std::vector<FactorRating> ratings;
    std::optional<std::string> name;  // code page 437
    std::optional<float> hoursPerManMonth;
    std::optional<float> dollarsPerManHour;
    std::optional<SizeSpread> spread;
    std::optional<float> schedule;  // months

    // Anything but the name, which changes no figure.
    bool changesTheEstimate() const;
};

// Takes the options named in `valued` (each with a value, after it or after
// "=") and in `flags` (none) out of the arguments, calling `take` with each
// and its value in order; every other argument stays. Throws UsageError for
// a value that is missing and, unless the option is in `repeatable`, for an
// option given twice.
void takeOptions(Arguments& args, const std::vector<std::string>& valued, const std::vector<std::string>& flags,
                 const std::vector<std::string>& repeatable,
                 const std::function<void(const std::string& option, const std::string& value)>& take);

// Which --factors the subcommand means.
enum class FactorsOption {
    WholeFile,  // every item of the file (a new session)
    LeaveIt,    // taken by the subcommand itself (takeFactorsOptions)
};

// Takes the options above out of the arguments (each at most once but
// --rating). Throws UsageError for a value that is not one of theirs: an
// unknown factor or code, a mode, a percentage or a number out of range.
EstimateInputs takeEstimateInputs(Arguments& args, FactorsOption factors);

// Applies the inputs to a session whose modules are in place, in this order:
// the factors file, the coefficient file, the mode, the ratings, the name,
// hours and dollars, the spread of the new-code modules; then, as the
// console does after such a change, the schedule constraints are removed
// and the estimate computed; last the total schedule is forced. Throws
// FileRefused for a file that cannot be used and for a schedule that the
// console would refuse.
void applyEstimateInputs(CliSession& session, const EstimateInputs& inputs);

// A new-code module of this many lines with that spread: low, most probable
// and high size, and the expected size (low + 4 x most probable + high) / 6.
// Its values are those a session file keeps (asSaved).
CodeModule newCodeModule(const std::string& name, double lines, SizeSpread spread);

// The module with each value as a session file writes it and a load reads
// it back, so that the figures of a session made here are those the console
// computes from its file.
CodeModule asSaved(CodeModule module);

// Factor i's abbreviation as its help page shows it ("ACAP", "CPLX"; "MODE"
// for the development mode).
const char* factorAbbreviation(int factor);

}  // namespace zanto::cli
