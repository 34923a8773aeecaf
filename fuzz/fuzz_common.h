// Shared by the reader fuzz targets: the input's first byte chooses how the
// reader gets its bytes (all at once, or in chunks of 1 to 16 bytes), so item
// boundaries fall everywhere in the reader's buffer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "store/line_format.h"

namespace zanto::fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) {
        if (size == 0) return;
        chunk_ = data[0] % 17;  // 0: the whole text in memory
        bytes_ = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    }

    std::unique_ptr<ItemReader> reader() {
        at_ = 0;
        if (chunk_ == 0) return std::make_unique<ItemReader>(bytes_);
        return std::make_unique<ItemReader>(
            [this](char* buffer, std::size_t capacity) {
                std::size_t n = std::min(capacity, bytes_.size() - at_);
                bytes_.copy(buffer, n, at_);
                at_ += n;
                return n;
            },
            chunk_);
    }

    std::string_view bytes() const { return bytes_; }

private:
    std::string_view bytes_;
    std::size_t chunk_ = 0;
    std::size_t at_ = 0;
};

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

// Two files written by the program hold the same items: the same texts, and
// numbers that agree to the seven digits the files carry.
inline void expectSameItems(const std::string& first, const std::string& second) {
    ItemReader a(first);
    ItemReader b(second);
    std::string x, y;
    bool qx, qy;
    for (;;) {
        bool more = a.next(x, qx);
        if (more != b.next(y, qy)) fail("item counts differ");
        if (!more) return;
        if (qx != qy) fail("a text and a number trade places");
        if (qx) {
            if (x != y) fail("a text changed");
            continue;
        }
        if (!isNumberText(x) || !isNumberText(y)) fail("an unquoted item is not a number");
        double u = textToNumber(x), v = textToNumber(y);
        if (u != v && std::fabs(u - v) > 1e-6 * std::fmax(std::fabs(u), std::fabs(v))) fail("a number changed");
    }
}

}  // namespace zanto::fuzz
