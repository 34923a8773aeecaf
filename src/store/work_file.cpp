#include "store/work_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZANTO_WIDE_SIZES 1
#endif

#include "core/errors.h"
#include "core/faults.h"

namespace zanto {

namespace {
constexpr std::size_t kBlock = 256 * 1024;
constexpr long long kWindow = 512 * 1024;  // a multiple of the record length
constexpr int kFetchAhead = 4096;          // bytes
constexpr int kNameOffset = 8;
constexpr int kNameLength = 16;
constexpr int kValueOffset = 24;

// encodeMbf written straight into a record.
inline void encodeMbfAt(double value, std::uint8_t* out) {
    std::memset(out, 0, 8);
    if (value == 0 || std::isnan(value)) return;
    if (std::isinf(value)) throw RuntimeFailure{error::kOverflow};
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    bool negative = bits >> 63;
    int ieeeExponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    if (ieeeExponent == 0) return;  // subnormal doubles are far below 2^-128
    int exponent = ieeeExponent - 1023 + 129;
    if (exponent <= 0) return;
    if (exponent > 255) throw RuntimeFailure{error::kOverflow};
    std::uint64_t raw = fraction << 3;  // 55 bits
    if (negative) raw |= 1ULL << 55;
    raw |= static_cast<std::uint64_t>(exponent) << 56;
    if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap64(raw);
    std::memcpy(out, &raw, 8);
}

// encodeMbfAt for a single value: a normal single whose exponent the format
// holds is moved bit for bit (8 bits of exponent, biased by 2 more, the sign,
// and the 23 fraction bits at the top of the 55); the rest takes the
// general path.
inline void encodeSingleAt(float value, std::uint8_t* out) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    if (exponent == 0 || exponent > 253) {
        encodeMbfAt(static_cast<double>(value), out);
        return;
    }
    std::uint64_t raw = (static_cast<std::uint64_t>(exponent + 2) << 56) |
                        (static_cast<std::uint64_t>(bits >> 31) << 55) |
                        (static_cast<std::uint64_t>(bits & 0x7FFFFF) << 32);
    if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap64(raw);
    std::memcpy(out, &raw, 8);
}

}  // namespace

std::array<std::uint8_t, 8> encodeMbf(double value) {
    std::array<std::uint8_t, 8> out{};
    encodeMbfAt(value, out.data());
    return out;
}

inline double decodeMbfInline(const std::uint8_t* bytes) {
    // Little-endian: bytes 0 to 6 are the sign and the 55-bit fraction, byte 7
    // the exponent.
    std::uint64_t raw;
    std::memcpy(&raw, bytes, 8);
    if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap64(raw);
    const std::uint64_t exponent = raw >> 56;
    const std::uint64_t negative = (raw >> 55) & 1;
    const std::uint64_t fraction = (raw & ((1ULL << 55) - 1)) >> 3;
    const std::uint64_t ieeeExponent = exponent - 129 + 1023;
    std::uint64_t bits = (negative << 63) | (ieeeExponent << 52) | fraction;
    // An exponent of zero is the value zero, whatever the other bytes hold.
    // Chosen without a branch: a walk meets zeros in no order.
    bits &= -static_cast<std::uint64_t>(exponent != 0);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

double decodeMbf(const std::uint8_t* bytes) { return decodeMbfInline(bytes); }

void encodeRecordAt(float kind, std::string_view name, const float (&values)[4], std::uint8_t* out) {
    encodeSingleAt(kind, out);
    // The name in its 16 bytes, filled up with blanks.
    std::size_t length = std::min<std::size_t>(name.size(), kNameLength);
    std::memcpy(out + kNameOffset, name.data(), length);
    std::memset(out + kNameOffset + length, ' ', kNameLength - length);
    for (int i = 0; i < 4; ++i) encodeSingleAt(values[i], out + kValueOffset + 8 * i);
    std::memset(out + kValueOffset + 32, 0, kRecordLength - kValueOffset - 32);
}

RecordBytes encodeRecord(const CodeModule& m) {
    RecordBytes r;
    encodeRecordAt(m.kind, m.name, {m.value1, m.value2, m.value3, m.value4}, r.data());
    return r;
}

// Values are held as single precision. The largest value the format holds
// (just below 2^126) lies well within the single range.
inline float singleValue(const std::uint8_t* bytes) { return static_cast<float>(decodeMbfInline(bytes)); }

// The one decoder of a record's fields: the kind and the four values, and
// the name beside them when it is wanted.
inline ModuleSizes decodeSizesAt(const std::uint8_t* r) {
    ModuleSizes m;
    m.kind = singleValue(r);
    m.value1 = singleValue(r + kValueOffset);
    m.value2 = singleValue(r + kValueOffset + 8);
    m.value3 = singleValue(r + kValueOffset + 16);
    m.value4 = singleValue(r + kValueOffset + 24);
    return m;
}

inline void decodeRecordAt(const std::uint8_t* r, CodeModule& into) {
    ModuleSizes m = decodeSizesAt(r);
    into.kind = m.kind;
    into.name.assign(reinterpret_cast<const char*>(r + kNameOffset), kNameLength);
    into.value1 = m.value1;
    into.value2 = m.value2;
    into.value3 = m.value3;
    into.value4 = m.value4;
}

CodeModule decodeRecord(const RecordBytes& r) {
    CodeModule m;
    decodeRecordAt(r.data(), m);
    return m;
}

namespace {

// The sizes of `n` records that lie one after another, added to `sums` in
// order: the one decoder and SizeSums::add, with the running sums kept in
// registers.
void addSizesOneByOne(const std::uint8_t* records, std::size_t n, SizeSums& sums) {
    SizeSums s = sums;
    for (std::size_t i = 0; i < n; ++i) s.add(decodeSizesAt(records + i * kRecordLength));
    sums = s;
}

#ifdef ZANTO_WIDE_SIZES

// Four MBF values at once, decoded as decodeMbfInline does and rounded to
// single precision and back, as the values are held.
[[gnu::target("avx2")]] inline __m256d decodeFour(__m256i raw) {
    const __m256i exponent = _mm256_srli_epi64(raw, 56);
    const __m256i sign = _mm256_and_si256(_mm256_slli_epi64(raw, 8), _mm256_set1_epi64x(INT64_MIN));
    const __m256i fraction = _mm256_and_si256(_mm256_srli_epi64(raw, 3), _mm256_set1_epi64x((1LL << 52) - 1));
    const __m256i biased = _mm256_slli_epi64(_mm256_add_epi64(exponent, _mm256_set1_epi64x(1023 - 129)), 52);
    __m256i bits = _mm256_or_si256(_mm256_or_si256(sign, fraction), biased);
    bits = _mm256_andnot_si256(_mm256_cmpeq_epi64(exponent, _mm256_setzero_si256()), bits);
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_castsi256_pd(bits)));
}

[[gnu::target("avx2")]] inline __m256i loadHalf(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The (size, variance) terms of four records: records 0 and 2 in `even`,
// 1 and 3 in `odd`.
struct FourTerms {
    __m256d even, odd;
};

// SizeSums::add's terms for four records side by side, from their decoded
// values. Each lane does the same operations in the same order as the
// one-by-one walk, so every term is the same double. A record needs one of
// the two divisions: the divisor is chosen per lane (6 for a new module's
// spread, 100 for an adapted one's equivalent).
[[gnu::target("avx2")]] inline FourTerms termsOfFour(__m256d isNew, __m256d isAdapted, __m256d v1, __m256d v2,
                                                     __m256d v3, __m256d v4) {
    // New: (value3 - value1) / 6. Adapted: value1 * (0.4 * value2 +
    // 0.3 * value3 + 0.3 * value4) / 100.
    const __m256d spreadTimes6 = _mm256_sub_pd(v3, v1);
    const __m256d weights =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.4), v2), _mm256_mul_pd(_mm256_set1_pd(0.3), v3)),
                      _mm256_mul_pd(_mm256_set1_pd(0.3), v4));
    const __m256d equivalentTimes100 = _mm256_mul_pd(v1, weights);
    const __m256d quotient = _mm256_div_pd(_mm256_blendv_pd(equivalentTimes100, spreadTimes6, isNew),
                                           _mm256_blendv_pd(_mm256_set1_pd(100.0), _mm256_set1_pd(6.0), isNew));
    // Size: value4 or the equivalent. Root of the variance: the spread or a
    // fifth of the equivalent.
    const __m256d size = _mm256_blendv_pd(quotient, v4, isNew);
    const __m256d root = _mm256_blendv_pd(_mm256_mul_pd(_mm256_set1_pd(0.2), quotient), quotient, isNew);
    const __m256d counted = _mm256_or_pd(isNew, isAdapted);
    const __m256d sizeTerm = _mm256_and_pd(counted, size);
    const __m256d varianceTerm = _mm256_and_pd(counted, _mm256_mul_pd(root, root));
    return {_mm256_unpacklo_pd(sizeTerm, varianceTerm), _mm256_unpackhi_pd(sizeTerm, varianceTerm)};
}

// The four records' terms added to (size, variance) one record after the
// other.
[[gnu::target("avx2")]] inline __m128d addFour(__m128d total, const FourTerms& t) {
    total = _mm_add_pd(total, _mm256_castpd256_pd128(t.even));
    total = _mm_add_pd(total, _mm256_castpd256_pd128(t.odd));
    total = _mm_add_pd(total, _mm256_extractf128_pd(t.even, 1));
    return _mm_add_pd(total, _mm256_extractf128_pd(t.odd, 1));
}

// SizeSums::add for four records side by side: their terms (above), added
// to the sums one record after the other.
[[gnu::target("avx2")]] void addSizesFourAtATime(const std::uint8_t* records, std::size_t n, SizeSums& sums) {
    __m128d total = _mm_set_pd(sums.variance, sums.size);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint8_t* r = records + i * kRecordLength;
        // Per record: bytes 0-31 hold the kind, the name and value1, bytes
        // 32-63 value2 to value4.
        const __m256i l0 = loadHalf(r), l1 = loadHalf(r + 64), l2 = loadHalf(r + 128), l3 = loadHalf(r + 192);
        const __m256i h0 = loadHalf(r + 32), h1 = loadHalf(r + 96), h2 = loadHalf(r + 160), h3 = loadHalf(r + 224);
        // Turned so that each register holds one field of the four records.
        const __m256i l01a = _mm256_unpacklo_epi64(l0, l1), l23a = _mm256_unpacklo_epi64(l2, l3);
        const __m256i l01b = _mm256_unpackhi_epi64(l0, l1), l23b = _mm256_unpackhi_epi64(l2, l3);
        const __m256i h01a = _mm256_unpacklo_epi64(h0, h1), h23a = _mm256_unpacklo_epi64(h2, h3);
        const __m256i h01b = _mm256_unpackhi_epi64(h0, h1), h23b = _mm256_unpackhi_epi64(h2, h3);
        const __m256d kind = decodeFour(_mm256_permute2x128_si256(l01a, l23a, 0x20));
        const __m256d v1 = decodeFour(_mm256_permute2x128_si256(l01b, l23b, 0x31));
        const __m256d v2 = decodeFour(_mm256_permute2x128_si256(h01a, h23a, 0x20));
        const __m256d v3 = decodeFour(_mm256_permute2x128_si256(h01b, h23b, 0x20));
        const __m256d v4 = decodeFour(_mm256_permute2x128_si256(h01a, h23a, 0x31));

        const __m256d isNew = _mm256_cmp_pd(kind, _mm256_set1_pd(1.0), _CMP_EQ_OQ);
        const __m256d isAdapted = _mm256_cmp_pd(kind, _mm256_set1_pd(2.0), _CMP_EQ_OQ);
        total = addFour(total, termsOfFour(isNew, isAdapted, v1, v2, v3, v4));
    }
    double out[2];
    _mm_storeu_pd(out, total);
    sums.size = out[0];
    sums.variance = out[1];
    addSizesOneByOne(records + i * kRecordLength, n - i, sums);
}

// The walk below for the values a save writes: singles whose low 32 bits of
// fraction are zero, sign clear. The top half of such a value is
// [exponent:8][sign:1][fraction:23]; taking the sign bit out leaves a single
// with an exponent 2 too high, which a multiplication by 0.25 puts right
// (rounding exponents 1 and 2 to the subnormal singles, as the conversion
// does); exponent 0 is zero. Eight top halves at once.
[[gnu::target("avx2")]] inline __m256 singlesFromHighHalves(__m256i high) {
    const __m256i bits =
        _mm256_sub_epi32(high, _mm256_and_si256(_mm256_srli_epi32(high, 1), _mm256_set1_epi32(0x7F800000)));
    const __m256i nonZero = _mm256_cmpgt_epi32(bits, _mm256_set1_epi32(0x007FFFFF));
    return _mm256_mul_ps(_mm256_castsi256_ps(_mm256_and_si256(nonZero, bits)), _mm256_set1_ps(0.25f));
}

[[gnu::target("avx2")]] inline __m128i loadQuarter(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// SizeSums::add's terms for four records side by side, for records of the
// kind above, worked out as addSizesFourAtATime does. What the decoding takes
// for granted is gathered in `seen`: the low halves of the values and kind,
// and their sign bits.
[[gnu::target("avx2")]] inline FourTerms quickTerms(const std::uint8_t* r, __m256i& seen) {
    // The records a page further on are asked for now: the processor's own
    // fetching ahead stops at the end of a page. (A page not mapped yet is
    // left alone; nothing faults.)
    for (int line = 0; line < 4 * kRecordLength; line += 64)
        _mm_prefetch(reinterpret_cast<const char*>(r) + kFetchAhead + line, _MM_HINT_T0);
    // Bytes 24 to 55 of a record: value1 to value4.
    const __m256i y0 = loadHalf(r + 24), y1 = loadHalf(r + 88), y2 = loadHalf(r + 152), y3 = loadHalf(r + 216);
    const __m256i kind02 = _mm256_inserti128_si256(_mm256_castsi128_si256(loadQuarter(r)), loadQuarter(r + 128), 1);
    const __m256i kind13 =
        _mm256_inserti128_si256(_mm256_castsi128_si256(loadQuarter(r + 64)), loadQuarter(r + 192), 1);
    const __m256i kind = _mm256_unpacklo_epi64(kind02, kind13);
    seen =
        _mm256_or_si256(seen, _mm256_or_si256(_mm256_or_si256(y0, y1), _mm256_or_si256(_mm256_or_si256(y2, y3), kind)));
    // The top halves of two records' values side by side: value1 of records
    // 0 and 1, value2 of 0 and 1, ...
    const __m256 s01 = singlesFromHighHalves(_mm256_blend_epi32(_mm256_srli_epi64(y0, 32), y1, 0xAA));
    const __m256 s23 = singlesFromHighHalves(_mm256_blend_epi32(_mm256_srli_epi64(y2, 32), y3, 0xAA));
    const __m256i v13 = _mm256_unpacklo_epi64(_mm256_castps_si256(s01), _mm256_castps_si256(s23));
    const __m256i v24 = _mm256_unpackhi_epi64(_mm256_castps_si256(s01), _mm256_castps_si256(s23));
    const __m256d v1 = _mm256_cvtps_pd(_mm_castsi128_ps(_mm256_castsi256_si128(v13)));
    const __m256d v3 = _mm256_cvtps_pd(_mm_castsi128_ps(_mm256_extracti128_si256(v13, 1)));
    const __m256d v2 = _mm256_cvtps_pd(_mm_castsi128_ps(_mm256_castsi256_si128(v24)));
    const __m256d v4 = _mm256_cvtps_pd(_mm_castsi128_ps(_mm256_extracti128_si256(v24, 1)));
    // A kind with a zero low half is 1 or 2 as these bytes only.
    const __m256d isNew = _mm256_castsi256_pd(_mm256_cmpeq_epi64(kind, _mm256_set1_epi64x(0x8100000000000000LL)));
    const __m256d isAdapted = _mm256_castsi256_pd(_mm256_cmpeq_epi64(kind, _mm256_set1_epi64x(0x8200000000000000LL)));

    return termsOfFour(isNew, isAdapted, v1, v2, v3, v4);
}

// addSizesFourAtATime for records of the kind above. Returns false, the sums
// then of no use, when a record is not of that kind: a value or kind with
// bits below the single or with the sign set, or a value with exponent 255
// that counts (decoded here as infinite or not a number, which the sums then
// are; finite sums stay finite otherwise). Sums that were not finite before
// are not after, and so are left to the general walk too.
[[gnu::target("avx2")]] bool addSizesQuickly(const std::uint8_t* records, std::size_t n, SizeSums& sums) {
    __m128d total = _mm_set_pd(sums.variance, sums.size);
    __m256i seen = _mm256_setzero_si256();
    std::size_t i = 0;
    if (n >= 8) {
        // The terms of the next four records are worked out before the
        // present four are added, so that the additions, which must wait for
        // each other, have more work beside them.
        FourTerms next = quickTerms(records, seen);
        for (i = 4; i + 4 <= n; i += 4) {
            const FourTerms present = next;
            next = quickTerms(records + i * kRecordLength, seen);
            total = addFour(total, present);
        }
        total = addFour(total, next);
    }
    for (; i + 4 <= n; i += 4) total = addFour(total, quickTerms(records + i * kRecordLength, seen));
    double out[2];
    _mm_storeu_pd(out, total);
    sums.size = out[0];
    sums.variance = out[1];
    // Per value: the low 32 bits and the sign (bit 55).
    if (!_mm256_testz_si256(seen, _mm256_set1_epi64x(0x00800000FFFFFFFFLL))) return false;
    if (!std::isfinite(sums.size) || !std::isfinite(sums.variance)) return false;
    addSizesOneByOne(records + i * kRecordLength, n - i, sums);
    return true;
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

// The sizes of `n` records added to `sums` in order. `quick` says whether to
// try the quick walk; it is cleared when the records were not for it, so
// that the rest of a file like that is not walked twice.
void addSizes(const std::uint8_t* records, std::size_t n, SizeSums& sums, bool& quick) {
#ifdef ZANTO_WIDE_SIZES
    if (haveAvx2()) {
        if (quick) {
            const SizeSums before = sums;
            if (addSizesQuickly(records, n, sums)) return;
            sums = before;  // walked again the general way, from the sums as they were
            quick = false;
        }
        addSizesFourAtATime(records, n, sums);
        return;
    }
#endif
    (void)quick;
    addSizesOneByOne(records, n, sums);
}

}  // namespace

WorkFile::WorkFile(std::filesystem::path path, FaultPlan* faults) : path_(std::move(path)), faults_(faults) {}

WorkFile::WorkFile(PrivateIn where) : path_(std::move(where.folder)), faults_(nullptr), private_(true) {}

WorkFile::~WorkFile() {
    try {
        close();
    } catch (...) {
    }
    closeDescriptor();
}

void WorkFile::fail(int err) { throw RuntimeFailure{errorCodeFromErrno(err), err}; }

void WorkFile::openNamed(int extraFlags) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extraFlags, 0644);
    if (fd_ < 0) fail(errno);
    // Only a regular file: a FIFO, device or folder put in its place is
    // refused, never read or written.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        closeDescriptor();
        throw RuntimeFailure{error::kPathFileAccess};
    }
}

void WorkFile::open() {
    if (faults_) faults_->check(FaultPlace::WorkFile);
    if (fd_ >= 0) return;
    if (private_) {
        // A file without a name; where the file system cannot make one, a
        // named one that loses its name at once.
        fd_ = ::open(path_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            std::string name = (path_ / "zanto-work-XXXXXX").string();
            fd_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd_ < 0) fail(errno);
            ::unlink(name.c_str());
        }
    } else {
        openNamed(0);
    }
    ++opens_;
    unmapWindow();
    writeBuffer_.clear();
}

void WorkFile::recreate() {
    close();
    if (faults_) faults_->check(FaultPlace::WorkFile);
    if (private_) {
        open();
        // Emptied only when it holds something: a file cut to nothing is
        // written to the disk in full when it is closed, which a scratch file
        // never needs.
        struct stat st {};
        if (::fstat(fd_, &st) != 0) fail(errno);
        if (st.st_size > 0 && ::ftruncate(fd_, 0) != 0) fail(errno);
        return;
    }
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) fail(errno);
    openNamed(O_TRUNC);
    ++opens_;
    unmapWindow();
    writeBuffer_.clear();
}

void WorkFile::removeFile() {
    close();
    if (faults_) faults_->check(FaultPlace::WorkFile);
    if (private_) {
        if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) fail(errno);
        return;
    }
    // Only the name goes: whatever it names is never emptied through it.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) fail(errno);
}

void WorkFile::closeDescriptor() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unmapWindow();
}

void WorkFile::close() {
    if (fd_ < 0) return;
    // A failed flush keeps the file open and the records pending, so that the
    // recovery's retry of close() writes them after all.
    flushWrites();
    // A private file stays open: its data has no name to come back by.
    if (private_) {
        unmapWindow();
        return;
    }
    int fd = fd_;
    fd_ = -1;
    unmapWindow();
    if (::close(fd) != 0) fail(errno);
}

void WorkFile::flushWrites() {
    if (writeBuffer_.empty()) return;
    const std::uint8_t* p = writeBuffer_.data();
    std::size_t left = writeBuffer_.size();
    long long offset = writeStart_;
    while (left > 0) {
        ssize_t n = ::pwrite(fd_, p, left, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);  // the buffer stays whole: writing it again is harmless
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        offset += n;
    }
    writeBuffer_.clear();
}

const std::uint8_t* WorkFile::recordAt(long long record) {
    // The common case: the record lies in the window already mapped.
    long long offset = (record - 1) * kRecordLength;
    if (window_ && record >= 1 && writeBuffer_.empty() && (!faults_ || faults_->idle()) && offset >= windowStart_ &&
        offset + kRecordLength <= windowStart_ + windowLength_)
        return window_ + (offset - windowStart_);
    return recordAtSlow(record);
}

const std::uint8_t* WorkFile::recordAtSlow(long long record) {
    if (record < 1) throw RuntimeFailure{error::kBadFileNumber};
    if (fd_ < 0) open();
    if (faults_) faults_->check(FaultPlace::WorkFileRead);
    if (!writeBuffer_.empty()) flushWrites();
    long long offset = (record - 1) * kRecordLength;
    if (offset < windowStart_ || offset + kRecordLength > windowStart_ + windowLength_) mapWindow(offset);
    return window_ + (offset - windowStart_);
}

// Maps the part of the file from the record on: reading through a small
// moving window costs no copy and keeps the memory in use the same whatever
// the size of the file.
void WorkFile::mapWindow(long long offset) {
    unmapWindow();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno);
    if (offset + kRecordLength > st.st_size) throw RuntimeFailure{error::kInputPastEnd};
    long long start = offset - offset % kWindow;
    long long length = std::min<long long>(kWindow, st.st_size - start);
    void* p = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, fd_, start);
    if (p == MAP_FAILED) fail(errno);
    ::madvise(p, static_cast<std::size_t>(length), MADV_SEQUENTIAL | MADV_WILLNEED);
    window_ = static_cast<const std::uint8_t*>(p);
    mappedLength_ = length;
    windowStart_ = start;
    // Only whole records count: a record cut off by the end of the file
    // cannot be read.
    windowLength_ = length - length % kRecordLength;
    if (offset + kRecordLength > windowStart_ + windowLength_) throw RuntimeFailure{error::kInputPastEnd};
}

void WorkFile::unmapWindow() {
    if (window_) ::munmap(const_cast<std::uint8_t*>(window_), static_cast<std::size_t>(mappedLength_));
    window_ = nullptr;
    windowStart_ = 0;
    windowLength_ = 0;
}

CodeModule WorkFile::read(long long record) {
    CodeModule m;
    read(record, m);
    return m;
}

void WorkFile::read(long long record, CodeModule& into) { decodeRecordAt(recordAt(record), into); }

ModuleSizes WorkFile::readSizes(long long record) { return decodeSizesAt(recordAt(record)); }

void WorkFile::write(long long record, const CodeModule& module) {
    if (record < 1) throw RuntimeFailure{error::kBadFileNumber};
    if (fd_ < 0) open();
    if (faults_) faults_->check(FaultPlace::WorkFileWrite);
    RecordBytes r = encodeRecord(module);
    long long offset = (record - 1) * kRecordLength;
    unmapWindow();
    if (!writeBuffer_.empty() && offset != writeStart_ + static_cast<long long>(writeBuffer_.size())) flushWrites();
    // Flush before taking the record, so that a retried write never adds it twice.
    if (writeBuffer_.size() + kRecordLength > kBlock) flushWrites();
    if (writeBuffer_.empty()) writeStart_ = offset;
    writeBuffer_.insert(writeBuffer_.end(), r.begin(), r.end());
}

void WorkFile::writeRecords(long long first, const std::uint8_t* records, std::size_t count) {
    if (first < 1) throw RuntimeFailure{error::kBadFileNumber};
    const std::uint8_t* p = records;
    std::size_t left = count * kRecordLength;
    long long offset = (first - 1) * kRecordLength;
    while (left > 0) {
        ssize_t n = ::pwrite(fd_, p, left, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        offset += n;
    }
}

long long WorkFile::recordsInFile() {
    if (fd_ >= 0) {
        flushWrites();
        struct stat st {};
        if (::fstat(fd_, &st) != 0) fail(errno);
        return st.st_size / kRecordLength;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(path_, ec);
    return ec ? 0 : static_cast<long long>(size) / kRecordLength;
}

long long WorkFile::recordsToWalk(long long count) {
    if (fd_ < 0) open();
    if (faults_) faults_->check(FaultPlace::WorkFileRead);
    flushWrites();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno);
    return std::min(count, static_cast<long long>(st.st_size) / kRecordLength);
}

template <typename Walk>
long long WorkFile::walkMapped(long long count, bool wholeOrNothing, Walk&& walk) {
    if (count <= 0) return 0;
    const long long records = recordsToWalk(count);
    if (wholeOrNothing && records < count) throw RuntimeFailure{error::kInputPastEnd};
    if (records == 0) return 0;
    const long long bytes = records * kRecordLength;
    void* p = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) fail(errno);
    struct Unmap {
        void* p;
        std::size_t length;
        ~Unmap() { ::munmap(p, length); }
    } unmap{p, static_cast<std::size_t>(bytes)};
    ::madvise(p, static_cast<std::size_t>(bytes), MADV_SEQUENTIAL);
    // A window at a time, each let go once it is walked, so that the memory
    // in use stays the same whatever the size of the file.
    const auto* base = static_cast<const std::uint8_t*>(p);
    for (long long from = 0; from < bytes; from += kWindow) {
        const long long length = std::min(kWindow, bytes - from);
        walk(base + from, from / kRecordLength, length / kRecordLength);
        ::madvise(const_cast<std::uint8_t*>(base + from), static_cast<std::size_t>(length), MADV_DONTNEED);
    }
    return records;
}

void WorkFile::sumSizes(long long count, SizeSums& sums) {
    // Nothing is added unless every record is there.
    bool quick = true;
    walkMapped(count, true, [&](const std::uint8_t* records, long long, long long n) {
        addSizes(records, static_cast<std::size_t>(n), sums, quick);
    });
}

void WorkFile::forEachRecord(long long count, const std::function<void(long long, const CodeModule&)>& visit) {
    CodeModule module;  // one for all records: the name keeps its storage
    const long long walked = walkMapped(count, false, [&](const std::uint8_t* records, long long first, long long n) {
        for (long long i = 0; i < n; ++i) {
            decodeRecordAt(records + i * kRecordLength, module);
            visit(first + i + 1, module);
        }
    });
    if (walked < count) throw RuntimeFailure{error::kInputPastEnd};
}

namespace {

// Reads of records through their own copies, which any thread can make at
// once: nothing but the descriptor is shared.
class PositionalReads : public SharedModuleReads {
public:
    explicit PositionalReads(int fd) : fd_(fd) {}
    void readRuns(long long first, long long count, const float* kind,
                  const std::function<void(std::span<const ModuleView>)>& visit) const override {
        constexpr long long kPiece = 256;  // records copied at a time (16 KiB)
        std::uint8_t bytes[kPiece * kRecordLength];
        ModuleView run[kPiece];
        for (long long done = 0; done < count;) {
            const long long n = std::min(kPiece, count - done);
            readExactly(bytes, static_cast<std::size_t>(n * kRecordLength), (first - 1 + done) * kRecordLength);
            // The records wanted are picked first and then decoded: a branch
            // on the kinds, which come in no order, would often miss.
            int wanted[kPiece];
            std::size_t viewed = 0;
            for (int i = 0; i < n; ++i) {
                wanted[viewed] = i;
                viewed += !kind || singleValue(bytes + i * kRecordLength) == *kind;
            }
            for (std::size_t w = 0; w < viewed; ++w) {
                const std::uint8_t* record = bytes + wanted[w] * kRecordLength;
                const ModuleSizes m = decodeSizesAt(record);
                run[w] = ModuleView{first + done + wanted[w],
                                    m.kind,
                                    std::string_view(reinterpret_cast<const char*>(record + kNameOffset), kNameLength),
                                    m.value1,
                                    m.value2,
                                    m.value3,
                                    m.value4};
            }
            if (viewed > 0) visit(std::span<const ModuleView>(run, viewed));
            done += n;
        }
    }

private:
    void readExactly(std::uint8_t* into, std::size_t length, long long offset) const {
        while (length > 0) {
            const ssize_t n = ::pread(fd_, into, length, offset);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw RuntimeFailure{errorCodeFromErrno(errno), errno};
            }
            if (n == 0) throw RuntimeFailure{error::kInputPastEnd};  // the file became shorter
            into += n;
            length -= static_cast<std::size_t>(n);
            offset += n;
        }
    }

    int fd_;
};

}  // namespace

void WorkFile::withSharedReads(long long count,
                               const std::function<void(const SharedModuleReads&, long long held)>& walk) {
    if (count <= 0) return;
    const long long held = recordsToWalk(count);
    if (held > 0) walk(PositionalReads(fd_), held);
    if (held < count) throw RuntimeFailure{error::kInputPastEnd};
}

void WorkFileSource::sumSizes(long long count, SizeSums& sums) {
    file_.open();
    file_.sumSizes(count, sums);
    file_.close();
}

void WorkFileSource::forEachModule(long long count, const std::function<void(long long, const CodeModule&)>& visit) {
    file_.open();
    file_.forEachRecord(count, visit);
    file_.close();
}

bool WorkFileSource::withSharedReads(long long count,
                                     const std::function<void(const SharedModuleReads&, long long held)>& walk) {
    file_.open();
    file_.withSharedReads(count, walk);
    file_.close();
    return true;
}

}  // namespace zanto
