/*
 * Turns a PNG file into RGB pixels, row by row from the top. One pass over the chunks takes the
 * dimensions from IHDR and gathers the IDAT bytes, zlib inflates them in one call, and the row
 * filters are then undone in order, since a row can depend on the one above. An alpha channel
 * takes part in the decoding but is left out of the result.
 */
#include "png_reader.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <zlib.h>

namespace zanto::test {

namespace {

std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Picks whichever of left, above and upper left is nearest to a + b - c. Ties go to a, then b, as
// the PNG standard orders them; another order would spoil the rest of the image. For 10, 20 and 12
// the estimate is 18, the distances are 8, 2 and 6, and b wins.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

Rgb rgbOf(const std::string& hex) {
    const unsigned long v = std::stoul(hex.substr(hex[0] == '#' ? 1 : 0), nullptr, 16);
    // The casts keep the low 8 bits: for 3b7dd8 the shift by 8 leaves 3b7d, of which 7d is green.
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Image readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin()))
        throw std::runtime_error(path + ": not a PNG file");

    Image image;
    int channels = 0;
    std::vector<unsigned char> compressed;
    // 12 bytes is an empty chunk: four each for length, type and checksum, the data standing
    // before the checksum.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = bigEndian(&file[at]);
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        if (at + 12 + length > file.size()) throw std::runtime_error(path + ": a chunk runs past the end");
        const unsigned char* data = &file[at + 8];
        if (type == "IHDR") {
            image.width = static_cast<int>(bigEndian(data));
            image.height = static_cast<int>(bigEndian(data + 4));
            const int depth = data[8], colour = data[9], interlace = data[12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0)
                throw std::runtime_error(path + ": only 8-bit RGB or RGBA without interlacing is read");
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream, cut anywhere, so they are joined
            // before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0 || image.width <= 0 || image.height <= 0) throw std::runtime_error(path + ": no image header");

    const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
    // Each row has one filter byte in front: RGB, 10 wide and 4 high, needs (30 + 1) x 4 = 124
    // bytes, and any other inflated size is refused.
    std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(image.height));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        size != raw.size())
        throw std::runtime_error(path + ": the image data does not inflate");

    // Undo the filter of each row against the row above.
    std::vector<unsigned char> previous(stride, 0), row(stride);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* line = &raw[static_cast<std::size_t>(y) * (stride + 1)];
        const int filter = line[0];
        for (std::size_t x = 0; x < stride; ++x) {
            // The same channel one pixel to the left, already decoded; neighbours outside the
            // image count as 0.
            const int a = x >= std::size_t(channels) ? row[x - channels] : 0;
            const int b = previous[x];
            const int c = x >= std::size_t(channels) ? previous[x - channels] : 0;
            int predictor = 0;
            switch (filter) {
                case 0: break;
                case 1: predictor = a; break;
                case 2: predictor = b; break;
                case 3: predictor = (a + b) / 2; break;
                case 4: predictor = paeth(a, b, c); break;
                default: throw std::runtime_error(path + ": unknown row filter");
            }
            // The sum is taken modulo 256, as the filters require: 200 + 100 gives 44.
            row[x] = static_cast<unsigned char>(line[1 + x] + predictor);
        }
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = &row[static_cast<std::size_t>(x) * channels];
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = Rgb{p[0], p[1], p[2]};
        }
        previous = row;
    }
    return image;
}

}  // namespace zanto::test
