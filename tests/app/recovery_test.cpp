/*
 * Checks what a runtime error raised inside withRecovery leads to: a retry of the same operation,
 * a return to the menu, a restart of the save, or the end of the program. Errors come from the
 * Scenario's planned faults, from a failing printer sink or from a direct throw, and the code
 * together with the place decides the outcome. With no keys to read, a call stops while the
 * message waits, so its text can be checked on rows 23 and 24; a second run with a key then shows
 * what follows.
 */
#include <gtest/gtest.h>

#include "scenario.h"
#include "core/errors.h"
#include "app/recovery.h"

using namespace zanto;
using zanto::test::Scenario;

namespace {

// A printer that is off line for the first `failures` writes.
class FlakyPrinterSink : public PrinterSink {
public:
    explicit FlakyPrinterSink(int failures) : failures_(failures) {}
    void write(const std::string& bytes) override {
        // A refused write adds nothing to text, so an empty text at the end shows that no line got
        // through.
        if (failures_ > 0) {
            --failures_;
            throw RuntimeFailure{24};
        }
        text += bytes;
    }
    std::string text;

private:
    int failures_;
};

}  // namespace

TEST(Recovery, DriveNotReadyRetriesTheSameOperationUntilItWorks) {
    Scenario s;
    s.initialise();
    // Two planned failures with error 71, so the third attempt succeeds. Each message takes one
    // key, x and then y, and no key may be left over at the end.
    s.p().faults.failNext(FaultPlace::WorkFile, 71, 2);
    int attempts = 0;
    bool done = s.call({"x", "y"}, [&](Program& p) {
        withRecovery(p, [&] {
            ++attempts;
            p.workFile.open();
            p.workFile.close();
        });
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(s.rowTrimmed(24), "");  // the message is blanked after the key
    EXPECT_EQ(s.terminal.pending(), 0u);
}

TEST(Recovery, DriveMessageShownWhileWaiting) {
    Scenario s;
    s.initialise();
    s.p().faults.failNext(FaultPlace::WorkFile, 71, 5);
    s.call({}, [&](Program& p) { withRecovery(p, [&] { p.workFile.open(); }); });
    EXPECT_EQ(s.rowTrimmed(24), "DISK DRIVE IS NOT READY - FIX PROBLEM AND HIT ANY KEY WHEN READY!");
    EXPECT_TRUE(s.reverse(24, 1, 10));
}

// The printer case abandons the report and returns to the menu after a key;
// the session stays and nothing ends.
TEST(Recovery, PrinterOffLineAbandonsTheReportAndReturnsToTheMenu) {
    Scenario s;
    s.initialise();
    s.state().sessionName = "KEPT";
    // One failure for each of the two calls below: the first call stops at its message for want of
    // a key, the second gets k and goes on to the menu.
    FlakyPrinterSink sink(2);
    Printer printer(sink);
    EXPECT_FALSE(s.call({}, [&](Program& p) { withRecovery(p, [&] { printer.printLine("HELLO"); }); }));
    EXPECT_EQ(s.rowTrimmed(23), "YOU DID NOT FOLLOW THE INSTRUCTIONS - THE PRINTER IS NOT ON-LINE.");
    EXPECT_EQ(s.rowTrimmed(24), "THE REPORT IS ABANDONED - HIT ANY KEY TO RETURN TO THE MENU.");
    bool returnedToMenu = false;
    s.call({"k"}, [&](Program& p) {
        // ReturnToMenu leaves withRecovery as an exception and is caught here, inside the call,
        // before it can reach the Scenario.
        try {
            withRecovery(p, [&] { printer.printLine("HELLO"); });
        } catch (const ReturnToMenu&) {
            returnedToMenu = true;
        }
    });
    EXPECT_TRUE(returnedToMenu);
    EXPECT_FALSE(s.exited);
    EXPECT_EQ(s.rowTrimmed(23), "");
    EXPECT_EQ(s.rowTrimmed(24), "");
    EXPECT_EQ(s.state().sessionName, "KEPT");
    EXPECT_EQ(sink.text, "");
}

TEST(Recovery, DiskFullAtStartUpEndsTheProgram) {
    Scenario s;
    // The fault is planned before run, so it strikes while the program starts. s has no key and
    // keeps the message; t repeats the case with a key and ends with status 1.
    s.p().faults.failNext(FaultPlace::WorkFile, 61, 1);
    s.run({});
    EXPECT_EQ(s.rowTrimmed(23), "DISK IS FULL, PROGRAM CANNOT CREATE TEMPORARY FILES TO RUN.  ERASE SOME FILES");
    EXPECT_EQ(s.rowTrimmed(24), "OR MOVE PROGRAM TO ANOTHER DISK AND RESTART-HIT ANY KEY TO QUIT.");
    Scenario t;
    t.p().faults.failNext(FaultPlace::WorkFile, 61, 1);
    t.run({"k"});
    EXPECT_TRUE(t.exited);
    EXPECT_EQ(t.exitStatus, 1);
}

TEST(Recovery, DiskFullWhileSavingRestartsTheSave) {
    Scenario s;
    s.initialise();
    bool restarted = false;
    s.call({"k"}, [&](Program& p) {
        try {
            // Error 61 at SaveDataFile ends in RestartSave, whereas the same code without that
            // place ends in ReturnToMenu, as the loop below shows.
            withRecovery(p, FailurePlace::SaveDataFile, [&] { throw RuntimeFailure{61}; });
        } catch (const RestartSave&) {
            restarted = true;
        }
    });
    EXPECT_TRUE(restarted);
    EXPECT_EQ(s.rowTrimmed(23), "");
    EXPECT_EQ(s.rowTrimmed(24), "");

    Scenario t;
    t.initialise();
    t.call({}, [&](Program& p) { withRecovery(p, FailurePlace::SaveDataFile, [&] { throw RuntimeFailure{61}; }); });
    EXPECT_EQ(t.rowTrimmed(24), "DISK IS FULL - TRY SAVING TO ANOTHER DISK -  HIT ANY KEY WHEN READY!");

    // Elsewhere (a factors or coefficient file, the work file): the error's
    // text, a key, and back to the menu.
    for (int code : {61, 70}) {
        Scenario u;
        u.initialise();
        u.call({}, [&](Program& p) { withRecovery(p, [&] { throw RuntimeFailure{code}; }); });
        EXPECT_EQ(u.rowTrimmed(24), code == 61
                                        ? "DISK FULL - THE COMMAND IS ABANDONED.  HIT ANY KEY FOR THE MENU."
                                        : "PERMISSION DENIED - THE COMMAND IS ABANDONED.  HIT ANY KEY FOR THE MENU.");
        bool returnedToMenu = false;
        u.call({"k"}, [&](Program& p) {
            try {
                withRecovery(p, [&] { throw RuntimeFailure{code}; });
            } catch (const ReturnToMenu&) {
                returnedToMenu = true;
            }
        });
        EXPECT_TRUE(returnedToMenu);
        EXPECT_FALSE(u.exited);
    }
}

TEST(Recovery, UnexpectedErrorsAreFatalWithTheirCode) {
    Scenario s;
    s.initialise();
    s.call({}, [&](Program& p) { withRecovery(p, [&] { throw RuntimeFailure{53}; }); });
    EXPECT_EQ(s.rowTrimmed(23), "SIGH!   UNEXPECTED ERROR RENDERS THIS PROGRAM UNABLE TO PROCEED.");
    EXPECT_EQ(s.rowTrimmed(24), "ERROR = 53    AT LINE # 0        HIT ANY KEY TO QUIT.");
    EXPECT_TRUE(s.reverse(23, 1, 5));
    EXPECT_FALSE(s.exited);
    // The first call stopped at the message with exited still false, so the error is raised again,
    // this time with a key, to reach the end.
    s.call({"k"}, [&](Program& p) { withRecovery(p, [&] { throw RuntimeFailure{53}; }); });
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.exitStatus, 1);
    EXPECT_EQ(s.exitReport, "File not found");
    EXPECT_TRUE(s.folder.exists("WORKLOC.CDE"));
}

TEST(Recovery, OutOfRangeTableIndexIsSubscriptOutOfRange) {
    Scenario s;
    s.run({});
    try {
        (void)s.state().factorRating(21);
        FAIL();
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.code, 9);
        EXPECT_EQ(errorText(f.code), "Subscript out of range");
    }
    // These indexes start at 1, so 0 is refused just as 21 is above.
    EXPECT_THROW((void)s.state().phasePercent(0, 1), RuntimeFailure);
}
