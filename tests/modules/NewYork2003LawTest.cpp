// 2003 New York Form IT-201 arithmetic: tax table rows, the rate schedules with the
// 2003 temporary rates, the supplemental tax above $100,000 of New York AGI, deductions,
// and the household credit. Expected amounts are worked by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaxLaw2003.h"

namespace {

using namespace taxlaw;

constexpr FilingStatus kSingle = FilingStatus::Single;
constexpr FilingStatus kJoint = FilingStatus::MarriedJoint;
constexpr FilingStatus kSeparate = FilingStatus::MarriedSeparate;
constexpr FilingStatus kHead = FilingStatus::HeadOfHousehold;
constexpr FilingStatus kWidow = FilingStatus::QualifyingWidow;

struct TaxCase {
  FilingStatus status;
  std::int64_t taxableIncome;
  std::int64_t newYorkAgi;
  std::int64_t tax;
};

std::string describe(const TaxCase& c) {
  return "status " + std::to_string(static_cast<int>(c.status)) + ", taxable " +
         std::to_string(c.taxableIncome) + ", NYAGI " + std::to_string(c.newYorkAgi);
}

TEST(NewYork2003Tax, TableRowsUnderSixtyFiveThousand) {
  const std::vector<TaxCase> cases = {
      {kSingle, 12, 12, 0},
      {kSingle, 13, 13, 1},      // $13–25 row, midpoint $19
      {kSingle, 24, 24, 1},
      {kSingle, 25, 25, 2},      // $25–50 row: 4% of 37.50 = 1.50 rounds up
      {kJoint, 99, 99, 3},
      {kHead, 100, 100, 5},
      {kSingle, 150, 150, 7},
      {kSingle, 8'000, 8'000, 321},   // 320 + 4.5% × 25
      {kSingle, 30'000, 30'000, 1'660},  // 973 + 6.85% × 10,025 = 1,659.71
      {kJoint, 50'049, 60'000, 2'633},   // 1,946 + 6.85% × 10,025
      {kWidow, 50'000, 60'000, 2'633},
      {kHead, 40'000, 45'000, 2'179},    // 1,492 + 6.85% × 10,025
      {kSeparate, 64'999, 70'000, 4'054},  // 973 + 6.85% × 44,975 = 4,053.79
  };
  for (const TaxCase& c : cases) {
    SCOPED_TRACE(describe(c));
    EXPECT_EQ(newYorkTax2003(dollars(c.taxableIncome), dollars(c.newYorkAgi), c.status),
              dollars(c.tax));
  }
}

TEST(NewYork2003Tax, RateSchedulesAndSupplementalTax) {
  const std::vector<TaxCase> cases = {
      // Schedules from $65,000 while New York AGI is at most $100,000.
      {kSingle, 65'000, 80'000, 4'056},    // 973 + 6.85% × 45,000 = 4,055.50
      {kJoint, 80'000, 95'000, 4'686},
      {kSingle, 92'500, 100'000, 5'939},
      // $7,500 into the $100,000–$150,000 phase-in: 15% of the $397 benefit of the lower
      // rates comes back: 6,453 + 59.55.
      {kSingle, 100'000, 107'500, 6'513},
      // Half way: head of household, 6,972 + 50% × (7,535 − 6,972).
      {kHead, 110'000, 125'000, 7'254},
      // New York AGI of $150,000 or more: a flat 6.85%.
      {kSingle, 95'000, 160'000, 6'508},
      {kJoint, 140'000, 150'000, 9'590},
      // Into the 7.5% bracket (the 2003 rate): 9,481 + 7.5% × 10,000 = 10,231 on the
      // schedule, all of the 6.85% recapture ($794 joint) and half of the 0.65% × 150,000 =
      // $975 benefit of the 6.85% bracket: 10,231 + 794 + 487.50 = 11,512.50.
      {kJoint, 160'000, 175'000, 11'513},
      // Fully recaptured: a flat 7.5%, then a flat 7.7% once New York AGI reaches $550,000.
      {kJoint, 230'000, 250'000, 17'250},
      {kSingle, 300'000, 320'000, 22'500},
      // Single, $120,000 of wages: taxable 112,500, schedule 6,453 + 7.5% × 12,500 =
      // 7,390.50, plus the $397 benefit below 6.85% and 40% of 0.65% × 100,000 = 260.
      {kSingle, 112'500, 120'000, 8'048},
      {kJoint, 580'000, 600'000, 44'660},
      // 7.7% bracket half phased in: 6,453 + 7.5% × 400,000 + 7.7% × 20,000 = 37,993 on
      // the schedule, all of the $1,047 benefit of the rates below 7.5%, and half of the
      // 0.2% × 500,000 = $1,000 benefit of the 7.5% bracket.
      {kSingle, 520'000, 525'000, 39'540},
  };
  for (const TaxCase& c : cases) {
    SCOPED_TRACE(describe(c));
    EXPECT_EQ(newYorkTax2003(dollars(c.taxableIncome), dollars(c.newYorkAgi), c.status),
              dollars(c.tax));
  }
}

TEST(NewYork2003Tax, NoSupplementalTaxAtOneHundredThousand) {
  EXPECT_EQ(newYorkSupplementalTax2003(dollars(90'000), dollars(100'000), kSingle), 0);
  // $100 over: 0.0020 of the $397 benefit of the lower rates.
  EXPECT_EQ(newYorkSupplementalTax2003(dollars(90'000), dollars(100'100), kSingle), 79);
}

TEST(NewYork2003Deductions, StandardDeductionByStatus) {
  EXPECT_EQ(newYorkStandardDeduction2003(kSingle, false), dollars(7'500));
  EXPECT_EQ(newYorkStandardDeduction2003(kSingle, true), dollars(3'000));
  EXPECT_EQ(newYorkStandardDeduction2003(kJoint, false), dollars(14'600));
  EXPECT_EQ(newYorkStandardDeduction2003(kWidow, false), dollars(14'600));
  EXPECT_EQ(newYorkStandardDeduction2003(kSeparate, false), dollars(6'500));
  EXPECT_EQ(newYorkStandardDeduction2003(kHead, false), dollars(10'500));
}

TEST(NewYork2003HouseholdCredit, TablesByIncomeAndExemptions) {
  struct Case {
    const char* name;
    FilingStatus status;
    std::int64_t federalAgi;
    int exemptions;
    bool dependent;
    std::int64_t credit;
  };
  const std::vector<Case> cases = {
      {"single lowest row", kSingle, 5'000, 1, false, 75},
      {"single", kSingle, 18'000, 1, false, 45},
      {"single top row", kSingle, 28'000, 1, false, 20},
      {"single above the table", kSingle, 28'001, 1, false, 0},
      {"dependent", kSingle, 5'000, 1, true, 0},
      {"joint, four exemptions", kJoint, 21'000, 4, false, 90},
      {"joint, two exemptions, low income", kJoint, 4'000, 2, false, 105},
      {"head of household, nine exemptions", kHead, 31'000, 9, false, 60},
      {"joint above the table", kJoint, 32'001, 3, false, 0},
      {"separate, half of the joint amount", kSeparate, 21'000, 4, false, 45},
      {"separate rounds up", kSeparate, 6'500, 3, false, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(newYorkHouseholdCredit2003(c.status, dollars(c.federalAgi), c.exemptions, c.dependent),
              dollars(c.credit));
  }
}

TEST(NewYork2003Return, SingleLowIncomeWithHouseholdCredit) {
  NewYorkInput input;
  input.federalAdjustedGrossIncome = dollars(18'000);
  input.newYorkIncomeTaxWithheld = dollars(400);
  const NewYorkResult r = ComputeNewYork2003(input);
  EXPECT_EQ(r.taxableIncome, dollars(10'500));
  EXPECT_EQ(r.tax, dollars(434));  // 320 + 4.5% × 2,525 = 433.63
  EXPECT_EQ(r.householdCredit, dollars(45));
  EXPECT_EQ(r.totalTax, dollars(389));
  EXPECT_EQ(r.refundOrAmountOwed, dollars(11));
}

TEST(NewYork2003Return, FamilyWithDependentsAndModifications) {
  NewYorkInput input;
  input.status = kJoint;
  input.dependents = 2;
  input.federalExemptions = 4;
  input.federalAdjustedGrossIncome = dollars(61'000);
  input.newYorkAdditions = dollars(500);
  input.newYorkSubtractions = dollars(1'500);
  input.newYorkIncomeTaxWithheld = dollars(2'000);
  const NewYorkResult r = ComputeNewYork2003(input);
  EXPECT_EQ(r.newYorkAdjustedGrossIncome, dollars(60'000));
  EXPECT_EQ(r.taxableIncome, dollars(43'400));
  EXPECT_EQ(r.tax, dollars(2'181));  // 1,946 + 6.85% × 3,425 = 2,180.61
  EXPECT_EQ(r.householdCredit, 0);
  EXPECT_EQ(r.refundOrAmountOwed, dollars(-181));
}

TEST(NewYork2003Return, ItemizedDeductionUsedWhenLarger) {
  NewYorkInput input;
  input.status = kSingle;
  input.federalAdjustedGrossIncome = dollars(120'000);
  input.itemizedDeductions = dollars(20'000);
  const NewYorkResult r = ComputeNewYork2003(input);
  EXPECT_TRUE(r.itemizes);
  EXPECT_EQ(r.taxableIncome, dollars(100'000));
  // 40% into the phase-in: 6,453 + 0.4 × 397.
  EXPECT_EQ(r.tax, dollars(6'612));
  EXPECT_EQ(r.supplementalTax, dollars(158) + 80);
}

TEST(NewYork2003Return, HouseholdCreditLimitedToTax) {
  NewYorkInput input;
  input.status = kJoint;
  input.federalExemptions = 5;
  input.federalAdjustedGrossIncome = dollars(16'000);
  const NewYorkResult r = ComputeNewYork2003(input);
  // 16,000 − 14,600 = 1,400 → 4% of 1,425 = 57; the table credit would be 120.
  EXPECT_EQ(r.tax, dollars(57));
  EXPECT_EQ(r.householdCredit, dollars(57));
  EXPECT_EQ(r.totalTax, 0);
}

TEST(NewYork2003Return, StandardDeductionWhenNotItemizedFederally) {
  NewYorkInput input;
  input.status = kSingle;
  input.federalAdjustedGrossIncome = dollars(60'000);
  input.itemizedDeductions = dollars(9'000);
  input.itemizedFederally = false;
  const NewYorkResult r = ComputeNewYork2003(input);
  EXPECT_FALSE(r.itemizes);
  EXPECT_EQ(r.deduction, dollars(7'500));
}

TEST(NewYork2003Return, EarnedIncomeCreditIsThirtyPercentLessTheHouseholdCredit) {
  NewYorkInput input;
  input.status = kJoint;
  input.federalExemptions = 5;
  input.federalAdjustedGrossIncome = dollars(16'000);
  input.federalEarnedIncomeCredit = dollars(4'000);
  const NewYorkResult r = ComputeNewYork2003(input);
  // Form IT-215: 30% x 4,000 = 1,200 less the 57 household credit allowed = 1,143.
  EXPECT_EQ(r.earnedIncomeCredit, dollars(1'143));
  EXPECT_EQ(r.refundOrAmountOwed, dollars(1'143));
  // A small federal credit does not go below zero: 30% x 150 = 45 < 57.
  input.federalEarnedIncomeCredit = dollars(150);
  EXPECT_EQ(ComputeNewYork2003(input).earnedIncomeCredit, 0);
}

}  // namespace
