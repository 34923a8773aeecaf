#include "parallel/ordered_chunks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>
#include <vector>

namespace zanto {

namespace {

// Enough workers to keep one writer busy; more only add memory.
constexpr unsigned kMostWorkers = 8;
// The writer spins some tens of microseconds, about what a chunk takes, so
// that a handover seldom costs it a sleep and a wake-up. A worker that is
// ahead has time to sleep: its spin is short, leaving the cores to others.
constexpr int kWriterSpins = 1000;
constexpr int kWorkerSpins = 50;
// The text a chunk is expected to take at most.
constexpr std::size_t kChunkRoom = 16 * 1024;

unsigned workersFor(long long chunks) {
    if (chunks < 2) return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) return 0;
    return static_cast<unsigned>(std::min<long long>({cores - 1, kMostWorkers, chunks}));
}

// Waits while `a` holds `old`: a spin of `spins` pauses first, then the
// futex.
void waitWhile(const std::atomic<int>& a, int old, int spins) {
    for (int i = 0; i < spins; ++i) {
        if (a.load(std::memory_order_acquire) != old) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    while (a.load(std::memory_order_acquire) == old) a.wait(old, std::memory_order_acquire);
}

// formatInOrder with `workers` threads making the chunks.
void formatOnWorkers(long long count, long long chunk, long long chunks, unsigned workers, const ChunkFormat& format,
                     const ChunkEmit& emit) {
    auto firstOf = [&](long long c) { return 1 + c * chunk; };
    auto sizeOf = [&](long long c) { return std::min(chunk, count - c * chunk); };

    // Chunk c is made in slot c % slots on the slot's lap c / slots, which
    // begins once the chunk of the lap before has been emitted. The writer
    // waits on the slot's own atomic (a short spin, then the futex). A worker
    // ahead of the writer sleeps on one word for all of them, which the
    // writer rings only when a worker sleeps and either a worker's worth of
    // slots has come free or the writer itself must wait: a wake-up costs the
    // writer a system call, and one for every chunk would cost it more than
    // writing the chunk. A slot has a cache line of its own: a worker writing
    // its text does not disturb the waits on the slots beside it.
    struct alignas(64) Slot {
        std::string text;
        std::exception_ptr failure;
        std::atomic<int> lap{0};    // laps emitted
        std::atomic<int> ready{0};  // the text of the lap is made
    };
    const long long slots = 3 * workers;
    std::vector<Slot> slot(static_cast<std::size_t>(slots));
    // The texts' room is taken here, from this thread's memory, which is
    // given back when the run ends; a worker adds to it only for a chunk of
    // more text than that.
    for (Slot& s : slot) s.text.reserve(kChunkRoom);
    std::atomic<long long> nextToMake{0};
    std::atomic<bool> stop{false};
    // The word the workers sleep on (rung by counting up) and how many sleep.
    std::atomic<int> bell{0};
    std::atomic<int> sleepers{0};
    auto ring = [&] {
        bell.fetch_add(1);
        bell.notify_all();
    };
    // The lap as the slot counts it (it may wrap round, as the count does).
    auto lapOf = [&](long long c) { return static_cast<int>(static_cast<unsigned>(c / slots)); };

    auto work = [&] {
        for (;;) {
            const long long c = nextToMake.fetch_add(1);
            if (c >= chunks) return;
            Slot& s = slot[static_cast<std::size_t>(c % slots)];
            for (int spin = 0; s.lap.load(std::memory_order_acquire) != lapOf(c) && !stop.load(); ++spin) {
                if (spin < kWorkerSpins) {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                    continue;
                }
                // Counted as asleep before the last look at the slot, so
                // that the writer either sees the sleeper or this look sees
                // the slot free.
                const int rung = bell.load();
                sleepers.fetch_add(1);
                if (s.lap.load() != lapOf(c) && !stop.load()) bell.wait(rung);
                sleepers.fetch_sub(1);
            }
            if (stop.load()) return;
            s.text.clear();
            try {
                format(firstOf(c), sizeOf(c), s.text);
            } catch (...) {
                s.failure = std::current_exception();
            }
            s.ready.store(1, std::memory_order_release);
            s.ready.notify_one();
        }
    };

    // The workers end and are joined however the run ends: each wait of
    // theirs is let go, and they make nothing more.
    struct Pool {
        std::vector<std::thread> threads;
        std::atomic<bool>& stop;
        std::atomic<int>& bell;
        ~Pool() {
            stop.store(true);
            bell.fetch_add(1);
            bell.notify_all();
            for (std::thread& t : threads) t.join();
        }
    } pool{{}, stop, bell};
    pool.threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) pool.threads.emplace_back(work);

    long long freedSinceRing = 0;
    for (long long c = 0; c < chunks; ++c) {
        Slot& s = slot[static_cast<std::size_t>(c % slots)];
        if (s.ready.load(std::memory_order_acquire) == 0 && sleepers.load() > 0) {
            // About to wait: every sleeping worker is told what is free.
            ring();
            freedSinceRing = 0;
        }
        waitWhile(s.ready, 0, kWriterSpins);
        if (s.failure) std::rethrow_exception(s.failure);
        emit(s.text);
        s.ready.store(0, std::memory_order_relaxed);
        s.lap.store(lapOf(c + slots));
        if (++freedSinceRing >= workers && sleepers.load() > 0) {
            ring();
            freedSinceRing = 0;
        }
    }
}

}  // namespace

void formatInOrder(long long count, long long chunk, const ChunkFormat& format, const ChunkEmit& emit) {
    if (count <= 0) return;
    chunk = std::max(chunk, 1LL);
    const long long chunks = (count + chunk - 1) / chunk;
    const unsigned workers = workersFor(chunks);
    if (workers == 0) {
        std::string text;
        for (long long c = 0; c < chunks; ++c) {
            text.clear();
            format(1 + c * chunk, std::min(chunk, count - c * chunk), text);
            emit(text);
        }
        return;
    }
    // What the workers allocated goes back when the run ends, however it
    // ends, so that a long run leaves no more memory in use than a short one.
    struct GiveBack {
        ~GiveBack() {
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        }
    } giveBack;
    formatOnWorkers(count, chunk, chunks, workers, format, emit);
}

}  // namespace zanto
