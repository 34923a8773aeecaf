/*
 * Builds an SVG element as text. Each drawing call appends one finished element to a shared body,
 * in call order, so later shapes are painted over earlier ones; markup() wraps that body without
 * changing it and may be called at any time. Coordinates go through svgNumber, and labels, class
 * names, tips and texts through escapeMarkup, which replaces what a page may not hold. PathData is
 * built separately and its string handed to path().
 */
#include "cli/svg.h"

#include <cmath>
#include <cstdio>

namespace zanto::cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The code point of the UTF-8 sequence at text[i] and its length; a length
// of 0 for bytes that are no UTF-8 (a stray continuation byte, a sequence
// cut short, an overlong form, a surrogate, past U+10FFFF).
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) {
    // The lead byte gives the length. 0x80 to 0xC1 cannot start a valid sequence: they are
    // continuation bytes or leads of overlong two-byte forms. 0xF5 and above would fall into the
    // three-byte case, so the next line takes them out.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    if (length == 0 || i + length > text.size()) {
        length = 0;
        return 0;
    }
    // The shift leaves the payload bits of the lead. For E2 82 AC the length is 3 and the mask
    // 0x0F, giving 2; the two following bytes add 6 bits each: 0x82, then 0x20AC.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The smallest code point that needs this length; anything below is an overlong form, such as
    // E0 80 80 for 0.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) length = 0;
    return cp;
}

bool allowedInPage(char32_t cp) {
    if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r';
    if (cp >= 0x7F && cp <= 0x9F) return false;
    if (cp >= 0xFDD0 && cp <= 0xFDEF) return false;
    // Catches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE, as it is for
    // 0xFFFE itself.
    return (cp & 0xFFFE) != 0xFFFE;
}

}  // namespace

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&#39;"; break;
                default:
                    if (allowedInPage(static_cast<unsigned char>(c))) {
                        out += c;
                    } else {
                        out += kReplacement;
                    }
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        const char32_t cp = decodeAt(text, i, length);
        // Steps one byte only, so that a valid character right after a broken sequence is still
        // read. E2 82 followed by "A" gives two replacement characters, then "A".
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (allowedInPage(cp)) {
            out.append(text, i, length);
        } else {
            out += kReplacement;
        }
        i += length;
    }
    return out;
}

std::string svgNumber(double value) {
    // "nan" or "inf" would make the attribute invalid.
    if (!std::isfinite(value)) return "0";
    double rounded = std::round(value * 100) / 100;
    if (rounded == 0) rounded = 0;  // no "-0"
    char text[64];
    // The fixed two decimals guarantee a point, where the trimming of zeros stops: "100.00"
    // becomes "100." and then "100", not "1".
    std::snprintf(text, sizeof text, "%.2f", rounded);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

namespace {

std::string classAttribute(std::string_view cls) {
    return cls.empty() ? std::string() : " class=\"" + escapeMarkup(cls) + "\"";
}

}  // namespace

Svg::Svg(double width, double height, std::string_view label) : width_(width), height_(height), label_(label) {}

// Takes any corner as the start: x 10 with w -5 is drawn as x 5 with width 5. Without a tip the
// element closes itself.
void Svg::rect(double x, double y, double w, double h, std::string_view cls, std::string_view tip) {
    // A negative extent draws nothing in SVG: turn it round.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    body_ += "<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" + svgNumber(w) + "\" height=\"" +
             svgNumber(h) + "\"" + classAttribute(cls);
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

// `d` is written as it stands, without escaping, so it must be plain path data such as PathData
// produces.
void Svg::path(const std::string& d, std::string_view cls) {
    body_ += "<path d=\"" + d + "\"" + classAttribute(cls) + "/>\n";
}

void Svg::text(double x, double y, std::string_view content, std::string_view cls, Anchor anchor) {
    body_ += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\"" + classAttribute(cls);
    if (anchor == Anchor::Middle) body_ += " text-anchor=\"middle\"";
    if (anchor == Anchor::End) body_ += " text-anchor=\"end\"";
    body_ += ">" + escapeMarkup(content) + "</text>\n";
}

std::string Svg::markup() const {
    return "<svg viewBox=\"0 0 " + svgNumber(width_) + " " + svgNumber(height_) + "\" role=\"img\" aria-label=\"" +
           escapeMarkup(label_) + "\">\n" + body_ + "</svg>";
}

// A path may hold several moves; the first goes without the leading blank. Each call returns the
// object so that calls can be chained.
PathData& PathData::moveTo(double x, double y) {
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
