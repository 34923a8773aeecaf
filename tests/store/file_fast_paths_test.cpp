// The short cuts large session files take: numbers read where they stand in
// the reader's buffer, module lines built on the stack, records read into one
// module, and a load that copies only the old records past the loaded ones.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/code_module.h"
#include "core/numbers.h"
#include "store/file_layouts.h"
#include "store/line_format.h"
#include "store/file_descriptor.h"
#include "store/module_lines.h"
#include "fixtures.h"
#include "shell/session_file.h"
#include "scenario.h"
#include "core/errors.h"
#include "store/work_file.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::newModule;
using zanto::test::Scenario;

namespace {

// Items around the borders of the one-pass digits: nine and ten digits,
// blanks, signs, points, exponents, line ends of both kinds.
const char* const kNumbers =
    "0,7,42,999999999,9999999999,1000000000,123456789,1234567890,000000001,0000000001\r\n"
    "16777217,99999999,  12  ,-5,+7,1.5,.25,7.,1E+03,3d2,-0\r\n"
    "800,1000,1400,1033.333\n2000,10,20,30\r\n"
    "12345678901234567890,1e-45,  3  \r\n"
    "9";

ItemReader chunked(const std::string& bytes, std::size_t& at, std::size_t chunk) {
    return ItemReader(
        [&bytes, &at](char* buffer, std::size_t capacity) {
            std::size_t n = std::min(capacity, bytes.size() - at);
            bytes.copy(buffer, n, at);
            at += n;
            return n;
        },
        chunk);
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(FastNumbers, ValuesAreTheRulesWhateverTheChunks) {
    // The rule applied to each item as the general reader takes it.
    std::vector<float> expected;
    {
        ItemReader items{std::string_view(kNumbers)};
        std::string item;
        bool quoted;
        while (items.next(item, quoted)) expected.push_back(textToNumber(item));
    }
    ASSERT_EQ(expected.size(), 33u);
    const std::string bytes = kNumbers;
    for (std::size_t chunk : {0, 1, 2, 3, 5, 8, 9, 10, 11, 64 * 1024}) {
        std::size_t at = 0;
        ItemReader in = chunk == 0 ? ItemReader(std::string_view(bytes)) : chunked(bytes, at, chunk);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            float v = in.number();
            EXPECT_TRUE(sameBits(v, expected[i])) << "item " << i << " chunk " << chunk << ": " << v;
        }
        EXPECT_THROW(in.number(), FormatError) << chunk;
    }
}

TEST(FastNumbers, UnreadableItemsStayFormatErrors) {
    const std::string tooLong = std::string(kItemLimit + 1, '1') + ",1";
    for (const std::string& bytes : {std::string("\"5\",1"), std::string("12x,1"), std::string(",1"),
                                     std::string("1 2,1"), std::string("--1,1"), tooLong}) {
        for (std::size_t chunk : {0, 1, 4, 64 * 1024}) {
            std::size_t at = 0;
            ItemReader in = chunk == 0 ? ItemReader(std::string_view(bytes)) : chunked(bytes, at, chunk);
            EXPECT_THROW(in.number(), FormatError) << bytes.substr(0, 8) << " chunk " << chunk;
        }
    }
    const std::string longest = std::string(kItemLimit, '1') + ",2";
    ItemReader fits{std::string_view(longest)};
    EXPECT_EQ(fits.number(), textToNumber(std::string(kItemLimit, '1')));
    EXPECT_EQ(fits.number(), 2);
}

TEST(FastTexts, ReadingIntoAStringGivesTheSameTexts) {
    const std::string bytes = "\"ALPHA           \",\"a, b\" ,  plain  ,\"\",\"open\r\n\"last\"";
    ItemReader a{std::string_view(bytes)};
    ItemReader b{std::string_view(bytes)};
    std::string into = "left over from before";
    for (int i = 0; i < 6; ++i) {
        b.text(into);
        EXPECT_EQ(into, a.text()) << i;
    }
    EXPECT_THROW(b.text(into), FormatError);
}

TEST(ModuleLines, BuiltOnTheStackLikeTheLineBuilder) {
    const std::vector<CodeModule> modules = {
        newModule("ALPHA", 100, 200, 400),
        adaptedModule("BETA SIXTEEN CHR", 5000, 10, 20, 30),
        CodeModule{1, "A NAME LONGER THAN SIXTEEN", 0.5f, -1.25f, 12345678, 1e-7f},
        CodeModule{2, "say \"hi\"\r\nnow", 3.4028235e38f, -0.0f, 1 / 3.0f, 9999999},
        CodeModule{0, "", 0, 0, 0, 0},
    };
    std::string all = "head\r\n";
    std::string expected = all;
    for (const CodeModule& m : modules) {
        std::string name = m.name.substr(0, 16);
        name.resize(16, ' ');
        std::string line = LineBuilder()
                               .number(m.kind)
                               .text(name)
                               .number(m.value1)
                               .number(m.value2)
                               .number(m.value3)
                               .number(m.value4)
                               .finish();
        EXPECT_EQ(moduleLine(m), line);
        appendModuleLine(all, m);
        expected += line;
    }
    EXPECT_EQ(all, expected);
    EXPECT_NE(all.find("\r\n2,\"say 'hi'  now   \",3.402824E+38,0,.3333333,9999999\r\n"), std::string::npos);
}

TEST(WorkFileReadInto, GivesWhatReadGives) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("LONGER NAME HERE", 1, 2, 3), adaptedModule("B", 4, 5, 6, 7), newModule("", 8, 9, 10)});
    WorkFile file(s.folder.path() / "WORKLOC.CDE");
    CodeModule into{9, "left over", 9, 9, 9, 9};
    for (long long k = 1; k <= 3; ++k) {
        CodeModule m = file.read(k);
        file.read(k, into);
        EXPECT_EQ(into.kind, m.kind) << k;
        EXPECT_EQ(into.name, m.name) << k;
        EXPECT_EQ(into.value1, m.value1) << k;
        EXPECT_EQ(into.value2, m.value2) << k;
        EXPECT_EQ(into.value3, m.value3) << k;
        EXPECT_EQ(into.value4, m.value4) << k;
    }
    try {
        file.read(4, into);
        ADD_FAILURE() << "read past the end";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.code, 62);
    }
    file.close();
}

namespace {

// A saved session of two modules, and the bytes of their records (values
// that the file's seven digits carry exactly).
struct TwoModuleFile {
    TwoModuleFile() {
        Scenario s;
        s.initialise();
        s.writeModules({newModule("NEW ONE", 100, 200, 300), adaptedModule("ADAPTED TWO", 5000, 10, 20, 30)});
        s.call({"TWO", "RETURN"}, [](Program& p) { saveSessionFile(p); });
        text = s.folder.read("TWO.RDF");
        records = s.folder.read("WORKLOC.CDE");
    }
    std::string text;
    std::string records;
};

void load(Scenario& s) {
    s.call({"RETURN"}, [](Program& p) { loadSessionFile(p); });
}

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(LoadedWorkFile, OldBytesPastTheLoadedRecordsAreNotCarriedOver) {
    TwoModuleFile two;
    ASSERT_EQ(two.records.size(), 128u);
    Scenario t;
    t.initialise();
    t.writeModules({newModule("OLD1", 1, 2, 3), newModule("OLD2", 4, 5, 6), adaptedModule("OLD3", 7, 8, 9, 10),
                    newModule("OLD4", 11, 12, 13)});
    // With a cut-off record at the end.
    std::string old = t.folder.read("WORKLOC.CDE") + "0123456789";
    t.folder.write("WORKLOC.CDE", old);
    const std::filesystem::path work = t.folder.path() / "WORKLOC.CDE";
    ::chmod(work.c_str(), 0640);
    t.folder.write("TWO.RDF", two.text);
    load(t);
    ASSERT_EQ(t.state().moduleCount, 2);
    EXPECT_EQ(t.folder.read("WORKLOC.CDE"), two.records);
    // The new file keeps the old one's permissions.
    EXPECT_EQ(modeOf(work), 0640u);
}

TEST(LoadedWorkFile, ShorterOrMissingWorkFilesHoldJustTheLoadedRecords) {
    TwoModuleFile two;
    for (bool missing : {false, true}) {
        Scenario t;
        t.initialise();
        t.writeModules({newModule("ONLY", 1, 2, 3)});
        const std::filesystem::path work = t.folder.path() / "WORKLOC.CDE";
        if (missing) std::filesystem::remove(work);
        t.folder.write("TWO.RDF", two.text);
        load(t);
        EXPECT_EQ(t.folder.read("WORKLOC.CDE"), two.records) << missing;
        if (missing) {
            mode_t mask = ::umask(0);
            ::umask(mask);
            EXPECT_EQ(modeOf(work), 0644u & ~mask);
        }
    }
}

namespace {

struct ReadBack {
    FileCheck check;
    std::vector<CodeModule> modules;
};

ReadBack readModules(const std::string& text, std::size_t chunk) {
    std::size_t at = 0;
    ItemReader in = chunk == 0 ? ItemReader(std::string_view(text)) : chunked(text, at, chunk);
    SessionState staged;
    ReadBack back;
    back.check = readSessionFile(in, staged, [&](long long, const CodeModule& m) { back.modules.push_back(m); });
    return back;
}

// Every way of reading a text gives what reading it one byte at a time
// gives, when no line is ever whole in the buffer.
void expectReadAsByteByByte(const std::string& text, FileCheck::Outcome check, std::size_t modules) {
    const ReadBack reference = readModules(text, 1);
    ASSERT_EQ(reference.check.outcome, check);
    ASSERT_EQ(reference.modules.size(), modules);
    for (std::size_t chunk : {0, 7, 13, 64, 64 * 1024}) {
        const ReadBack back = readModules(text, chunk);
        EXPECT_EQ(back.check.outcome, reference.check.outcome) << chunk;
        ASSERT_EQ(back.modules.size(), reference.modules.size()) << chunk;
        for (std::size_t i = 0; i < back.modules.size(); ++i) {
            const CodeModule& a = back.modules[i];
            const CodeModule& b = reference.modules[i];
            EXPECT_EQ(a.name, b.name) << i;
            EXPECT_TRUE(sameBits(a.kind, b.kind) && sameBits(a.value1, b.value1) && sameBits(a.value2, b.value2) &&
                        sameBits(a.value3, b.value3) && sameBits(a.value4, b.value4))
                << "module " << i << " chunk " << chunk;
        }
    }
}

}  // namespace

// Module lines as saves write them are read a whole line at a time; every
// other form goes through the item reader, and must come out the same.
TEST(ModuleLines, ReadWholeGiveWhatTheItemReaderGives) {
    const std::vector<std::string> lines = {
        "1,\"ALPHA           \",100,200,400,233.3333\r\n",
        "2,\"BETA            \",5000,10.5,20,30\r\n",
        "0,\"GONE            \",-5,-.25,.5,7.\r\n",
        "1,\"NINE DIGITS\",123456789,1234567890,999999999,0000000001\r\n",
        "0,\"LONG DIGITS\",12345678901234567,1.2345678901234567,3,4\r\n",
        "0,\"DIGITS\",123456789012345,1234567890123456,000000000000001,.000000000000001\r\n",
        "0,\"FORMS\",5.,-.5,-0,0.0\r\n",
        "2,\"EXPONENTS\",1E+03,3d2,1e-7,2.5E1\r\n",
        " 2 , \"SPACED\" , 5 , 6 , 7 , 8 \r\n",
        "1,\"a, b\",1,2,3,4\n",
        "1,\"TRAILING\"xx,1,2,3,4\r\n",
        "\r\n\r\n1,\"AFTER BLANK LINES\",1,2,3,4\r\n",
        "+1,\"PLUS\",+2,3,4,5\r\n",
        "1,\"" + std::string(80, 'N') + "\",1,2,3,4\r\n",
        "1,\"NO ROOM TO READ AHEAD AT ONCE, A LINE LONGER THAN THE BYTES LOOKED AT\",1,2,3,4\r\n",
        "1,\"SEVEN\",1,2,3,4,\r\n2,\"NEXT\",1,2,3,4\r\n",
        "1,\"LAST\",1,2,3,-0",
    };
    // The head of a saved session, with a count of module items.
    TwoModuleFile two;
    const std::size_t countLine = two.text.rfind("\r\n2\r\n");
    ASSERT_NE(countLine, std::string::npos);
    const std::string head = two.text.substr(0, countLine) + "\r\n";
    std::string text = head + std::to_string(lines.size() + 1) + "\r\n";
    for (const std::string& line : lines) text += line;
    expectReadAsByteByByte(text, FileCheck::Good, lines.size() + 1);

    // Items that are no numbers make a file damaged, however it is read.
    for (const char* odd : {"1.2.3", "--1", "1-2", ".", "1\"2", "1 2"}) {
        const std::string line = "1,\"ODD\"," + std::string(odd) + ",4,5,6\r\n";
        expectReadAsByteByByte(head + "2\r\n" + lines[0] + line + std::string(80, ' '), FileCheck::Damaged, 1);
    }
}

namespace {

// A session file read the two ways into work files: by the item reader
// alone, and with the bulk reader offered the module lines (which may leave
// them to the item reader). Both ways must give the same check and the same
// record bytes; `taken` says whether the bulk reader took the lines.
struct BothWays {
    FileCheck alone;
    FileCheck offered;
    std::string aloneRecords;
    std::string offeredRecords;
    bool taken = false;
};

BothWays readBothWays(const std::string& text) {
    test::TempFolder folder;
    folder.write("S.RDF", text);
    BothWays both;
    auto readInto = [&](const std::string& name, bool offer, FileCheck& check) {
        const std::filesystem::path data = folder.path() / "S.RDF";
        FileDescriptor fd(::open(data.c_str(), O_RDONLY | O_CLOEXEC));
        ItemReader in([&](char* buffer, std::size_t capacity) {
            return static_cast<std::size_t>(std::max<ssize_t>(0, ::read(fd.get(), buffer, capacity)));
        });
        WorkFile work(folder.path() / name);
        work.recreate();
        SessionState staged;
        std::function<bool(long long, long long)> storeAll;
        if (offer)
            storeAll = [&](long long offset, long long count) {
                both.taken = loadSavedModuleLines(fd.get(), offset, count, work);
                return both.taken;
            };
        check = readSessionFile(
            in, staged, [&](long long k, const CodeModule& m) { work.write(k, m); }, storeAll);
        work.close();
        return folder.read(name);
    };
    both.aloneRecords = readInto("ALONE.CDE", false, both.alone);
    both.offeredRecords = readInto("OFFERED.CDE", true, both.offered);
    return both;
}

void expectSameBothWays(const BothWays& both, const std::string& what) {
    EXPECT_EQ(both.offered.outcome, both.alone.outcome) << what;
    EXPECT_EQ(both.offered.reason(), both.alone.reason()) << what;
    if (both.alone == FileCheck::Good) {
        EXPECT_TRUE(both.offeredRecords == both.aloneRecords) << what;
    }
}

// The head of a saved session up to its module count.
std::string sessionHead() {
    TwoModuleFile two;
    const std::size_t countLine = two.text.rfind("\r\n2\r\n");
    return two.text.substr(0, countLine) + "\r\n";
}

std::string withModules(const std::string& head, long long count, const std::string& lines) {
    return head + std::to_string(count) + "\r\n" + lines;
}

}  // namespace

// Every number form a module line may hold in the saved form: the bulk
// reader takes the line and gives the bits the item reader gives.
TEST(BulkModuleLines, NumbersInTheSavedFormGiveTheItemReadersBits) {
    const char* const numbers[] = {
        "0",
        "-0",
        "0.0",
        "-0.000",
        ".5",
        "-.25",
        "5.",
        "-7.",
        "1",
        "9",
        "42",
        "1234567",
        "-1234567",
        "12345678",
        "123456789",
        "999999999",
        "16777216",
        "16777217",
        "16777219",
        "33554435",
        ".1",
        ".2",
        ".3",
        "1.166667",
        "34457.17",
        "233.3333",
        "8.333333",
        ".0000001",
        ".00000001",
        "0000001",
        "00000000001.5",
        "1234567.1234567",
        "9999999.9999999",
        "12345678.5",
        "1.23456789",
        "123456789012345",
        "1234567890.12345",
        ".000000000000000000001",
        "100000000000000",
        "1000000.00000000",
        "1.701412",
        "3.402823",
        "0.30000001",
        "2.5",
        "3.5",
        "-2.5",
        "4503599627370.49",
        "1.00000005960464",
    };
    const std::string head = sessionHead();
    std::string lines;
    long long count = 0;
    for (const char* n : numbers) {
        // Values no estimate takes go into deleted records, which may hold anything.
        const float v = textToNumber(n);
        const bool usable = v >= 0 && v <= kLargestModuleSize;
        for (const std::string& line :
             {(usable ? "1" : "0") + std::string(",\"N") + n + "\"," + n + ",2,3," + n + "\r\n",
              (usable ? "2" : "0") + std::string(",\"SIXTEEN BYTES...\",1,") + n + "," + n + ",4\r\n"}) {
            lines += line;
            ++count;
        }
    }
    // One line at a time, so that a difference names its number, then all.
    for (const char* n : numbers) {
        const std::string line = "0,\"ONE\"," + std::string(n) + "," + n + "," + n + "," + n + "\r\n";
        const BothWays both = readBothWays(withModules(head, 1, line));
        EXPECT_TRUE(both.taken) << n;
        expectSameBothWays(both, n);
    }
    const BothWays all = readBothWays(withModules(head, count, lines));
    ASSERT_EQ(all.alone, FileCheck::Good);
    EXPECT_TRUE(all.taken);
    expectSameBothWays(all, "all numbers");
}

// Lines in any other form, damaged files and files that end oddly: the bulk
// reader leaves the lines to the item reader, so the check (with its line)
// and the records are the item reader's.
TEST(BulkModuleLines, AnyOtherFormIsTheItemReadersToRead) {
    const std::string head = sessionHead();
    const std::string good = "1,\"ALPHA           \",100,200,400,233.3333\r\n";
    struct Case {
        long long count;
        std::string lines;
        bool taken;
        const char* what;
    } cases[] = {
        {2, good + good, true, "saved form"},
        {2, good + good + "garbage after the last line, \"never read", true, "whatever follows the lines"},
        {1, good + good, true, "more lines than the count"},
        {2, good + "1,\"ALPHA\",100,200,400,233.3333", false, "last line without its line end"},
        {2, good + "1,\"ALPHA\",100,200,400,233.3333\n", false, "line feed alone"},
        {2, good + "\r\n" + good, false, "a blank line"},
        {2, " " + good + good, false, "a leading blank"},
        {2, good + "1,\"ALPHA\",1E+03,200,400,2\r\n", false, "an exponent"},
        {2, good + "+1,\"ALPHA\",1,200,400,2\r\n", false, "a plus sign"},
        {2, good + "1,\"A, B\",1,200,400,2\r\n", true, "a comma in the name"},
        {2, good + "1,\"" + std::string(63, 'L') + "\",1,2,3,4\r\n", true, "a name of 63 bytes"},
        {2, good + "1,\"" + std::string(64, 'L') + "\",1,2,3,4\r\n", false, "a name of 64 bytes"},
        {2, good + "1,\"SPLIT\",1,2,\r\n3,4\r\n", false, "a line split in two"},
        {2, good + "1,\"TRAIL\"x,1,2,3,4\r\n", false, "bytes after the name's quote"},
        {2, good + "1,\"ALPHA\",1,2,3,4,\r\n", false, "a comma at the end"},
        {2, good + "1,\"ALPHA\",1,2,3,1234567890123456\r\n", false, "sixteen significant digits"},
        {2, good + "1,\"ALPHA\",1,2,3,1.2.3\r\n", false, "two points"},
        {3, good + good, false, "fewer lines than the count"},
        {2, good + "3,\"ALPHA\",1,2,3,4\r\n", false, "a kind that does not exist"},
        {2, good + "1,\"ALPHA\",3E+38,2,3,4\r\n", false, "a value too large for a record"},
        {2, good + "1,\"ALPHA\",1,2,3,-4\r\n", false, "a size below zero"},
        {2, good + "2,\"ALPHA\",20000000000,2,3,4\r\n", false, "a size no estimate takes"},
        {2, good + "0,\"ALPHA\",20000000000,-2,3,4\r\n", true, "a deleted record holds anything"},
        {2, good + "1,\"ALPHA\",abc,2,3,4\r\n", false, "an item that is not a number"},
        {2, good + "1,\"ALPHA\",-,2,3,4\r\n", false, "a minus alone"},
    };
    for (const Case& c : cases) {
        const BothWays both = readBothWays(withModules(head, c.count, c.lines));
        EXPECT_EQ(both.taken, c.taken) << c.what << ": " << both.alone.reason();
        expectSameBothWays(both, c.what);
    }
    // The count line itself in other forms.
    expectSameBothWays(readBothWays(head + "2 \r\n" + good + good), "a blank after the count");
    expectSameBothWays(readBothWays(head + "2,\r\n" + good + good), "a comma after the count");
    expectSameBothWays(readBothWays(head + "2\n" + good + good), "a line feed after the count");
}

// A file large enough to be read in several parts, with one line out of the
// saved form at the start, at a part's border or at the end: each is left to
// the item reader, and a damaged line is named as the item reader names it.
TEST(BulkModuleLines, ManyPartsGiveTheItemReadersRecordsAndFaults) {
    const std::string head = sessionHead();
    std::vector<std::string> lines;
    const long long n = 120000;  // about 5 MiB: eight parts
    for (long long k = 1; k <= n; ++k) {
        const CodeModule m = k % 3 ? newModule("N" + std::to_string(k), static_cast<float>(k % 977) + 0.25f,
                                               static_cast<float>(k % 5003), static_cast<float>(k) / 7.0f)
                                   : adaptedModule("A" + std::to_string(k), static_cast<float>(k), 10.5f, 20, 33.3f);
        lines.push_back(moduleLine(m));
    }
    auto join = [&](long long count) {
        std::string text = withModules(head, count, "");
        for (const std::string& line : lines) text += line;
        return text;
    };
    const BothWays plain = readBothWays(join(n));
    ASSERT_EQ(plain.alone, FileCheck::Good);
    EXPECT_TRUE(plain.taken);
    expectSameBothWays(plain, "saved form");
    EXPECT_EQ(plain.offeredRecords.size(), static_cast<std::size_t>(n) * 64);
    // Fewer modules than lines: only the count is read.
    const BothWays part = readBothWays(join(n / 2 + 7));
    EXPECT_TRUE(part.taken);
    expectSameBothWays(part, "a count below the lines");

    const std::string original = lines[0];
    for (std::size_t at : {std::size_t{0}, lines.size() / 8, lines.size() / 2 + 1, lines.size() - 1}) {
        for (const char* odd : {" 1,\"ODD\",1,2,3,4\r\n", "1,\"ODD\",1E+03,2,3,4\r\n", "7,\"BAD\",1,2,3,4\r\n"}) {
            const std::string kept = lines[at];
            lines[at] = odd;
            const BothWays both = readBothWays(join(n));
            EXPECT_FALSE(both.taken) << at << " " << odd;
            expectSameBothWays(both, std::to_string(at) + " " + std::string(odd));
            lines[at] = kept;
        }
    }
    EXPECT_EQ(lines[0], original);
}

namespace {

// Module lines after a line end, as a file of their own; its descriptor.
struct LinesFile {
    zanto::test::TempFolder folder;
    FileDescriptor fd;
    explicit LinesFile(const std::string& lines) {
        folder.write("LINES.RDF", "HEAD\r\n" + lines);
        fd = FileDescriptor(::open((folder.path() / "LINES.RDF").c_str(), O_RDONLY));
    }
};

std::vector<CodeModule> manyOddModules(int n) {
    std::vector<CodeModule> modules;
    for (int k = 1; k <= n; ++k) {
        CodeModule m;
        m.kind = static_cast<float>(k % 5 == 0 ? 0 : 1 + k % 2);
        m.name = std::string(static_cast<std::size_t>(k % 20), static_cast<char>('A' + k % 26));
        m.value1 = static_cast<float>(k) * 1.25f;
        m.value2 = static_cast<float>(k % 101);
        m.value3 = static_cast<float>(k % 7) / 3;
        m.value4 = static_cast<float>(k) / 7;
        modules.push_back(m);
    }
    return modules;
}

}  // namespace

TEST(MappedModuleLines, GiveTheRecordsOfTheWorkFileFromAnyRecordOn) {
    // Enough lines for many pieces, and lines after the count that are no
    // module lines at all.
    const std::vector<CodeModule> modules = manyOddModules(3000);
    std::string lines;
    for (const CodeModule& m : modules) appendModuleLine(lines, m);
    LinesFile file(lines + "not a module line\r\n");
    auto mapped = MappedModuleLines::open(file.fd.get(), 4, 2990);
    ASSERT_TRUE(mapped);
    zanto::test::TempFolder work;
    WorkFile reference(work.path() / "W.CDE");
    reference.recreate();
    ASSERT_TRUE(loadSavedModuleLines(file.fd.get(), 4, 2990, reference));
    reference.close();
    WorkFileSource fromFile(reference);

    SizeSums a, b;
    mapped->sumSizes(2990, a);
    fromFile.sumSizes(2990, b);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.variance, b.variance);
    std::vector<CodeModule> walked, expected;
    mapped->forEachModule(2990, [&](long long, const CodeModule& m) { walked.push_back(m); });
    fromFile.forEachModule(2990, [&](long long, const CodeModule& m) { expected.push_back(m); });
    ASSERT_EQ(walked.size(), expected.size());
    for (std::size_t k = 0; k < walked.size(); ++k) {
        EXPECT_EQ(walked[k].name, expected[k].name) << k;
        EXPECT_TRUE(sameBits(walked[k].value4, expected[k].value4)) << k;
    }
    // Runs from records inside pieces, of one kind, to the last record.
    const float adapted = 2;
    mapped->withSharedReads(2990, [&](const SharedModuleReads& reads, long long held) {
        EXPECT_EQ(held, 2990);
        for (long long first : {1LL, 2LL, 777LL, 1500LL, 2990LL}) {
            long long next = first;
            reads.readRuns(first, 2991 - first, &adapted, [&](std::span<const ModuleView> run) {
                for (const ModuleView& v : run) {
                    const CodeModule& m = expected[static_cast<std::size_t>(v.record - 1)];
                    EXPECT_GE(v.record, next);
                    EXPECT_EQ(m.kind, 2);
                    EXPECT_EQ(std::string(v.name), m.name);
                    EXPECT_TRUE(sameBits(v.value1, m.value1) && sameBits(v.value3, m.value3)) << v.record;
                    next = v.record + 1;
                }
            });
        }
    });
    // More records than it holds: what it holds, then the end of the file.
    long long seen = 0;
    try {
        mapped->forEachModule(2991, [&](long long, const CodeModule&) { ++seen; });
        ADD_FAILURE() << "no failure";
    } catch (const RuntimeFailure& failure) {
        EXPECT_EQ(failure.code, error::kInputPastEnd);
    }
    EXPECT_EQ(seen, 2990);
}

TEST(MappedModuleLines, LeaveToTheItemReaderWhatTheyDoNotTake) {
    const std::string good = "1,\"A               \",10,20,30,20\r\n";
    struct Case {
        const char* what;
        std::string lines;
        long long count;
    };
    const Case cases[] = {
        {"fewer lines than the count", good + good, 3},
        {"a last line without its line end", good + "1,\"B\",1,2,3,4", 2},
        {"a number in another form", good + "1,\"B\",1E+03,2,3,4\r\n", 2},
        {"a kind no record has", good + "3,\"B\",1,2,3,4\r\n", 2},
        {"a module no estimate takes", good + "1,\"B\",-1,2,3,4\r\n", 2},
    };
    for (const Case& c : cases) {
        LinesFile file(c.lines);
        EXPECT_FALSE(MappedModuleLines::open(file.fd.get(), 4, c.count)) << c.what;
    }
    LinesFile file(good + good);
    EXPECT_TRUE(MappedModuleLines::open(file.fd.get(), 4, 2));
    EXPECT_FALSE(MappedModuleLines::open(file.fd.get(), 3, 2)) << "not at a line end";
}
