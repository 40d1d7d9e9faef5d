/*
 * Reads the system's local time and keeps the process-wide default clock; passing null to
 * SetDefaultClock points it back at the system clock.
 */
#include "platform/Clock.h"

#include <ctime>

namespace tolvar {

LocalDateTime SystemClock::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm counts years from 1900 and months from 0.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

namespace {
SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;
}  // namespace

Clock& DefaultClock() { return *g_clock; }

void SetDefaultClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

}  // namespace tolvar
