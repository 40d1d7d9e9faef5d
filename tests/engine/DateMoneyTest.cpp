/*
 * Checks the engine's date and money helpers against fixed cases. Day numbers must round-trip
 * through SplitDate and DateFromDMY, and the tests also cover calendar validity, weekday numbers,
 * parsing of typed text against a FixedClock, short, long and grouped text output, and rounding to
 * dollars. Each table-driven test wraps its case in SCOPED_TRACE, so a failing expectation names
 * the input it came from.
 */
#include <gtest/gtest.h>

#include "engine/Money.h"
#include "engine/TaxDate.h"
#include "platform/Clock.h"

namespace tolvar {
namespace {

TEST(TaxDate, DayNumbersRoundTripAcrossCalendarRules) {
    // Differences of day numbers are day counts. 2003 is a common year, so 31 December is 364 days
    // after 1 January, while leap year 2004 spans 366 days to 1 January 2005.
    EXPECT_EQ(DateFromDMY(31, 12, 2003) - DateFromDMY(1, 1, 2003), 364);
    EXPECT_EQ(DateFromDMY(1, 1, 2005) - DateFromDMY(1, 1, 2004), 366);
    // Pins the start of the count: 2 January of year 1 is day number 1.
    EXPECT_EQ(DateFromDMY(2, 1, 1), 1);
    // Every day of a span that crosses century and 400-year rules survives the round trip.
    for (TaxDate d = DateFromDMY(1, 1, 1599); d <= DateFromDMY(31, 12, 2401); ++d) {
        // ASSERT stops at the first bad day, so one broken rule over this span of about 293,000
        // days does not flood the output.
        auto parts = SplitDate(d);
        ASSERT_TRUE(parts);
        ASSERT_EQ(DateFromDMY(parts->day, parts->month, parts->year), d);
    }
}

TEST(TaxDate, Validity) {
    // 29 February is valid in 2004 and in 2000, which is divisible by 400, but not in 1900, a
    // century year not divisible by 400. Years 0 and 10000 fall outside the accepted range, while
    // 9999 is inside it.
    struct Case { int d, m, y; bool valid; } cases[] = {
        {29, 2, 2004, true}, {29, 2, 2003, false}, {29, 2, 1900, false}, {29, 2, 2000, true},
        {31, 4, 2003, false}, {0, 1, 2003, false}, {1, 13, 2003, false}, {31, 12, 9999, true},
        {1, 1, 10000, false}, {1, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << "/" << c.d << "/" << c.y);
        EXPECT_EQ(IsValidDate(c.d, c.m, c.y), c.valid);
        // DateFromDMY marks an invalid date by returning kNoDate, so it must agree with
        // IsValidDate case by case.
        EXPECT_EQ(DateFromDMY(c.d, c.m, c.y) != kNoDate, c.valid);
    }
}

TEST(TaxDate, DayOfWeek) {
    // Weekdays are numbered from 1 for Sunday, so Wednesday is 4 and Thursday is 5.
    EXPECT_EQ(DayOfWeek(DateFromDMY(1, 1, 2003)), 4);   // Wednesday
    EXPECT_EQ(DayOfWeek(DateFromDMY(15, 4, 2004)), 5);  // Thursday
    EXPECT_EQ(DayOfWeek(DateFromDMY(4, 7, 1976)), 1);   // Sunday
}

TEST(TaxDate, ParsesTypedText) {
    // Today is 9 March 2004, which supplies Current and today. Text without a year lands in 2003,
    // not the clock's year, and a two-digit 05 becomes 2005 while 06 becomes 1906.
    FixedClock clock({2004, 3, 9, 10, 0, 0});
    // The special words match without regard to case and may be shortened, as VAR and inh show. A
    // day number too large for any field, like 99999999999, is rejected rather than wrapped.
    struct Case { const char* text; std::optional<TaxDate> expected; } cases[] = {
        {"1/15", DateFromDMY(15, 1, 2003)},
        {"1/15/05", DateFromDMY(15, 1, 2005)},
        {"1/15/06", DateFromDMY(15, 1, 1906)},
        {"01-15-2003", DateFromDMY(15, 1, 2003)},
        {"12/31/99", DateFromDMY(31, 12, 1999)},
        {"2/29/2004", DateFromDMY(29, 2, 2004)},
        {"2/29/2003", std::nullopt},
        {"13/1/2003", std::nullopt},
        {"5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"99999999999/1/2003", std::nullopt},
        {"various", kDateVarious},
        {"VAR", kDateVarious},
        {"Various", kDateVarious},
        {"inh", kDateInherited},
        {"Bankrupt", kDateBankrupt},
        {"Current", DateFromDMY(9, 3, 2004)},
        {"today", DateFromDMY(9, 3, 2004)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateFromText(c.text, clock), c.expected);
    }
}

TEST(TaxDate, ShortAndLongText) {
    // Short text is MM/DD/YYYY with zero padding even below year 1000; kNoDate, -1 and -4 all give
    // empty text.
    struct Case { TaxDate date; const char* shortText; const char* longText; } cases[] = {
        {DateFromDMY(5, 1, 2003), "01/05/2003", "January 5, 2003"},
        {DateFromDMY(31, 12, 999), "12/31/0999", "December 31, 0999"},
        {kDateVarious, "Various", "Various"},
        {kDateInherited, "Inherit", "Inherited"},
        {kDateBankrupt, "Bankrupt", "Bankrupt"},
        {kNoDate, "", ""},
        {-1, "", ""},
        {-4, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(DateToShortText(c.date), c.shortText);
        EXPECT_EQ(DateToLongText(c.date), c.longText);
    }
}

TEST(Money, ToText) {
    // Amounts are cents. kMoneyWholeDollars drops the cents rather than rounding: 99 gives 0 and
    // -123456789 gives -1,234,567. INT64_MIN shows the most negative value formats without
    // overflow.
    struct Case { Money cents; int flags; const char* text; } cases[] = {
        {123456, 0, "1,234.56"},
        {123456, kMoneyWholeDollars, "1,234"},
        {123456, kMoneyWholeDollars | kMoneyKeepZeroCents, "1,234.00"},
        {-5, 0, "-0.05"},
        {0, 0, "0.00"},
        {99, kMoneyWholeDollars, "0"},
        {-97600, 0, "-976.00"},
        {100000000, 0, "1,000,000.00"},
        {-123456789, kMoneyWholeDollars, "-1,234,567"},
        {INT64_MIN, 0, "-92,233,720,368,547,758.08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cents);
        EXPECT_EQ(MoneyToText(c.cents, c.flags), c.text);
    }
}

TEST(Money, ParsesTypedAmounts) {
    // Parsing stops at the first character it cannot use: 12abc gives 1200 and $5 gives 0. Commas
    // are skipped anywhere, so 1,2,3 is 12300, and cent digits past two are dropped, not rounded,
    // so 12.999 is 1299.
    struct Case { const char* text; Money cents; } cases[] = {
        {"1,234.56", 123456}, {"+12", 1200},     {"-0.05", -5},   {"12.999", 1299},
        {"12.5", 1250},       {"$5", 0},         {"007", 700},    {"12abc", 1200},
        {"", 0},              {"-", 0},          {".5", 50},      {"1,2,3", 12300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMoney(c.text), c.cents);
    }
    // Too many digits saturate instead of overflowing.
    EXPECT_GT(ParseMoney("99999999999999999999999"), 0);
    EXPECT_LT(ParseMoney("-99999999999999999999999"), 0);
}

TEST(Money, RoundsToDollarsHalfAwayFromZero) {
    // Half a dollar moves away from zero in both signs: 150 becomes 200 and -150 becomes -200,
    // while 149 and -149 fall back to 100 and -100.
    EXPECT_EQ(RoundToDollars(-150), -200);
    EXPECT_EQ(RoundToDollars(149), 100);
    EXPECT_EQ(RoundToDollars(150), 200);
    EXPECT_EQ(RoundToDollars(-149), -100);
}

TEST(Money, DecimalText) {
    EXPECT_EQ(DecimalToText(1.5, 2), "1.50");
    EXPECT_EQ(DecimalToText(2.675, 2), "2.68");  // the nudge lifts binary fractions just below
    EXPECT_EQ(DecimalToText(-2.675, 2), "-2.68");
    // Precisions 0 and 7 both give six places.
    EXPECT_EQ(DecimalToText(3, 0), "3.000000");
    EXPECT_EQ(DecimalToText(3, 7), "3.000000");
}

}  // namespace
}  // namespace tolvar
