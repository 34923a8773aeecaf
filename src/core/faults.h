// Failures that tests can ask for: the next operations at a place raise a given
// error code a number of times, as a drive without a disk or a full disk would.
#pragma once

#include <map>

#include "core/errors.h"

namespace zanto {

enum class FaultPlace {
    WorkFile,       // opening, creating or deleting the work file
    WorkFileRead,   // reading one record
    WorkFileWrite,  // writing one record
    DataFileOpen,   // opening a session, factors or coefficient file
    DataFileWrite,  // writing a line of one of those files
    DataFileRead,   // reading one of those files
};

class FaultPlan {
public:
    void failNext(FaultPlace place, int code, int times = 1) { armed_[place] = {code, times}; }
    // Nothing is asked for anywhere.
    bool idle() const { return armed_.empty(); }
    void check(FaultPlace place) {
        if (armed_.empty()) return;
        auto it = armed_.find(place);
        if (it == armed_.end() || it->second.times <= 0) return;
        --it->second.times;
        throw RuntimeFailure{it->second.code};
    }

private:
    struct Armed {
        int code;
        int times;
    };
    std::map<FaultPlace, Armed> armed_;
};

}  // namespace zanto
