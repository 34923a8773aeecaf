// The session file reader on any bytes: it must never fail other than by
// refusing the file, and a file it accepts must save and read back the same.
// With the bulk reader of module lines offered the lines, the check and the
// records are the same as without it.
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "store/file_descriptor.h"
#include "store/file_layouts.h"
#include "store/module_lines.h"
#include "fuzz_common.h"

using namespace zanto;

namespace {

std::string saved(SessionState& s, const std::vector<CodeModule>& modules) {
    std::string text;
    writeSessionHead(s, [&](const std::string& line) { text += line; });
    for (const CodeModule& m : modules) text += moduleLine(m);
    return text;
}

FileCheck read(ItemReader& in, SessionState& s, std::vector<CodeModule>& modules) {
    return readSessionFile(in, s, [&](long long k, const CodeModule& m) {
        if (k != static_cast<long long>(modules.size()) + 1) fuzz::fail("records out of order");
        decodeRecord(encodeRecord(m));  // must fit a work-file record
        modules.push_back(m);
    });
}

// The same bytes read from a file, with the bulk reader offered the module
// lines; the records as a work file holds them.
void expectSameWithBulkReader(std::string_view bytes, const FileCheck& check, const std::vector<CodeModule>& modules) {
    FileDescriptor data(::memfd_create("zanto-fuzz-data", MFD_CLOEXEC));
    if (!data.isOpen() || ::write(data.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
    static WorkFile work(WorkFile::PrivateIn{"/tmp"});
    work.recreate();
    SessionState s;
    std::vector<CodeModule> stored;
    ItemReader in(bytes);
    const FileCheck bulk = readSessionFile(
        in, s, [&](long long k, const CodeModule& m) { work.write(k, m); },
        [&](long long offset, long long count) { return loadSavedModuleLines(data.get(), offset, count, work); });
    if (bulk.outcome != check.outcome || bulk.reason() != check.reason()) fuzz::fail("the bulk reader's check differs");
    if (check != FileCheck::Good) return;
    work.forEachRecord(static_cast<long long>(modules.size()), [&](long long k, const CodeModule& m) {
        const RecordBytes expected = encodeRecord(modules[static_cast<std::size_t>(k - 1)]);
        if (encodeRecord(m) != expected) fuzz::fail("the bulk reader's record differs");
    });
    work.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    SessionState first;
    std::vector<CodeModule> modules;
    auto in = input.reader();
    const FileCheck check = read(*in, first, modules);
    expectSameWithBulkReader(input.bytes(), check, modules);
    if (check != FileCheck::Good) return 0;
    if (static_cast<float>(modules.size()) != first.moduleCount) fuzz::fail("module count");

    std::string text = saved(first, modules);
    SessionState second;
    std::vector<CodeModule> again;
    ItemReader back(text);
    if (read(back, second, again) != FileCheck::Good) fuzz::fail("a saved session does not read back");
    fuzz::expectSameItems(text, saved(second, again));
    return 0;
}
