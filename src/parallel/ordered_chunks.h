// Texts of a long run of records made chunk by chunk on several threads and
// handed out in record order: the listing, the export and the save format a
// million module lines this way while the calling thread writes them.
#pragma once

#include <functional>
#include <string>

namespace zanto {

// Makes the text of records `first` to `first + count - 1` (from 1),
// appending it to `text`, which arrives empty. Runs on a worker thread.
using ChunkFormat = std::function<void(long long first, long long count, std::string& text)>;
// Takes the text of the next chunk, on the calling thread, in record order.
// It may use the text's storage; what it leaves there is cleared.
using ChunkEmit = std::function<void(std::string& text)>;

// Formats records 1 to `count` in chunks of `chunk` records and emits the
// chunks in order. Up to eight workers make chunks ahead of the one being
// emitted, three chunks a worker at most, so the memory in use does not grow
// with `count` (chunks of at most 16 KiB of text keep it under 400 KiB). A
// run of one chunk, or a machine of one core, formats on the calling thread.
//
// When `format` throws, the chunks before the failed one are emitted, then
// its exception is thrown here; when `emit` throws, its exception is thrown
// here. Either way no worker is left running.
void formatInOrder(long long count, long long chunk, const ChunkFormat& format, const ChunkEmit& emit);

}  // namespace zanto
