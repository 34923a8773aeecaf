#include "core/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zanto {

namespace {

// Enough workers to keep one writer busy; more only add memory.
constexpr unsigned kMostWorkers = 6;

unsigned workersFor(long long chunks) {
    if (chunks < 2) return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) return 0;
    return static_cast<unsigned>(std::min<long long>({cores - 1, kMostWorkers, chunks}));
}

}  // namespace

void formatInOrder(long long count, long long chunk, const ChunkFormat& format, const ChunkEmit& emit) {
    if (count <= 0) return;
    chunk = std::max(chunk, 1LL);
    const long long chunks = (count + chunk - 1) / chunk;
    auto firstOf = [&](long long c) { return 1 + c * chunk; };
    auto sizeOf = [&](long long c) { return std::min(chunk, count - c * chunk); };

    const unsigned workers = workersFor(chunks);
    if (workers == 0) {
        std::string text;
        for (long long c = 0; c < chunks; ++c) {
            text.clear();
            format(firstOf(c), sizeOf(c), text);
            emit(text);
        }
        return;
    }

    // Chunk c is made in slot c % slots, which is free once chunk c - slots
    // has been emitted.
    struct Slot {
        std::string text;
        std::exception_ptr failure;
        bool ready = false;
    };
    const long long slots = workers + 2;
    std::vector<Slot> slot(static_cast<std::size_t>(slots));
    std::mutex mutex;
    std::condition_variable madeOne;  // a slot is ready
    std::condition_variable freedOne;  // a slot may be used again, or the run ends
    long long nextToMake = 0;
    long long emitted = 0;
    bool stop = false;

    auto work = [&] {
        for (;;) {
            long long c;
            {
                std::unique_lock<std::mutex> lock(mutex);
                freedOne.wait(lock, [&] { return stop || nextToMake >= chunks || nextToMake < emitted + slots; });
                if (stop || nextToMake >= chunks) return;
                c = nextToMake++;
            }
            Slot& s = slot[static_cast<std::size_t>(c % slots)];
            s.text.clear();
            try {
                format(firstOf(c), sizeOf(c), s.text);
            } catch (...) {
                s.failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                s.ready = true;
            }
            madeOne.notify_one();
        }
    };

    // The workers end and are joined however the run ends.
    struct Pool {
        std::vector<std::thread> threads;
        std::mutex& mutex;
        std::condition_variable& freedOne;
        bool& stop;
        ~Pool() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            freedOne.notify_all();
            for (std::thread& t : threads) t.join();
        }
    } pool{{}, mutex, freedOne, stop};
    pool.threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) pool.threads.emplace_back(work);

    for (long long c = 0; c < chunks; ++c) {
        Slot& s = slot[static_cast<std::size_t>(c % slots)];
        {
            std::unique_lock<std::mutex> lock(mutex);
            madeOne.wait(lock, [&] { return s.ready; });
        }
        if (s.failure) std::rethrow_exception(s.failure);
        emit(s.text);
        {
            std::lock_guard<std::mutex> lock(mutex);
            s.ready = false;
            emitted = c + 1;
        }
        freedOne.notify_one();
    }
}

}  // namespace zanto
