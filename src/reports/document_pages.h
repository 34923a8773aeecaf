// Initial page counts of the deliverable documents.
#pragma once

namespace zanto {

struct Program;

void showDocumentPageEstimates(Program& program);
void printDocumentPageEstimates(Program& program);

}  // namespace zanto
