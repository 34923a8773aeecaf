#include "text/clock.h"

#include <cstdio>

namespace zanto {

std::string Clock::dateText() {
    std::tm t = now();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return buf;
}

std::string Clock::timeText() {
    std::tm t = now();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::tm SystemClock::now() {
    std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

FixedClock::FixedClock(int year, int month, int day, int hour, int minute, int second) : moment_{} {
    moment_.tm_year = year - 1900;
    moment_.tm_mon = month - 1;
    moment_.tm_mday = day;
    moment_.tm_hour = hour;
    moment_.tm_min = minute;
    moment_.tm_sec = second;
}

}  // namespace zanto
