// A small SVG writer for the charts of the HTML page: shapes and texts in a
// view box, coloured by class names that the page's style sheet fills in
// (so one chart serves the light, the dark and the printed page).
#pragma once

#include <string>
#include <string_view>

namespace zanto::cli {

// UTF-8 text with &, <, > and quotes escaped, for element content and
// attributes. What a page may not hold - a control character other than tab,
// line feed, form feed and carriage return (NUL, BEL, DEL, C1), a
// noncharacter, or bytes that are no UTF-8 - is written as U+FFFD, the
// replacement character, one for each character or stray byte.
std::string escapeMarkup(std::string_view text);
// A coordinate with at most two decimals and no trailing zeros ("12.5", "0").
std::string svgNumber(double value);

class Svg {
public:
    enum class Anchor { Start, Middle, End };

    // A drawing of width × height units; `label` is what a screen reader
    // says for it (the numbers are in the table beside it).
    Svg(double width, double height, std::string_view label);

    double width() const { return width_; }
    double height() const { return height_; }

    // A rectangle; a `tip` becomes its title (shown on hover).
    void rect(double x, double y, double w, double h, std::string_view cls, std::string_view tip = {});
    void line(double x1, double y1, double x2, double y2, std::string_view cls);
    // A path in SVG path syntax, built with PathData.
    void path(const std::string& d, std::string_view cls);
    void text(double x, double y, std::string_view text, std::string_view cls, Anchor anchor = Anchor::Start);

    // The whole element, <svg ...> to </svg>.
    std::string markup() const;

private:
    double width_;
    double height_;
    std::string label_;
    std::string body_;
};

// Path data: moves and lines.
class PathData {
public:
    PathData& moveTo(double x, double y);
    PathData& lineTo(double x, double y);
    PathData& close();
    const std::string& str() const { return d_; }

private:
    std::string d_;
};

}  // namespace zanto::cli
