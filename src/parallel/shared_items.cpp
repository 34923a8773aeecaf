/*
 * Threads claim blocks by advancing one atomic counter, and shareItems() runs the worker on the
 * calling thread and a pool until the counter reaches the end. A failure moves the counter there
 * early.
 */
#include "parallel/shared_items.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zanto {

bool ItemBlocks::next(long long& first, long long& last) {
    // A load first: once the items are gone, asking costs no write.
    if (next_.load(std::memory_order_relaxed) >= count_) return false;
    first = next_.fetch_add(block_, std::memory_order_relaxed);
    // Several threads can pass the check above together, so the claim is checked again. With 10
    // items in blocks of 4, the claims start at 0, 4 and 8, the last cut to end at 10.
    if (first >= count_) return false;
    last = std::min(count_, first + block_);
    return true;
}

unsigned threadsFor(unsigned threads) {
    // hardware_concurrency() may return 0 when the count is unknown.
    return threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

void shareItems(unsigned threads, long long count, long long block, const std::function<void(ItemBlocks&)>& worker) {
    if (count <= 0) return;
    ItemBlocks items(count, block);
    const unsigned wanted = static_cast<unsigned>(std::min<long long>(threadsFor(threads), items.blocks()));
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            worker(items);
        } catch (...) {
            items.stop();
            std::lock_guard<std::mutex> lock(failureLock);
            // Later failures are dropped.
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(wanted > 0 ? wanted - 1 : 0);
    for (unsigned t = 1; t < wanted; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads there are take the blocks of the missing ones
        }
    }
    work();
    // The threads use this function's locals, so all are joined before it returns or throws.
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zanto
