#include "store/module_lines.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/errors.h"
#include "store/work_file.h"

namespace zanto {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// No line in the saved form is longer: a kind, a name of 64 bytes in quotes,
// four values of 24 characters, the commas and the line end.
constexpr std::size_t kLongestLine = 256;
// What a part reads at a time, and the records it writes at a time.
constexpr std::size_t kReadBlock = 32 * 1024;
constexpr std::size_t kRecordsAtATime = 512;
// Parts of less than this are not worth a thread of their own.
constexpr long long kLeastPart = 512 * 1024;
constexpr unsigned kMostParts = 8;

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
    if (mantissa == 0) {
        value = 0.0f;
        return true;
    }
    // Both operands are exact doubles: one rounding, then the single.
    double v = static_cast<double>(mantissa);
    if (fraction > 0) v /= kPowersOfTen[fraction];
    value = static_cast<float>(negative ? -v : v);
    return true;
}

bool savedModuleRecord(const char*& p, const char* end, std::uint8_t* record) {
    const char* q = p;
    float kind;
    if (!plainNumberAt(q, end, kind) || (kind != 0 && kind != 1 && kind != 2)) return false;
    if (end - q < 2 || q[0] != ',' || q[1] != '"') return false;
    q += 2;
    const char* name = q;
    const char* limit = std::min(end, name + 64);
    while (q < limit && *q != '"' && *q != '\r' && *q != '\n') ++q;
    if (q == limit || *q != '"') return false;
    const std::string_view nameText(name, static_cast<std::size_t>(q - name));
    ++q;
    // Values of at most 24 characters lie far inside what a record holds.
    float values[4];
    for (float& v : values) {
        if (q == end || *q++ != ',') return false;
        if (!plainNumberAt(q, end, v)) return false;
    }
    if (end - q < 2 || q[0] != '\r' || q[1] != '\n') return false;
    encodeRecordAt(kind, nameText, values, record);
    p = q + 2;
    return true;
}

namespace {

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
// lines that start in it.
class BulkLoad {
public:
    BulkLoad(int fd, long long start, long long size, long long count, WorkFile& into, unsigned parts)
        : fd_(fd), start_(start), size_(size), count_(count), into_(into), parts_(parts),
          bounds_(parts + 1), lineEnds_(parts), buffers_(new char[parts * (kReadBlock + kRecordsAtATime * kRecordLength)]) {
        for (unsigned k = 0; k <= parts; ++k) bounds_[k] = start + (size - start) * k / parts;
    }

    bool run() {
        each([this](unsigned k) { countLineEnds(k); });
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
        each([this](unsigned k) { readPart(k); });
        return !failed_;
    }

private:
    template <typename Work>
    void each(Work work) {
        if (parts_ == 1) {
            work(0u);
            return;
        }
        std::vector<std::thread> threads;
        threads.reserve(parts_ - 1);
        try {
            for (unsigned k = 1; k < parts_; ++k) threads.emplace_back(work, k);
        } catch (const std::system_error&) {
            failed_ = true;  // no thread to be had: the lines are read one by one
        }
        work(0u);
        for (std::thread& t : threads) t.join();
    }

    char* input(unsigned k) { return buffers_.get() + k * (kReadBlock + kRecordsAtATime * kRecordLength); }
    std::uint8_t* output(unsigned k) { return reinterpret_cast<std::uint8_t*>(input(k) + kReadBlock); }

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
        std::uint8_t* out = output(k);
        // The bytes in hand: [pos, end) of the file from `held` on.
        long long held = k == 0 ? bounds_[0] : bounds_[k] - 1;
        const char* pos = buffer;
        const char* end = buffer;
        bool atEnd = false;
        auto refill = [&]() -> bool {
            const std::size_t keep = static_cast<std::size_t>(end - pos);
            held += pos - buffer;
            std::copy(pos, end, buffer);
            const long long got = readAt(fd_, buffer + keep, kReadBlock - keep, held + static_cast<long long>(keep));
            if (got < 0) return false;
            atEnd = held + static_cast<long long>(keep) + got >= size_ || got == 0;
            pos = buffer;
            end = buffer + keep + got;
            return true;
        };
        if (!refill()) return fail();
        if (k > 0) {
            // The part's first line starts after the first line end from the
            // byte before the part on; one that lies in the part itself ends
            // a line of the part's count.
            const char* first = std::find(pos, std::min(end, pos + kLongestLine), '\n');
            if (first == std::min(end, pos + kLongestLine)) return fail();
            if (first != pos) ++record;
            pos = first + 1;
            if (record > count_) return;
        }
        long long firstOut = record;
        std::size_t inOut = 0;
        auto flush = [&]() -> bool {
            if (inOut == 0) return true;
            try {
                into_.writeRecords(firstOut, out, inOut);
            } catch (const RuntimeFailure&) {
                return false;
            }
            firstOut += static_cast<long long>(inOut);
            inOut = 0;
            return true;
        };
        while (record <= count_ && held + (pos - buffer) < bounds_[k + 1]) {
            if (!atEnd && static_cast<std::size_t>(end - pos) < kLongestLine) {
                if (failed_ || !refill()) return fail();
            }
            if (!savedModuleRecord(pos, end, out + inOut * kRecordLength)) return fail();
            ++record;
            if (++inOut == kRecordsAtATime && !flush()) return fail();
        }
        if (!flush()) return fail();
    }

    void fail() { failed_ = true; }

    int fd_;
    long long start_;
    long long size_;
    long long count_;
    WorkFile& into_;
    unsigned parts_;
    std::vector<long long> bounds_;    // part k: bytes [bounds_[k], bounds_[k + 1])
    std::vector<long long> lineEnds_;  // in each part, then before each part
    std::unique_ptr<char[]> buffers_;
    std::atomic<bool> failed_{false};
};

}  // namespace

bool loadSavedModuleLines(int fd, long long from, long long count, WorkFile& into) {
    if (count <= 0) return count == 0;
    struct stat st{};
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
