#pragma once

// Money, filing status, dates and bracket arithmetic shared by the 2003 federal,
// California and New York computations.
//
// Money is int64_t whole cents. Tax arithmetic is carried out exactly (a rate is an
// integer number of ten-thousandths, so cents × rate is exact in units of 1/10,000 cent)
// and rounded once, at the point where the form rounds, so that no double rounding can
// move a result by a dollar.

#include <compare>
#include <cstdint>
#include <span>

namespace taxlaw {

using Cents = std::int64_t;

constexpr Cents kCentsPerDollar = 100;

constexpr Cents dollars(std::int64_t wholeDollars) { return wholeDollars * kCentsPerDollar; }

// Filing status numbers are the ones printed on Form 1040, Form 540 and Form IT-201.
enum class FilingStatus : int {
  Single = 1,
  MarriedJoint = 2,
  MarriedSeparate = 3,
  HeadOfHousehold = 4,
  QualifyingWidow = 5,
};

// Rounds to whole dollars the way the forms ask: under 50 cents drops, 50 cents and up
// goes to the next dollar; a loss rounds the same way away from zero.
Cents roundToWholeDollars(Cents amount);

// Cents down to whole dollars (used where a table row is looked up by the dollar amount).
Cents truncateToWholeDollars(Cents amount);

// A rate as an exact fraction: ten-thousandths, so 9.3% is 930 and 7.25% is 725.
struct Rate {
  std::int64_t tenThousandths;
};

constexpr Rate percent(std::int64_t wholePercent) { return Rate{wholePercent * 100}; }

// Exact product in 1/10,000 cent; round it with the helpers below.
constexpr std::int64_t exactProduct(Cents amount, Rate rate) { return amount * rate.tenThousandths; }

// Exact amounts (1/10,000 cent) rounded half away from zero to cents or whole dollars.
Cents exactToCents(std::int64_t exactAmount);
Cents exactToWholeDollars(std::int64_t exactAmount);

// amount × rate, rounded to the nearest cent.
Cents applyRate(Cents amount, Rate rate);

struct Bracket {
  Cents floor;  // the rate applies to income over this amount
  Rate rate;
};

// Exact tax (1/10,000 cent) from a progressive schedule whose first bracket starts at 0.
std::int64_t exactScheduleTax(std::span<const Bracket> schedule, Cents taxableIncome);

// Calendar date as the forms print it (month, day, year).
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;

  friend constexpr auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The same month and day n years later (Feb 29 stays Feb 29; comparisons still order it
// correctly against Feb 28 and Mar 1).
constexpr CalendarDate addYears(CalendarDate date, int years) {
  return CalendarDate{date.year + years, date.month, date.day};
}

constexpr bool isMarried(FilingStatus status) {
  return status == FilingStatus::MarriedJoint || status == FilingStatus::MarriedSeparate;
}

// Divides a positive amount into steps of stepSize, counting any part of a step as a whole one.
constexpr std::int64_t stepsRoundedUp(Cents amount, Cents stepSize) {
  if (amount <= 0) return 0;
  return (amount + stepSize - 1) / stepSize;
}

}  // namespace taxlaw
