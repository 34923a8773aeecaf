/*
 * Turns plain data into SVG charts, each returned as one string of markup. A chart with axes first
 * finds its largest values, rounds the axes to whole steps with niceStep and mostly axisTop, and
 * sets up small functions that map months, costs or counts to drawing units. It then draws in
 * order from back to front, grid before shapes before axis lines, because later SVG elements cover
 * earlier ones. Names above a chart go through staggered and insideWidth so that they keep apart
 * and stay inside the drawing. The calls share no state, and looks are left to the class names
 * passed along.
 */
#include "cli/html_charts.h"

#include <algorithm>
#include <cmath>

#include "cli/svg.h"
#include "core/numbers.h"

namespace zanto::cli {

namespace {

// Every chart is drawn 420 units wide: on a phone of 360 pixels a unit is
// about 0.8 pixel, so the 11- and 12-unit texts stay readable.
constexpr double kWidth = 420;

using Anchor = Svg::Anchor;

// Ticks from the first multiple of the step at or above `low` to `high`.
std::vector<double> ticksOver(double low, double high, double step) {
    // With low 3, high 9 and step 2 the ticks are 4, 6 and 8. The small tolerances keep a tick at
    // either end when rounding has put it a hair outside the range.
    std::vector<double> ticks;
    // The negated test also stops a step that is not a number; a step of zero would never get past
    // high.
    if (!(step > 0)) return ticks;
    for (double t = std::ceil(low / step - 1e-9) * step; t <= high + step * 1e-9; t += step) {
        // Adding up steps may leave a tiny remainder where zero is meant, which is set to a true 0
        // for the label.
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
        // A bound for ranges far longer than the step: the list ends at 51 ticks.
        if (ticks.size() > 50) break;
    }
    return ticks;
}

// The top of a value axis from 0: a whole number of nice steps.
double axisTop(double max, int count, double& step) {
    // A chart without values still gets an axis from 0 to 1, so that the callers can divide by the
    // top.
    if (!(max > 0)) max = 1;
    // Also hands the step back to the caller, whose grid must use the same one to meet the top. A
    // max of 7.3 with count 4 gives step 2 and top 8.
    step = niceStep(max, count);
    return std::ceil(max / step - 1e-9) * step;
}

// The middle of a label of about 7 units a character, moved in so that it
// stays within the drawing.
double insideWidth(double x, const std::string& label) {
    // A label of 10 characters has a half width of 37, so one centred at 410 moves to 383. The
    // limit of kWidth / 2 keeps the lower bound of clamp from passing the upper one for very long
    // labels, which would be undefined.
    const double half = std::min(kWidth / 2, 3.5 * static_cast<double>(label.size()) + 2);
    return std::clamp(x, half, kWidth - half);
}

// Labels that would overlap their left neighbour go one row up.
std::vector<int> staggered(const std::vector<double>& xs, double gap) {
    // Expects the positions from left to right. With a gap of 34, positions 100, 120 and 140 get
    // rows 0, 1 and 0, since 140 is 40 away from the last label on row 0. Where neither row has
    // room the label goes on row 0 and overlaps.
    std::vector<int> rows(xs.size(), 0);
    // Far enough to the left that the first label on either row fits.
    double lastOnRow[2] = {-1e9, -1e9};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        int row = xs[i] - lastOnRow[0] >= gap ? 0 : (xs[i] - lastOnRow[1] >= gap ? 1 : 0);
        rows[i] = row;
        lastOnRow[row] = xs[i];
    }
    return rows;
}

}  // namespace

double niceStep(double range, int count) {
    // Keeps zero, negative and undefined ranges away from the logarithm, and a count of zero from
    // the division.
    if (!(range > 0) || count < 1) return 1;
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Scaled this way, f lies from 1 up to 10, and the step is rounded up to 1, 2, 2.5, 5 or 10
    // times the power. A range of 23 with count 6 gives 3.83 and so a step of 5. Rounding up means
    // that count is a limit on the steps, not a promise.
    const double f = raw / power;
    const double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
    return nice * power;
}

TickText plainTicks(bool dollars) {
    return [dollars](double value, double step) {
        // Finds the fewest decimals, up to 3, that show the step exactly: none for 2, one for 2.5,
        // two for 0.25. The step decides and not the value, so that all labels of an axis look
        // alike. A step of 0 gives whole numbers.
        int decimals = 0;
        while (decimals < 3 &&
               std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
            ++decimals;
        std::string picture = "###,###,###,###,###";
        if (decimals > 0) picture += "." + std::string(static_cast<std::size_t>(decimals), '#');
        std::string text = picturedNumber(picture, value);
        text.erase(0, text.find_first_not_of(' '));
        if (!dollars) return text;
        // The sign goes before the dollar sign: -$5, not $-5.
        return text[0] == '-' ? "-$" + text.substr(1) : "$" + text;
    };
}

std::string staffingChart(const std::vector<StaffStep>& steps, const std::string& label) {
    const double x0 = 40, x1 = 410, y0 = 40, y1 = 206;
    Svg svg(kWidth, 234, label);
    double months = 0, peak = 0;
    for (const StaffStep& s : steps) {
        // The axis ends at the latest end of a phase, not at the sum of the months, so gaps
        // between phases are allowed for.
        months = std::max(months, s.start + s.months);
        peak = std::max(peak, s.staff);
    }
    // sx divides by months.
    if (!(months > 0)) months = 1;
    double staffStep = 1;
    const double top = axisTop(peak, 4, staffStep);
    auto sx = [&](double m) { return x0 + (x1 - x0) * m / months; };
    // SVG counts y downwards, so heights are taken off the base line: staff 0 lies at 206 and the
    // top of the axis at 40.
    auto sy = [&](double staff) { return y1 - (y1 - y0) * staff / top; };

    for (double t : ticksOver(0, top, staffStep)) {
        svg.line(x0, sy(t), x1, sy(t), "grid");
        svg.text(x0 - 6, sy(t) + 4, plainTicks()(t, staffStep), "tick", Anchor::End);
    }
    const double monthStep = niceStep(months, 6);
    for (double t : ticksOver(0, months, monthStep))
        svg.text(sx(t), y1 + 16, plainTicks()(t, monthStep), "tick", Anchor::Middle);
    svg.text(x1, y1 + 28, "months", "tick", Anchor::End);
    svg.text(4, 12, "full-time staff", "tick");

    // The phases as filled steps in two alternating tones, outlined by one
    // line; a phase without months has no step.
    PathData outline;
    bool started = false;
    int shade = 0;
    std::vector<double> ends;
    // Runs parallel to ends, one entry for each phase drawn. Indexing steps instead would give the
    // wrong review after a phase that was skipped. The pointers stay good because steps is not
    // changed.
    std::vector<const StaffStep*> ended;
    for (const StaffStep& s : steps) {
        if (!(s.months > 0)) continue;
        const double left = sx(s.start), right = sx(s.start + s.months);
        // The tone moves on only for a phase that is drawn, so neighbours differ even when one
        // between them is left out.
        svg.rect(left, sy(s.staff), right - left, y1 - sy(s.staff), shade++ % 2 ? "staff-b" : "staff-a",
                 s.phase + " (" + s.review + ")");
        if (!started) {
            // The outline rises from the base line at the first phase and comes back down to it
            // after the last.
            outline.moveTo(left, y1);
            started = true;
        }
        outline.lineTo(left, sy(s.staff)).lineTo(right, sy(s.staff));
        ends.push_back(right);
        ended.push_back(&s);
    }
    // Without a drawn phase ends is empty, and back() on it would be undefined.
    if (started) {
        outline.lineTo(ends.back(), y1);
        svg.path(outline.str(), "staff-line");
    }
    // Each phase ends at its review: a mark and the review's name above.
    const std::vector<int> rows = staggered(ends, 34);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        // Row 1 is the upper one, at 14; row 0 lies at 28, just above the plot.
        const double labelY = rows[i] ? 14 : 28;
        svg.line(ends[i], labelY + 3, ends[i], y1, "boundary");
        svg.text(insideWidth(ends[i], ended[i]->review), labelY, ended[i]->review, "review", Anchor::Middle);
    }
    svg.line(x0, y1, x1, y1, "axis");
    svg.line(x0, y0 - 6, x0, y1, "axis");
    return svg.markup();
}

std::string barChart(const std::vector<Bar>& bars, const std::string& cls, const std::string& label) {
    const double rowHeight = 36, barLength = 250;
    Svg svg(kWidth, rowHeight * static_cast<double>(bars.size()) + 4, label);
    // Starting from 0 means that bars that are all zero or negative leave max at 0, which the
    // length below tests before it divides.
    double max = 0;
    for (const Bar& b : bars) max = std::max(max, b.value);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const double top = rowHeight * static_cast<double>(i);
        // Lengths are relative to the largest value: 50 and 20 give 250 and 100 units. A negative
        // value gets no length, but its text is still printed. The 170 units beyond the longest
        // bar are the room for that text.
        const double length = max > 0 ? barLength * std::max(0.0, b.value) / max : 0;
        svg.text(0, top + 12, b.label, "label");
        svg.rect(0, top + 17, length, 14, cls, b.tip.empty() ? b.label + ": " + b.valueText : b.tip);
        svg.text(length + 6, top + 28, b.valueText, "value");
    }
    return svg.markup();
}

std::string stackedBarChart(const std::vector<StackedBar>& bars, const std::string& label) {
    const double rowHeight = 36, barLength = 300;
    Svg svg(kWidth, rowHeight * static_cast<double>(bars.size()) + 4, label);
    // The scale is set by the largest total, not the largest part, so that whole bars can be
    // compared. With parts 2 and 1 in one bar and 4 and 2 in the other, max is 6 and the bars are
    // 150 and 300 units long.
    double max = 0;
    for (const StackedBar& b : bars) {
        double total = 0;
        // Negative parts count as zero here and in the lengths below; the two must agree or a bar
        // could run past barLength.
        for (double p : b.parts) total += std::max(0.0, p);
        max = std::max(max, total);
    }
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const StackedBar& b = bars[i];
        const double top = rowHeight * static_cast<double>(i);
        svg.text(0, top + 12, b.label, "label");
        double x = 0;
        for (std::size_t k = 0; k < b.parts.size(); ++k) {
            const double length = max > 0 ? barLength * std::max(0.0, b.parts[k]) / max : 0;
            // A part without length is not drawn, but k still counts it, so a part keeps its class
            // number, and with it its look, in every bar.
            if (length > 0)
                svg.rect(x, top + 17, length, 14, "part" + std::to_string(k + 1), k < b.tips.size() ? b.tips[k] : "");
            x += length;
        }
        svg.text(x + 6, top + 28, b.valueText, "value");
    }
    return svg.markup();
}

std::string tornadoChart(const std::vector<TornadoBar>& bars, const std::string& label) {
    // Each factor's name stands above its bar, so that the names may take a
    // larger type on a phone without running into the bars and their values.
    const double rowHeight = 32, top = 24, centre = 210, half = 150;
    Svg svg(kWidth, top + rowHeight * static_cast<double>(bars.size()) + 4, label);
    // The largest distance from 1 on either side sets one scale for both, so equal distances look
    // equal. Values 0.7 and 1.46 give a reach of 0.46, and their bars are about 98 and 150 units
    // long.
    double reach = 0;
    for (const TornadoBar& b : bars) reach = std::max(reach, std::fabs(b.value - 1));
    // When every multiplier is 1 the axis runs from 0.9 to 1.1, which avoids a division by zero.
    if (!(reach > 0)) reach = 0.1;
    const double scale = half / reach;

    svg.text(centre, 12, "1.00", "tick", Anchor::Middle);
    svg.text(centre - half, 12, picturedNumber("#.##", 1 - reach), "tick", Anchor::Middle);
    svg.text(centre + half, 12, picturedNumber("#.##", 1 + reach), "tick", Anchor::Middle);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const TornadoBar& b = bars[i];
        const double y = top + rowHeight * static_cast<double>(i);
        svg.text(0, y + 13, b.label, "label");
        // The axis runs along the bars only, between the names.
        svg.line(centre, y + 16, centre, y + 31, "axis");
        const double length = (b.value - 1) * scale;
        // A rectangle cannot have a negative width, so a bar below 1 starts at its far end and is
        // drawn back to the centre. Its value stands to the left, anchored at its end.
        if (length < 0) {
            svg.rect(centre + length, y + 18, -length, 11, "below", b.label + ": " + b.valueText);
            svg.text(centre + length - 4, y + 28, b.valueText, "value", Anchor::End);
        } else {
            // A multiplier of exactly 1 has no bar, only its value beside the axis.
            if (length > 0) svg.rect(centre, y + 18, length, 11, "above", b.label + ": " + b.valueText);
            svg.text(centre + length + 4, y + 28, b.valueText, "value");
        }
    }
    return svg.markup();
}

std::string columnChart(const std::vector<Column>& columns, const TickText& ticks, const std::string& cls,
                        const std::string& label) {
    const double x0 = 70, x1 = 412, y0 = 14, y1 = 186;
    Svg svg(kWidth, 206, label);
    double max = 0;
    for (const Column& c : columns) max = std::max(max, c.value);
    double step = 1;
    const double top = axisTop(max, 4, step);
    auto sy = [&](double v) { return y1 - (y1 - y0) * v / top; };
    for (double t : ticksOver(0, top, step)) {
        svg.line(x0, sy(t), x1, sy(t), "grid");
        svg.text(x0 - 6, sy(t) + 4, ticks(t, step), "tick", Anchor::End);
    }
    // Counting at least one column keeps the division defined for an empty list. Six columns get
    // slots of 57 units, of which a column fills the middle 70 percent.
    const double slot = (x1 - x0) / std::max<std::size_t>(1, columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const double x = x0 + slot * static_cast<double>(i);
        // A negative value is drawn with no height on the base line, as the axis starts at 0.
        const double v = std::max(0.0, c.value);
        svg.rect(x + slot * 0.15, sy(v), slot * 0.7, y1 - sy(v), cls, c.tip);
        svg.text(x + slot / 2, y1 + 15, c.label, "tick", Anchor::Middle);
    }
    svg.line(x0, y1, x1, y1, "axis");
    return svg.markup();
}

std::string histogramChart(const Histogram& h, const std::vector<Marker>& markers, const TickText& ticks,
                           const std::string& label) {
    const double x0 = 44, x1 = 408, y0 = 40, y1 = 190;
    Svg svg(kWidth, 222, label);
    // Must come before front() and back() below. The result is an empty drawing with its label.
    if (h.bins.empty()) return svg.markup();
    // Takes the bins to be in rising order, the first with the lowest edge and the last with the
    // highest.
    const double low = h.bins.front().from, high = h.bins.back().to;
    const bool flat = !(high > low);
    // All runs alike: one column over the middle of the axis.
    auto sx = [&](double v) { return flat ? (x0 + x1) / 2 : x0 + (x1 - x0) * (v - low) / (high - low); };
    long long most = 0;
    for (const HistogramBin& b : h.bins) most = std::max(most, b.runs);
    double step = 1;
    const double top = axisTop(static_cast<double>(most), 4, step);
    auto sy = [&](double runs) { return y1 - (y1 - y0) * runs / top; };

    for (double t : ticksOver(0, top, step)) {
        svg.line(x0, sy(t), x1, sy(t), "grid");
        svg.text(x0 - 6, sy(t) + 4, plainTicks()(t, step), "tick", Anchor::End);
    }
    svg.text(4, 12, "runs", "tick");
    for (const HistogramBin& b : h.bins) {
        // With no width to share out, the column takes the middle fifth of the axis, centred where
        // sx puts the value.
        const double left = flat ? x0 + (x1 - x0) * 0.4 : sx(b.from);
        const double right = flat ? x0 + (x1 - x0) * 0.6 : sx(b.to);
        // With plainTicks as the formatter, the step of 0 makes the edges whole numbers, whatever
        // the width of a bin.
        const std::string tip =
            ticks(b.from, 0) + " to " + ticks(b.to, 0) + ": " + plainTicks()(static_cast<double>(b.runs), 1) + " runs";
        // One unit less than the bin leaves a gap between neighbours; the max keeps very narrow
        // bins from getting a negative width.
        svg.rect(left, sy(static_cast<double>(b.runs)), std::max(0.0, right - left - 1), y1 - sy(double(b.runs)),
                 "hist", tip);
    }
    if (flat) {
        svg.text(sx(low), y1 + 16, ticks(low, 0), "tick", Anchor::Middle);
    } else {
        // The ticks stand at round values, not at the edges of the bins, which may be any numbers.
        const double valueStep = niceStep(high - low, 4);
        for (double t : ticksOver(low, high, valueStep)) {
            const std::string text = ticks(t, valueStep);
            svg.text(insideWidth(sx(t), text), y1 + 16, text, "tick", Anchor::Middle);
        }
    }
    // Markers at one place share a line and a label.
    std::vector<double> xs;
    std::vector<std::string> labels;
    for (const Marker& m : markers) {
        const double x = sx(m.value);
        // Compares only with the marker placed last, so markers at one place must follow each
        // other in the list. Markers A and B at 200.0 and 200.4 become one line labelled "A B". In
        // a flat histogram sx gives one place for all, so they all share a line.
        if (!xs.empty() && std::fabs(x - xs.back()) < 1) {
            labels.back() += " " + m.label;
        } else {
            xs.push_back(x);
            labels.push_back(m.label);
        }
    }
    const std::vector<int> rows = staggered(xs, 30);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double labelY = rows[i] ? 14 : 28;
        svg.line(xs[i], labelY + 3, xs[i], y1, "marker");
        svg.text(insideWidth(xs[i], labels[i]), labelY, labels[i], "marker-label", Anchor::Middle);
    }
    svg.line(x0, y1, x1, y1, "axis");
    return svg.markup();
}

namespace {

// A line through the points of each run of `take` in a row.
template <typename Take, typename Y>
void linesThrough(Svg& svg, const std::vector<TradeoffPoint>& points, Take take, Y y,
                  const std::function<double(double)>& sx, const std::string& cls) {
    // A point that take refuses lifts the pen, and the next one accepted starts a new piece. Of
    // five points with the third refused, the result is two separate lines in one path. A single
    // point between refused ones gives a move without a line.
    PathData d;
    bool drawing = false, any = false;
    for (const TradeoffPoint& p : points) {
        if (!take(p)) {
            drawing = false;
            continue;
        }
        if (drawing) {
            d.lineTo(sx(p.months), y(p));
        } else {
            d.moveTo(sx(p.months), y(p));
        }
        drawing = any = true;
    }
    // An empty path is not written when take accepted nothing.
    if (any) svg.path(d.str(), cls);
}

}  // namespace

std::string cumulativeChart(const std::vector<CurvePoint>& points, const std::vector<Marker>& reviews,
                            const std::string& label) {
    const double x0 = 80, x1 = 410, y0 = 40, y1 = 206;
    Svg svg(kWidth, 234, label);
    // Only the curve sets the length of the axis; the reviews are placed on it but do not stretch
    // it.
    double months = 0, most = 0;
    for (const CurvePoint& p : points) {
        months = std::max(months, p.x);
        most = std::max(most, p.y);
    }
    if (!(months > 0)) months = 1;
    double step = 1;
    const double top = axisTop(most, 4, step);
    auto sx = [&](double m) { return x0 + (x1 - x0) * m / months; };
    auto sy = [&](double v) { return y1 - (y1 - y0) * v / top; };

    for (double t : ticksOver(0, top, step)) {
        svg.line(x0, sy(t), x1, sy(t), "grid");
        svg.text(x0 - 6, sy(t) + 4, plainTicks(true)(t, step), "tick", Anchor::End);
    }
    const double monthStep = niceStep(months, 6);
    for (double t : ticksOver(0, months, monthStep))
        svg.text(sx(t), y1 + 16, plainTicks()(t, monthStep), "tick", Anchor::Middle);
    svg.text(x1, y1 + 28, "months", "tick", Anchor::End);
    svg.text(4, 12, "cumulative cost", "tick");

    if (!points.empty()) {
        // Two paths for one curve: the area goes down to the base line at both ends and is closed
        // for filling, while the curve is the upper edge alone, so that its line does not run down
        // the sides.
        PathData area, curve;
        area.moveTo(sx(points.front().x), y1);
        for (const CurvePoint& p : points) {
            area.lineTo(sx(p.x), sy(p.y));
            // Finds the first point by its address, which works only because the loop takes the
            // points by reference.
            if (&p == &points.front()) {
                curve.moveTo(sx(p.x), sy(p.y));
            } else {
                curve.lineTo(sx(p.x), sy(p.y));
            }
        }
        area.lineTo(sx(points.back().x), y1).close();
        svg.path(area.str(), "scurve");
        svg.path(curve.str(), "scurve-line");
    }
    // The reviews as the staffing chart marks them: a line and the name above.
    std::vector<double> xs;
    // One entry for each review, so the index below fits xs, rows and reviews alike. staggered
    // needs the reviews in order of time.
    for (const Marker& r : reviews) xs.push_back(sx(r.value));
    const std::vector<int> rows = staggered(xs, 34);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double labelY = rows[i] ? 14 : 28;
        svg.line(xs[i], labelY + 3, xs[i], y1, "boundary");
        svg.text(insideWidth(xs[i], reviews[i].label), labelY, reviews[i].label, "review", Anchor::Middle);
    }
    svg.line(x0, y1, x1, y1, "axis");
    svg.line(x0, y0 - 6, x0, y1, "axis");
    return svg.markup();
}

std::string tradeoffChart(const std::vector<TradeoffPoint>& points, double shortest, double costPerManMonth,
                          const std::string& label) {
    // Room on the right for the effort axis.
    const double x0 = 80, x1 = 366, y0 = 34, y1 = 200;
    Svg svg(kWidth, 232, label);
    if (points.empty()) return svg.markup();
    // Both ends of the month axis start at shortest, so that limit is on the chart even when all
    // points lie to one side of it. A least of -1 means that no feasible point has been seen yet.
    double low = shortest, high = shortest, most = 0, least = -1;
    for (const TradeoffPoint& p : points) {
        low = std::min(low, p.months);
        high = std::max(high, p.months);
        // A refused point widens the month axis but has no say in the cost axis.
        if (!p.feasible) continue;
        // A point without simulation has a negative p80, which cannot raise the maximum.
        most = std::max({most, p.cost, p.p80});
        least = least < 0 ? p.cost : std::min(least, p.cost);
    }
    // A tenth or so of the axis for what is refused, from a round month.
    const double monthStep = niceStep(high - std::min(low, shortest * 0.85), 6);
    // With shortest 9 and points from 9 to 20 the step is 2.5. A tenth of the 11 months below 9 is
    // 7.9, which goes down to 7.5, three steps. The axis never starts below 0.
    low = std::max(0.0, std::floor(std::min(low, shortest - (high - shortest) * 0.1) / monthStep) * monthStep);
    if (!(high > low)) high = low + 1;
    // The costs from a round value below the least, so that the steps of
    // the schedule rating show.
    if (least < 0) least = 0;
    // When all costs are equal a tenth of the cost stands in for the spread, so that the axis
    // keeps some height.
    const double spread = most > least ? most - least : most * 0.1;
    double step = niceStep(std::max(spread * 1.6, 1e-9), 4);
    // Costs from 100 to 140 have a spread of 40 and a step of 20. The axis starts at 60, the
    // multiple of 20 at or below 100 - 24, and ends at 140.
    const double bottom = std::max(0.0, std::floor((least - spread * 0.6) / step) * step);
    // At least one step above bottom, because sy divides by the difference.
    const double top = std::max(bottom + step, std::ceil(most / step - 1e-9) * step);
    const std::function<double(double)> sx = [&](double m) { return x0 + (x1 - x0) * (m - low) / (high - low); };
    auto sy = [&](double v) { return y1 - (y1 - y0) * (v - bottom) / (top - bottom); };

    // What the total-schedule command refuses.
    if (shortest > low) {
        svg.rect(x0, y0, sx(shortest) - x0, y1 - y0, "infeasible",
                 "Not allowed: at most 75 % of the calculated schedule");
        // On a narrower strip the words would run out into the allowed part; the tip of the
        // rectangle still explains it.
        if (sx(shortest) - x0 >= 44) svg.text(x0 + 4, y0 + 13, "not allowed", "tick");
    }
    for (double t : ticksOver(bottom, top, step)) {
        svg.line(x0, sy(t), x1, sy(t), "grid");
        svg.text(x0 - 6, sy(t) + 4, plainTicks(true)(t, step), "tick", Anchor::End);
    }
    svg.text(4, 12, "cost", "tick");
    // The right axis is the cost axis in other units, so each effort is turned back into a cost to
    // find its height. At 5000 a man-month, 20 man-months stand level with 100,000. Without a rate
    // above zero the axis is left out.
    if (costPerManMonth > 0) {
        const double effortLow = bottom / costPerManMonth, effortTop = top / costPerManMonth;
        const double effortStep = niceStep(effortTop - effortLow, 4);
        for (double t : ticksOver(effortLow, effortTop, effortStep))
            svg.text(x1 + 6, sy(t * costPerManMonth) + 4, plainTicks()(t, effortStep), "tick");
        svg.text(kWidth - 2, 12, "effort (mm)", "tick", Anchor::End);
    }
    for (double t : ticksOver(low, high, monthStep)) {
        const std::string text = plainTicks()(t, monthStep);
        svg.text(insideWidth(sx(t), text), y1 + 16, text, "tick", Anchor::Middle);
    }
    svg.text(x1, y1 + 28, "months requested", "tick", Anchor::End);

    // The band from the cost up to the P80 cost, for each run of simulated points.
    std::vector<const TradeoffPoint*> run;
    // Draws the run gathered so far and empties it, ready for the next one. A run of a single
    // point has no area and is only dropped.
    auto band = [&] {
        if (run.size() >= 2) {
            PathData d;
            d.moveTo(sx(run.front()->months), sy(run.front()->p80));
            for (const TradeoffPoint* p : run) d.lineTo(sx(p->months), sy(p->p80));
            // Back along the costs in reverse order, so that the outline goes round the band and
            // does not cross itself.
            for (auto it = run.rbegin(); it != run.rend(); ++it) d.lineTo(sx((*it)->months), sy((*it)->cost));
            svg.path(d.close().str(), "band");
        }
        run.clear();
    };
    for (const TradeoffPoint& p : points) {
        // A point that is refused or was not simulated ends the run, so the band does not bridge
        // the gap.
        if (p.feasible && p.p80 >= 0) {
            run.push_back(&p);
        } else {
            band();
        }
    }
    // The last run has no point after it to end it, so it is drawn here.
    band();
    linesThrough(
        svg, points, [](const TradeoffPoint& p) { return p.feasible && p.p80 >= 0; },
        [&](const TradeoffPoint& p) { return sy(p.p80); }, sx, "trade-p80");
    linesThrough(
        svg, points, [](const TradeoffPoint& p) { return p.feasible; },
        [&](const TradeoffPoint& p) { return sy(p.cost); }, sx, "trade-line");
    // The points come after the band and the lines so that they lie on top, where their tips can
    // be reached.
    for (const TradeoffPoint& p : points) {
        if (!p.feasible) continue;
        const double x = sx(p.months), y = sy(p.cost);
        if (p.calculated) {
            svg.rect(x - 5, y - 5, 10, 10, "trade-calc", p.tip);
            svg.text(insideWidth(x, "calculated"), y + 18, "calculated", "value", Anchor::Middle);
        } else {
            svg.rect(x - 3, y - 3, 6, 6, "trade-point", p.tip);
        }
    }
    svg.line(x0, y1, x1, y1, "axis");
    svg.line(x0, y0 - 6, x0, y1, "axis");
    if (costPerManMonth > 0) svg.line(x1, y0 - 6, x1, y1, "axis");
    return svg.markup();
}

}  // namespace zanto::cli
