// The constraint screens: Remove, the total-schedule prompt, and the phase
// tables for staff, schedule, System Engineering and DT&E.
#include "screens/constraint_screens.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/dialogue.h"
#include "app/estimating.h"
#include "app/program.h"
#include "terminal/keys.h"
#include "core/numbers.h"
#include "model/constraints.h"
#include "reports/phase_display.h"

namespace zanto {

namespace {

// Kind 1 is staff, 2 schedule, 3 System Engineering, and the default is DT&E. The longest texts
// fill rows 1 to 10; the table below starts at row 14, which leaves room for three more lines.
void printExplanation(Program& program, int kind) {
    switch (kind) {
        case 1:
            printLinesAt(program, 1,
                         {"This routine will allow you to specify the number of full time",
                          "personnel during each phase of the development effort.  The program",
                          "will then calculate the required schedule to accomplish the phase's",
                          "activity and adjust the effort accordingly.  You will NOT be allowed",
                          "to add more personnel if it will shorten the total schedule below 75%",
                          "of its original schedule.  If you subsequently choose 'Remove' from",
                          "the Constraint menu, the program will revert to its own calculated values.",
                          "Use the cursor keys to move to the desired fields.  Hit the 'F2' key when",
                          "ready to enter the data.  Hitting the 'ESCape' key at any point will cancel",
                          "this module and return to the nominal display."});
            break;
        case 2:
            printLinesAt(program, 1,
                         {"This routine will allow you to force the program to accept a schedule of",
                          "your choosing for each phase of the project.  The FSP AND effort will be",
                          "recalculated appropriately.  The program will NOT allow you to shorten",
                          "the total schedule below 75% of its original schedule.  If you subsequently",
                          "choose  'Remove'  from the Constraint menu, the program will revert to its",
                          "nominal calculated schedule.  Use the cursor keys to move to the desired",
                          "fields.  Hit the 'F2' key when ready to enter the data.  Hitting the 'ESCape'",
                          "key at any point will cancel this module and return to the nominal display."});
            break;
        case 3:
            printLinesAt(program, 1,
                         {"The Program is using the numbers below to calculate the amount of",
                          "effort in the System Engineering Phase.  If you want to change them",
                          "enter your new numbers.  The values you input will remain until you",
                          "choose 'Restart' from the Files menu, or use this module to change it",
                          "again.  Hit 'ESCape' to exit this screen and return to the program's nominal",
                          "values.  Hit 'F2' to enter your new values and recalculate.  Hitting 'F2'",
                          "with '0' for percentage will zero out the system engineering phase.",
                          "All previous forcing actions will be lost, you may have to redo them."});
            break;
        default:
            printLinesAt(program, 1,
                         {"You may change the effort and schedule for accomplishing DT&E after FQT.",
                          "Enter the percentage of extra manpower to add (8% = 8), and the months",
                          "of additional schedule (2 months=2) below.  This information will remain",
                          "in effect until you choose 'Restart' from the Files menu or use this module",
                          "to change it.  Hit 'ESCape' to exit this screen and return to the nominal",
                          "values.  Hit 'F2' to enter your new values and recalculate.  Hitting 'F2'",
                          "with '0' for percentage will zero out the DT&E phase.  A percentage of 22%",
                          "is the nominal value for S/W to H/W integration.  Add 3% for each additional",
                          "CSCI when there is more than one to account for S/W to S/W integration.",
                          "All previous forcing actions will be lost, you may have to redo them."});
            break;
    }
}

// Prints the labels and the present figures. The form must come from phaseTableForm for the same
// kind, as the field numbers here (34 to 39, or 40 and 41) have to exist in it.
void drawPhaseTable(Program& program, int kind, Form& form) {
    SessionState& s = program.state;

    showKeyLine(program, " F2 - ENTER DATA                     ESC - CANCEL (return to nominal values) ");

    if (kind <= 2) {
        printLabels(program, 14, 34,
                    {"SYSTEM ENGINEERING =", "PRELIMINARY DESIGN =", "CRITICAL DESIGN =", "CODE & UNIT TEST =",
                     "INTEGRATION & TEST =", "DEV TEST & EVAL ="});
        // Staff and schedule share this loop: each field's commit target already points to the
        // right figure of its phase, so the value shown is the one that F2 will overwrite.
        for (int field = 34; field <= 39; ++field) form.show(field, *form.field(field).commit.target);
    } else {
        printLabels(program, 14, 33, {"Percentage of manpower =", "Extra months of schedule ="});
        if (kind == 3) {
            // Fields 40 and 41 have no commit target, so their starting values are chosen here:
            // the percentage the user forced earlier if there is one, otherwise the program's own.
            form.show(40, isSet(s.sysEngForced) ? s.sysEngPercent : s.phasePercent(1, 1));
            form.show(41, s.phases(1).schedule);
        } else {
            form.show(40, isSet(s.dteForced) ? s.dtePercent : s.dteNominalPercent);
            form.show(41, s.phases(6).schedule);
        }
    }
}

// The phase screen's keys besides typing and moving; true for F2, false for ESCAPE.
bool runPhaseKeys(Form& form) {
    // Keys without meaning keep the form running; the result is set just before it is left.
    // Nothing is stored here, so after ESCAPE the caller can simply drop what was typed.
    bool accepted = false;
    form.run([&](Key key) {
        if (key != Key::F2 && key != Key::Escape) return Next::ReadKey;  // column keys, F1, keys without meaning
        accepted = key == Key::F2;
        return Next::Leave;
    });
    return accepted;
}

// Common end of an accepted table, and the order matters. The first estimate works the new figures
// in, so the phase sum can be taken as the requested schedule. The second runs on the state as
// rateScheduleConstraint leaves it.
void finishPhaseTable(Program& program) {
    SessionState& s = program.state;
    runEstimate(program);
    s.requestedSchedule = s.phaseScheduleSum;
    rateScheduleConstraint(program.state);
    runEstimate(program);
    showPhaseDisplay(program);
}

// ESCAPE undoes only what belongs to the screen's own kind, then estimates and shows the result.
// The state has to be reset before runEstimate, or the display would still reflect the forced
// figures.
void cancelPhaseTable(Program& program, int kind, PhaseScreenValues& values) {
    SessionState& s = program.state;
    if (kind <= 2) {
        nominalScheduleFactor(s);
        clearConstraintFlags(s);
        // Only this branch switches the flag off. After the System Engineering and DT&E screens it
        // stays on in the caller's values, and phaseTableForm picks its foreground colour by it.
        values.phaseScreenActive = false;
    } else if (kind == 3) {
        // The percentage typed earlier stays in the state, but drawPhaseTable shows it only while
        // the force flag is set.
        s.sysEngForced = kFalse;
    } else {
        // Here the percentage goes back to nominal along with the flag, as in editPhaseTable when
        // the months are left at zero.
        s.dtePercent = s.dteNominalPercent;
        s.dteForced = kFalse;
    }
    runEstimate(program);
    showPhaseDisplay(program);
}

// Called for kinds 1 and 2 only; any kind but 1 gets the schedule wording. It waits for the user,
// after which editPhaseTable draws its screen anew.
void tooShortNotice(Program& program, int kind) {
    if (kind == 1) {
        messageBox(program, 7);
        printAt(program, 7, 14, "You have attempted to put too many personnel on the");
        printAt(program, 8, 14, "project, the schedule is too short!  Lengthen the");
        printAt(program, 9, 14, "schedule by taking off some of the personnel during");
        printAt(program, 10, 14, "one or more phases.  Push any key when ready.");
    } else {
        messageBox(program, 6);
        printAt(program, 7, 14, "You have attempted to make the schedule too short!");
        printAt(program, 8, 14, "Lengthen it by adding some months to one or more");
        printAt(program, 9, 14, "phases.  Hit any key when ready.");
    }
    waitForLine(program);
}

}  // namespace

void removeConstraints(Program& program) {
    SessionState& s = program.state;
    // The flags and the schedule factor are both reset before the estimate, so that it runs
    // without the removed constraints.
    clearConstraintFlags(s);
    nominalScheduleFactor(s);
    runEstimate(program);
    showPhaseDisplay(program);
}

namespace {

// Back to the nominal estimate, without a forced total schedule.
void cancelTotalSchedule(Program& program) {
    // Every way out of forceTotalSchedule without a usable schedule comes through here: an empty
    // entry, a zero and an unreachable request.
    SessionState& s = program.state;
    s.recalcNeeded = kTrue;
    s.totalScheduleForced = kFalse;
    nominalScheduleFactor(s);
    runEstimate(program);
    showPhaseDisplay(program);
}

}  // namespace

// Repeats until the request is accepted or given up. The session changes even before anything is
// typed, since each round first goes back to the nominal estimate.
void forceTotalSchedule(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;

    for (;;) {
        // The nominal estimate has to come first: s.totalSchedule is printed below as the nominal
        // schedule and the minimum is worked out from it. After a refusal this also clears away
        // the rejected attempt.
        clearConstraintFlags(s);
        nominalScheduleFactor(s);
        runEstimate(program);

        con.clearScreen();
        con.printLine("This routine will allow you to force the program to accept a total");
        con.printLine("schedule of your choosing.  The personnel (FSP) and effort will be");
        con.printLine("recalculated appropriately.  The program will NOT allow you to shorten");
        con.printLine("the schedule below 75% of the original schedule it calculated.  If you");
        con.printLine("choose the 'Remove' option from the Constraint menu, the program");
        con.printLine("will revert to its original schedule.   If you enter zero or hit return");
        con.printLine("without entering anything, the routine will be cancelled.  Input the");
        con.printLine("total time for the job including all phases.");
        con.printLine("");
        con.printUsing("The nominal calculated schedule is #####.# months.", s.totalSchedule);
        con.endLine();
        // The figure shown lies 0.05 above what shortestSchedule returns: 15 would print as 15.05.
        // The decision itself is made by applyTotalSchedule and not by this number.
        con.printUsing("The mininum allowed schedule is #####.## months.", shortestSchedule(s.totalSchedule) + 0.05f);
        con.endLine();
        con.printLine("");

        con.locate(15, 1);
        const std::string entry = readLine(program, "Total schedule = ", false);
        const float requested = textToNumber(entry);
        // Whatever reads as the number zero cancels, so "0" and "0.0" have the same effect as an
        // empty line.
        if (entry.empty() || requested == 0) {
            cancelTotalSchedule(program);
            return;
        }

        WorkFileModules modules(program);
        const ScheduleOutcome outcome = applyTotalSchedule(s, modules, requested, &program.counters);
        // The message waits for the user, then the loop starts over from the nominal estimate and
        // asks again.
        if (outcome == ScheduleOutcome::TooShort) {
            con.clearScreen();
            printAt(program, 10, 1, "You have selected a total schedule which is too short!  You must increase");
            printAt(program, 11, 1, "the total schedule.  Push any key when ready.");
            waitForLine(program);
            continue;
        }
        if (outcome == ScheduleOutcome::Unreachable) {
            // A request so long that the phases overflow the number range
            // cannot be met: it is cancelled like an empty entry.
            cancelTotalSchedule(program);
            return;
        }
        // No estimate is run here, unlike on the cancelled paths: the display shows the state as
        // applyTotalSchedule left it.
        showPhaseDisplay(program);
        return;
    }
}

// Builds the form for one kind of table. For staff and schedule the fields hold pointers into
// program.state, so the form must not outlive the session state.
Form phaseTableForm(Program& program, PhaseScreen screen, PhaseScreenValues& values) {
    const int kind = static_cast<int>(screen);
    SessionState& s = program.state;
    std::vector<Field> fields;
    if (kind <= 2) {
        // A field that reads as zero leaves its phase as it was.
        for (int field = 34; field <= 39; ++field) {
            // Fields 34 to 39 stand for phases 1 to 6: field 34 gives phase 1, System Engineering,
            // and field 39 gives phase 6, DT&E.
            PhaseFigures& phase = s.phases(field - 33);
            float& figure = kind == 1 ? phase.staff : phase.schedule;
            fields.push_back(numberField(field, "####.#", {.target = &figure, .whenZero = WhenZero::Keep}));
        }
    } else {
        // No target is set, because what a zero means depends on the other field and on the kind.
        // editPhaseTable reads both values and decides.
        fields.push_back(numberField(40, "###.#"));
        fields.push_back(numberField(41, "###.#"));
    }
    // Foreground 15 while a phase screen is active, otherwise 7. editPhaseTable sets the flag
    // before it builds the form, so its own screens get 15.
    return Form(program, KeyVariant::Main, std::move(fields), values,
                {.foreground = values.phaseScreenActive ? 15 : 7});
}

// One round draws the table, takes the input and applies it. Only a staff or schedule table that
// makes the project too short leads to another round; every other outcome returns.
void editPhaseTable(Program& program, PhaseScreen screen, PhaseScreenValues& values) {
    SessionState& s = program.state;
    const int kind = static_cast<int>(screen);

    for (;;) {
        // Must come before the flag of this screen is set further down, or it would be wiped
        // again. It also ends any earlier forcing, as the explanations for kinds 3 and 4 warn.
        clearConstraintFlags(s);
        values.phaseScreenActive = true;
        program.console.clearScreen();

        printExplanation(program, kind);
        if (kind == 1) s.phaseStaffForced = kTrue;
        if (kind == 2) s.phaseScheduleForced = kTrue;
        Form form = phaseTableForm(program, screen, values);
        drawPhaseTable(program, kind, form);
        form.startAt(form.firstField());
        // On ESCAPE the form is never committed or read, so typed figures do not reach the
        // session.
        if (!runPhaseKeys(form)) {
            cancelPhaseTable(program, kind, values);
            return;
        }

        if (kind <= 2) {
            // The result can be ignored: these fields use WhenZero::Keep, so a zero is passed over
            // and does not make the commit fail. The figures go straight into the phases through
            // their targets.
            form.commit();  // the staff (kind 1) or schedule (kind 2) of each phase
            runEstimate(program);
            // Checked only after the estimate, since staff figures affect the schedule through it.
            if (phaseScheduleTooShort(s)) {
                tooShortNotice(program, kind);
                continue;
            }
        } else {
            const float percent = form.readValue(40);
            const float months = form.readValue(41);
            if (kind == 3) {
                // Zero percent removes the phase, so its months become 0 too, even if some were
                // typed.
                if (percent == 0) {
                    s.sysEngPercent = 0;
                    s.phases(1).schedule = 0;
                } else {
                    s.sysEngPercent = percent;
                    // Zero months leave the phase's schedule as it is: 8 percent with 0 months
                    // changes the percentage alone. DT&E treats the same input differently and
                    // goes back to nominal.
                    if (months > 0) s.phases(1).schedule = months;
                }
                // Set for zero percent too, which marks the zero as the user's choice and not as a
                // missing value.
                s.sysEngForced = kTrue;
            } else if (percent == 0) {
                // Percent is tested before months, so 0 and 0 means no DT&E phase at all, not a
                // return to nominal.
                s.dtePercent = 0;
                s.phases(6).schedule = 0;
                s.dteForced = kTrue;
            } else if (months == 0) {
                // Without months the typed percentage is dropped: DT&E goes back to nominal.
                s.dtePercent = s.dteNominalPercent;
                s.dteForced = kFalse;
            } else {
                s.dteForced = kTrue;
                s.dtePercent = percent;
                s.phases(6).schedule = months;
            }
        }
        // Also reached when DT&E has just gone back to nominal, so the display is brought up to
        // date in that case too.
        finishPhaseTable(program);
        return;
    }
}

// For callers that keep no working values: the active flag set during the call is lost when it
// returns.
void editPhaseTable(Program& program, PhaseScreen screen) {
    PhaseScreenValues values;
    editPhaseTable(program, screen, values);
}

}  // namespace zanto
