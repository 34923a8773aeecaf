// Items shared among threads: each taken once, the threads asked for and no
// more than there are blocks, and a failure stopping the others and raised
// on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parallel/shared_items.h"

using namespace zanto;

TEST(SharedItems, EveryItemIsTakenOnceByAsManyThreadsAsThereAreBlocks) {
    struct Case {
        unsigned threads;
        long long count, block;
        std::size_t threadsSeen;
    };
    const Case cases[] = {{1, 1000, 7, 1}, {4, 1000, 7, 4}, {15, 3, 1, 3}, {8, 10, 100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " items");
        std::vector<std::atomic<int>> taken(static_cast<std::size_t>(c.count));
        std::mutex lock;
        std::set<std::thread::id> threads;
        std::atomic<std::size_t> arrived{0};
        bool callerWorked = false;
        const std::thread::id caller = std::this_thread::get_id();
        shareItems(c.threads, c.count, c.block, [&](ItemBlocks& items) {
            {
                std::lock_guard<std::mutex> hold(lock);
                threads.insert(std::this_thread::get_id());
                callerWorked |= std::this_thread::get_id() == caller;
            }
            // Every thread waits until all are there, so each takes a share.
            ++arrived;
            while (arrived < c.threadsSeen) std::this_thread::yield();
            long long first = 0, last = 0;
            while (items.next(first, last)) {
                EXPECT_LE(last - first, c.block);
                for (long long i = first; i < last; ++i) ++taken[static_cast<std::size_t>(i)];
            }
        });
        EXPECT_EQ(threads.size(), c.threadsSeen);
        EXPECT_TRUE(callerWorked);
        for (long long i = 0; i < c.count; ++i) ASSERT_EQ(taken[static_cast<std::size_t>(i)], 1) << "item " << i;
    }
}

TEST(SharedItems, TheFirstFailureStopsTheHandingOutAndIsRaisedHere) {
    // Items of 20 microseconds: the 100,000 would take half a second on four
    // threads.
    std::atomic<long long> done{0};
    EXPECT_THROW(shareItems(4, 100000, 1,
                            [&](ItemBlocks& items) {
                                long long first = 0, last = 0;
                                while (items.next(first, last)) {
                                    if (first == 10) throw std::runtime_error("item 10");
                                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                                    ++done;
                                }
                            }),
                 std::runtime_error);
    // The others finish the block they hold and take no more.
    EXPECT_LT(done.load(), 20000);
    EXPECT_NO_THROW(shareItems(3, 0, 1, [](ItemBlocks&) { throw std::runtime_error("no items, no work"); }));
}
