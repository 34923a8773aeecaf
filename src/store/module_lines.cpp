#include "store/module_lines.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <cerrno>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/code_module.h"
#include "core/errors.h"
#include "store/work_file.h"

namespace zanto {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// No line in the saved form is longer: a kind, a name of 63 bytes in quotes,
// four values of 24 characters, the commas and the line end.
constexpr std::size_t kLongestLine = 256;
// What a part reads at a time, and the records it writes at a time.
constexpr std::size_t kReadBlock = 32 * 1024;
constexpr std::size_t kRecordsAtATime = 512;
// Parts of less than this are not worth a thread of their own.
constexpr long long kLeastPart = 512 * 1024;
constexpr unsigned kMostParts = 8;

// The number of `mantissa` (at most 15 digits) with `fraction` of its digits
// after the point. Both operands of the division are exact doubles, so it
// rounds once, and rounding that to the single gives the correctly rounded
// single too; zero has no sign.
inline float valueOfDigits(std::uint64_t mantissa, int fraction, bool negative) {
    if (mantissa == 0) return 0.0f;
    double v = static_cast<double>(mantissa);
    if (fraction > 0) v /= kPowersOfTen[fraction];
    return static_cast<float>(negative ? -v : v);
}

}  // namespace

bool plainNumberAt(const char*& p, const char* end, float& value) {
    const char* start = p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int significant = 0;
    int fraction = 0;
    bool point = false;
    bool anyDigit = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (point) ++fraction;
            if (mantissa == 0 && c == '0') continue;
            if (++significant > 15) return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit || p == end || p - start > 24 || fraction > 22) return false;
    value = valueOfDigits(mantissa, fraction, negative);
    return true;
}

namespace {

std::uint64_t eightAt(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;

// How many of the eight bytes (the first in the lowest) are digits before the
// first one that is not. A carry out of a byte that is no digit only reaches
// the bytes after it.
int digitRun(std::uint64_t x) {
    const std::uint64_t high = x & (0xF0 * kEveryByte);
    const std::uint64_t sixAdded = (x + 0x06 * kEveryByte) & (0xF0 * kEveryByte);
    const std::uint64_t other = (high ^ (0x30 * kEveryByte)) | (sixAdded ^ (0x30 * kEveryByte));
    return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The first `n` (1 to 7) bytes of `x`, all digits, as a number.
std::uint64_t digitsValue(std::uint64_t x, int n) {
    x <<= 8 * (8 - n);  // the digits at the top, zeros before them
    x = (x & (0x0F * kEveryByte)) * 2561 >> 8;
    x = (x & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
    return (x & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32;
}

// plainNumberAt for numbers of at most seven digits before and seven after
// the point, taken eight bytes at a time; anything else goes to
// plainNumberAt. Eight bytes from every position before `end` must be
// readable.
bool shortNumberAt(const char*& p, const char* end, float& value) {
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    const int whole = digitRun(eightAt(q));
    if (whole == 8) return plainNumberAt(p, end, value);
    std::uint64_t mantissa = whole > 0 ? digitsValue(eightAt(q), whole) : 0;
    const char* stop = q + whole;
    int fraction = 0;
    if (stop < end && *stop == '.') {
        fraction = digitRun(eightAt(stop + 1));
        if (fraction == 8) return plainNumberAt(p, end, value);
        if (fraction > 0) {
            static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
            mantissa = mantissa * kScale[fraction] + digitsValue(eightAt(stop + 1), fraction);
        }
        stop += 1 + fraction;
    }
    if (whole + fraction == 0 || stop >= end) return plainNumberAt(p, end, value);
    p = stop;
    value = valueOfDigits(mantissa, fraction, negative);
    return true;
}

// True when none of the eight bytes is a double quote or a line end.
bool plainNameBytes(std::uint64_t x) {
    auto hasByte = [x](std::uint64_t c) {
        const std::uint64_t y = x ^ (c * kEveryByte);
        return ((y - kEveryByte) & ~y & (0x80 * kEveryByte)) != 0;
    };
    return !hasByte('"') && !hasByte('\r') && !hasByte('\n');
}

// A line of the saved form, from a buffer with eight readable bytes past
// `end`.
bool savedRecordInBuffer(const char*& p, const char* end, std::uint8_t* record) {
    const char* q = p;
    float kind;
    if (!shortNumberAt(q, end, kind) || (kind != 0 && kind != 1 && kind != 2)) return false;
    if (end - q < 2 || q[0] != ',' || q[1] != '"') return false;
    q += 2;
    const char* name = q;
    // Saves write names of 16 bytes: two looks at eight.
    if (end - q > 16 && q[16] == '"' && plainNameBytes(eightAt(q)) && plainNameBytes(eightAt(q + 8))) {
        q += 16;
    } else {
        const char* limit = std::min(end, name + 64);
        while (q < limit && *q != '"' && *q != '\r' && *q != '\n') ++q;
        if (q == limit || *q != '"') return false;
    }
    const std::string_view nameText(name, static_cast<std::size_t>(q - name));
    ++q;
    float values[4];
    for (float& v : values) {
        if (q == end || *q++ != ',') return false;
        if (!shortNumberAt(q, end, v)) return false;
    }
    if (end - q < 2 || q[0] != '\r' || q[1] != '\n') return false;
    // A module no estimate can take is for the item reader to name.
    if (!usableModuleValues(kind, values[0], values[1], values[2], values[3])) return false;
    encodeRecordAt(kind, nameText, values, record);
    p = q + 2;
    return true;
}

// Bytes of the file from `offset` on into `buffer`, as many as there are up
// to `capacity`; -1 on an error.
long long readAt(int fd, char* buffer, std::size_t capacity, long long offset) {
    std::size_t got = 0;
    while (got < capacity) {
        ssize_t n = ::pread(fd, buffer + got, capacity - got, offset + static_cast<long long>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(got);
}

// The module lines cut into parts of about the same size; each part has the
// lines that start in it, read by a thread of its own into records. The
// records go to the file from the calling thread alone, as the file system
// lets one write into a file at a time: the parts read on meanwhile, each
// into the second of its two record blocks.
class BulkLoad {
public:
    BulkLoad(int fd, long long start, long long size, long long count, WorkFile& into, unsigned parts)
        : fd_(fd),
          size_(size),
          count_(count),
          into_(into),
          parts_(parts),
          bounds_(parts + 1),
          lineEnds_(parts),
          blocks_(2 * parts),
          memory_(new char[parts * kPartMemory]),
          blockFree_(parts) {
        for (unsigned k = 0; k <= parts; ++k) bounds_[k] = start + (size - start) * static_cast<long long>(k) / parts;
        for (unsigned k = 0; k < parts; ++k) {
            std::memset(input(k) + kReadBlock, 0, kSlack);
            for (int b = 0; b < 2; ++b) blocks_[2 * k + b].part = k;
            for (int b = 0; b < 2; ++b)
                blocks_[2 * k + b].records =
                    reinterpret_cast<std::uint8_t*>(input(k) + kReadBlock + kSlack) + b * kBlockBytes;
        }
    }

    bool run() {
        each([this](unsigned k) { countLineEnds(k); }, false);
        if (failed_) return false;
        long long before = 0;
        for (unsigned k = 0; k < parts_; ++k) {
            const long long here = lineEnds_[k];
            lineEnds_[k] = before;  // from here on: the line ends before the part
            before += here;
        }
        // Fewer lines than the count (or a last one without its line end):
        // the item reader says what is wrong.
        if (before < count_) return false;
        each([this](unsigned k) { readPart(k); }, parts_ > 1);
        return !failed_;
    }

private:
    static constexpr std::size_t kBlockBytes = kRecordsAtATime * kRecordLength;
    static constexpr std::size_t kSlack = 8;  // read past the bytes in hand, never used
    static constexpr std::size_t kPartMemory = kReadBlock + kSlack + 2 * kBlockBytes;

    struct Block {
        std::uint8_t* records = nullptr;
        long long first = 0;
        std::size_t count = 0;
        unsigned part = 0;
        bool queued = false;  // handed to the writer, not yet written
    };

    // `work(k)` for every part, one thread each; the calling thread writes
    // the blocks the parts hand over until all are done.
    template <typename Work>
    void each(Work work, bool writer) {
        if (parts_ == 1) {
            work(0u);
            return;
        }
        running_ = parts_;
        std::vector<std::thread> threads;
        threads.reserve(parts_);
        try {
            for (unsigned k = 0; k < parts_; ++k)
                threads.emplace_back([this, work, k] {
                    work(k);
                    std::lock_guard<std::mutex> hold(mutex_);
                    --running_;
                    toWriter_.notify_one();
                });
        } catch (const std::system_error&) {
            // No thread to be had: the lines are read one by one.
            failed_ = true;
            std::lock_guard<std::mutex> hold(mutex_);
            running_ -= parts_ - static_cast<unsigned>(threads.size());
        }
        if (writer) writeBlocks();
        for (std::thread& t : threads) t.join();
    }

    void writeBlocks() {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            toWriter_.wait(hold, [this] { return !queue_.empty() || running_ == 0; });
            if (queue_.empty()) return;
            Block* block = queue_.front();
            queue_.pop_front();
            hold.unlock();
            // After a failure the blocks are let go unwritten.
            if (!failed_ && !writeOut(*block)) failed_ = true;
            hold.lock();
            block->queued = false;
            blockFree_[block->part].notify_one();
        }
    }

    bool writeOut(const Block& block) {
        try {
            into_.writeRecords(block.first, block.records, block.count);
        } catch (const RuntimeFailure&) {
            return false;
        }
        return true;
    }

    // A full block of part k goes to the writer (or is written at once with
    // no writer); the part goes on in its other block once that is free.
    Block* handOver(unsigned k, Block* block) {
        if (parts_ == 1) {
            if (!writeOut(*block)) failed_ = true;
            block->first += static_cast<long long>(block->count);
            block->count = 0;
            return block;
        }
        Block* other = &blocks_[2 * k] == block ? block + 1 : block - 1;
        std::unique_lock<std::mutex> hold(mutex_);
        block->queued = true;
        queue_.push_back(block);
        toWriter_.notify_one();
        blockFree_[k].wait(hold, [other] { return !other->queued; });
        other->first = block->first + static_cast<long long>(block->count);
        other->count = 0;
        return other;
    }

    // A block ends where a piece of kRecordsAtATime records of the work file
    // does, so that every write but a part's first and last covers a whole
    // piece: the file's cache then holds it in large pages, which cost less
    // to fill and to free than pages written a piece across.
    static bool endsAPiece(const Block& block) {
        return (block.first - 1 + static_cast<long long>(block.count)) % static_cast<long long>(kRecordsAtATime) == 0;
    }

    char* input(unsigned k) { return memory_.get() + k * kPartMemory; }

    void countLineEnds(unsigned k) {
        char* buffer = input(k);
        long long ends = 0;
        for (long long at = bounds_[k]; at < bounds_[k + 1] && !failed_;) {
            const std::size_t want = static_cast<std::size_t>(std::min<long long>(kReadBlock, bounds_[k + 1] - at));
            const long long got = readAt(fd_, buffer, want, at);
            if (got <= 0) {
                failed_ = true;  // an error, or a file that shrank
                return;
            }
            ends += std::count(buffer, buffer + got, '\n');
            at += got;
        }
        lineEnds_[k] = ends;
    }

    void readPart(unsigned k) {
        long long record = lineEnds_[k] + 1;  // of the line that starts first in the part
        if (record > count_) return;
        char* buffer = input(k);
        // The bytes in hand: [pos, end) of the file from `held` on.
        long long held = k == 0 ? bounds_[0] : bounds_[k] - 1;
        const char* pos = buffer;
        const char* end = buffer;
        bool atEnd = false;
        auto refill = [&]() -> bool {
            const std::size_t keep = static_cast<std::size_t>(end - pos);
            held += pos - buffer;
            std::memmove(buffer, pos, keep);
            const long long got = readAt(fd_, buffer + keep, kReadBlock - keep, held + static_cast<long long>(keep));
            if (got < 0) return false;
            atEnd = got == 0 || held + static_cast<long long>(keep) + got >= size_;
            pos = buffer;
            end = buffer + keep + got;
            return true;
        };
        if (!refill()) return fail();
        if (k > 0) {
            // The part's first line starts after the first line end from the
            // byte before the part on; one that lies in the part itself ends
            // a line of the part's count.
            const char* limit = std::min(end, pos + kLongestLine);
            const char* first = std::find(pos, limit, '\n');
            if (first == limit) return fail();
            if (first != pos) ++record;
            pos = first + 1;
            if (record > count_) return;
        }
        Block* block = &blocks_[2 * k];
        block->first = record;
        block->count = 0;
        while (record <= count_ && held + (pos - buffer) < bounds_[k + 1]) {
            if (!atEnd && static_cast<std::size_t>(end - pos) < kLongestLine) {
                if (failed_ || !refill()) return fail(block);
            }
            if (!savedRecordInBuffer(pos, end, block->records + block->count * kRecordLength)) return fail(block);
            ++record;
            ++block->count;
            if (endsAPiece(*block)) block = handOver(k, block);
        }
        if (block->count > 0) handOver(k, block);
    }

    void fail() { failed_ = true; }
    // The part's records read so far are of no use now.
    void fail(Block* block) {
        failed_ = true;
        block->count = 0;
    }

    int fd_;
    long long size_;
    long long count_;
    WorkFile& into_;
    unsigned parts_;
    std::vector<long long> bounds_;    // part k: bytes [bounds_[k], bounds_[k + 1])
    std::vector<long long> lineEnds_;  // in each part, then before each part
    std::vector<Block> blocks_;        // two for each part
    std::unique_ptr<char[]> memory_;   // for each part: what it reads, its two blocks
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable toWriter_;
    std::vector<std::condition_variable> blockFree_;  // one for each part
    std::deque<Block*> queue_;
    unsigned running_ = 0;
};

}  // namespace

bool loadSavedModuleLines(int fd, long long from, long long count, WorkFile& into) {
    if (count <= 0) return count == 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const long long size = st.st_size;
    char lineEnd[2];
    if (readAt(fd, lineEnd, 2, from) != 2 || lineEnd[0] != '\r' || lineEnd[1] != '\n') return false;
    const long long start = from + 2;
    if (start >= size) return false;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const long long byBytes = std::max(1LL, (size - start) / kLeastPart);
    const unsigned parts = static_cast<unsigned>(std::min<long long>({byBytes, cores, kMostParts}));
    BulkLoad load(fd, start, size, count, into, parts);
    return load.run();
}

}  // namespace zanto
