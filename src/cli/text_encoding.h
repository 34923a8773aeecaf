// Which characters the text output of a subcommand is written in. The
// program's texts are code page 437, as the console shows them and the
// printer file holds them; a terminal or a pipe under a UTF-8 locale gets
// them in UTF-8 instead.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace zanto::cli {

// True when the environment (LC_ALL, LC_CTYPE or LANG, the first one set)
// names a UTF-8 locale.
bool environmentNamesUtf8();

// True when text written to this descriptor should be UTF-8: a terminal or
// a pipe, under a UTF-8 locale. A file keeps the printer's characters.
bool wantsUtf8(int fd);

// Passes what is written on to another stream, each character of code page
// 437 above 127 as UTF-8 (line ends, form feeds and ASCII as they are).
class Utf8FromCp437Buffer : public std::streambuf {
public:
    explicit Utf8FromCp437Buffer(std::ostream& to) : to_(to) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::ostream& to_;
    std::string converted_;
};

}  // namespace zanto::cli
