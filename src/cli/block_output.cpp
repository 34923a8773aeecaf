#include "cli/block_output.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace zanto::cli {

namespace {

// The most texts one write takes.
constexpr int kMostPieces = 64;

}  // namespace

BlockOutput::BlockOutput(std::ostream& out) : out_(out) {
    if (out.rdbuf() == std::cout.rdbuf()) {
        // Whatever the stream holds goes first.
        out.flush();
        std::fflush(stdout);
        fd_ = STDOUT_FILENO;
    }
}

BlockOutput::~BlockOutput() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
        while (writeWaiting(lock, true)) {
        }
        return;
    }
    ending_ = true;
    changed_.notify_all();
    lock.unlock();
    thread_.join();
}

bool BlockOutput::put(std::string_view text) {
    while (!text.empty()) {
        const std::size_t n = std::min(text.size(), kBlock - filling_.size());
        filling_.append(text.data(), n);
        text.remove_prefix(n);
        if (filling_.size() == kBlock) handOver(filling_);
    }
    return !failed_.load(std::memory_order_relaxed);
}

bool BlockOutput::take(std::string& text) {
    handOver(filling_);
    handOver(text);
    return !failed_.load(std::memory_order_relaxed);
}

void BlockOutput::handOver(std::string& text) {
    if (text.empty()) return;
    const std::size_t room = text.capacity();
    const bool filling = &text == &filling_;
    std::unique_lock lock(mutex_);
    // After a failure the rest is dropped: the output is cut short anyway.
    if (failed_.load()) {
        text.clear();
        return;
    }
    auto full = [&] { return waitingBytes_ >= kMostWaiting || waiting_.size() >= kMostTexts; };
    if (thread_.joinable() && full()) {
        // Many short texts: the writer goes on without a whole block.
        roomWanted_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !full(); });
        roomWanted_ = false;
    }
    waitingBytes_ += text.size();
    waiting_.push_back(std::move(text));
    // The filling text grows again as it needs; a text handed over by its
    // maker comes back with its room, for the next one it makes.
    text = std::string();
    if (!filling) {
        if (!spare_.empty()) {
            text = std::move(spare_.back());
            spare_.pop_back();
            spareRoom_ -= text.capacity();
        }
        if (text.capacity() < room) text.reserve(room);
    }
    const bool ready = waitingBytes_ >= kBlock - static_cast<std::size_t>(written_ % kBlock);
    if (!thread_.joinable() && !noThread_ && ready) {
        // A short output never gets here: it is written at flush() with no
        // thread at all.
        try {
            thread_ = std::thread([this] { writeTexts(); });
        } catch (const std::system_error&) {
            noThread_ = true;
        }
    }
    if (thread_.joinable()) {
        // The thread is told only when it has a whole block to write.
        if (ready && !writing_) changed_.notify_all();
    } else if (ready) {
        // No thread to be had: the whole blocks are written here.
        writeWaiting(lock, false);
    }
}

void BlockOutput::writeTexts() {
    std::unique_lock lock(mutex_);
    for (;;) {
        bool ready = false;
        changed_.wait(lock, [&] {
            ready = waitingBytes_ >= kBlock - static_cast<std::size_t>(written_ % kBlock);
            return ending_ || (!waiting_.empty() && (ready || flushing_ || roomWanted_));
        });
        if (waiting_.empty()) return;  // ending, and all written
        writeWaiting(lock, flushing_ || ending_ || !ready);
        changed_.notify_all();
    }
}

bool BlockOutput::writeWaiting(std::unique_lock<std::mutex>& lock, bool all) {
    // Up to the last block boundary that what waits reaches.
    const std::size_t toBoundary = kBlock - static_cast<std::size_t>(written_ % kBlock);
    std::size_t limit = waitingBytes_;
    if (!all) limit = waitingBytes_ < toBoundary ? 0 : toBoundary + (waitingBytes_ - toBoundary) / kBlock * kBlock;
    if (waiting_.empty() || limit == 0) return false;
    iovec pieces[kMostPieces];
    int count = 0;
    std::size_t bytes = 0;
    std::size_t from = firstDone_;
    for (auto text = waiting_.begin(); text != waiting_.end() && bytes < limit && count < kMostPieces; ++text) {
        const std::size_t n = std::min(text->size() - from, limit - bytes);
        pieces[count++] = iovec{text->data() + from, n};
        bytes += n;
        from = 0;
    }
    // The texts are written as they stand: only this thread takes them out
    // of waiting_, and adding to its end leaves them where they are.
    writing_ = true;
    lock.unlock();
    const bool ok = failed_.load() || writeOut(pieces, count, bytes);
    lock.lock();
    writing_ = false;
    if (!ok) failed_.store(true);
    written_ += static_cast<long long>(bytes);
    waitingBytes_ -= bytes;
    for (std::size_t left = bytes; left > 0;) {
        std::string& first = waiting_.front();
        const std::size_t rest = first.size() - firstDone_;
        if (rest > left) {
            firstDone_ += left;
            break;
        }
        left -= rest;
        firstDone_ = 0;
        if (spareRoom_ + first.capacity() <= kMostSpare) {
            spareRoom_ += first.capacity();
            first.clear();
            spare_.push_back(std::move(first));
        }
        waiting_.pop_front();
    }
    return true;
}

bool BlockOutput::writeOut(iovec* pieces, int count, std::size_t bytes) {
    if (fd_ < 0) {
        for (int i = 0; i < count; ++i)
            out_.write(static_cast<const char*>(pieces[i].iov_base), static_cast<std::streamsize>(pieces[i].iov_len));
        return static_cast<bool>(out_);
    }
    while (bytes > 0) {
        const ssize_t n = ::writev(fd_, pieces, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // What a short write left goes again.
        bytes -= static_cast<std::size_t>(n);
        for (std::size_t done = static_cast<std::size_t>(n); done > 0;) {
            if (done < pieces->iov_len) {
                pieces->iov_base = static_cast<char*>(pieces->iov_base) + done;
                pieces->iov_len -= done;
                break;
            }
            done -= pieces->iov_len;
            ++pieces;
            --count;
        }
    }
    return true;
}

bool BlockOutput::flush() {
    handOver(filling_);
    {
        std::unique_lock lock(mutex_);
        if (thread_.joinable()) {
            flushing_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return waiting_.empty(); });
            flushing_ = false;
        } else {
            while (writeWaiting(lock, true)) {
            }
        }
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
