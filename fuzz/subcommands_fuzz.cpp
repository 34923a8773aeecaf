// The subcommands' conversions on any session file: report and export of
// whatever the reader accepts must finish without undefined behaviour (a
// figure too large for a whole number, a page count out of range ...).
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "text/clock.h"
#include "fuzz_common.h"

using namespace zanto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        char name[] = "/tmp/zanto-fuzz-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        return std::string(name);
    }();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    FixedClock clock{2026, 12, 23, 12, 0, 0};
    const cli::Arguments runs[] = {{"full", path}, {"cdrl", path}, {"maintenance", path}};
    for (const cli::Arguments& args : runs) {
        std::ostringstream out;
        std::ostringstream err;
        try {
            cli::reportCommand(args, out, err, clock);
        } catch (const cli::FileRefused&) {
            return 0;  // refused once, refused every time
        } catch (const cli::CommandFailed&) {
        }
    }
    for (const char* format : {"json", "csv"}) {
        std::ostringstream out;
        std::ostringstream err;
        try {
            cli::exportCommand({path, "--format", format}, out, err, clock);
        } catch (const cli::FileRefused&) {
        } catch (const cli::CommandFailed&) {
        }
    }
    return 0;
}
