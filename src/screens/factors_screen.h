// The environmental factors screen.
#pragma once

#include "core/table.h"
#include "screens/form.h"

namespace zanto {

struct Program;

// The screen's working values: its form's and the ratings being edited.
struct FactorsScreenValues : FormValues {
    Table<float, 25> editRating;
};

// Runs until F2 (commit) or ESCAPE (discard); returns with the screen cleared.
void editEnvironmentalFactors(Program& program);
// The same on working values that the caller keeps.
void editEnvironmentalFactors(Program& program, FactorsScreenValues& values);

// The screen's fields: the twenty ratings, then the four numeric parameters.
Form factorsForm(Program& program, FormValues& values);

}  // namespace zanto
