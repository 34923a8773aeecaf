/*
 * Empties the owner first, then closes the descriptor on a detached thread, or here when none can
 * start.
 */
#include "store/file_descriptor.h"

#include <system_error>
#include <thread>

namespace zanto {

void FileDescriptor::closeAside() {
    const int fd = release();
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

}  // namespace zanto
