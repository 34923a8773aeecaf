// Items of one long piece of work shared among threads that all run to its
// end: the simulation's draws and runs go this way.
#pragma once

#include <atomic>
#include <functional>

namespace zanto {

// Blocks of the items 0 to count - 1, each handed to whichever thread asks
// next.
class ItemBlocks {
public:
    ItemBlocks(long long count, long long block) : count_(count), block_(block < 1 ? 1 : block) {}
    // The next block, items `first` to `last` - 1; false once every block is
    // taken or the work has stopped.
    bool next(long long& first, long long& last);
    // No more blocks for anyone.
    void stop() { next_.store(count_, std::memory_order_relaxed); }
    long long blocks() const { return (count_ + block_ - 1) / block_; }

private:
    long long count_;
    long long block_;
    std::atomic<long long> next_{0};
};

// The threads a request of `threads` stands for: 0 is one a core.
unsigned threadsFor(unsigned threads);

// Runs `worker` once on each of `threads` threads (the calling thread one of
// them, no more threads than blocks), each taking blocks of `block` items of
// 0 to `count` - 1 until none is left, and returns when all have finished.
// The first failure on any thread stops the handing out and is raised here
// once the others have finished their blocks. Where no further thread can be
// had, the threads already running do the work.
void shareItems(unsigned threads, long long count, long long block, const std::function<void(ItemBlocks&)>& worker);

}  // namespace zanto
