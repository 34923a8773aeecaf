/*
 * Decides from the locale variables and the kind of descriptor whether text goes out in UTF-8, and
 * provides the stream buffer that converts it on the way to another stream.
 */
#include "cli/text_encoding.h"

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli_session.h"

namespace zanto::cli {

bool environmentNamesUtf8() {
    const char* name = nullptr;
    // The first variable that is set and not empty decides alone: LC_ALL=C wins over
    // LANG=en_US.UTF-8 and gives false.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (!name) return false;
    std::string text = name;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
}

bool wantsUtf8(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const bool terminalOrPipe = ::isatty(fd) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
    return terminalOrPipe && environmentNamesUtf8();
}

// The buffer has no put area, so single characters arrive here and take the same route as blocks.
Utf8FromCp437Buffer::int_type Utf8FromCp437Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize Utf8FromCp437Buffer::xsputn(const char* s, std::streamsize n) {
    std::string_view text(s, static_cast<std::size_t>(n));
    bool plain = true;
    // ASCII is the same in both encodings, so such a block passes on without conversion.
    for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80;
    if (plain) {
        to_.write(s, n);
    } else {
        converted_ = utf8FromCp437(text);
        to_.write(converted_.data(), static_cast<std::streamsize>(converted_.size()));
    }
    // Reports `n`, the bytes taken in, not the longer converted length; the caller counts its own
    // characters.
    return to_ ? n : 0;
}

int Utf8FromCp437Buffer::sync() {
    to_.flush();
    return to_ ? 0 : -1;
}

}  // namespace zanto::cli
