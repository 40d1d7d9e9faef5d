/*
 * Tests the calculator's arithmetic and the text built around it: loan payments and savings future
 * values in cents, payment and deposit schedules and their HTML tables, stepped dates, typed rates
 * and dates, the binary record of saved entries, and the command-line tool. The expected figures
 * can be worked out by hand from an entry's balance, periodic amount, yearly rate, months and
 * frequency, as the comments below do. Schedules must close each calendar year with a subtotal and
 * put the rounding left over into the last row.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "reports/Calculator.h"

namespace tolvar {
namespace {

// Amounts are in cents and rate is a yearly fraction, so Entry(0, 1'000'000, 0.06, 12,
// kCalcMonthly) is 10,000 at 6% for 12 months; first defaults to kNoDate, which leaves schedules
// undated.
CalcEntry Entry(Money balance, Money amount, double rate, uint16_t months, uint16_t frequency, TaxDate first = kNoDate) {
    CalcEntry entry;
    entry.balance = balance;
    entry.amount = amount;
    entry.rate = rate;
    entry.months = months;
    entry.frequency = frequency;
    entry.first = first;
    return entry;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches too, and a text without any match
    // gives 0.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Worked figures: 10,000 at 0.5% a month over 12 months pays 860.66; 10,000 at 10% yearly over 2
// years pays 5,761.90; 100 deposited at the start of each year at 12% grows to 112.00 + 125.44 =
// 237.44; 1,000 at 1% a month for 12 months becomes 1,126.83. A missing frequency, amount, deposit
// or period gives 0, as does a result too large to hold.
TEST(CalculatorTest, ResultsOfLoansAndSavings) {
    struct Case {
        const char* name;
        CalcMode mode;
        CalcEntry entry;
        Money expected;
    };
    const Case cases[] = {
        {"loan 10,000 at 6% monthly, 1 year", CalcMode::Loan, Entry(0, 1'000'000, 0.06, 12, kCalcMonthly), 86'066},
        {"annual loan of 6 months: one payment at half the rate", CalcMode::Loan, Entry(0, 1'000'000, 0.06, 6, kCalcAnnually), 1'030'000},
        {"annual loan of 2 years", CalcMode::Loan, Entry(0, 1'000'000, 0.10, 24, kCalcAnnually), 576'190},
        {"loan at 0% is repaid in equal parts", CalcMode::Loan, Entry(0, 100'000, 0.0, 3, kCalcMonthly), 33'333},
        {"loan without a frequency", CalcMode::Loan, Entry(0, 1'000'000, 0.06, 12, 0), 0},
        {"loan without an amount", CalcMode::Loan, Entry(0, 0, 0.06, 12, kCalcMonthly), 0},
        {"savings too large for the result", CalcMode::Savings, Entry(99'999'999'999, 0, 1.0, 360, kCalcAnnually), 0},
        {"savings 100 a year at 12% for 2 years", CalcMode::Savings, Entry(0, 10'000, 0.12, 24, kCalcAnnually), 23'744},
        {"savings balance only", CalcMode::Savings, Entry(100'000, 0, 0.12, 12, kCalcMonthly), 112'683},
        {"savings at 0% is balance plus deposits", CalcMode::Savings, Entry(10'000, 5'000, 0.0, 12, kCalcMonthly), 70'000},
        {"savings without balance or deposit", CalcMode::Savings, Entry(0, 0, 0.05, 12, kCalcMonthly), 0},
        {"savings without a period", CalcMode::Savings, Entry(0, 10'000, 0.05, 0, kCalcMonthly), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalcResult(c.mode, c.entry), c.expected);
    }
}

TEST(CalculatorTest, LoanScheduleLastPaymentAbsorbsRounding) {
    // Runs once with interest and once at 0%, to check that the last row takes up the rounding in
    // both.
    for (double rate : {0.06, 0.0}) {
        SCOPED_TRACE(rate);
        CalcEntry entry = Entry(0, 1'000'000, rate, 12, kCalcMonthly);
        auto rows = CalcSchedule(CalcMode::Loan, entry);
        ASSERT_EQ(rows.size(), 12u);
        Money principal = 0;
        // Every payment but the last equals LoanPayment; the last pays the balance off exactly, so
        // the principal sums to 10,000 and the closing balance is 0.
        for (size_t k = 0; k + 1 < rows.size(); ++k) EXPECT_EQ(rows[k].payment, LoanPayment(entry));
        for (const auto& row : rows) principal += row.principal;
        EXPECT_EQ(principal, 1'000'000);
        EXPECT_EQ(rows.back().balance, 0);
        EXPECT_EQ(rows.back().payment, rows.back().principal + rows.back().interest);
        if (rate == 0.0) {
            for (const auto& row : rows) EXPECT_EQ(row.interest, 0);
            EXPECT_EQ(rows.back().payment, 83'337);  // 11 x 833.33 + 833.37
        } else {
            // The first month's interest is 10,000 × 0.5% = 50.00. Eleven payments of 860.66 and
            // the last make the 10,327.96 total checked in the HTML test below, so the last
            // payment is 860.70.
            EXPECT_EQ(rows[0].interest, 5'000);
            EXPECT_NE(rows.back().payment, 86'066);
        }
    }
}

// 24 monthly deposits give 25 rows. The first row earns no interest, and the last holds no deposit
// and ends at the future value.
TEST(CalculatorTest, SavingsScheduleHasOneRowMoreThanDeposits) {
    CalcEntry entry = Entry(100'000, 10'000, 0.05, 24, kCalcMonthly, DateFromDMY(15, 11, 2003));
    // The description holds &, < and >, which the title must turn into HTML entities.
    entry.description = "College & <fund>";
    auto rows = CalcSchedule(CalcMode::Savings, entry);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].interest, 0);
    EXPECT_EQ(rows.back().payment, 0);
    EXPECT_EQ(rows.back().balance, SavingsFutureValue(entry));

    std::string html = ScheduleHtml(CalcMode::Savings, entry);
    // rfind with position 0 checks that the HTML begins with this title.
    EXPECT_EQ(html.rfind("<HTML><HEAD><TITLE>Deposit Schedule for College &amp; &lt;fund&gt;</TITLE><HEAD>\r\n", 0), 0u);
    EXPECT_NE(html.find("<TR><TH>No.<TH>Date<TH>Deposit<TH>Interest<BR><FONT SIZE=-1>(5.0000%)</FONT><TH>Deposit +<BR>Interest"
                        "<TH>Balance</TR>\r\n<TR ALIGN=RIGHT><TD COLSPAN=5><I>Beginning Balance &nbsp;</I><TD>$1,000.00</TR>\r\n"),
              std::string::npos);
    EXPECT_NE(html.find("<TR ALIGN=RIGHT><TD ALIGN=LEFT>&nbsp;<TD ALIGN=CENTER>11/15/2005<TD>$0.00"), std::string::npos);
    // Rows from November 2003 to November 2005: years 2003 and 2004 close in December, 2005 at the end.
    EXPECT_EQ(Count(html, " Subtotals &nbsp;"), 3u);
    // 2003 holds the November and December deposits of 100 each; December's interest is 1,100 × 5%
    // / 12 = 4.58.
    EXPECT_NE(html.find("<TR ALIGN=RIGHT><TD COLSPAN=2><I>2003 Subtotals &nbsp;</I><TD>$200.00<TD>$4.58<TD>$204.58<TD>&nbsp;</TR>\r\n"),
              std::string::npos);
    EXPECT_NE(html.find("<I>2005 Subtotals"), std::string::npos);
    EXPECT_TRUE(html.ends_with("<TD>&nbsp;</TR>\r\n</TABLE></CENTER></BODY></HTML>"));
}

// Without a first date the table has no yearly subtotals, only a totals row, and each of its 12
// payment rows starts with a left-aligned number cell.
TEST(CalculatorTest, LoanScheduleWithoutDatesAndSubtotalClosingOnDecember) {
    CalcEntry entry = Entry(0, 1'000'000, 0.06, 12, kCalcMonthly);
    entry.description = "Car";
    std::string html = ScheduleHtml(CalcMode::Loan, entry);
    EXPECT_EQ(Count(html, "<TR ALIGN=RIGHT><TD ALIGN=LEFT>"), 12u);
    // First row: interest 10,000 × 0.5% = 50.00, principal 860.66 − 50.00 = 810.66, balance 10,000
    // − 810.66 = 9,189.34.
    EXPECT_NE(html.find("<TR><TH>No.<TH>Payment<TH>Interest<BR><FONT SIZE=-1>(6.0000%)</FONT><TH>Principal<TH>Balance</TR>\r\n"
                        "<TR ALIGN=RIGHT><TD COLSPAN=4><I>Beginning Balance &nbsp;</I><TD>$10,000.00</TR>\r\n"
                        "<TR ALIGN=RIGHT><TD ALIGN=LEFT>1<TD>$860.66<TD>$50.00<TD>$810.66<TD>$9,189.34</TR>\r\n"),
              std::string::npos);
    EXPECT_NE(html.find("<TR ALIGN=RIGHT><TD><I>Totals &nbsp;</I><TD>$10,327.96<TD>$327.96<TD>$10,000.00<TD>&nbsp;</TR>"),
              std::string::npos);
    EXPECT_EQ(html.find("Subtotals"), std::string::npos);

    // A year from January: one subtotal, closed by the December row, none repeated at the end.
    entry.first = DateFromDMY(1, 1, 2004);
    html = ScheduleHtml(CalcMode::Loan, entry);
    EXPECT_EQ(Count(html, " Subtotals &nbsp;"), 1u);
    EXPECT_NE(html.find("<I>2004 Subtotals"), std::string::npos);
}

// Stepping keeps the starting day and cuts it to the month's length: from 31 January come 28
// February 2003, then 31 March, and 29 February in leap 2004. 29 February plus one year is 28
// February 2005, and no date stays no date.
TEST(CalculatorTest, DatesKeepTheDayCutToTheMonth) {
    const TaxDate jan31 = DateFromDMY(31, 1, 2003);
    EXPECT_EQ(ScheduleDate(jan31, kCalcMonthly, 1), DateFromDMY(28, 2, 2003));
    EXPECT_EQ(ScheduleDate(jan31, kCalcMonthly, 2), DateFromDMY(31, 3, 2003));
    EXPECT_EQ(ScheduleDate(jan31, kCalcMonthly, 12 + 1), DateFromDMY(29, 2, 2004));
    EXPECT_EQ(ScheduleDate(jan31, kCalcMonthly, 11), DateFromDMY(31, 12, 2003));
    EXPECT_EQ(ScheduleDate(DateFromDMY(29, 2, 2004), kCalcAnnually, 1), DateFromDMY(28, 2, 2005));
    EXPECT_EQ(ScheduleDate(kNoDate, kCalcMonthly, 1), kNoDate);
}

TEST(CalculatorTest, TypedRatesAndDates) {
    // Rates are typed in percent with an optional % sign and kept as fractions. 100 is still
    // accepted, while values over 100, negatives and trailing letters give an empty optional.
    EXPECT_DOUBLE_EQ(*ParseCalcRatePercent("6.5"), 0.065);
    EXPECT_DOUBLE_EQ(*ParseCalcRatePercent("6%"), 0.06);
    EXPECT_DOUBLE_EQ(*ParseCalcRatePercent("100"), 1.0);
    EXPECT_FALSE(ParseCalcRatePercent("100.5"));
    EXPECT_FALSE(ParseCalcRatePercent("-1"));
    EXPECT_FALSE(ParseCalcRatePercent("6x"));
    // A rate is written with four decimals, except 0, which is written "0".
    EXPECT_EQ(CalcRateText(0.065), "6.5000");
    EXPECT_EQ(CalcRateText(0.0), "0");

    struct Case {
        const char* text;
        TaxDate date;
        const char* error;
    };
    // Dates need a four-digit year. A month over 12 and a day over 31 have their own messages;
    // other shapes and dates that do not exist get the general one, and every refused text gives
    // kNoDate.
    const Case cases[] = {
        {"01/31/2003", DateFromDMY(31, 1, 2003), ""},
        {"13/01/2003", kNoDate, "A month must be between 1 and 12"},
        {"02/32/2003", kNoDate, "A day must be between 1 and 31"},
        {"02/30/2003", kNoDate, "Enter a date as mm/dd/yyyy"},
        {"2003-01-31", kNoDate, "Enter a date as mm/dd/yyyy"},
        {"01/31/03", kNoDate, "Enter a date as mm/dd/yyyy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CalcDateResult result = ParseCalcDate(c.text);
        EXPECT_EQ(result.date, c.date);
        EXPECT_EQ(result.error, c.error);
    }
    // Loan periods begin at 3 Months with 1 Year fourth; savings periods run up to 30 Years.
    EXPECT_EQ(CalcPeriodLabels(CalcMode::Loan).front(), "3 Months");
    EXPECT_EQ(CalcPeriodLabels(CalcMode::Loan)[3], "1 Year");
    EXPECT_EQ(CalcPeriodLabels(CalcMode::Savings).back(), "30 Years");
}

TEST(CalculatorTest, SavedEntriesRoundTripAndDamagedRecords) {
    // The first entry has a negative amount, a rate with decimals, 360 months and a description
    // longer than the record keeps; the second has a one-cent amount and a 0% rate.
    CalcEntry first = Entry(12'345, -67'890, 0.065, 360, kCalcMonthly, DateFromDMY(31, 1, 2003));
    first.description = std::string(80, 'x');
    CalcEntry second = Entry(0, 1, 0.0, 3, kCalcAnnually);
    second.description = "Boat";
    std::string record = EncodeCalcEntries({first, second});
    // Entries take a fixed size each, so two entries take exactly twice kCalcEntrySize bytes.
    ASSERT_EQ(record.size(), 2 * kCalcEntrySize);
    // 360 is 0x168, so its low byte, 0x68, is stored first.
    EXPECT_EQ(record[24], char(0x68));  // 360 months, little-endian
    auto decoded = DecodeCalcEntries(record);
    ASSERT_TRUE(decoded);
    // Decoding gives the description back cut to kCalcDescriptionMax, so the expected entry is cut
    // the same way.
    first.description.resize(kCalcDescriptionMax);
    EXPECT_EQ((*decoded)[0], first);
    EXPECT_EQ((*decoded)[1], second);
    // A record cut to 95 bytes is refused, while an empty record decodes to an empty list rather
    // than a failure.
    EXPECT_FALSE(DecodeCalcEntries(record.substr(0, 95)));
    EXPECT_TRUE(DecodeCalcEntries("")->empty());
}

TEST(CalculatorTest, ToolPrintsResultAndSchedule) {
    // The tool prints only the result, with two decimals, and exits with 0.
    auto run = test::RunTool({"loan", "10000.00", "6%", "12", "monthly"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "860.66\n");
    // 12 months paid annually is a single deposit of 100, so at 0% the result is 100.00. With
    // --schedule the HTML follows that line, and its final row falls a year after 01/31/2003.
    run = test::RunTool({"savings", "0", "100", "0%", "12", "annually", "--first", "01/31/2003", "--schedule"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("100.00\n<HTML>", 0), 0u);
    EXPECT_NE(run.out.find("<TD ALIGN=CENTER>01/31/2004"), std::string::npos);
    // A rate over 100% or an unknown frequency ends the tool with exit code 2; for the rate, the
    // error output says which values are allowed.
    run = test::RunTool({"loan", "10000", "150%", "12", "monthly"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Enter a value between 100.0 and 0.0"), std::string::npos);
    run = test::RunTool({"loan", "10000", "6", "12", "weekly"});
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
}  // namespace tolvar
