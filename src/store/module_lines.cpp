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
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/code_module.h"
#include "core/errors.h"
#include "store/work_file.h"
#include "parallel/ordered_chunks.h"
#include "parallel/shared_items.h"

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

// The fields of a module line in the saved form.
struct SavedLine {
    float kind;
    std::string_view name;  // as it stands between the quotes
    float values[4];
};

// A line of the saved form, from a buffer with eight readable bytes past
// `end`, holding usable values; `p` is left after its line end.
bool savedLineInBuffer(const char*& p, const char* end, SavedLine& line) {
    const char* q = p;
    float& kind = line.kind;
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
    line.name = std::string_view(name, static_cast<std::size_t>(q - name));
    ++q;
    for (float& v : line.values) {
        if (q == end || *q++ != ',') return false;
        if (!shortNumberAt(q, end, v)) return false;
    }
    if (end - q < 2 || q[0] != '\r' || q[1] != '\n') return false;
    // A module no estimate can take is for the item reader to name.
    if (!usableModuleValues(kind, line.values[0], line.values[1], line.values[2], line.values[3])) return false;
    p = q + 2;
    return true;
}

bool savedRecordInBuffer(const char*& p, const char* end, std::uint8_t* record) {
    SavedLine line;
    if (!savedLineInBuffer(p, end, line)) return false;
    encodeRecordAt(line.kind, line.name, line.values, record);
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

namespace {

// The lines are checked in pieces of this many bytes, which also mark where
// a walk from a given record starts reading.
constexpr long long kPieceBytes = 16 * 1024;
// Records a walk in order reads at a time, on a thread of its own.
constexpr long long kRecordsInAChunk = 512;

// What the work file gives back of a value read: the same single for zero
// and for any normal single whose exponent it holds; the others (the
// smallest, which it takes as zero, and the largest, which it refuses) are
// left to the work file.
bool keptAsRead(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    return (bits << 1) == 0 ? bits == 0 : exponent != 0 && exponent <= 253;
}

bool keptLine(const SavedLine& line) {
    return keptAsRead(line.values[0]) && keptAsRead(line.values[1]) && keptAsRead(line.values[2]) &&
           keptAsRead(line.values[3]);
}

// The line at `p`, already checked once: a line that no longer reads means
// the file changed under the mapping.
void readCheckedLine(const char*& p, const char* end, SavedLine& line) {
    if (!savedLineInBuffer(p, end, line)) throw RuntimeFailure{error::kInputPastEnd};
}

// A line's name as a record holds it: its first 16 bytes, filled up with
// blanks; in place when it has 16 or more.
std::string_view recordName(std::string_view name, char* room) {
    if (name.size() >= 16) return name.substr(0, 16);
    std::memcpy(room, name.data(), name.size());
    std::memset(room + name.size(), ' ', 16 - name.size());
    return std::string_view(room, 16);
}

// A chunk of a walk in order ends with where its lines end in the mapping,
// so that the calling thread lets go of what lies before it.
const char* chunkEnd(const std::string& bytes) {
    const char* end;
    std::memcpy(&end, bytes.data() + bytes.size() - sizeof end, sizeof end);
    return end;
}

// A record of a walk in order, as a worker hands it to the calling thread.
struct HandedRecord {
    ModuleSizes sizes;
    char name[16];
};

}  // namespace

// Reads from many threads in no order copy their lines out of the file
// rather than read them mapped: a fault would map the pages around the one
// it needs, which no thread lets go of then, so the memory in use would
// grow with the file.
class MappedModuleLines::Reads : public SharedModuleReads {
public:
    explicit Reads(const MappedModuleLines& lines) : lines_(lines) {}
    void readRuns(long long first, long long count, const float* kind,
                  const std::function<void(std::span<const ModuleView>)>& visit) const override {
        if (count <= 0) return;
        constexpr long long kPiece = 256;  // records viewed at a time
        ModuleView run[kPiece];
        char names[kPiece][16];
        // Bytes of the file in hand: [pos, end) of `buffer`, from `held` on.
        std::unique_ptr<char[]> buffer(new char[kBufferBytes + kSlack]);
        const Piece& piece = lines_.pieceOf(first);
        long long held = piece.start;
        const char* pos = buffer.get();
        const char* end = buffer.get();
        bool atEnd = false;
        // At least a line in hand, unless the file ends first.
        auto ensure = [&] {
            if (atEnd || static_cast<std::size_t>(end - pos) >= kLongestLine) return;
            const std::size_t keep = static_cast<std::size_t>(end - pos);
            held += pos - buffer.get();
            std::memmove(buffer.get(), pos, keep);
            const long long got =
                readAt(lines_.fd_, buffer.get() + keep, kBufferBytes - keep, held + static_cast<long long>(keep));
            if (got < 0) throw RuntimeFailure{errorCodeFromErrno(errno), errno};
            atEnd = static_cast<std::size_t>(got) < kBufferBytes - keep;
            pos = buffer.get();
            end = buffer.get() + keep + got;
            std::memset(buffer.get() + keep + got, 0, kSlack);
        };
        for (long long k = piece.firstRecord; k < first; ++k) {
            ensure();
            const void* lineEnd = std::memchr(pos, '\n', static_cast<std::size_t>(end - pos));
            if (!lineEnd) throw RuntimeFailure{error::kInputPastEnd};
            pos = static_cast<const char*>(lineEnd) + 1;
        }
        SavedLine line;
        for (long long done = 0; done < count;) {
            const long long n = std::min(kPiece, count - done);
            std::size_t viewed = 0;
            for (long long i = 0; i < n; ++i) {
                ensure();
                readCheckedLine(pos, end, line);
                if (kind && line.kind != *kind) continue;
                // The name copied: the bytes in hand move on as they are read.
                std::string_view name = recordName(line.name, names[viewed]);
                if (name.data() != names[viewed]) {
                    std::memcpy(names[viewed], name.data(), 16);
                    name = std::string_view(names[viewed], 16);
                }
                run[viewed] = ModuleView{first + done + i, line.kind,      name,          line.values[0],
                                         line.values[1],   line.values[2], line.values[3]};
                ++viewed;
            }
            if (viewed > 0) visit(std::span<const ModuleView>(run, viewed));
            done += n;
        }
    }

private:
    static constexpr std::size_t kBufferBytes = 32 * 1024;
    static constexpr std::size_t kSlack = 8;  // read past the bytes in hand, never used
    const MappedModuleLines& lines_;
};

std::unique_ptr<MappedModuleLines> MappedModuleLines::open(int fd, long long from, long long count) {
    if (count <= 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const long long size = st.st_size;
    if (from < 0 || from + 2 >= size) return nullptr;
    // The file mapped over a run of zeros one page longer, so that the eight
    // bytes a number's reading looks at are there after its last byte too.
    const long long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t length = static_cast<std::size_t>((size + page - 1) / page * page + page);
    void* area = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    std::unique_ptr<MappedModuleLines> lines(new MappedModuleLines);
    lines->fd_ = ::dup(fd);
    if (lines->fd_ < 0) {
        ::munmap(area, length);
        return nullptr;
    }
    lines->mapping_ = static_cast<char*>(area);
    lines->mappingLength_ = length;
    if (::mmap(area, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED)
        return nullptr;
    const char* base = lines->mapping_;
    const char* end = base + size;
    lines->end_ = end;
    if (base[from] != '\r' || base[from + 1] != '\n') return nullptr;
    const long long start = from + 2;

    // Each piece: where its first line starts (-1 for none), how many of its
    // lines read, and whether one after them does not.
    struct Checked {
        long long start = -1;
        long long lines = 0;
        bool failed = false;
    };
    const long long pieces = (size - start + kPieceBytes - 1) / kPieceBytes;
    std::vector<Checked> checked(static_cast<std::size_t>(pieces));
    // Each piece is copied out of the file to be checked, so that threads
    // running ahead of one another map nothing.
    auto check = [&](long long k) {
        const long long low = start + k * kPieceBytes;
        const long long high = std::min(size, low + kPieceBytes);
        // The byte before the piece, the piece and the longest line after it.
        const long long from = k > 0 ? low - 1 : low;
        const long long upTo = std::min(size, high + static_cast<long long>(kLongestLine));
        thread_local std::vector<char> buffer;
        buffer.resize(static_cast<std::size_t>(kPieceBytes) + kLongestLine + 16);
        const long long got = readAt(fd, buffer.data(), static_cast<std::size_t>(upTo - from), from);
        Checked& c = checked[static_cast<std::size_t>(k)];
        if (got != upTo - from) {
            c.start = low;
            c.failed = true;  // a read error, or a file that shrank
            return;
        }
        std::memset(buffer.data() + got, 0, 8);
        const char* in = buffer.data() - from;  // byte n of the file at in + n
        const char* last = in + upTo;
        const char* p = in + low;
        if (k > 0) {
            // The piece's first line starts after the first line end from the
            // byte before it on.
            const void* lineEnd = std::memchr(in + low - 1, '\n', static_cast<std::size_t>(high - low + 1));
            if (!lineEnd) return;
            p = static_cast<const char*>(lineEnd) + 1;
        }
        if (p >= in + high) return;
        c.start = p - in;
        SavedLine line;
        while (p < in + high) {
            if (!savedLineInBuffer(p, last, line) || !keptLine(line)) {
                c.failed = true;
                return;
            }
            ++c.lines;
        }
    };
    shareItems(threadsFor(0), pieces, 16, [&](ItemBlocks& blocks) {
        long long first, last;
        while (blocks.next(first, last))
            for (long long k = first; k < last; ++k) check(k);
    });
    lines->letGo(base, end);
    // The pieces in order: every line up to record `count` must read;
    // whatever follows the last of them is not looked at.
    long long record = 1;
    for (const Checked& c : checked) {
        if (record > count) break;
        if (c.start < 0) continue;
        lines->pieces_.push_back(Piece{c.start, record});
        record += c.lines;
        if (c.failed) {
            if (record <= count) return nullptr;
            break;
        }
    }
    if (record <= count) return nullptr;
    lines->held_ = count;
    return lines;
}

MappedModuleLines::~MappedModuleLines() {
    if (mapping_) ::munmap(mapping_, mappingLength_);
    if (fd_ >= 0) ::close(fd_);
}

const MappedModuleLines::Piece& MappedModuleLines::pieceOf(long long record) const {
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), record,
                                  [](long long r, const Piece& piece) { return r < piece.firstRecord; });
    return *(after - 1);
}

const char* MappedModuleLines::lineOf(long long record) const {
    const Piece& piece = pieceOf(record);
    const char* p = mapping_ + piece.start;
    for (long long k = piece.firstRecord; k < record; ++k)
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end_ - p))) + 1;
    return p;
}

void MappedModuleLines::letGo(const char* from, const char* to) const {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The pages at either end too: a page another thread reads meanwhile is
    // mapped again for it, the same bytes, as nothing is ever written here.
    const std::uintptr_t low = reinterpret_cast<std::uintptr_t>(from) / page * page;
    const std::uintptr_t high = (reinterpret_cast<std::uintptr_t>(to) + page - 1) / page * page;
    if (low < high) ::madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
}

void MappedModuleLines::letGoBefore(const char* to) const {
    // What lies behind `to` goes 256 KiB at a time, with the 2 MiB before
    // that: a fault maps the pages around the one it needs, as much as the
    // system's cache holds of the file in one piece (up to 2 MiB), so a read
    // ahead may have mapped some of those again.
    constexpr std::uintptr_t kStep = 256 * 1024;
    constexpr std::uintptr_t kMappedAround = 2 * 1024 * 1024;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping_);
    const std::uintptr_t high = start + (reinterpret_cast<std::uintptr_t>(to) - start) / kStep * kStep;
    if (high <= droppedBefore_) return;
    const std::uintptr_t low =
        std::max(start, droppedBefore_ > start + kMappedAround ? droppedBefore_ - kMappedAround : start);
    ::madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
    droppedBefore_ = high;
}

template <typename Record, typename Make, typename Take>
void MappedModuleLines::walkInOrder(long long count, Make make, Take take) {
    droppedBefore_ = 0;
    formatInOrder(
        count, kRecordsInAChunk,
        [this, &make](long long first, long long n, std::string& bytes) {
            // The chunk's records, then where its last line ends.
            bytes.resize(static_cast<std::size_t>(n) * sizeof(Record) + sizeof(const char*));
            const char* p = lineOf(first);
            SavedLine line;
            for (long long i = 0; i < n; ++i) {
                readCheckedLine(p, end_, line);
                const Record r = make(line);
                std::memcpy(bytes.data() + i * sizeof(Record), &r, sizeof r);
            }
            std::memcpy(bytes.data() + n * sizeof(Record), &p, sizeof p);
        },
        [&](std::string& bytes) {
            const std::size_t records = bytes.size() - sizeof(const char*);
            for (std::size_t at = 0; at < records; at += sizeof(Record)) {
                Record r;
                std::memcpy(&r, bytes.data() + at, sizeof r);
                take(r);
            }
            letGoBefore(chunkEnd(bytes));
        });
    letGo(mapping_, end_);
}

void MappedModuleLines::sumSizes(long long count, SizeSums& sums) {
    if (count <= 0) return;
    if (count > held_) throw RuntimeFailure{error::kInputPastEnd};
    SizeSums s = sums;
    walkInOrder<ModuleSizes>(
        count,
        [](const SavedLine& line) {
            return ModuleSizes{line.kind, line.values[0], line.values[1], line.values[2], line.values[3]};
        },
        [&](const ModuleSizes& m) { s.add(m); });
    sums = s;
}

void MappedModuleLines::forEachModule(long long count, const std::function<void(long long, const CodeModule&)>& visit) {
    const long long walked = std::min(count, held_);
    if (walked > 0) {
        CodeModule m;  // one for all records: the name keeps its storage
        long long record = 0;
        walkInOrder<HandedRecord>(
            walked,
            [](const SavedLine& line) {
                HandedRecord r{{line.kind, line.values[0], line.values[1], line.values[2], line.values[3]}, {}};
                const std::string_view name = recordName(line.name, r.name);
                std::memcpy(r.name, name.data(), 16);
                return r;
            },
            [&](const HandedRecord& r) {
                m.kind = r.sizes.kind;
                m.name.assign(r.name, 16);
                m.value1 = r.sizes.value1;
                m.value2 = r.sizes.value2;
                m.value3 = r.sizes.value3;
                m.value4 = r.sizes.value4;
                visit(++record, m);
            });
    }
    if (count > held_) throw RuntimeFailure{error::kInputPastEnd};
}

bool MappedModuleLines::withSharedReads(long long count,
                                        const std::function<void(const SharedModuleReads&, long long held)>& walk) {
    if (count <= 0) return true;
    const long long walked = std::min(count, held_);
    if (walked > 0) walk(Reads(*this), walked);
    letGo(mapping_, end_);
    if (count > held_) throw RuntimeFailure{error::kInputPastEnd};
    return true;
}

}  // namespace zanto
