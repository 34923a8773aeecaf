// The one way the subcommands read a file. Opening refuses at once anything
// but a regular file: a FIFO without a writer, a terminal or a socket would
// keep the subcommand waiting, and a device such as /dev/zero never ends.
// Each kind of input has a size limit far above what a real file of its kind
// reaches, checked when the file is opened and again as it is read (a file
// that grows, standard input), so no input can make memory grow without end.
#pragma once

#include <cstddef>
#include <string>

#include "store/file_descriptor.h"
#include "store/line_format.h"

namespace zanto::cli {

// What a file holds, for the words of a refusal, and the most bytes it may have.
struct InputKind {
    const char* noun;       // "session file"
    long long limit;        // bytes
    const char* limitText;  // "2 GiB"
};

// A session of 16,777,216 modules (the most the module count tells apart) is
// some 1.3 GB.
extern const InputKind kSessionInput;
// Fixed lines of a few dozen items each.
extern const InputKind kFactorsInput;
extern const InputKind kCoefficientsInput;
// Several million projects, counted files.
extern const InputKind kHistoryInput;
extern const InputKind kCountsInput;

class InputFile {
public:
    // Opens `path` to read. A missing or unreadable file, a folder, anything
    // but a regular file and a file larger than the limit are refused
    // (FileRefused naming `path`).
    InputFile(const std::string& path, const InputKind& kind);
    // A descriptor already open (a pipe), named `name` in a refusal, read
    // under the same limit.
    InputFile(std::string name, const InputKind& kind, FileDescriptor fd);
    // Standard input, named `name` in a refusal: a pipe or a regular file; a
    // device (a terminal, /dev/zero) is refused.
    static InputFile standardInput(const std::string& name, const InputKind& kind);

    const std::string& path() const { return path_; }
    // The open file, for reads at offsets of their own (bounded by its size
    // when opened, which is within the limit).
    int descriptor() const { return fd_.get(); }

    // Up to `capacity` bytes from where the last read ended; 0 at the end.
    // A read error, or more bytes than the limit, is a FileRefused.
    std::size_t read(char* buffer, std::size_t capacity);
    // The same for an item reader. The file must outlive the reader.
    ItemReader::Fill fill();
    // All that is left of the file.
    std::string readAll();

private:
    std::string path_;
    const InputKind* kind_;
    FileDescriptor fd_;
    long long taken_ = 0;  // bytes read so far
};

}  // namespace zanto::cli
