// The activity distribution display and its printed section on the console.
#pragma once

#include "model/activity.h"

namespace zanto {

struct Program;

void showActivityDisplay(Program& program);
void printActivitySection(Program& program);

}  // namespace zanto
