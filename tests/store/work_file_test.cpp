#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/resource.h>

#include "scenario.h"
#include "core/errors.h"
#include "store/session_lock.h"
#include "store/work_file.h"

using namespace zanto;

namespace {
std::string hex(const std::array<std::uint8_t, 8>& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (auto v : b) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}
}  // namespace

TEST(Mbf, ExactBytes) {
    struct Case {
        double value;
        const char* bytes;
    };
    const Case cases[] = {
        {0.0, "0000000000000000"},
        {1.0, "0000000000000081"},
        {2.0, "0000000000000082"},
        {-1.0, "0000000000008081"},
        {0.5, "0000000000000080"},
        {10000000.0, "0000000080961898"},
        {3.0, "0000000000004082"},
        {std::ldexp(1.0, -129), "0000000000000000"},
        {std::ldexp(1.0, -128), "0000000000000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(encodeMbf(c.value)), c.bytes) << c.value;
}

TEST(Mbf, RoundTripsSingleValues) {
    for (float v : {1.0f, -2.5f, 0.1f, 1234567.0f, 3.312f, 1e-30f, -9999999.0f, 0.941f}) {
        auto b = encodeMbf(v);
        EXPECT_EQ(static_cast<float>(decodeMbf(b.data())), v);
    }
}

// An exponent byte of zero is the value zero: the other bytes, the sign
// among them, count for nothing.
TEST(Mbf, AZeroExponentIsZeroWhateverTheOtherBytes) {
    for (std::array<std::uint8_t, 8> b :
         {std::array<std::uint8_t, 8>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x00},
          std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}}) {
        const double v = decodeMbf(b.data());
        EXPECT_EQ(v, 0.0);
        EXPECT_FALSE(std::signbit(v));
    }
}

TEST(Mbf, TooLargeIsAnOverflow) {
    try {
        encodeMbf(std::ldexp(1.0, 130));
        FAIL() << "no failure";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.code, 6);
    }
}

// A record holds each single as encodeMbf gives it for the same value as a
// double, overflow included, whatever the bits of the single.
TEST(Mbf, RecordValuesAreTheDoubleEncoding) {
    std::vector<float> values = {
        0.0f,     -0.0f,           1.0f,     -1.0f,   1e-40f,   -1e-45f,  0x1p-126f, 0x1p-127f, 0x1.fffffep125f,
        0x1p126f, 0x1.fffffep126f, 0x1p127f, FLT_MAX, -FLT_MAX, INFINITY, NAN};
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t bits = random();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    auto encoded = [](auto encode) -> std::string {
        try {
            return encode();
        } catch (const RuntimeFailure& f) {
            return "error " + std::to_string(f.code);
        }
    };
    for (float v : values) {
        const std::string viaDouble = encoded([&] { return hex(encodeMbf(static_cast<double>(v))); });
        const std::string inRecord = encoded([&] {
            RecordBytes r = encodeRecord(CodeModule{0, "", 0, 0, v, 0});
            std::array<std::uint8_t, 8> field;
            std::memcpy(field.data(), r.data() + 40, 8);
            return hex(field);
        });
        EXPECT_EQ(inRecord, viaDouble) << v;
    }
}

TEST(WorkFileRecords, LayoutNamePaddingAndZeroTail) {
    CodeModule m{1, "ABC", 8000, 10000, 14000, 10333.333f};
    RecordBytes r = encodeRecord(m);
    EXPECT_EQ(r[7], 0x81);  // kind 1
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 8), 16), "ABC             ");
    for (int i = 56; i < 64; ++i) EXPECT_EQ(r[i], 0) << i;
    CodeModule back = decodeRecord(r);
    EXPECT_EQ(back.kind, 1);
    EXPECT_EQ(back.name, "ABC             ");
    EXPECT_EQ(back.value1, 8000);
    EXPECT_EQ(back.value3, 14000);
    EXPECT_EQ(back.value4, 10333.333f);

    CodeModule longName{2, "A NAME LONGER THAN SIXTEEN", 1, 2, 3, 4};
    EXPECT_EQ(decodeRecord(encodeRecord(longName)).name, "A NAME LONGER TH");
}

TEST(WorkFileRecords, ReadsWritesAndRefusesShortFiles) {
    test::TempFolder folder;
    WorkFile file(folder.path() / "WORKLOC.CDE");
    file.recreate();
    for (int i = 1; i <= 3000; ++i) file.write(i, CodeModule{1, "M", 0, static_cast<float>(i), 0, 0});
    file.write(2, CodeModule{0, "GONE", 0, 0, 0, 0});
    EXPECT_EQ(file.read(2).kind, 0);
    EXPECT_EQ(file.read(2999).value2, 2999);
    EXPECT_EQ(file.recordsInFile(), 3000);
    file.close();

    file.open();
    EXPECT_EQ(file.read(1).value2, 1);
    try {
        file.read(3001);
        FAIL() << "read past the end";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.code, 62);
    }
    file.close();

    // A file cut inside a record: the last record cannot be read.
    std::filesystem::resize_file(folder.path() / "WORKLOC.CDE", 64 * 10 + 20);
    file.open();
    EXPECT_EQ(file.read(10).value2, 10);
    EXPECT_THROW(file.read(11), RuntimeFailure);
    file.close();

    file.removeFile();
    EXPECT_FALSE(folder.exists("WORKLOC.CDE"));
}

TEST(WorkFileRecords, GarbageRecordsDecodeWithoutCrashing) {
    test::TempFolder folder;
    std::string garbage;
    for (int i = 0; i < 64 * 8; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xFF);
    folder.write("WORKLOC.CDE", garbage);
    WorkFile file(folder.path() / "WORKLOC.CDE");
    file.open();
    for (int r = 1; r <= 8; ++r) {
        try {
            CodeModule m = file.read(r);
            EXPECT_EQ(m.name.size(), 16u);
        } catch (const RuntimeFailure& f) {
            EXPECT_EQ(f.code, 6);  // a value past the single range
        }
    }
}

TEST(WorkFileRecords, FailedCloseKeepsPendingRecordsForTheRetry) {
    test::TempFolder folder;
    WorkFile file(folder.path() / "WORKLOC.CDE");
    file.recreate();
    file.write(1, CodeModule{1, "ONE", 1, 2, 3, 2});
    file.write(2, CodeModule{2, "TWO", 10, 20, 30, 40});

    // Only half of the pending records fit under the file size limit.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = kRecordLength;
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed = false;
    try {
        file.close();
    } catch (const RuntimeFailure&) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);

    file.close();  // the retry
    file.open();
    EXPECT_EQ(file.recordsInFile(), 2);
    EXPECT_EQ(file.read(2).name, "TWO             ");
    EXPECT_EQ(file.read(2).value4, 40);
    file.close();
}

// The work file's name is never followed as a link: opening through one
// fails (a dangling one creates nothing), Restart's delete takes the name
// only and leaves what it named.
TEST(WorkFileLinks, ALinkIsNeverFollowed) {
    zanto::test::TempFolder folder;
    folder.write("victim", "precious");
    const std::filesystem::path work = folder.path() / "WORKLOC.CDE";
    std::filesystem::create_symlink("victim", work);
    zanto::WorkFile file(work);
    EXPECT_THROW(file.open(), zanto::RuntimeFailure);
    EXPECT_EQ(folder.read("victim"), "precious");
    file.removeFile();
    EXPECT_FALSE(std::filesystem::is_symlink(work));
    EXPECT_EQ(folder.read("victim"), "precious");

    // Making the file anew replaces the name, never what it named.
    std::filesystem::create_symlink("victim", work);
    file.recreate();
    file.write(1, zanto::CodeModule{1, "NEW", 1, 2, 3, 2});
    file.close();
    EXPECT_FALSE(std::filesystem::is_symlink(work));
    EXPECT_EQ(std::filesystem::file_size(work), 64u);
    EXPECT_EQ(folder.read("victim"), "precious");

    std::filesystem::remove(work);
    std::filesystem::create_symlink("nowhere", work);
    zanto::WorkFile dangling(work);
    EXPECT_THROW(dangling.open(), zanto::RuntimeFailure);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere"));
}

TEST(SessionLock, OneHolderAtATimeAndOnlyARegularFile) {
    using Outcome = zanto::SessionLock::Outcome;
    zanto::test::TempFolder folder;
    const std::filesystem::path work = folder.path() / "WORKLOC.CDE";
    zanto::SessionLock first = zanto::SessionLock::claim(work);
    ASSERT_EQ(first.outcome(), Outcome::Held);
    EXPECT_TRUE(std::filesystem::is_regular_file(work));
    // A second claim (its own open file) finds the lock taken, and who has it.
    zanto::SessionLock second = zanto::SessionLock::claim(work);
    EXPECT_EQ(second.outcome(), Outcome::TakenByOther);
    EXPECT_EQ(second.otherProcess(), static_cast<int>(::getpid()));
    EXPECT_EQ(second.refusal(work), "ZANTO is already running in this folder (process " + std::to_string(::getpid()) +
                                        "): " + folder.path().string());
    // The lock is the folder's: whatever becomes of the work file's name (made
    // anew, deleted as Restart does, removed by hand), nobody else gets in,
    // and a claim turned away creates no work file.
    zanto::WorkFile file(work);
    file.recreate();
    file.close();
    EXPECT_EQ(zanto::SessionLock::claim(work).outcome(), Outcome::TakenByOther);
    file.removeFile();
    ASSERT_FALSE(std::filesystem::exists(work));
    EXPECT_EQ(zanto::SessionLock::claim(work).outcome(), Outcome::TakenByOther);
    EXPECT_FALSE(std::filesystem::exists(work));

    zanto::test::TempFolder other;
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"a symbolic link", [](const std::filesystem::path& p) { std::filesystem::create_symlink("elsewhere", p); }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a FIFO", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); }},
    };
    for (const Case& c : cases) {
        const std::filesystem::path p = other.path() / (std::string("W-") + c.what);
        c.make(p);
        zanto::SessionLock lock = zanto::SessionLock::claim(p);
        EXPECT_EQ(lock.outcome(), Outcome::NotAFile) << c.what;
        EXPECT_NE(lock.refusal(p).find(std::string("is ") + c.what + ", not a work file"), std::string::npos)
            << lock.refusal(p);
    }
    zanto::SessionLock missing = zanto::SessionLock::claim(other.path() / "no-such-folder" / "WORKLOC.CDE");
    EXPECT_EQ(missing.outcome(), Outcome::CannotOpen);
    EXPECT_NE(missing.refusal(other.path() / "no-such-folder" / "WORKLOC.CDE").find("no-such-folder"),
              std::string::npos);
}

namespace {

// The sizes as records read one at a time give them: the reference for the
// walk over the mapped file.
SizeSums sizesOneByOne(WorkFile& file, long long count) {
    SizeSums sums;
    for (long long k = 1; k <= count; ++k) sums.add(file.readSizes(k));
    return sums;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A record with the eight bytes of a field set as they stand.
void setField(std::string& records, long long record, int offset, std::uint64_t raw) {
    for (int i = 0; i < 8; ++i)
        records[static_cast<std::size_t>((record - 1) * kRecordLength + offset + i)] =
            static_cast<char>(raw >> (8 * i));
}

}  // namespace

// Checks the walk over the first n records against the one-by-one reads.
void expectWalkAsReads(const std::string& records, std::initializer_list<long long> counts) {
    test::TempFolder folder;
    folder.write("WORKLOC.CDE", records);
    WorkFile file(folder.path() / "WORKLOC.CDE");
    for (long long n : counts) {
        const SizeSums expected = sizesOneByOne(file, n);
        SizeSums walked;
        file.sumSizes(n, walked);
        EXPECT_TRUE(sameBits(walked.size, expected.size)) << n << ": " << walked.size << " " << expected.size;
        EXPECT_TRUE(sameBits(walked.variance, expected.variance)) << n;
    }
    file.close();
}

// The walk must give the very doubles of the one-by-one reads. A mix of
// modules, where the order of the additions shows in the last bits, for
// counts that end anywhere within a group of records and past a mapped
// window; then bytes no save writes: kinds that only round to 1 or 2,
// values with more bits than a single holds, tiny, huge and negative
// values, garbage.
TEST(WorkFileSizes, WalkGivesTheSameSumsAsOneByOneReads) {
    std::mt19937_64 random(7);
    std::string mix;
    for (int k = 1; k <= 8192 + 1000; ++k) {
        const float kind = static_cast<float>(random() % 3);
        const float size = static_cast<float>(random() % 100000) / 7.0f;
        RecordBytes r = encodeRecord(CodeModule{kind, "M", size, static_cast<float>(random() % 1000) / 10.0f,
                                                size * 1.5f, static_cast<float>(random() % 1000) / 3.0f});
        mix.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    expectWalkAsReads(mix, {0, 1, 2, 3, 4, 5, 27, 8191, 8192, 8193, 8192 + 1000});

    constexpr std::uint64_t kOne = 0x8100000000000000, kTwo = 0x8200000000000000;
    const struct {
        std::uint64_t kind, value1, value3;
    } oddities[] = {
        {kOne | 1, 0x9000000000000000, 0x9380000000000000},             // 1 with a bit below the double
        {kOne | 0x10000000, 0x8F12345678ABCDEF, 0x9F00000000000001},    // rounds to 1 as a single
        {kTwo | 0x7FFFFFFFFF, 0x0123456789ABCDEF, 0x01FFFFFFFFFFFFFF},  // tiny: zero exponent, exponent 1
        {kOne, 0x8F80000000000000, 0x8E0F0F0F0F0F0F0F},                 // negative low size
        {0x0055555555555555, 0x9000000000000000, 0x9000000000000000},   // zero exponent: deleted
        {0x8240000000000000, 0x9000000000000000, 0x9000000000000000},   // 3: not counted
        {0x8180000000000000, 0x9000000000000000, 0x9000000000000000},   // -1: not counted
        {kTwo, 0xFF7FFFFFFFFFFFFF, 0x02FFFFFFFFFFFFFF},                 // the largest value, a subnormal single
        {0xDEADBEEFCAFEF00D, 0x1234567812345678, 0x8765432187654321},   // garbage
    };
    std::string odd = mix.substr(0, 64 * kRecordLength);
    long long k = 1;
    for (const auto& o : oddities) {
        setField(odd, k, 0, o.kind);
        setField(odd, k, 24, o.value1);
        setField(odd, k, 40, o.value3);
        k += 5;
    }
    expectWalkAsReads(odd, {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 17, 23, 29, 39, 64});
}

namespace {

// `count` records of the kind saves write: a mix of modules, or new modules
// of sizes so small that their singles are subnormal and a rounding shows
// in the sums.
std::string commonRecords(long long count, bool tiny) {
    std::mt19937_64 random(3);
    std::string records;
    for (long long k = 1; k <= count; ++k) {
        const float kind = tiny ? 1.0f : static_cast<float>(random() % 3);
        const float size = static_cast<float>(random() % 100000) / 7.0f;
        RecordBytes r = encodeRecord(CodeModule{kind, "M", size, static_cast<float>(random() % 1000) / 10.0f,
                                                size * 1.5f, static_cast<float>(random() % 1000) / 3.0f});
        records.append(reinterpret_cast<const char*>(r.data()), r.size());
        if (tiny) {
            setField(records, k, 24, 0x0300000000000000 + ((random() % 8) << 32));  // 2^-126 and a little
            setField(records, k, 40, 0x0440000000000000);
            setField(records, k, 48, 0x0320000000000000);
        }
    }
    return records;
}

}  // namespace

// One odd record among records of the common kind, in a group of four in the
// first mapped window, in one in the second window, and after the last group
// of four: the sums are still those of one-by-one reads. Some are walked as
// the common ones are (exponents 1 and 2, which round to subnormal singles;
// exponent 0 with fraction bits; exponent 255 where it does not count),
// others make the walk take the general way from where the window started.
TEST(WorkFileSizes, AnOddRecordAmongCommonOnesGivesTheSumsOfOneByOneReads) {
    constexpr std::uint64_t kOne = 0x8100000000000000, kTwo = 0x8200000000000000;
    struct Field {
        int offset;
        std::uint64_t raw;
    };
    const struct {
        const char* what;
        bool tiny;
        std::uint64_t kind;
        std::vector<Field> fields;
    } cases[] = {
        {"exponent 1: rounded down, ties to even down and up, rounded up",
         true,
         kOne,
         {{24, 0x0140000100000000}, {40, 0x0140000200000000}, {48, 0x0140000600000000}}},
        {"exponent 1: rounded up, and up to the next power of two",
         true,
         kOne,
         {{40, 0x0140000300000000}, {48, 0x017FFFFE00000000}}},
        {"exponent 2: ties to even, down and up", true, kOne, {{24, 0x0200000100000000}, {48, 0x0200000300000000}}},
        {"exponent 0 with fraction bits: zero", true, kOne, {{40, 0x0012345600000000}, {48, 0x007FFFFF00000000}}},
        {"a value with a half below the single", false, kOne, {{48, 0x9000000180000000}}},
        {"a kind with bits below the single that rounds to 1", false, 0x8100000010000000, {}},
        {"a kind just below 2 that rounds to it", false, 0x817FFFFFF0000000, {}},
        {"a negative value", false, kTwo, {{32, 0x8A90000000000000}}},
        {"exponent 255 in a value that counts", false, kTwo, {{40, 0xFF12345600000000}}},
        {"exponent 255 in value2 of a new module, which it does not use", false, kOne, {{32, 0xFF00000000000000}}},
        {"exponent 255 in a deleted record", false, 0, {{24, 0xFF7FFFFF00000000}, {48, 0xFF00000000000000}}},
    };
    constexpr long long kWindowRecords = 512 * 1024 / kRecordLength;
    constexpr long long kCount = kWindowRecords + 13;
    for (const auto& c : cases) {
        const std::string common = commonRecords(kCount, c.tiny);
        for (long long at : {3LL, kWindowRecords + 2, kCount}) {
            SCOPED_TRACE(std::string(c.what) + ", record " + std::to_string(at));
            std::string records = common;
            setField(records, at, 0, c.kind);
            for (const Field& f : c.fields) setField(records, at, f.offset, f.raw);
            expectWalkAsReads(records, {kCount});
        }
    }
}

TEST(WorkFileSizes, WalkAddsToWhatTheSumsHeld) {
    test::TempFolder folder;
    WorkFile file(folder.path() / "WORKLOC.CDE");
    file.recreate();
    for (int i = 1; i <= 9; ++i) file.write(i, CodeModule{2, "M", 1000.0f / i, 10, 20, 30});
    SizeSums twice;
    file.sumSizes(9, twice);
    file.sumSizes(9, twice);
    SizeSums reference = sizesOneByOne(file, 9);
    for (long long r = 1; r <= 9; ++r) reference.add(file.readSizes(r));
    EXPECT_TRUE(sameBits(twice.size, reference.size));
    EXPECT_TRUE(sameBits(twice.variance, reference.variance));
    file.close();
}

TEST(WorkFileSizes, ShortFileAddsNothingAndIsInputPastEnd) {
    test::TempFolder folder;
    WorkFile file(folder.path() / "WORKLOC.CDE");
    file.recreate();
    for (int i = 1; i <= 5; ++i) file.write(i, CodeModule{1, "M", 1, 2, 3, 2});
    SizeSums sums;
    try {
        file.sumSizes(6, sums);
        ADD_FAILURE() << "no failure";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.code, 62);
    }
    EXPECT_EQ(sums.size, 0);
    file.sumSizes(5, sums);  // the pending records were written for the walk
    EXPECT_EQ(sums.size, 10);
    file.close();
}

// The walk over the mapped file hands over what reads give, record after
// record past a mapped window; a file too short still hands over the records
// it holds before it fails.
TEST(WorkFileRecords, WalkHandsOverWhatReadsGive) {
    test::TempFolder folder;
    WorkFile file(folder.path() / "WORKLOC.CDE");
    file.recreate();
    const long long count = 8192 + 7;
    for (long long k = 1; k <= count; ++k)
        file.write(
            k, CodeModule{static_cast<float>(k % 3), "M" + std::to_string(k), k / 7.0f, 1, 2, static_cast<float>(k)});
    std::vector<long long> seen;
    file.forEachRecord(count, [&](long long k, const CodeModule& m) {
        seen.push_back(k);
        const CodeModule r = file.read(k);
        EXPECT_TRUE(m.kind == r.kind && m.name == r.name && m.value1 == r.value1 && m.value4 == r.value4) << k;
    });
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<long long>(i) + 1);

    long long visited = 0;
    try {
        file.forEachRecord(count + 2, [&](long long, const CodeModule&) { ++visited; });
        ADD_FAILURE() << "no failure";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.code, 62);
    }
    EXPECT_EQ(visited, count);
    file.close();
}
