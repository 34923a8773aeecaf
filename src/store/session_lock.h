// One console session per folder: an advisory lock on the folder itself,
// held for the life of the session, so that nothing done to the work file's
// name (Restart deletes it, a user may remove it) lets a second console in.
// A program that finds the lock taken leaves the folder alone.
#pragma once

#include <filesystem>
#include <string>

#include "store/file_descriptor.h"

namespace zanto {

class SessionLock {
public:
    enum class Outcome {
        Held,          // this program holds the lock
        TakenByOther,  // another program holds it
        NotAFile,      // the name is a link, folder, FIFO, device...
        CannotOpen,    // the work file cannot be created or opened
    };

    // Takes the lock on the folder of the work file at `path`, then creates
    // the work file when it is missing. Touches nothing when the lock is
    // taken or the name is not a regular file.
    static SessionLock claim(const std::filesystem::path& path);

    Outcome outcome() const { return outcome_; }
    // The other program's process number, or -1 when it cannot be known.
    int otherProcess() const { return otherProcess_; }
    int systemError() const { return systemError_; }
    // One line for the user on why the session cannot start.
    std::string refusal(const std::filesystem::path& path) const;

private:
    Outcome outcome_ = Outcome::CannotOpen;
    FileDescriptor fd_;
    int otherProcess_ = -1;
    int systemError_ = 0;
    std::string kindFound_;
};

}  // namespace zanto
