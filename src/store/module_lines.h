// The module lines of a session file as every save writes them, read in bulk:
// the file cut into parts at line ends, each part read and turned into work
// file records by a thread of its own, the records written where they belong.
// Anything out of the ordinary is left to the item reader, which reads the
// lines one item after the other and says what is wrong where.
#pragma once

#include <cstdint>

namespace zanto {

class WorkFile;

// A number item as a save writes it, from `p` up to the first character that
// is not part of it: an optional minus, digits with at most one point, at
// most 15 significant digits and 24 characters. Gives the value the item
// reader gives for the item (the text-to-number rule), or false for any
// other form. `p` is left after the last character taken.
bool plainNumberAt(const char*& p, const char* end, float& value);

// Reads `count` module lines from byte `from` of the file open at `fd` (from
// its line end on: `from` stands at the CR LF that ends the line before them)
// and writes them as records 1 to `count` of `into`, which must be open with
// nothing pending. True when every one of them is in the saved form, holds
// usable values (usableModuleValues) and all are written. False when any of them is not, when fewer lines follow, or on
// a read or write error: then some of the records may have been written, and
// the lines are to be read again by the item reader. Whatever follows the
// last of the lines is not read.
bool loadSavedModuleLines(int fd, long long from, long long count, WorkFile& into);

}  // namespace zanto
