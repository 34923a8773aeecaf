// The charts of the HTML page, each an SVG drawing from plain numbers: the
// staffing steps, horizontal and stacked bars, the tornado of the factor
// multipliers, yearly columns, the histogram of a simulated figure, the
// cumulative cost over the months and the schedule trade-off.
// Colours come from class names that the page's style sheet sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/simulation.h"

namespace zanto::cli {

// Text of an axis value; `step` is the distance between two ticks.
using TickText = std::function<std::string(double value, double step)>;
// Whole numbers and the decimals a step needs, with thousands separators;
// with `dollars` a "$" in front.
TickText plainTicks(bool dollars = false);

// Steps of 1, 2, 2.5 or 5 times a power of ten from `low` up to `high`,
// about `count` of them.
double niceStep(double range, int count);

// One phase of the staffing profile: `staff` people from month `start` for
// `months` months, ending at the review `review`.
struct StaffStep {
    std::string phase;
    std::string review;
    double start = 0;
    double months = 0;
    double staff = 0;
};
std::string staffingChart(const std::vector<StaffStep>& steps, const std::string& label);

// Horizontal bars, a label over each; `valueText` at the end of the bar.
struct Bar {
    std::string label;
    double value = 0;
    std::string valueText;
    std::string tip;
};
std::string barChart(const std::vector<Bar>& bars, const std::string& cls, const std::string& label);

// Bars made of parts, coloured by their place (classes part1, part2, ...).
struct StackedBar {
    std::string label;
    std::vector<double> parts;
    std::vector<std::string> tips;
    std::string valueText;
};
std::string stackedBarChart(const std::vector<StackedBar>& bars, const std::string& label);

// Multipliers about 1.00: a bar to the left below 1, to the right above.
struct TornadoBar {
    std::string label;
    double value = 1;
    std::string valueText;
};
std::string tornadoChart(const std::vector<TornadoBar>& bars, const std::string& label);

// Upright columns, one for each labelled value.
struct Column {
    std::string label;
    double value = 0;
    std::string tip;
};
std::string columnChart(const std::vector<Column>& columns, const TickText& ticks, const std::string& cls,
                        const std::string& label);

// The simulated runs of a figure by bins, with percentiles marked.
struct Marker {
    std::string label;
    double value = 0;
};
std::string histogramChart(const Histogram& histogram, const std::vector<Marker>& markers, const TickText& ticks,
                           const std::string& label);

// A point of a curve: `y` at `x`.
struct CurvePoint {
    double x = 0;
    double y = 0;
};

// The cumulative cost month by month (the S-curve), filled below, with the
// reviews marked at their months.
std::string cumulativeChart(const std::vector<CurvePoint>& points, const std::vector<Marker>& reviews,
                            const std::string& label);

// One requested schedule of the trade-off.
struct TradeoffPoint {
    double months = 0;
    bool feasible = false;
    bool calculated = false;
    double cost = 0;
    double p80 = -1;  // the simulated P80 cost; below 0 for none
    std::string tip;
};
// Cost against the months requested, effort on the right-hand axis (the
// same curve at `costPerManMonth`), the region below `shortest` shaded, the
// calculated point marked and, where the points have one, the band up to
// the P80 cost.
std::string tradeoffChart(const std::vector<TradeoffPoint>& points, double shortest, double costPerManMonth,
                          const std::string& label);

}  // namespace zanto::cli
