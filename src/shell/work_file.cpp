/*
 * Keeps CodeModule records of fixed length in a file, their numbers in the eight-byte MBF form.
 * Records are numbered from 1, and read() and write() open the file when it is closed. Writes
 * gather in a buffer holding one run of adjacent records, and reads are served from a block read
 * ahead. A write empties the read block and a read first flushes the pending run, so a read sees
 * the records just written. A disk error in a write can therefore surface in a later read, write,
 * count or close.
 */
#include "shell/work_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/errors.h"
#include "shell/faults.h"

namespace zanto {

namespace {
constexpr std::size_t kBlock = 64 * 1024;
// Record layout: kind at 0, name at 8 to 23, four values from 24 on, eight bytes for each number.
constexpr int kNameOffset = 8;
constexpr int kNameLength = 16;
constexpr int kValueOffset = 24;
}  // namespace

// Byte 7 holds the exponent with bias 129, where 0 means the value zero; bytes 0 to 6 hold the
// mantissa, low byte first, with the sign in its top bit. 1.0 gives exponent 129 and a zero
// mantissa; -1.0 differs only in byte 6, which is 0x80. NaN and magnitudes below 2^-128 become
// zero, while 2^127 and above throw.
std::array<std::uint8_t, 8> encodeMbf(double value) {
    std::array<std::uint8_t, 8> out{};
    if (value == 0 || std::isnan(value)) return out;
    if (std::isinf(value)) throw RuntimeFailure{6};
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    bool negative = bits >> 63;
    int ieeeExponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    if (ieeeExponent == 0) return out;  // subnormal doubles are far below 2^-128
    int exponent = ieeeExponent - 1023 + 129;
    if (exponent <= 0) return out;
    if (exponent > 255) throw RuntimeFailure{6};
    std::uint64_t mantissa = fraction << 3;  // 55 bits
    if (negative) mantissa |= 1ULL << 55;
    for (int i = 0; i < 7; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    out[7] = static_cast<std::uint8_t>(exponent);
    return out;
}

// The three lowest mantissa bits have no room in a double and are dropped; encodeMbf leaves them
// zero, so its output comes back exactly. Exponents 1 to 255 become IEEE exponents 895 to 1149,
// which are normal numbers.
double decodeMbf(const std::uint8_t* bytes) {
    int exponent = bytes[7];
    if (exponent == 0) return 0.0;
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 7; ++i) mantissa |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    bool negative = (mantissa >> 55) & 1;
    std::uint64_t fraction = (mantissa & ((1ULL << 55) - 1)) >> 3;
    std::uint64_t ieeeExponent = static_cast<std::uint64_t>(exponent - 129 + 1023);
    std::uint64_t bits = (negative ? 1ULL << 63 : 0) | (ieeeExponent << 52) | fraction;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

RecordBytes encodeRecord(const CodeModule& m) {
    RecordBytes r{};
    auto put = [&](int offset, float v) {
        auto b = encodeMbf(static_cast<double>(v));
        std::memcpy(r.data() + offset, b.data(), 8);
    };
    put(0, m.kind);
    // A longer name is cut and a shorter one padded, so decodeRecord gives names back with their
    // trailing spaces.
    std::string name = m.name.substr(0, kNameLength);
    name.resize(kNameLength, ' ');
    std::memcpy(r.data() + kNameOffset, name.data(), kNameLength);
    put(kValueOffset, m.value1);
    put(kValueOffset + 8, m.value2);
    put(kValueOffset + 16, m.value3);
    put(kValueOffset + 24, m.value4);
    return r;
}

CodeModule decodeRecord(const RecordBytes& r) {
    auto get = [&](int offset) {
        double d = decodeMbf(r.data() + offset);
        // Values are held as single precision; a value past the single range
        // cannot be held and is an overflow.
        if (std::fabs(d) > 3.4028234663852886e38) throw RuntimeFailure{6};
        return static_cast<float>(d);
    };
    CodeModule m;
    m.kind = get(0);
    m.name.assign(reinterpret_cast<const char*>(r.data() + kNameOffset), kNameLength);
    m.value1 = get(kValueOffset);
    m.value2 = get(kValueOffset + 8);
    m.value3 = get(kValueOffset + 16);
    m.value4 = get(kValueOffset + 24);
    return m;
}

WorkFile::WorkFile(std::filesystem::path path, FaultPlan* faults)
    : path_(std::move(path)), faults_(faults) {}

WorkFile::~WorkFile() {
    try {
        close();
    } catch (...) {
        // The descriptor is still open here only when the flush failed; the pending records are
        // then lost.
        if (fd_ >= 0) ::close(fd_);
    }
}

void WorkFile::fail(int err) { throw RuntimeFailure{errorCodeFromErrno(err)}; }

void WorkFile::open() {
    if (faults_) faults_->check(FaultPlace::WorkFile);
    if (fd_ >= 0) return;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) fail(errno);
    ++opens_;
    readBuffer_.clear();
    writeBuffer_.clear();
}

void WorkFile::recreate() {
    close();
    if (faults_) faults_->check(FaultPlace::WorkFile);
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) fail(errno);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) fail(errno);
    ++opens_;
    readBuffer_.clear();
    writeBuffer_.clear();
}

void WorkFile::removeFile() {
    close();
    if (faults_) faults_->check(FaultPlace::WorkFile);
    // Creating the file first lets the unlink below succeed even when there was none.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail(errno);
    ::close(fd);
    if (::unlink(path_.c_str()) != 0) fail(errno);
}

void WorkFile::close() {
    if (fd_ < 0) return;
    // A failed flush keeps the file open and the records pending, so that the
    // recovery's retry of close() writes them after all.
    flushWrites();
    int fd = fd_;
    // Cleared before ::close, so a failed close is not repeated on a number the system may have
    // given to another file.
    fd_ = -1;
    readBuffer_.clear();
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

CodeModule WorkFile::read(long long record) {
    if (record < 1) throw RuntimeFailure{52};
    if (fd_ < 0) open();
    if (faults_) faults_->check(FaultPlace::WorkFileRead);
    flushWrites();
    long long offset = (record - 1) * kRecordLength;
    // An emptied buffer never covers a record, so it leads to a fresh block. The block starts at
    // the record asked for: reading upward is served from memory, a step back below readStart_
    // reads again.
    if (offset < readStart_ || offset + kRecordLength > readStart_ + static_cast<long long>(readBuffer_.size())) {
        readBuffer_.resize(kBlock);
        long long got = 0;
        while (got < static_cast<long long>(kBlock)) {
            ssize_t n = ::pread(fd_, readBuffer_.data() + got, kBlock - got, offset + got);
            if (n < 0) {
                if (errno == EINTR) continue;
                int err = errno;
                readBuffer_.clear();
                fail(err);
            }
            if (n == 0) break;
            got += n;
        }
        readBuffer_.resize(static_cast<std::size_t>(got));
        readStart_ = offset;
        // The file ends before or inside this record.
        if (got < kRecordLength) throw RuntimeFailure{62};
    }
    RecordBytes r;
    std::memcpy(r.data(), readBuffer_.data() + (offset - readStart_), kRecordLength);
    return decodeRecord(r);
}

void WorkFile::write(long long record, const CodeModule& module) {
    if (record < 1) throw RuntimeFailure{52};
    if (fd_ < 0) open();
    if (faults_) faults_->check(FaultPlace::WorkFileWrite);
    RecordBytes r = encodeRecord(module);
    long long offset = (record - 1) * kRecordLength;
    readBuffer_.clear();
    // Only the record right after the run may join it: after 4 and 5, record 6 is appended, while
    // 7 or a second 5 flushes first and starts a new run.
    if (!writeBuffer_.empty() &&
        offset != writeStart_ + static_cast<long long>(writeBuffer_.size()))
        flushWrites();
    // Flush before taking the record, so that a retried write never adds it twice.
    if (writeBuffer_.size() + kRecordLength > kBlock) flushWrites();
    if (writeBuffer_.empty()) writeStart_ = offset;
    writeBuffer_.insert(writeBuffer_.end(), r.begin(), r.end());
}

// Pending records are flushed so that they count. An incomplete record at the end does not, and a
// closed file that is missing gives 0 without being created.
long long WorkFile::recordsInFile() {
    if (fd_ >= 0) {
        flushWrites();
        struct stat st{};
        if (::fstat(fd_, &st) != 0) fail(errno);
        return st.st_size / kRecordLength;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(path_, ec);
    return ec ? 0 : static_cast<long long>(size) / kRecordLength;
}

}  // namespace zanto
