// The constant texts of the help pages.
#pragma once

#include <string_view>
#include <vector>

namespace zanto {

// One row of a factor's rating table; an empty code continues the row above.
struct RatingRow {
    std::string_view code;
    std::string_view description;
};

// Pages of the rated factors (topics 1 to 18).
struct FactorHelpPage {
    std::string_view title;
    std::vector<std::string_view> text;  // printed from row 3
    int headingRow;                      // row of "RATING" and "EXAMPLES"
    std::vector<RatingRow> ratings;
};

// Every other page (topics 19 to 35): the lines are printed one per row
// below the title.
struct TextHelpPage {
    std::string_view title;  // empty: the page has none
    std::vector<std::string_view> lines;
};

// Topics 1 to 18.
const FactorHelpPage& factorHelpPage(int topic);
// Topics 19 to 35; the new-code and adapted-code fields share one page each.
const TextHelpPage& textHelpPage(int topic);

}  // namespace zanto
