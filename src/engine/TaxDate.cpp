#include "engine/TaxDate.h"

#include <cctype>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Text.h"

namespace tolvar {

namespace {
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

int64_t DaysBeforeYear(int year) {
    int64_t y = year - 1;
    return 365 * y + y / 4 + y / 400 - y / 100;
}
}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int day, int month, int year) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

TaxDate DateFromDMY(int day, int month, int year) {
    if (!IsValidDate(day, month, year)) return kNoDate;
    int64_t n = DaysBeforeYear(year) + kDaysBefore[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0) + day - 1;
    return static_cast<TaxDate>(n);
}

std::optional<DateParts> SplitDate(TaxDate date) {
    if (date < 1) return std::nullopt;
    // Estimate the year, then settle it exactly.
    int year = static_cast<int>(static_cast<int64_t>(date) * 400 / 146097) + 1;
    while (year > 1 && DaysBeforeYear(year) > date) --year;
    while (DaysBeforeYear(year + 1) <= date) ++year;
    int dayOfYear = static_cast<int>(date - DaysBeforeYear(year));
    int month = 1;
    while (month < 12) {
        int nextStart = kDaysBefore[month] + (month >= 2 && IsLeapYear(year) ? 1 : 0);
        if (dayOfYear < nextStart) break;
        ++month;
    }
    int monthStart = kDaysBefore[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
    return DateParts{dayOfYear - monthStart + 1, month, year};
}

int DayOfWeek(TaxDate date) { return ((date + 1) % 7 + 7) % 7 + 1; }

TaxDate Today(const Clock& clock) {
    LocalDateTime now = clock.Now();
    return DateFromDMY(now.day, now.month, now.year);
}

TaxDate Today() { return Today(DefaultClock()); }

std::optional<TaxDate> DateFromText(std::string_view raw, const Clock& clock) {
    std::string text = Trim(raw);
    if (StartsWithNoCase1252(text, "Cur") || EqualsNoCase1252(text, "Today")) return Today(clock);
    if (StartsWithNoCase1252(text, "Var")) return kDateVarious;
    if (StartsWithNoCase1252(text, "Inh")) return kDateInherited;
    if (StartsWithNoCase1252(text, "Bank")) return kDateBankrupt;

    // Month, day, year: runs of digits, each after any non-digits.
    long values[3] = {0, 0, -1};
    int found = 0;
    size_t i = 0;
    while (found < 3) {
        while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) break;
        long value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (value < 100000) value = value * 10 + (text[i] - '0');
            ++i;
        }
        values[found++] = value;
    }
    if (found < 2) return std::nullopt;
    long year = found == 3 ? values[2] : 2003;
    if (year < 100) year += year <= 5 ? 2000 : 1900;
    if (year > 9999 || values[0] > 12 || values[1] > 31) return std::nullopt;
    TaxDate date = DateFromDMY(static_cast<int>(values[1]), static_cast<int>(values[0]), static_cast<int>(year));
    if (date == kNoDate) return std::nullopt;
    return date;
}

std::optional<TaxDate> DateFromText(std::string_view text) { return DateFromText(text, DefaultClock()); }

std::string DateToShortText(TaxDate date) {
    switch (date) {
        case kDateBankrupt: return "Bankrupt";
        case kDateInherited: return "Inherit";
        case kDateVarious: return "Various";
        default: break;
    }
    auto parts = SplitDate(date);
    if (!parts) return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02i/%02i/%04i", parts->month, parts->day, parts->year);
    return buffer;
}

std::string DateToLongText(TaxDate date) {
    switch (date) {
        case kDateBankrupt: return "Bankrupt";
        case kDateInherited: return "Inherited";
        case kDateVarious: return "Various";
        default: break;
    }
    auto parts = SplitDate(date);
    if (!parts) return {};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s %i, %04i", kMonthNames[parts->month - 1], parts->day, parts->year);
    return buffer;
}

const char* MonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : ""; }

}  // namespace tolvar
