// The subcommands on any session file: report, export, compare, simulate and
// the HTML page with its simulation must finish without undefined behaviour
// (a figure too large for a whole number, a page count out of range, a
// histogram bin of no number ...), and none of them may write a figure that
// is no number: a session whose values would give one is refused.
#include <sstream>
#include <string>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "text/clock.h"
#include "fuzz_common.h"
#include "fuzz_outputs.h"

using namespace zanto;

namespace {

// A session to compare with: two modules, factors off nominal, its own
// coefficients.
const char* const kOther =
    "\"Version 8.7.6 - 25 Oct 1989\"\r\n\"First comment\"\r\n\" \"\r\n\"a, b\"\r\n\" \"\r\n\"end\"\r\n"
    "\"PROJECT X\",20.5,21.25,152,300.5,.5,12.45,1.5,73\r\n152,-1,0,0,-1,0\r\n7.5,0,14.25,2.5,3\r\n"
    "2,3,4,5,6\r\n7,1,2,3,4\r\n5,6,7,1,2\r\n3,4,5,6,2\r\n1.01,1.02,1.03,1.04,1.05\r\n1.06,1.07,1.08,1.09,1.1\r\n"
    "1.11,1.12,1.13,1.14,1.15\r\n1.16,1.17,1.18,1.19,1.2\r\n\"MY SET\"\r\n1.1,1.2,1.3,1.4\r\n2.1,2.2,2.3,2.4\r\n"
    "3.1,3.2,3.3,3.4\r\n4.1,4.2,4.3,4.4\r\n2\r\n1,\"ALPHA           \",100,200,400,216.6667\r\n"
    "2,\"BETA SIXTEEN CHR\",5000,10,20,30\r\n";

using Command = int (*)(const cli::Arguments&, std::ostream&, std::ostream&, Clock&);

// One run; false when the file was refused (as it then is every time).
bool run(Command command, const cli::Arguments& args, bool checkWords) {
    static FixedClock clock{2026, 12, 23, 12, 0, 0};
    std::ostringstream out;
    std::ostringstream err;
    bool taken = true;
    std::string said;
    try {
        command(args, out, err, clock);
    } catch (const cli::FileRefused& refused) {
        taken = false;
        said = refused.reason;
    } catch (const cli::CommandFailed& failed) {
        said = failed.message;
    }
    if (checkWords && fuzz::holdsNoNumber(out.str() + err.str() + said))
        fuzz::fail("an output holds a figure that is no number");
    return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::putFile("S.RDF", bytes);
    static const std::string other = fuzz::putFile("OTHER.RDF", kOther);
    const bool check = !fuzz::mayHoldTheWords(bytes);

    for (const char* kind : {"full", "cdrl", "maintenance"})
        if (!run(cli::reportCommand, {kind, path}, check)) return 0;
    for (const char* format : {"json", "csv"}) run(cli::exportCommand, {path, "--format", format}, check);
    run(cli::compareCommand, {path, other}, check);
    run(cli::compareCommand, {other, path}, check);
    run(cli::simulateCommand,
        {path, "--runs", "20", "--threads", "1", "--rating-spread", "0.5", "--target-months", "20", "--target-cost",
         "1000000"},
        check);
    run(cli::simulateCommand, {path, "--runs", "20", "--threads", "1", "--format", "csv"}, check);
    run(cli::reportCommand, {"html", path, "--simulate", "20"}, check);
    return 0;
}
