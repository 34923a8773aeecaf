// A small reader of the PNG files a browser writes for its screenshots:
// 8 bits a channel, RGB or RGBA, not interlaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zanto::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// "#3b7dd8" as a colour.
Rgb rgbOf(const std::string& hex);

// Throws std::runtime_error for a file it cannot read.
Image readPng(const std::string& path);

}  // namespace zanto::test
