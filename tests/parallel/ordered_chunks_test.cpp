// Long lists made in chunks on several threads and handed out in record
// order: the helper itself, the work file's reads shared among threads, and
// the listing, which must print the same bytes whichever way it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "text/clock.h"
#include "text/printer.h"
#include "core/code_module.h"
#include "core/errors.h"
#include "parallel/ordered_chunks.h"
#include "sections/sections.h"
#include "store/work_file.h"
#include "scenario.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::newModule;

namespace {

// "first-last;" for each chunk, with a little work that varies from chunk
// to chunk, so that the workers finish out of order.
void describeChunk(long long first, long long n, std::string& text) {
    // The volatile counter keeps the loop from being optimised away. Its length is first % 7 times
    // 2000: chunks that start at 1, 6 and 11 spin 2000, 12000 and 8000 times.
    volatile unsigned spin = 0;
    for (long long i = 0; i < (first % 7) * 2000; ++i) spin = spin + 1;
    text += std::to_string(first) + "-" + std::to_string(first + n - 1) + ";";
}

// Builds the expected text on one thread with the same describeChunk the workers run. The last
// chunk is cut to what is left, so 6 by 5 gives "1-5;6-6;". A count of 0 gives an empty string,
// which the failure test needs when the very first chunk fails.
std::string chunksInOrder(long long count, long long chunk) {
    std::string text;
    for (long long first = 1; first <= count; first += chunk)
        describeChunk(first, std::min(chunk, count - first + 1), text);
    return text;
}

}  // namespace

TEST(FormatInOrder, EmitsEveryChunkOnceInRecordOrder) {
    // No records, a single short chunk, one exact chunk, one record over, then long lists with a
    // short last chunk: 1000 by 7 makes 143 chunks, the last of 6.
    const struct {
        long long count, chunk;
    } cases[] = {{0, 5}, {1, 5}, {5, 5}, {6, 5}, {1000, 7}, {100000, 64}, {3, 1}};
    for (const auto& c : cases) {
        std::string emitted;
        int emits = 0;
        // Adds to a plain string and a plain int without a lock, so the test counts on emit calls
        // that never overlap.
        formatInOrder(c.count, c.chunk, describeChunk, [&](std::string& text) {
            emitted += text;
            ++emits;
        });
        EXPECT_EQ(emitted, chunksInOrder(c.count, c.chunk)) << c.count << " by " << c.chunk;
        // The division rounds up: 6 by 5 gives (6 + 4) / 5 = 2. For a count of 0 it gives 0, so an
        // empty list must not reach the writer at all.
        EXPECT_EQ(emits, (c.count + c.chunk - 1) / c.chunk) << c.count << " by " << c.chunk;
    }
}

TEST(FormatInOrder, MakesOnlyAFewChunksAheadOfTheWriter) {
    std::atomic<long long> emitted{0};
    std::atomic<long long> mostAhead{0};
    std::mutex threadsLock;
    std::set<std::thread::id> threads;
    formatInOrder(
        200000, 10,
        [&](long long first, long long n, std::string& text) {
            // The chunk's index from 0, less the chunks already emitted. The chunk that starts at
            // record 241 has index 24; begun while nothing has been counted as emitted, it is 24
            // ahead, the most the test allows.
            const long long ahead = (first - 1) / 10 - emitted.load();
            long long most = mostAhead.load();
            // Raises the shared maximum without a lock. A failed exchange loads the current
            // maximum into most, so the loop goes on only while this thread's value is still the
            // larger.
            while (ahead > most && !mostAhead.compare_exchange_weak(most, ahead)) {
            }
            {
                // Several workers insert at once, and std::set does not allow that without a lock.
                std::lock_guard<std::mutex> lock(threadsLock);
                threads.insert(std::this_thread::get_id());
            }
            describeChunk(first, n, text);
        },
        [&](std::string&) { ++emitted; });
    EXPECT_EQ(emitted.load(), 20000);
    // Three chunks a worker, eight workers at most.
    EXPECT_LE(mostAhead.load(), 24);
    // With one processor, or when the number is unknown and reported as 0, a single worker is
    // accepted.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(threads.size(), 1u);
    }
    // Only the making callback records its thread, so this shows that the calling thread makes no
    // chunks itself.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(FormatInOrder, AFailureComesAfterTheChunksBeforeItAndStopsTheRest) {
    // Indexes among 1000 chunks: the first, the second, one in the middle and the last.
    for (long long failing : {0LL, 1LL, 57LL, 999LL}) {
        // In the making of a chunk.
        std::string emitted;
        EXPECT_THROW(formatInOrder(
                         10000, 10,
                         [&](long long first, long long n, std::string& text) {
                             // Turns the first record back into a chunk index: record 571 gives
                             // 570 / 10 = 57.
                             if ((first - 1) / 10 == failing) throw RuntimeFailure{62};
                             describeChunk(first, n, text);
                         },
                         [&](std::string& text) { emitted += text; }),
                     RuntimeFailure)
            << failing;
        // When chunk 57 fails, records 1 to 570 must have been emitted and nothing after them.
        EXPECT_EQ(emitted, chunksInOrder(failing * 10, 10)) << failing;

        // In the writing of one.
        long long emits = 0;
        EXPECT_THROW(formatInOrder(10000, 10, describeChunk,
                                   [&](std::string&) {
                                       // Throws before counting, so emits ends as the number of
                                       // chunks written before the failure.
                                       if (emits == failing) throw std::runtime_error("full");
                                       ++emits;
                                   }),
                     std::runtime_error)
            << failing;
        EXPECT_EQ(emits, failing);
    }
}

namespace {

// Records of both kinds and deleted ones, some with values too wide for
// their columns.
std::vector<CodeModule> mixedModules(long long n) {
    std::vector<CodeModule> modules;
    for (long long k = 1; k <= n; ++k) {
        const float f = static_cast<float>(k);
        // Tested before the division by 3, so record 33 is a deleted one and not an adapted one.
        if (k % 11 == 0) {
            modules.push_back(CodeModule{0, "GONE", 0, 0, 0, 0});
        } else if (k % 3 == 0) {
            modules.push_back(
                adaptedModule("A" + std::to_string(k), f * 7, f / 3, 12.5f, k % 13 == 0 ? -1.234567e-7f : 100));
        } else {
            modules.push_back(newModule("N" + std::to_string(k), f, f * 1.5f, k % 17 == 0 ? 123456789.0f : f * 3));
        }
    }
    return modules;
}

// The same records held in memory, read one at a time.
class RecordByRecord : public ModuleSource {
public:
    explicit RecordByRecord(std::vector<CodeModule> modules) : modules_(std::move(modules)) {}
    // Leaves the sums untouched, so this source is of use only where modules are visited one by
    // one.
    void sumSizes(long long, SizeSums&) override {}
    void forEachModule(long long count, const std::function<void(long long, const CodeModule&)>& visit) override {
        for (long long k = 1; k <= count; ++k) {
            // A copy, because the name is padded below while the held records stay as they were
            // given. Record numbers start at 1 and the vector at 0; count must not exceed the
            // records held.
            CodeModule m = modules_[static_cast<std::size_t>(k - 1)];
            m.name.resize(16, ' ');  // as the work file holds it
            visit(k, m);
        }
    }

private:
    std::vector<CodeModule> modules_;
};

std::string listing(ModuleSource& modules, long long count) {
    MemoryPrinterSink sink;
    Printer printer(sink);
    // A clock that stands still gives both listings the same time, so they can be compared byte
    // for byte.
    FixedClock clock(1990, 1, 2, 3, 4, 5);
    writeCodeModuleListing(SectionOutput{printer, clock, {}, {}}, count, modules);
    printer.finish();
    return sink.text;
}

}  // namespace

TEST(SharedModuleReads, GiveWhatReadGivesFromAnyThreadAndEndAsTheFileDoes) {
    zanto::test::Scenario s;
    s.initialise();
    const long long n = 3000;
    const std::vector<CodeModule> modules = mixedModules(n);
    s.writeModules(modules);
    WorkFile file(s.folder.path() / "WORKLOC.CDE");
    std::vector<CodeModule> expected;
    // Read back through the file, not taken from modules, so that the names compared are those the
    // file gives.
    for (long long k = 1; k <= n; ++k) expected.push_back(file.read(k));

    auto same = [&](long long k, const CodeModule& m) {
        const CodeModule& e = expected[static_cast<std::size_t>(k - 1)];
        return m.kind == e.kind && m.name == e.name && m.value1 == e.value1 && m.value2 == e.value2 &&
               m.value3 == e.value3 && m.value4 == e.value4;
    };
    // The kinds 0, 1 and 2 go through readRuns; -1 is no kind but selects the plain read of every
    // record. Kind 0 is the one mixedModules gives its deleted records.
    for (float kind : {0.0f, 1.0f, 2.0f, -1.0f}) {
        std::string seen;
        file.withSharedReads(n, [&](const SharedModuleReads& reads, long long held) {
            EXPECT_EQ(held, n);
            // 97 does not divide 3000: there are 30 full chunks and a last one of 90 records.
            formatInOrder(
                held, 97,
                [&](long long first, long long count, std::string& text) {
                    // Runs on the worker threads, so it adds only to the chunk's own text. A
                    // record that differs leaves "wrong " there, which makes the comparison with
                    // wanted fail.
                    auto note = [&](long long k, const CodeModule& m) {
                        text += same(k, m) ? std::to_string(k) + " " : "wrong ";
                    };
                    if (kind < 0) {
                        reads.read(first, count, note);
                    } else {
                        // A run holds views, not modules, so each is copied into a CodeModule for
                        // same(). The number comes from the view, as records of other kinds are
                        // left out.
                        reads.readRuns(first, count, &kind, [&](std::span<const ModuleView> run) {
                            for (const ModuleView& v : run)
                                note(v.record,
                                     CodeModule{v.kind, std::string(v.name), v.value1, v.value2, v.value3, v.value4});
                        });
                    }
                },
                [&](std::string& text) { seen += text; });
        });
        std::string wanted;
        for (long long k = 1; k <= n; ++k)
            if (kind < 0 || expected[static_cast<std::size_t>(k - 1)].kind == kind) wanted += std::to_string(k) + " ";
        EXPECT_EQ(seen, wanted) << kind;
    }

    // More records asked for than the file holds: those it holds, then 62.
    long long walked = 0;
    // Caught by hand because the failure's code is checked as well as its type.
    try {
        file.withSharedReads(n + 5, [&](const SharedModuleReads& reads, long long held) {
            walked = held;
            // Reads the last record held, to show that it can still be read although five more
            // were asked for.
            reads.read(held, 1, [&](long long k, const CodeModule& m) { EXPECT_TRUE(same(k, m)); });
        });
        ADD_FAILURE() << "a short file";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.code, 62);
    }
    // walked starts at 0, so 3000 shows that the callback ran before the failure was raised.
    EXPECT_EQ(walked, n);
    file.close();
}

TEST(CodeModuleListing, MadeInParallelPrintsWhatTheRecordByRecordWalkPrints) {
    zanto::test::Scenario s;
    s.initialise();
    for (long long n : {5LL, 2000LL, 20000LL}) {
        const std::vector<CodeModule> modules = mixedModules(n);
        s.writeModules(modules);
        WorkFile file(s.folder.path() / "WORKLOC.CDE");
        WorkFileSource shared(file);
        RecordByRecord oneByOne(modules);
        const std::string parallel = listing(shared, n);
        EXPECT_EQ(parallel, listing(oneByOne, n)) << n;
        // Rows too wide for their columns are laid out on lines of their own.
        if (n >= 2000) {
            // Record 17 is the first with the value 123456789, so the list of 5 has no such row to
            // look for.
            EXPECT_NE(parallel.find(" 1.234568E+08 \r\n"), std::string::npos);
        }
    }
}
