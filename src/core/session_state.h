// The one record of a running session: inputs, tables, settings, constraint
// flags and results. Numbers are single precision, counts, indices and flags
// included; flags are -1 (true) and 0 (false).
#pragma once

#include <string>

#include "core/table.h"

namespace zanto {

constexpr float kTrue = -1.0f;
constexpr float kFalse = 0.0f;
inline bool isSet(float flag) { return flag != 0.0f; }
inline float flagOf(bool b) { return b ? kTrue : kFalse; }

struct PhaseFigures {
    float effort = 0;    // man-months
    float schedule = 0;  // months
    float staff = 0;     // average full-time persons
};

struct SessionState {
    // Identification and texts
    std::string versionText = "Version 8.7.6 - 25 Oct 1989";
    std::string sessionName;
    Table<std::string, 5> commentLine;
    std::string coefficientSetName = "DEFAULT";

    // Size
    float moduleCount = 0;
    float kdsiNominal = 0;
    float kdsiSigma = 0;

    // Equations of the current mode
    float coefA = 3.312f;
    float coefB = 1.2f;
    float coefC = 4.376f;
    float coefD = 0.32f;

    // Model tables
    Grid<float, 4, 4> modeCoefficients;
    Grid<float, 2, 6> phasePercent;
    Grid<float, 16, 8> activityPercent;
    Grid<float, 20, 7> developmentMultiplier;
    Grid<float, 20, 7> maintenanceMultiplier;
    Grid<float, 6, 5> adaWeight;
    Table<std::string, 26> factorName;
    Table<std::string, 7> ratingCode;

    // Environmental factors
    Table<float, 20> factorRating;
    Table<float, 20> factorValue;
    Table<float, 6> adaWeightValue;
    float eaf = 0;
    std::string securityCode = "UN";  // shown for factor 17 on the factors screen

    // Settings
    float hoursPerManMonth = 152;
    float dollarsPerManHour = 73;
    float annualChangeTraffic = 15;
    float dteNominalPercent = 0;
    float dteNominalSchedulePercent = 0;
    Table<float, 15> inflationPercent;

    // Reference values of the factors screen's numeric fields
    float referenceHoursPerManMonth = 152;
    float referenceDollarsPerManHour = 55;
    float referenceAnnualChangeTraffic = 15;

    // Results
    float effortLow = 0;
    float effortNominal = 0;
    float effortHigh = 0;
    float tdev = 0;
    float totalSchedule = 0;
    float phaseScheduleSum = 0;
    Table<PhaseFigures, 6> phases;
    float recalcNeeded = kFalse;

    // Activity distribution (kept until the next computation)
    float sizeClass = 1;
    Grid<float, 8, 4> activityEffort;

    // Constraints
    float totalScheduleForced = kFalse;
    float phaseScheduleForced = kFalse;
    float phaseStaffForced = kFalse;
    float requestedSchedule = 0;
    float sysEngForced = kFalse;
    float sysEngPercent = 0;
    float dteForced = kFalse;
    float dtePercent = 0;
};

}  // namespace zanto
