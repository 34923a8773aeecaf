#include "core/ordered_chunks.h"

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
    // begins once the chunk of the lap before has been emitted. Each side
    // waits on the slot's own atomics (a short spin, then the futex), so a
    // handover wakes only the thread it concerns. A slot has a cache line of
    // its own: a worker writing its text does not disturb the waits on the
    // slots beside it.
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
    // The lap as the slot counts it (it may wrap round, as the count does).
    auto lapOf = [&](long long c) { return static_cast<int>(static_cast<unsigned>(c / slots)); };

    auto work = [&] {
        for (;;) {
            const long long c = nextToMake.fetch_add(1);
            if (c >= chunks) return;
            Slot& s = slot[static_cast<std::size_t>(c % slots)];
            for (int lap = s.lap.load(std::memory_order_acquire); lap != lapOf(c) && !stop.load();
                 lap = s.lap.load(std::memory_order_acquire))
                waitWhile(s.lap, lap, kWorkerSpins);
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
        std::vector<Slot>& slot;
        std::atomic<bool>& stop;
        ~Pool() {
            stop.store(true);
            for (Slot& s : slot) {
                s.lap.fetch_add(1);
                s.lap.notify_all();
            }
            for (std::thread& t : threads) t.join();
        }
    } pool{{}, slot, stop};
    pool.threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) pool.threads.emplace_back(work);

    for (long long c = 0; c < chunks; ++c) {
        Slot& s = slot[static_cast<std::size_t>(c % slots)];
        waitWhile(s.ready, 0, kWriterSpins);
        if (s.failure) std::rethrow_exception(s.failure);
        emit(s.text);
        s.ready.store(0, std::memory_order_relaxed);
        s.lap.store(lapOf(c + slots), std::memory_order_release);
        s.lap.notify_one();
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
