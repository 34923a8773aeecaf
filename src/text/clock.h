// The date and time for report headings: "mm-dd-yyyy" and "hh:mm:ss".
#pragma once

#include <ctime>
#include <string>

namespace zanto {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::tm now() = 0;
    std::string dateText();
    std::string timeText();
};

class SystemClock : public Clock {
public:
    std::tm now() override;
};

// Always the same moment (tests).
class FixedClock : public Clock {
public:
    explicit FixedClock(std::tm moment) : moment_(moment) {}
    FixedClock(int year, int month, int day, int hour, int minute, int second);
    std::tm now() override { return moment_; }

private:
    std::tm moment_;
};

}  // namespace zanto
