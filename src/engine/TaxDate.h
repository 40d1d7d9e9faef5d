#pragma once
// Dates are day numbers: days since 1 January of year 1 in the proleptic Gregorian calendar
// (that day itself would be 0). A few negative values stand for words the forms accept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

class Clock;

using TaxDate = int32_t;

constexpr TaxDate kNoDate = 0;
constexpr TaxDate kDateVarious = -2;
constexpr TaxDate kDateInherited = -3;
constexpr TaxDate kDateBankrupt = -5;

bool IsLeapYear(int year);
int DaysInMonth(int month, int year);  // 0 for a month outside 1..12
bool IsValidDate(int day, int month, int year);

// The day number, or kNoDate when the date is not valid.
TaxDate DateFromDMY(int day, int month, int year);

struct DateParts {
    int day = 0;
    int month = 0;
    int year = 0;
};
// The calendar day of a day number; nullopt for values below 1 (no date and the words).
std::optional<DateParts> SplitDate(TaxDate date);

// 1 is Sunday, 7 Saturday.
int DayOfWeek(TaxDate date);

TaxDate Today(const Clock& clock);
TaxDate Today();  // through the default clock

// Typed text: "Current"/"Today", the words "Various", "Inherited", "Bankrupt" by their first
// letters, or month, day and optional year as runs of digits. nullopt when it cannot be read.
std::optional<TaxDate> DateFromText(std::string_view text, const Clock& clock);
std::optional<TaxDate> DateFromText(std::string_view text);

std::string DateToShortText(TaxDate date);  // "01/15/2003", "Various", "Inherit", "Bankrupt"
std::string DateToLongText(TaxDate date);   // "January 15, 2003", "Various", "Inherited", ...

const char* MonthName(int month);  // "January".."December"; "" outside 1..12

}  // namespace tolvar
