// zanto calibrate on any history, with a session file and a coefficient file
// beside it: the history's text, then after a line "%%" the bytes of S.RDF
// (which a session column may name), then after another the bytes of B.RCF,
// the starting coefficients. Every fit and its report must finish without
// undefined behaviour, whatever the figures, and write no figure that is no
// number.
#include <sstream>
#include <string>
#include <string_view>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "text/clock.h"
#include "fuzz_common.h"
#include "fuzz_outputs.h"

using namespace zanto;

namespace {

// The part of `bytes` before the next separator line; `bytes` keeps the rest.
std::string_view nextPart(std::string_view& bytes) {
    constexpr std::string_view kSeparator = "\n%%\n";
    const std::size_t at = bytes.find(kSeparator);
    std::string_view part = bytes.substr(0, at);
    bytes.remove_prefix(at == std::string_view::npos ? bytes.size() : at + kSeparator.size());
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool check = !fuzz::mayHoldTheWords(bytes);
    const std::string history = fuzz::putFile("H.csv", nextPart(bytes));
    fuzz::putFile("S.RDF", nextPart(bytes));
    const bool withBase = !bytes.empty();
    const std::string base = fuzz::putFile("B.RCF", bytes);
    const std::string written = fuzz::privateFolder() + "/OUT.RCF";

    static FixedClock clock{2026, 12, 23, 12, 0, 0};
    for (const char* fit : {"pooled", "a", "ab"}) {
        for (const char* format : {"text", "json"}) {
            cli::Arguments args = {history, "--fit", fit, "--format", format, "-o", written};
            if (withBase) args.insert(args.end(), {"--base", base});
            std::ostringstream out;
            std::ostringstream err;
            std::string said;
            try {
                cli::calibrateCommand(args, out, err, clock);
            } catch (const cli::FileRefused&) {
                return 0;  // refused once, refused every time
            } catch (const cli::CommandFailed& failed) {
                said = failed.message;
            }
            if (check && fuzz::holdsNoNumber(out.str() + err.str() + said))
                fuzz::fail("an output holds a figure that is no number");
        }
    }
    return 0;
}
