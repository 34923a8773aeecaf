#include "core/words.h"
#include "cli/cli_session.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "console/cp437.h"
#include "store/file_layouts.h"
#include "store/line_format.h"
#include "app/estimating.h"
#include "model/FILLARRA.h"
#include "store/file_descriptor.h"
#include "core/errors.h"

namespace zanto::cli {

namespace {

// A read error of the session file, carried out of the item reader.
struct ReadFailed {
    int err;
};


std::filesystem::path makePrivateFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "zanto-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw CommandFailed{"cannot create a temporary folder in " + base.string() + ": " + std::strerror(errno)};
    return pattern;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

void StreamPrinterSink::write(const std::string& bytes) {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out_) throw CommandFailed{"cannot write the output"};
}

void StreamPrinterSink::finish() {
    out_.flush();
    if (!out_) throw CommandFailed{"cannot write the output"};
}

void ModuleTotals::add(const CodeModule& m) {
    if (m.kind == 1) {
        ++newModules;
        newSize += m.value4;
    } else if (m.kind == 2) {
        ++adaptedModules;
        adaptedSize += m.value1;
        adaptedEquivalent += double(m.value1) * (0.4 * m.value2 + 0.3 * m.value3 + 0.3 * m.value4) / 100;
    } else {
        ++deletedRecords;
    }
}

PrivateProgram::Folder::~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

PrivateProgram::PrivateProgram(std::ostream& printerOut, Clock& clock)
    : folder_{makePrivateFolder()}, sink_(printerOut), printer_(sink_) {
    program_ = std::make_unique<Program>(terminal_, printer_, clock, folder_.path);
    // Start-up without the title screen and the menu loop.
    Program& p = *program_;
    p.console.setColour(15, 0);
    p.state.actionWord = words::kOff;
    initialiseSessionState(p.state);
    try {
        p.workFile.open();
        p.workFile.close();
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"cannot set up the work file: " + errorText(failure.code)};
    }
}

void PrivateProgram::loadSession(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw FileRefused{path, std::string("cannot open: ") + std::strerror(errno)};

    ItemReader in([&](char* buffer, std::size_t capacity) -> std::size_t {
        for (;;) {
            ssize_t n = ::read(fd.get(), buffer, capacity);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) throw ReadFailed{errno};
        }
    });

    Program& p = *program_;
    // The file is checked whole before any of it reaches the session; the
    // modules go into the (private) work file as they are read.
    SessionState staged = p.state;
    totals_ = ModuleTotals{};
    FileCheck check;
    try {
        p.workFile.recreate();
        check = readSessionFile(in, staged, [&](long long record, const CodeModule& module) {
            p.workFile.write(record, module);
            totals_.add(module);
        });
        p.workFile.close();
    } catch (const ReadFailed& failure) {
        throw FileRefused{path, std::string("cannot read: ") + std::strerror(failure.err)};
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
    if (check == FileCheck::OtherVersion)
        throw FileRefused{path, "refused: not a data file of ZANTO " + p.state.versionText.substr(0, 11)};
    if (check == FileCheck::Damaged)
        throw FileRefused{path, "damaged: the data ends early, or an item does not read or is out of range"};

    takeSessionFields(p.state, staged);
    withoutSize_ = false;
    try {
        runEstimate(p);
    } catch (const ReturnToMenu&) {
        // As in the console: no size to compute, the loaded figures stay.
        withoutSize_ = true;
    } catch (const ScriptEnded&) {
        throw CommandFailed{"the computation stopped: " + consoleMessage(p)};
    }
}

void PrivateProgram::runWithKeys(const std::vector<std::string>& keys, const std::function<void(Program&)>& procedure) {
    Program& p = *program_;
    terminal_.push(keys);
    try {
        procedure(p);
    } catch (const ScriptEnded&) {
        throw CommandFailed{"stopped at an unexpected screen: " + consoleMessage(p)};
    } catch (const ReturnToMenu&) {
        throw CommandFailed{"stopped at an unexpected screen: " + consoleMessage(p)};
    } catch (const ProgramExit& exit) {
        throw CommandFailed{"ended: " + (exit.report.empty() ? consoleMessage(p) : exit.report)};
    }
    if (terminal_.pending() != 0) throw CommandFailed{"the printer warning did not come: " + consoleMessage(p)};
}

void PrivateProgram::forEachModule(const std::function<void(long long, const CodeModule&)>& visit) {
    Program& p = *program_;
    const long long count = static_cast<long long>(p.state.moduleCount);
    try {
        p.workFile.open();
        for (long long k = 1; k <= count; ++k) visit(k, p.workFile.read(k));
        p.workFile.close();
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
}

std::string consoleMessage(const Program& program) {
    std::string message = trimmed(program.console.rowText(23)) + " " + trimmed(program.console.rowText(24));
    message = trimmed(message);
    return message.empty() ? "(nothing shown)" : utf8FromCp437(message);
}

std::string utf8FromCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            appendUtf8(out, cp437::toUnicode(c));
        }
    }
    return out;
}

std::string cp437FromUtf8(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        char32_t cp = length == 4 ? (c & 0x07) : length == 3 ? (c & 0x0F) : (c & 0x1F);
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        int code = cp437::fromUnicode(cp);
        out += code < 0 ? '?' : static_cast<char>(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void noteWithoutSize(std::ostream& err, const std::string& path) {
    err << "zanto: " << path << ": note: the code modules add up to no size; the figures are those of the file\n";
}

}  // namespace zanto::cli
