#include "parallel/block_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <system_error>

namespace zanto::cli {

BlockOutput::BlockOutput(std::ostream& out) : out_(out), blocks_(1) {
    blocks_[0].bytes.resize(kBlock);
    if (out.rdbuf() == std::cout.rdbuf()) {
        // Whatever the stream holds goes first.
        out.flush();
        std::fflush(stdout);
        fd_ = STDOUT_FILENO;
    }
}

BlockOutput::~BlockOutput() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool BlockOutput::put(std::string_view text) {
    while (!text.empty()) {
        Block& b = blocks_[filling_];
        const std::size_t n = std::min(text.size(), kBlock - b.size);
        std::memcpy(b.bytes.data() + b.size, text.data(), n);
        b.size += n;
        text.remove_prefix(n);
        if (b.size == kBlock) handOver();
    }
    return !failed_.load(std::memory_order_relaxed);
}

void BlockOutput::handOver() {
    if (!thread_.joinable() && blocks_.size() == 1) {
        // A short output never gets here: it is written at flush() with no
        // thread at all. The other blocks are made before the thread starts.
        blocks_.resize(kBlocks);
        for (std::size_t i = 1; i < kBlocks; ++i) {
            blocks_[i].bytes.resize(kBlock);
            free_.push_back(i);
        }
        toWrite_.reserve(kBlocks);
        try {
            thread_ = std::thread([this] { writeBlocks(); });
        } catch (const std::system_error&) {
            // The blocks stay, unused: the thread is not asked for again.
            free_.clear();
        }
    }
    if (!thread_.joinable()) {
        // No thread to be had: each block is written as it fills.
        Block& b = blocks_[filling_];
        if (!failed_.load() && !writeOut(b)) failed_.store(true);
        b.size = 0;
        return;
    }
    std::unique_lock lock(mutex_);
    queueFilling(lock);
}

void BlockOutput::queueFilling(std::unique_lock<std::mutex>& lock) {
    toWrite_.push_back(filling_);
    changed_.notify_all();
    changed_.wait(lock, [&] { return !free_.empty(); });
    filling_ = free_.back();
    free_.pop_back();
}

void BlockOutput::writeBlocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !toWrite_.empty() || ending_; });
        if (toWrite_.empty()) return;
        const std::size_t i = toWrite_.front();
        toWrite_.erase(toWrite_.begin());
        lock.unlock();
        // After a failure the rest is dropped: the output is cut short anyway.
        Block& b = blocks_[i];
        const bool ok = failed_.load() || writeOut(b);
        b.size = 0;
        lock.lock();
        if (!ok) failed_.store(true);
        free_.push_back(i);
        changed_.notify_all();
    }
}

bool BlockOutput::writeOut(const Block& block) {
    if (fd_ < 0) {
        out_.write(block.bytes.data(), static_cast<std::streamsize>(block.size));
        return static_cast<bool>(out_);
    }
    const char* bytes = block.bytes.data();
    std::size_t left = block.size;
    while (left > 0) {
        const ssize_t n = ::write(fd_, bytes, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool BlockOutput::flush() {
    if (thread_.joinable()) {
        std::unique_lock lock(mutex_);
        if (blocks_[filling_].size > 0) queueFilling(lock);
        // Every block but the filling one free: all are written.
        changed_.wait(lock, [&] { return free_.size() == blocks_.size() - 1; });
    } else {
        Block& b = blocks_[filling_];
        if (b.size > 0 && !failed_.load() && !writeOut(b)) failed_.store(true);
        b.size = 0;
    }
    // The thread is idle now: the stream is this thread's again.
    if (!failed_.load()) {
        out_.flush();
        if (!out_) failed_.store(true);
    }
    if (failed_.load()) out_.setstate(std::ios::badbit);
    return !failed_.load();
}

}  // namespace zanto::cli
