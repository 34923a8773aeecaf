/*
 * Turns an errno into one of the program's numeric codes, and a code into its message. Several
 * errno values share a code, so RuntimeFailure carries the raw errno beside it. Each code the
 * mapping returns has an entry in the text table; a new one needs an entry too, or it shows as the
 * fallback text.
 */
#include "core/errors.h"

#include <cerrno>
#include <map>

namespace zanto {

std::string errorText(int code) {
    // Built once, on the first call, and only read afterwards.
    static const std::map<int, std::string> texts = {
        {5, "Illegal function call"}, {6, "Overflow"},
        {7, "Out of memory"},         {9, "Subscript out of range"},
        {11, "Division by zero"},     {14, "Out of string space"},
        {24, "Device timeout"},       {25, "Device fault"},
        {27, "Out of paper"},         {52, "Bad file name or number"},
        {53, "File not found"},       {54, "Bad file mode"},
        {55, "File already open"},    {57, "Device I/O error"},
        {61, "Disk full"},            {62, "Input past end of file"},
        {64, "Bad file name"},        {67, "Too many files"},
        {68, "Device unavailable"},   {70, "Permission denied"},
        {71, "Disk not ready"},       {72, "Disk-media error"},
        {75, "Path/File access error"}, {76, "Path not found"},
    };
    auto it = texts.find(code);
    return it != texts.end() ? it->second : "Unprintable error";
}

// EROFS gives {70, EROFS} and EACCES {70, EACCES}: the same text, still told apart by systemError.
RuntimeFailure failureFromErrno(int err) { return RuntimeFailure{errorCodeFromErrno(err), err}; }

int errorCodeFromErrno(int err) {
    switch (err) {
        case ENOENT: return 53;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return 61;
        case EACCES:
        case EPERM:
        case EROFS: return 70;
        case EMFILE:
        case ENFILE: return 67;
        case ENAMETOOLONG:
        case EINVAL: return 64;
        case ENOTDIR: return 76;
        case EISDIR: return 75;
        case EIO: return 57;
        case ENXIO:
        case ENODEV: return 68;
        case ENOMEM: return 7;
        case EBUSY:
        case EAGAIN:
        case ENOMEDIUM: return 71;
        // Takes 0 as well, so call this only after a failure: no error would come out as 57.
        default: return 57;
    }
}

}  // namespace zanto
