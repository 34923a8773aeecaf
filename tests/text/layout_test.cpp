#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console.h"
#include "text/printer.h"

using namespace zanto;

TEST(Layout, PrintZonesTabsAndLineEnds) {
    MemoryPrinterSink sink;
    Printer printer(sink);
    printer.printItem("A");
    printer.nextZone();
    printer.printItem("B");
    printer.nextZone();
    printer.printItem("C");
    printer.endLine();
    printer.printItem("ABCDEFGHIJ");
    printer.tab(5);  // already past column 5: new line at column 5
    printer.printItem("X");
    printer.tab(30);
    printer.printItem("Y");
    printer.endLine();
    printer.tab(71);
    printer.printItem("Z");
    printer.nextZone();  // past the last zone: next line
    printer.printItem("W");
    printer.endLine();
    printer.formFeed();
    EXPECT_EQ(sink.text,
              "A             B             C\r\n"
              "ABCDEFGHIJ\r\n"
              "    X                        Y\r\n" +
                  std::string(70, ' ') + "Z\r\nW\r\n\f\r\n");
}

TEST(Layout, ItemsThatDoNotFitStartANewLine) {
    MemoryPrinterSink sink;
    Printer printer(sink);
    printer.tab(75);
    printer.printItem("TOOLONG");  // 7 characters do not fit in columns 75 to 80
    printer.endLine();
    printer.printItem(std::string(85, 'x'));  // longer than a line: continues
    printer.endLine();
    printer.printItem(std::string(80, 'y'));  // exactly a line: one line only
    printer.endLine();
    printer.tab(78);
    printer.printNumber(152);  // " 152 " does not fit either
    printer.endLine();
    EXPECT_EQ(sink.text, std::string(74, ' ') + "\r\nTOOLONG\r\n" + std::string(80, 'x') + "\r\n" +
                             std::string(5, 'x') + "\r\n" + std::string(80, 'y') + "\r\n" + std::string(77, ' ') +
                             "\r\n 152 \r\n");
}

namespace {

class RecordingSink : public PrinterSink {
public:
    void write(const std::string& bytes) override { writes.push_back(bytes); }
    void finish() override { writes.push_back("<finish>"); }
    std::vector<std::string> writes;
};

}  // namespace

// The printer hands its sink whole lines; a line not ended yet goes at the
// end of the report, and the print position stays where it was.
TEST(Layout, PrinterHandsOnWholeLines) {
    RecordingSink sink;
    Printer printer(sink);
    printer.printItem("A");
    printer.tab(20);
    printer.printNumber(5);
    printer.endLine();
    printer.printRaw(std::string(85, 'x'));  // wraps at 80
    printer.endLine();
    printer.printItem("X");
    printer.formFeed();
    printer.printItem("Y");
    printer.finish();
    EXPECT_EQ(printer.column(), 2);
    printer.printItem("Z");
    printer.endLine();
    EXPECT_EQ(sink.writes,
              (std::vector<std::string>{"A" + std::string(18, ' ') + " 5 \r\n", std::string(80, 'x') + "\r\n",
                                        "xxxxx\r\n", "X\f\r\n", "Y", "<finish>", "Z\r\n"}));
    EXPECT_EQ(printer.bytesWritten(), 24 + 82 + 7 + 4 + 1 + 3);
}

TEST(Layout, ConsoleCellsColoursAndScrolling) {
    Console con;
    con.clearScreen();
    con.locate(3, 10);
    con.setColour(0, 15);
    con.printRaw("HI");
    con.setColour(15, 0);
    EXPECT_EQ(con.screenText(3, 10, 2), "HI");
    EXPECT_EQ(con.cell(3, 10).fg, 0);
    EXPECT_EQ(con.cell(3, 10).bg, 15);
    EXPECT_EQ(con.cell(3, 12).bg, 0);
    con.locate(25, 79);
    con.printRaw("AB");  // fills the last cell without scrolling
    EXPECT_EQ(con.screenText(25, 79, 2), "AB");
    EXPECT_EQ(con.screenText(3, 10, 2), "HI");
    con.endLine();  // a line end on the last row scrolls
    EXPECT_EQ(con.screenText(2, 10, 2), "HI");
    EXPECT_EQ(con.screenText(24, 79, 2), "AB");
    EXPECT_EQ(con.rowText(25), std::string(80, ' '));
    con.beep();
    EXPECT_EQ(con.takeBells(), 1);
    EXPECT_EQ(con.takeBells(), 0);
}
