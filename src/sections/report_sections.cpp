// The sections only the Full and Phase reports print (the environmental
// factors and the code module listing) and the two reports whole.
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/printer.h"
#include "core/code_module.h"
#include "core/numbers.h"
#include "parallel/ordered_chunks.h"
#include "core/session_state.h"
#include "model/figures.h"
#include "sections/sections.h"

namespace zanto {

namespace {

int indexOf(float rating) { return static_cast<int>(roundHalfEven(rating)); }

// One comment in pieces of at most 79 characters, at most four of them.
void commentPieces(LineLayout& out, const std::string& comment) {
    constexpr std::size_t kPiece = 79;
    out.printLine(comment.substr(0, kPiece));
    for (std::size_t start = kPiece; start < 4 * kPiece && comment.size() > start; start += kPiece)
        out.printLine(comment.substr(start, kPiece));
}

}  // namespace

void writeFullReport(const SectionOutput& output, SessionState& s, ModuleSource& modules) {
    output.note("PRINTING PHASE DISPLAY                      ");
    writePhaseSection(output, s);
    output.note("PRINTING ACTIVITY DISPLAY       ");
    writeActivitySection(output, s);
    output.note("PRINTING RISK DISPLAY           ");
    writeResultsSection(output, s);
    output.block([&] { output.out.formFeed(); });
    output.note("PRINTING ENVIRONMENTAL DISPLAY  ");
    writeEnvironmentalFactorsSection(output, s);
    output.note("PRINTING LINE OF CODE MODULES   ");
    writeCodeModuleListing(output, static_cast<long long>(roundHalfEven(s.moduleCount)), modules);
    endWithFormFeed(output);
}

void writePhaseReport(const SectionOutput& output, SessionState& s) {
    output.note("PRINTING PHASE DISPLAY");
    writePhaseSection(output, s);
    output.note("PRINTING ENVIRONMENTAL FACTORS");
    writeEnvironmentalFactorsSection(output, s);
    endWithFormFeed(output);
}

void writeEnvironmentalFactorsSection(const SectionOutput& output, const SessionState& s) {
    Printer& out = output.out;
    output.block([&] {
        out.printItem("Environmental Factors for ");
        out.printItem(s.sessionName);
        out.tab(50);
        printDateAndTime(out, output.clock);
        out.endLine();

        out.printItem("ENVIRONMENTAL FACTOR");
        out.tab(25);
        out.printItem("RATING");
        out.tab(33);
        out.printItem("VALUE");
        out.tab(40);
        out.printItem("ENVIRONMENTAL FACTOR");
        out.tab(66);
        out.printItem("RATING");
        out.tab(74);
        out.printItem("VALUE");
        out.endLine();

        for (int i = 1; i <= 10; ++i) {
            out.printItem(s.factorName(i));
            out.tab(29);
            out.printItem(s.ratingCode(indexOf(s.factorRating(i))));
            out.tab(34);
            out.printUsing("#.##", s.factorValue(i));
            out.tab(40);
            out.printItem(s.factorName(i + 10));
            out.tab(70);
            out.printItem(factorRatingText(s, i + 10));
            out.tab(75);
            out.printUsing("#.##", s.factorValue(i + 10));
            out.endLine();
        }

        out.printItem("The environmental modifier is ");
        out.printUsing("###.###", s.eaf);
        out.endLine();
        out.printLine(s.versionText);
        out.endLine();
        for (int c = 1; c <= 5; ++c) commentPieces(out, s.commentLine(c));
        out.endLine();
        out.endLine();
    });
}

namespace {

// A module's row as the layout places it, in one piece: the record number,
// the name from column 10 and the values from columns 30, 40, ... False when
// something does not fit before the next column (the layout would start a
// new line), which leaves the row to the layout.
template <int Count>
bool moduleRowAtItsColumns(long long record, std::string_view name, const float* values, char* row,
                           std::size_t& length) {
    // Blanks first: every piece then goes straight to its column.
    std::memset(row, ' ', 30 + 10 * 4);
    char* o = plainNumberChars(static_cast<float>(record), row);
    if (o - row > 9 || name.size() > 20) return false;
    std::memcpy(row + 9, name.data(), name.size());
    o = row + 9 + name.size();
    for (int i = 0; i < Count; ++i) {
        char* start = row + 29 + 10 * i;
        o = plainNumberChars(values[i], start);
        if (o - start > 10) return false;
    }
    length = static_cast<std::size_t>(o - row);
    return true;
}

// The rows of a listing as text, each line with its CR LF. The rows that fit
// their columns are made in a buffer of their own, which goes to the text
// when it is full, before a row that does not fit, and at flush(); such a
// row is laid out on a printer of its own, starting at column 1 as every
// row does.
class ModuleRows {
public:
    ModuleRows() : layout_(spill_) {}

    template <typename Module>
    void add(std::string& text, long long record, const Module& m, int values) {
        const float v[4] = {m.value1, m.value2, m.value3, m.value4};
        if (used_ + kRowRoom > sizeof buffer_) flush(text);
        char* row = buffer_ + used_;
        std::size_t length = 0;
        if (values == 3 ? moduleRowAtItsColumns<3>(record, m.name, v, row, length)
                        : moduleRowAtItsColumns<4>(record, m.name, v, row, length)) {
            std::memcpy(row + length, "\r\n", 2);
            used_ += length + 2;
            return;
        }
        flush(text);
        layout_.printNumber(static_cast<float>(record));
        layout_.tab(10);
        layout_.printItem(m.name);
        for (int i = 0; i < values; ++i) {
            layout_.tab(30 + 10 * i);
            layout_.printNumber(v[i]);
        }
        layout_.endLine();
        text += spill_.text;
        spill_.text.clear();
    }

    void flush(std::string& text) {
        text.append(buffer_, used_);
        used_ = 0;
    }

private:
    // The most the making of one row writes.
    static constexpr std::size_t kRowRoom = LineLayout::kWidth + 2 * kPlainNumberRoom + 2;
    char buffer_[8192];
    std::size_t used_ = 0;
    MemoryPrinterSink spill_;
    Printer layout_;
};

// Records a thread makes the rows of at a time (24 KiB of the work file). A
// row takes about 53 bytes, so a usual mix of the two kinds gives some 8 to
// 14 KiB of text. Fewer records a chunk cost the
// thread that hands the chunks on more than the rows do; more take more
// memory.
constexpr long long kRowsPerChunk = 384;

}  // namespace

void writeCodeModuleListing(const SectionOutput& output, long long count, ModuleSource& modules, bool blankLineFirst) {
    Printer& out = output.out;
    struct Column {
        int column;
        const char* heading;
    };
    auto listKind = [&](float kind, std::initializer_list<Column> headings, int values, bool blankLine) {
        output.block([&] {
            if (blankLine) out.endLine();
            out.printItem("INDEX #");
            for (const Column& h : headings) {
                out.tab(h.column);
                out.printItem(h.heading);
            }
            out.endLine();
        });
        // Without a guard around each row (the subcommands), the rows are
        // made in parallel and printed in record order. The new and the
        // adapted modules are listed apart, so each kind walks the records.
        if (!output.guard && modules.withSharedReads(count, [&](const SharedModuleReads& reads, long long held) {
                formatInOrder(
                    held, kRowsPerChunk,
                    [&](long long first, long long n, std::string& text) {
                        ModuleRows rows;
                        reads.readRuns(first, n, &kind, [&](std::span<const ModuleView> run) {
                            for (const ModuleView& m : run) rows.add(text, m.record, m, values);
                        });
                        rows.flush(text);
                    },
                    [&](std::string& text) { out.printLines(text); });
            }))
            return;
        ModuleRows rows;
        std::string text;
        modules.forEachModule(count, [&](long long k, const CodeModule& m) {
            if (m.kind != kind) return;
            output.block([&] {
                text.clear();
                rows.add(text, k, m, values);
                rows.flush(text);
                out.printLines(text);
            });
        });
    };
    listKind(1, {{10, "NAME"}, {32, "LE"}, {42, "MP"}, {52, "HE"}}, 3, blankLineFirst);
    listKind(2, {{10, "NAME"}, {31, "ADSI"}, {41, "DM"}, {51, "CM"}, {61, "IM"}}, 4, true);
}

}  // namespace zanto
