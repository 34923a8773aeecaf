// A code module as the work file holds it, the sizes the estimate reads from
// it, and the source of module sizes that the model walks.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zanto {

struct CodeModule {
    float kind = 0;    // 1 new, 2 adapted, 0 deleted
    std::string name;  // up to 16 characters
    float value1 = 0;
    float value2 = 0;
    float value3 = 0;
    float value4 = 0;
};

// The kind and the four values of a record, without its name: what the
// sizing walk needs.
struct ModuleSizes {
    float kind = 0;
    float value1 = 0;
    float value2 = 0;
    float value3 = 0;
    float value4 = 0;
};

// New code that an adapted module is worth: its total size (value1) weighted
// by the percentages of design (value2), code (value3) and integration
// (value4) to redo.
inline double adaptedEquivalentSize(double total, double design, double code, double integration) {
    return total * (0.4 * design + 0.3 * code + 0.3 * integration) / 100;
}

// The largest size of a module (DSI), far beyond any real one (the size
// fields of the console take seven digits, a count of lines a thousand
// million): any number of such modules a session file can hold still make an
// estimate of finite figures.
constexpr double kLargestModuleSize = 1e10;

// Whether a module's values are sizes and percentages that an estimate can
// take: none below zero (the console stores what is typed without its sign),
// no size beyond kLargestModuleSize; for an adapted module its equivalent new
// code too. A deleted record (kind 0) counts for nothing and may hold anything.
inline bool usableModuleValues(float kind, float v1, float v2, float v3, float v4) {
    if (kind == 1)
        return v1 >= 0 && v2 >= 0 && v3 >= 0 && v4 >= 0 && v1 <= kLargestModuleSize && v2 <= kLargestModuleSize &&
               v3 <= kLargestModuleSize && v4 <= kLargestModuleSize;
    if (kind == 2)
        return v1 >= 0 && v2 >= 0 && v3 >= 0 && v4 >= 0 && v1 <= kLargestModuleSize &&
               adaptedEquivalentSize(v1, v2, v3, v4) <= kLargestModuleSize;
    return true;
}

// Size and variance of a list of modules, in DSI, added in record order (the
// order shows in the last digit of a large total). The work file's walk
// takes these steps for four records side by side; a change here is a change
// there, which its test compares bit for bit.
struct SizeSums {
    double size = 0;
    double variance = 0;

    void add(const ModuleSizes& m) {
        if (m.kind == 1) {
            size += m.value4;
            double spread = (double(m.value3) - m.value1) / 6;
            variance += spread * spread;
        } else if (m.kind == 2) {
            double equivalent = adaptedEquivalentSize(m.value1, m.value2, m.value3, m.value4);
            size += equivalent;
            variance += (0.2 * equivalent) * (0.2 * equivalent);
        }
    }
};

// A record as a shared read hands it on: its fields decoded, its name the
// 16 blank-filled bytes where they were read, valid during the visit.
struct ModuleView {
    long long record;  // from 1
    float kind;
    std::string_view name;
    float value1;
    float value2;
    float value3;
    float value4;
};

// Records that several threads may read at the same time, each its own run.
class SharedModuleReads {
public:
    virtual ~SharedModuleReads() = default;
    // Hands records `first` to `first + count - 1` (from 1) to `visit` in
    // order, a run of them at a time, on the calling thread: all of them,
    // or with `kind` only those of that kind, the others skipped. Failures
    // raise RuntimeFailure.
    virtual void readRuns(long long first, long long count, const float* kind,
                          const std::function<void(std::span<const ModuleView>)>& visit) const = 0;

    // The same a record at a time, as a CodeModule.
    void read(long long first, long long count,
              const std::function<void(long long record, const CodeModule&)>& visit) const {
        CodeModule m;  // one for all records: the name keeps its storage
        readRuns(first, count, nullptr, [&](std::span<const ModuleView> run) {
            for (const ModuleView& v : run) {
                m.kind = v.kind;
                m.name.assign(v.name);
                m.value1 = v.value1;
                m.value2 = v.value2;
                m.value3 = v.value3;
                m.value4 = v.value4;
                visit(v.record, m);
            }
        });
    }
};

// Where the model finds the module sizes: the work file in the console, a
// private work file or memory in the subcommands and tests.
class ModuleSource {
public:
    virtual ~ModuleSource() = default;
    // Adds the sizes of records 1 to `count` to `sums`, in order.
    virtual void sumSizes(long long count, SizeSums& sums) = 0;
    // Hands records 1 to `count` to `visit`, in order (deleted ones too).
    virtual void forEachModule(long long count,
                               const std::function<void(long long record, const CodeModule&)>& visit) = 0;
    // Runs `walk` with records 1 to `held` open to reads from any thread,
    // `held` being those of records 1 to `count` that the source holds; a
    // source short of `count` records then raises "Input past end of file"
    // (62), as forEachModule does after the records it holds. False, without
    // running `walk`, for a source that is read one record at a time.
    virtual bool withSharedReads(long long /*count*/,
                                 const std::function<void(const SharedModuleReads&, long long held)>& /*walk*/) {
        return false;
    }
};

// Counts of the expensive steps, for tests and benchmarks.
struct ModelCounters {
    long long estimates = 0;        // estimates computed
    long long moduleListReads = 0;  // walks over the module list
};

}  // namespace zanto
