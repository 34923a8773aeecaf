/*
 * Builds an SVG drawing as text. Each shape call appends one element to a shared body, so later
 * shapes paint over earlier ones, and markup() wraps the body in the svg element. Coordinates go
 * through svgNumber and texts through escapeMarkup, while PathData prepares the string that path()
 * takes.
 */
#include "cli/svg.h"

#include <cmath>
#include <cstdio>

namespace zanto::cli {

// A single pass over the input, so the ampersands it inserts are not escaped again: "<" gives
// "&lt;", not "&amp;lt;".
std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string svgNumber(double value) {
    // Infinity and NaN have no SVG number form.
    if (!std::isfinite(value)) return "0";
    double rounded = std::round(value * 100) / 100;
    if (rounded == 0) rounded = 0;  // no "-0"
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", rounded);
    // Zeros go first, then a bare point: "12.50" becomes "12.5", and "100.00" becomes "100." and
    // then "100".
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

namespace {

// Brings its own leading blank, so an empty class adds nothing to the tag.
std::string classAttribute(std::string_view cls) {
    return cls.empty() ? std::string() : " class=\"" + escapeMarkup(cls) + "\"";
}

}  // namespace

Svg::Svg(double width, double height, std::string_view label) : width_(width), height_(height), label_(label) {}

void Svg::rect(double x, double y, double w, double h, std::string_view cls, std::string_view tip) {
    // A negative extent draws nothing in SVG: turn it round.
    if (w < 0) {
        // The edge moves before the sign changes: x 10 with w -4 becomes x 6 with w 4.
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    body_ += "<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" + svgNumber(w) +
             "\" height=\"" + svgNumber(h) + "\"" + classAttribute(cls);
    // A title is a child element, so only a rectangle without one can close itself.
    if (tip.empty()) {
        body_ += "/>";
    } else {
        body_ += "><title>" + escapeMarkup(tip) + "</title></rect>";
    }
    body_ += "\n";
}

void Svg::line(double x1, double y1, double x2, double y2, std::string_view cls) {
    body_ += "<line x1=\"" + svgNumber(x1) + "\" y1=\"" + svgNumber(y1) + "\" x2=\"" + svgNumber(x2) + "\" y2=\"" +
             svgNumber(y2) + "\"" + classAttribute(cls) + "/>\n";
}

void Svg::path(const std::string& d, std::string_view cls) {
    // d is inserted unescaped and must hold path syntax only, as PathData produces.
    body_ += "<path d=\"" + d + "\"" + classAttribute(cls) + "/>\n";
}

void Svg::text(double x, double y, std::string_view content, std::string_view cls, Anchor anchor) {
    body_ += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\"" + classAttribute(cls);
    // Start is the SVG default and needs no attribute.
    if (anchor == Anchor::Middle) body_ += " text-anchor=\"middle\"";
    if (anchor == Anchor::End) body_ += " text-anchor=\"end\"";
    body_ += ">" + escapeMarkup(content) + "</text>\n";
}

// Leaves the body as it is, so more shapes can follow and markup() can be called again.
std::string Svg::markup() const {
    return "<svg viewBox=\"0 0 " + svgNumber(width_) + " " +
           svgNumber(height_) + "\" role=\"img\" aria-label=\"" + escapeMarkup(label_) + "\">\n" + body_ +
           "</svg>";
}

PathData& PathData::moveTo(double x, double y) {
    // Only the first move lacks a leading blank; the other commands add one regardless, so a path
    // begins with moveTo.
    d_ += (d_.empty() ? "M" : " M") + svgNumber(x) + " " + svgNumber(y);
    return *this;
}

PathData& PathData::lineTo(double x, double y) {
    d_ += " L" + svgNumber(x) + " " + svgNumber(y);
    return *this;
}

PathData& PathData::close() {
    d_ += " Z";
    return *this;
}

}  // namespace zanto::cli
