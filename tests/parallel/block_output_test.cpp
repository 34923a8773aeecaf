// Output gathered into blocks and written on a thread of its own: the bytes
// arrive whole and in order, a failing stream is reported, and what was not
// flushed is dropped.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "parallel/block_output.h"

namespace {

using zanto::cli::BlockOutput;

// Bytes of every value, so that a piece out of place shows.
std::string numberedBytes(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ',';
    bytes.resize(size);
    return bytes;
}

// Takes `room` bytes, then fails every write.
class ShortBuffer : public std::streambuf {
public:
    explicit ShortBuffer(std::size_t room) : room_(room) {}
    std::string taken;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::size_t take = std::min(static_cast<std::size_t>(n), room_ - taken.size());
        taken.append(s, take);
        return static_cast<std::streamsize>(take);
    }
    int overflow(int c) override { return c == traits_type::eof() || taken.size() == room_ ? traits_type::eof() : c; }

private:
    std::size_t room_;
};

TEST(BlockOutput, PiecesOfAnySizeArriveWholeAndInOrder) {
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, BlockOutput::kBlock, std::size_t{1300000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = numberedBytes(size);
        std::ostringstream out;
        {
            BlockOutput output(out);
            // Pieces of odd and growing sizes, some longer than a block.
            for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 7)
                ASSERT_TRUE(output.put(std::string_view(bytes).substr(at, piece)));
            EXPECT_TRUE(output.flush());
            EXPECT_TRUE(output.put("after"));
            EXPECT_TRUE(output.flush());
        }
        EXPECT_EQ(out.str(), bytes + "after");
    }
}

TEST(BlockOutput, AStreamThatFailsIsReportedAndTakesNothingMore) {
    const std::string bytes = numberedBytes(1000000);
    ShortBuffer buffer(300000);
    std::ostream out(&buffer);
    BlockOutput output(out);
    bool taken = true;
    for (std::size_t at = 0; at < bytes.size(); at += 1000)
        taken = output.put(std::string_view(bytes).substr(at, 1000));
    EXPECT_FALSE(output.flush());
    EXPECT_FALSE(taken && output.put("x"));
    EXPECT_TRUE(out.bad());
    // What the stream took is the start of the output, in order.
    EXPECT_EQ(buffer.taken, bytes.substr(0, buffer.taken.size()));
    EXPECT_LT(buffer.taken.size(), 300001u);
}

TEST(BlockOutput, WithoutFlushTheBlocksHandedOverAreWrittenAndTheRestDropped) {
    const std::string bytes = numberedBytes(2 * BlockOutput::kBlock + 5000);
    std::ostringstream out;
    {
        BlockOutput output(out);
        ASSERT_TRUE(output.put(bytes));
    }
    EXPECT_EQ(out.str(), bytes.substr(0, 2 * BlockOutput::kBlock));
}

}  // namespace
