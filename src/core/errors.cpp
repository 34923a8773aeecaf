/*
 * Turns errno values into the program's error codes and those codes into message texts. A failure
 * built from an errno carries its code first, and errorText supplies the words when a message is
 * wanted. Both lookups have a fallback: an unknown code reads "Unprintable error", an unlisted
 * errno becomes 57.
 */
#include "core/errors.h"

#include <cerrno>
#include <map>

namespace zanto {

std::string errorText(int code) {
    using namespace error;
    // Built at the first call and constant afterwards, so later calls only search it.
    static const std::map<int, std::string> texts = {
        {kIllegalFunctionCall, "Illegal function call"},
        {kOverflow, "Overflow"},
        {kOutOfMemory, "Out of memory"},
        {kSubscriptOutOfRange, "Subscript out of range"},
        {kDivisionByZero, "Division by zero"},
        {kOutOfStringSpace, "Out of string space"},
        {kDeviceTimeout, "Device timeout"},
        {kDeviceFault, "Device fault"},
        {kOutOfPaper, "Out of paper"},
        {kBadFileNumber, "Bad file name or number"},
        {kFileNotFound, "File not found"},
        {kBadFileMode, "Bad file mode"},
        {kFileAlreadyOpen, "File already open"},
        {kDeviceIoError, "Device I/O error"},
        {kDiskFull, "Disk full"},
        {kInputPastEnd, "Input past end of file"},
        {kBadFileName, "Bad file name"},
        {kTooManyFiles, "Too many files"},
        {kDeviceUnavailable, "Device unavailable"},
        {kPermissionDenied, "Permission denied"},
        {kDiskNotReady, "Disk not ready"},
        {kDiskMediaError, "Disk-media error"},
        {kPathFileAccess, "Path/File access error"},
        {kPathNotFound, "Path not found"},
    };
    auto it = texts.find(code);
    return it != texts.end() ? it->second : "Unprintable error";
}

// The errno travels along because the mapping loses detail: ENOSPC and EDQUOT both give 61, and
// only systemError still tells them apart.
RuntimeFailure failureFromErrno(int err) { return RuntimeFailure{errorCodeFromErrno(err), err}; }

int errorCodeFromErrno(int err) {
    using namespace error;
    switch (err) {
        case ENOENT: return kFileNotFound;
        // A used-up quota and a file beyond its size limit count as a full disk.
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS: return kPermissionDenied;
        case EMFILE:
        case ENFILE: return kTooManyFiles;
        // EINVAL gives 64 whichever call raised it, even one that took no name.
        case ENAMETOOLONG:
        case EINVAL: return kBadFileName;
        case ENOTDIR: return kPathNotFound;
        case EISDIR: return kPathFileAccess;
        case EIO: return kDeviceIoError;
        case ENXIO:
        case ENODEV: return kDeviceUnavailable;
        case ENOMEM: return kOutOfMemory;
        case EBUSY:
        case EAGAIN:
        case ENOMEDIUM: return kDiskNotReady;
        // Zero lands here too and gives 57, so a caller must know that something failed before
        // asking.
        default: return kDeviceIoError;
    }
}

}  // namespace zanto
