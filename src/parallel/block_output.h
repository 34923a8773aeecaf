// The output of a subcommand, gathered into large blocks that a thread of
// their own writes while the next ones fill: a long report or export is made
// and written at the same time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

namespace zanto::cli {

class BlockOutput {
public:
    // The size of each write but those a flush() makes. Writes of 256 KiB go
    // into the page cache 5 to 10 % faster than writes of 128 KiB; larger
    // ones gain little and take more memory.
    static constexpr std::size_t kBlock = 256 * 1024;

    // The process's standard output (std::cout) takes the blocks straight
    // from its file descriptor: the C library's buffer would cut each one
    // short and start the next at an odd place in the file, and a file
    // takes writes of one large size, each starting at a multiple of it, at
    // the least cost.
    explicit BlockOutput(std::ostream& out);
    // Waits for the blocks handed over to be written; what was put since the
    // last flush() and did not fill a block is dropped.
    ~BlockOutput();
    BlockOutput(const BlockOutput&) = delete;
    BlockOutput& operator=(const BlockOutput&) = delete;

    // False once a write has failed; what is put from then on is dropped.
    bool put(std::string_view text);
    // Everything put so far is written and the stream flushed; false when a
    // write failed, which then also shows in the stream's state.
    bool flush();

private:
    // One block filling while the others are written or wait their turn.
    static constexpr std::size_t kBlocks = 3;

    struct Block {
        std::vector<char> bytes;
        std::size_t size = 0;
    };

    // The filling block goes to the writing thread, which starts with the
    // first full block, and a free one is taken, waiting for it if need be.
    void handOver();
    // Hands over the filling block; the caller holds the lock.
    void queueFilling(std::unique_lock<std::mutex>& lock);
    void writeBlocks();
    bool writeOut(const Block& block);

    std::ostream& out_;
    int fd_ = -1;  // standard output's, when it takes the blocks straight
    std::vector<Block> blocks_;
    std::size_t filling_ = 0;
    std::atomic<bool> failed_{false};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> toWrite_;  // in the order they were filled
    std::vector<std::size_t> free_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace zanto::cli
