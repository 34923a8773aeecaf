// The output of a subcommand, handed to a thread of its own that writes it
// while the rest is made: a long report or export is made and written at the
// same time. Long texts made elsewhere are handed over whole, their storage
// with them, so that no thread copies them before the write does.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct iovec;

namespace zanto::cli {

class BlockOutput {
public:
    // The process's standard output (std::cout) takes the bytes straight
    // from its file descriptor: the C library's buffer would cut each write
    // short and start the next at an odd place in the file, and a file
    // takes writes of one large size, each starting at a multiple of it, at
    // the least cost.
    explicit BlockOutput(std::ostream& out);
    // Waits for what was handed over to be written; what was put since the
    // last flush() and not handed over yet is dropped.
    ~BlockOutput();
    BlockOutput(const BlockOutput&) = delete;
    BlockOutput& operator=(const BlockOutput&) = delete;

    // Copies `text` to the end of the output; a block's worth is handed over
    // at a time. False once a write has failed; what comes from then on is
    // dropped.
    bool put(std::string_view text);
    // Hands `text` over whole, after what came before, and leaves an empty
    // string of the same room in its place (one written earlier, when there
    // is one). False as put() is.
    bool take(std::string& text);
    // Everything so far is written and the stream flushed; false when a
    // write failed, which then also shows in the stream's state.
    bool flush();

private:
    // Every write but the last ends at a multiple of a block.
    static constexpr std::size_t kBlock = 128 * 1024;
    // The most that waits to be written, in bytes and in texts, before the
    // writer is waited for; short texts that fill up the count before a
    // block is reached go as they are.
    static constexpr std::size_t kMostWaiting = 3 * kBlock;
    static constexpr std::size_t kMostTexts = 32;
    // The most room of texts written and kept for their room.
    static constexpr std::size_t kMostSpare = kBlock;

    // Puts `text` (its storage) at the end of what waits, waiting for room
    // if need be; starts the writing thread once a block's worth waits, or
    // writes on this thread when there is no thread to be had.
    void handOver(std::string& text);
    void writeTexts();
    // Writes what waits from the first text on, up to the last block
    // boundary it reaches, or all of it when `all`; the caller holds the
    // lock, which is let go while writing. False when there was nothing to
    // write.
    bool writeWaiting(std::unique_lock<std::mutex>& lock, bool all);
    bool writeOut(iovec* pieces, int count, std::size_t bytes);

    std::ostream& out_;
    int fd_ = -1;  // standard output's, when it takes the bytes straight
    std::string filling_;  // what put() gathers until it is handed over
    std::atomic<bool> failed_{false};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;  // handed over, in order
    std::size_t waitingBytes_ = 0;     // of them, less what is written of the first
    std::size_t spareRoom_ = 0;
    bool roomWanted_ = false;  // put() or take() waits for the writer with less than a block
    std::size_t firstDone_ = 0;        // bytes of the first text written
    std::vector<std::string> spare_;
    long long written_ = 0;  // bytes written in all
    bool writing_ = false;   // the thread is writing texts it took from waiting_
    bool flushing_ = false;  // the last piece goes too, whether or not it ends a block
    bool ending_ = false;
    bool noThread_ = false;  // a thread was asked for and none could be had
    std::thread thread_;
};

}  // namespace zanto::cli
