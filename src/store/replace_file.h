// The one way a file of the program is replaced: a temporary file beside it,
// written whole, flushed to the disk and renamed over the old one. Until the
// rename the old file stays exactly as it was; a replacement dropped before
// it removes its temporary file. Failures raise RuntimeFailure.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "store/file_descriptor.h"

namespace zanto {

class ReplacementFile {
public:
    // Reserves a hidden name of its own beside `target` (".NAME.PID.XXXXXX",
    // out of the picker's listing, with the number of the process that made
    // it) and creates it empty. It takes the permissions
    // of the file it replaces, or `newFileMode` less the user's mask.
    explicit ReplacementFile(std::filesystem::path target, unsigned newFileMode = 0666);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temp_; }
    int fd() const { return fd_.get(); }

    // Writes `bytes` from `done` on and advances `done`; after a failure
    // `done` says how far it came, so that a retry goes on from there.
    void write(std::string_view bytes, std::size_t& done);
    void write(std::string_view bytes) {
        std::size_t done = 0;
        write(bytes, done);
    }
    // Hands what is written so far to the disk without waiting for it.
    void startWriteBack(long long from, long long length);
    // Waits until everything written is on the disk.
    void sync();
    // Closes the temporary file (when another writer works on it by name).
    void closeDescriptor() { fd_.reset(); }
    // Closes the file and renames it over the target; may be retried. The
    // folder is flushed too, so that the new name survives a crash; a
    // scratch file (the work file) leaves that out.
    enum class FolderFlush { Flush, Skip };
    void commit(FolderFlush folder = FolderFlush::Flush);
    // The same for a scratch file (the work file), without the writeback
    // a rename over a file starts: the two files swap their names in one
    // step and the old one, now under the temporary name, is removed. Where
    // the file system cannot swap names, or there is no old file, a rename.
    void commitByExchange();
    // Gives the file the name `name` (in the same folder) only when nothing
    // has that name: an existing file is never replaced. False when the name
    // is taken; the file stays under its temporary name for another try.
    bool commitAsNew(const std::filesystem::path& name);
    bool committed() const { return committed_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    FileDescriptor fd_;
    bool committed_ = false;
};

// Removes the temporary files that replacements left in `folder` when the
// process that made them is gone (killed during a save); returns how many.
int removeStaleReplacements(const std::filesystem::path& folder);

}  // namespace zanto
