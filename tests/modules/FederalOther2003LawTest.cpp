// 2003 Schedule SE, EIC Table, Social Security Benefits Worksheet and Form 6251, against
// amounts worked by hand from the 2003 forms and Form 1040 instructions. Whole dollars.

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

TEST(Federal2003ScheduleSE, ShortAndLongSchedule) {
  struct Row {
    const char* name;
    std::int64_t profit, wages, netEarnings, tax, deduction;
  };
  const std::vector<Row> rows = {
      // Short line 4: 40,000 x 92.35% = 36,940; line 5: x 15.3% = 5,651.82; line 6 half.
      {"short schedule", 40'000, 0, 36'940, 5'652, 2'826},
      // 300 x 92.35% = 277: under $400, no tax.
      {"under $400", 300, 0, 0, 0, 0},
      // 433 x 92.35% = 399.88 -> 400; 400 x 15.3% = 61.20 -> 61; half 30.50 -> 31.
      {"just $400", 433, 0, 400, 61, 31},
      // Over the base: 92,350; $87,000 x 12.4% = 10,788 + 2.9% x 92,350 = 2,678.15.
      {"above the $87,000 base", 100'000, 0, 92'350, 13'466, 6'733},
      // Long schedule: wages 80,000 leave 7,000 of the base (line 9): 868 + 2.9% x 18,470 =
      // 535.63 -> 536.
      {"wages use most of the base", 20'000, 80'000, 18'470, 1'404, 702},
      // Wages over the base: Medicare part only, 2.9% x 9,235 = 267.82 -> 268.
      {"wages above the base", 10'000, 90'000, 9'235, 268, 134},
      {"loss", -5'000, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SelfEmploymentInput input;
    input.netProfit = dollars(row.profit);
    input.socialSecurityWages = dollars(row.wages);
    const SelfEmploymentResult r = federalSelfEmploymentTax2003(input);
    EXPECT_EQ(r.netEarnings, dollars(row.netEarnings));
    EXPECT_EQ(r.tax, dollars(row.tax));
    EXPECT_EQ(r.deduction, dollars(row.deduction));
  }
}

TEST(Federal2003EarnedIncomeCredit, TableRows) {
  struct Row {
    std::int64_t income;
    int children;
    bool joint;
    std::int64_t credit;
  };
  const std::vector<Row> rows = {
      // First row $1-$50 at $25: 7.65% = 1.91, 34% = 8.50, 40% = 10.
      {1, 0, false, 2},
      {49, 1, false, 9},
      {25, 2, false, 10},
      {0, 2, false, 0},
      // Phase-in: 3,025 x 7.65% = 231.41; 5,025 x 34% = 1,708.50.
      {3'000, 0, false, 231},
      {5'000, 1, false, 1'709},
      // The maximum: $382, $2,547 (34% x 7,490 = 2,546.60), $4,204.
      {5'500, 0, false, 382},
      {12'000, 1, false, 2'547},
      {12'000, 2, false, 4'204},
      // Phase-out at the row midpoint: 4,204 - 21.06% x (15,025 - 13,730) = 3,931.27.
      {15'000, 2, false, 3'931},
      // Joint: the phase-out starts at $14,730: 4,204 - 21.06% x 295 = 4,141.87.
      {15'000, 2, true, 4'142},
      // 381.735 - 7.65% x (8,025 - 6,240) = 245.18.
      {8'000, 0, false, 245},
      // 2,546.60 - 15.98% x (20,025 - 13,730) = 1,540.66.
      {20'000, 1, false, 1'541},
      // The last rows stop at the end: $29,650-$29,666 at $29,658 (1.31), $33,650-$33,692 at
      // $33,671 (4.43), $11,200-$11,230 at $11,215 (1.15).
      {29'650, 1, false, 1},
      {33'650, 2, false, 4},
      {11'200, 0, false, 1},
      {29'666, 1, false, 0},
      {33'692, 2, false, 0},
      {34'691, 2, true, 4},
      {34'692, 2, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.income) + " with " + std::to_string(row.children) + (row.joint ? " joint" : ""));
    EXPECT_EQ(federalEicTableAmount2003(dollars(row.income), row.children, row.joint), dollars(row.credit));
  }
}

TEST(Federal2003EarnedIncomeCredit, WorksheetRules) {
  auto credit = [](FilingStatus status, int children, std::int64_t earned, std::int64_t agi,
                   std::int64_t investment = 0) {
    EarnedIncomeCreditInput input;
    input.status = status;
    input.qualifyingChildren = children;
    input.earnedIncome = dollars(earned);
    input.adjustedGrossIncome = dollars(agi);
    input.investmentIncome = dollars(investment);
    return federalEarnedIncomeCredit2003(input);
  };
  // Worksheet A: AGI at or above the phase-out start takes the smaller table amount.
  EXPECT_EQ(credit(kSingle, 1, 10'000, 20'000).credit, dollars(1'541));
  EXPECT_EQ(credit(kSingle, 1, 10'000, 10'500).credit, dollars(2'547));
  EXPECT_EQ(credit(kHead, 3, 15'000, 15'000).credit, dollars(3'931));
  // Investment income of $2,600 is allowed, a dollar more is not.
  EXPECT_EQ(credit(kHead, 2, 15'000, 15'000, 2'600).credit, dollars(3'931));
  const EarnedIncomeCreditResult over = credit(kHead, 2, 15'000, 15'000, 2'601);
  EXPECT_EQ(over.credit, 0);
  EXPECT_EQ(over.refusal, EicRefusal::InvestmentIncome);
  EXPECT_EQ(credit(kSeparate, 2, 15'000, 15'000).refusal, EicRefusal::MarriedSeparate);
  // Without a child: the age test and not being someone's dependent.
  EarnedIncomeCreditInput young;
  young.earnedIncome = dollars(5'000);
  young.adjustedGrossIncome = dollars(5'000);
  young.ageTestMet = false;
  EXPECT_EQ(federalEarnedIncomeCredit2003(young).refusal, EicRefusal::AgeWithoutChild);
  young.qualifyingChildren = 1;
  EXPECT_EQ(federalEarnedIncomeCredit2003(young).credit, dollars(1'709));
}

TEST(Federal2003SocialSecurity, BenefitsWorksheet) {
  struct Row {
    const char* name;
    FilingStatus status;
    bool apart;
    std::int64_t benefits, other, exempt, adjustments, taxable;
  };
  const std::vector<Row> rows = {
      // 10,000 + 30,000 = 40,000; over 25,000 by 15,000; 4,500 + 85% x 6,000 = 9,600.
      {"single with a pension", kSingle, false, 20'000, 30'000, 0, 0, 9'600},
      // 12,000 + 20,000 = 32,000: not over the joint base.
      {"joint at the base", kJoint, false, 24'000, 20'000, 0, 0, 0},
      // 12,000 + 40,000 + 1,000 = 53,000; over 32,000 by 21,000: 6,000 + 85% x 9,000 = 13,650.
      {"joint with tax-exempt interest", kJoint, false, 24'000, 40'000, 1'000, 0, 13'650},
      // 85% of the benefits at most: 8,500.
      {"high income", kSingle, false, 10'000, 100'000, 0, 0, 8'500},
      // Separate and living together: base 0, so 85% of 10,000 from the first dollar.
      {"separate, lived together", kSeparate, false, 10'000, 5'000, 0, 0, 8'500},
      // Separate and apart all year: the single amounts; 5,000 + 5,000 is under 25,000.
      {"separate, lived apart", kSeparate, true, 10'000, 5'000, 0, 0, 0},
      // Adjustments come off line 5: 35,000 - 20,000 = 15,000.
      {"adjustments", kSingle, false, 10'000, 30'000, 0, 20'000, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SocialSecurityInput input;
    input.status = row.status;
    input.separateLivedApartAllYear = row.apart;
    input.benefits = dollars(row.benefits);
    input.otherIncome = dollars(row.other);
    input.taxExemptInterest = dollars(row.exempt);
    input.adjustments = dollars(row.adjustments);
    EXPECT_EQ(federalTaxableSocialSecurity2003(input).taxable, dollars(row.taxable));
  }
}

TEST(Federal2003AlternativeMinimumTax, Form6251) {
  // Joint, $200,000 of wages, $35,000 of taxes itemized: line 38 166,815 + 35,000 - 1,815
  // (the overall limit) = 200,000; exemption 58,000 - 25% x 50,000 = 45,500; 26% x 154,500
  // = 40,170 less the regular tax 35,181.
  AlternativeMinimumTaxInput joint;
  joint.status = kJoint;
  joint.itemizes = true;
  joint.adjustedGrossIncome = dollars(200'000);
  joint.incomeAfterDeduction = dollars(166'815);
  joint.taxesDeduction = dollars(35'000);
  joint.itemizedLimitReduction = dollars(1'815);
  joint.regularTax = dollars(35'181);
  joint.regularTaxableIncome = dollars(160'715);
  AlternativeMinimumTaxResult r = federalAlternativeMinimumTax2003(joint);
  EXPECT_EQ(r.alternativeMinimumTaxableIncome, dollars(200'000));
  EXPECT_EQ(r.exemption, dollars(45'500));
  EXPECT_EQ(r.tentativeMinimumTax, dollars(40'170));
  EXPECT_EQ(r.tax, dollars(4'989));

  // Single, no Schedule A, AGI 300,000: exemption gone, 28% x 300,000 - 3,500 = 80,500,
  // below the regular tax on 295,250 (34,926 + 33% x 151,750 = 85,003.50).
  AlternativeMinimumTaxInput single;
  single.adjustedGrossIncome = dollars(300'000);
  single.regularTax = dollars(85'004);
  single.regularTaxableIncome = dollars(295'250);
  r = federalAlternativeMinimumTax2003(single);
  EXPECT_EQ(r.exemption, 0);
  EXPECT_EQ(r.tentativeMinimumTax, dollars(80'500));
  EXPECT_EQ(r.tax, 0);

  // Part III: single, AGI 150,000 with 50,000 of gain after May 5, 30,000 of state tax.
  // Regular: taxable 117,570, tax 13,704 + 15% x 50,000 = 21,204. AMTI 120,315 + 30,000 -
  // 315 = 150,000; exemption 40,250 - 9,375 = 30,875; 119,125: 26% x 69,125 = 17,972.50 +
  // 15% x 50,000 = 25,472.50 (less than 26% x 119,125 = 30,972.50).
  AlternativeMinimumTaxInput gains;
  gains.itemizes = true;
  gains.adjustedGrossIncome = dollars(150'000);
  gains.incomeAfterDeduction = dollars(120'315);
  gains.taxesDeduction = dollars(30'000);
  gains.itemizedLimitReduction = dollars(315);
  gains.regularTax = dollars(21'204);
  gains.regularTaxableIncome = dollars(117'570);
  gains.netCapitalGain = dollars(50'000);
  gains.postMay5NetCapitalGain = dollars(50'000);
  r = federalAlternativeMinimumTax2003(gains);
  EXPECT_TRUE(r.usedPartIII);
  EXPECT_EQ(r.tentativeMinimumTax, dollars(25'473));
  EXPECT_EQ(r.tax, dollars(4'269));

  // Separate: AMTI 250,000 gets back the lesser of 25% x 59,000 = 14,750 or 29,000; then no
  // exemption: 28% x 264,750 - 1,750 = 72,380.
  AlternativeMinimumTaxInput separate;
  separate.status = kSeparate;
  separate.adjustedGrossIncome = dollars(250'000);
  r = federalAlternativeMinimumTax2003(separate);
  EXPECT_EQ(r.alternativeMinimumTaxableIncome, dollars(264'750));
  EXPECT_EQ(r.exemption, 0);
  EXPECT_EQ(r.tentativeMinimumTax, dollars(72'380));
}

}  // namespace
