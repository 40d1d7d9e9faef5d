#pragma once

// Form 1040 for tax year 2003, as amended by the Jobs and Growth Tax Relief Reconciliation
// Act of 2003: rate schedules and Tax Table, standard deduction, exemptions and their
// phase-out, the overall limit on itemized deductions, Schedule D with its pre-May 6 /
// post-May 5 split and the Part IV maximum-rate tax, the child tax credit with the 2003
// advance payment, Form 8812, and the totals down to the refund or amount owed.
//
// Every amount is in cents. Line amounts come back as whole dollars (multiples of 100
// cents) wherever the 2003 forms round; line numbers in comments are 2003 Form 1040's.

#include <optional>
#include <span>
#include <vector>

#include "TaxLawCommon.h"

namespace taxlaw {

// ---------------------------------------------------------------------------------------
// Tax on taxable income

// Exact tax from Schedules X, Y-1, Y-2 and Z, in cents (not rounded to dollars).
Cents federalScheduleTax2003(Cents taxableIncome, FilingStatus status) noexcept;

// Tax Table amount for taxable income under $100,000: rows $0–5, $5–15, $15–25, then $25
// rows to $3,000, then $50 rows; the tax of a row is the schedule tax on the row's midpoint,
// rounded to the dollar. Whole dollars.
Cents federalTaxTable2003(Cents taxableIncome, FilingStatus status) noexcept;

// Line 41 without capital gain rates: the Tax Table under $100,000, otherwise the rate
// schedule rounded to the dollar.
Cents federalRegularTax2003(Cents taxableIncome, FilingStatus status) noexcept;

// Top of the 15% bracket: the end of the 5%/10% capital gain zone.
Cents federalTopOf15PercentBracket2003(FilingStatus status) noexcept;

// ---------------------------------------------------------------------------------------
// Deductions and exemptions

struct StandardDeductionInput {
  FilingStatus status = FilingStatus::Single;
  bool youAre65OrOlder = false;  // born before January 2, 1939
  bool youAreBlind = false;
  bool spouseIs65OrOlder = false;  // counted for the two married statuses only
  bool spouseIsBlind = false;
  bool canBeClaimedAsDependent = false;
  Cents earnedIncome = 0;  // used only when someone can claim you as a dependent
  bool spouseItemizesOnSeparateReturn = false;
};

// Line 37 standard deduction, whole dollars; 0 when filing separately and the spouse itemizes.
Cents federalStandardDeduction2003(const StandardDeductionInput& input) noexcept;

// Line 39: $3,050 per exemption, reduced 2% per $2,500 ($1,250 separate) or part of it by
// which AGI exceeds $139,500 / $209,250 / $104,625 / $174,400 / $209,250.
Cents federalExemptionDeduction2003(FilingStatus status, int exemptionCount,
                                    Cents adjustedGrossIncome) noexcept;

// Schedule A line 28 after the overall limit for AGI over $139,500 ($69,750 separate):
// the smaller of 3% of the excess AGI and 80% of the deductions that the limit touches.
// notSubjectToLimit is medical, investment interest, casualty/theft and gambling losses.
Cents federalAllowedItemizedDeductions2003(FilingStatus status, Cents adjustedGrossIncome,
                                           Cents totalItemizedDeductions,
                                           Cents notSubjectToLimit) noexcept;

// ---------------------------------------------------------------------------------------
// Schedule D

// One sale for Schedule D lines 1 and 8. Dates are calendar dates; the sale must fall in
// 2003. Held more than one year (sold after the first anniversary of the purchase) or
// inherited makes it long-term; sold on or after May 6, 2003 puts it in column (g).
struct CapitalSale {
  CalendarDate acquired;
  CalendarDate sold;
  Cents salesPrice = 0;
  Cents costBasis = 0;
  bool inherited = false;
};

struct ScheduleDInput {
  FilingStatus status = FilingStatus::Single;
  std::span<const CapitalSale> sales;
  Cents shortTermLossCarryover = 0;  // from 2002, as a positive amount
  Cents longTermLossCarryover = 0;   // from 2002, as a positive amount
  Cents capitalGainDistributions = 0;            // Form 1099-DIV box 2a
  Cents postMay5CapitalGainDistributions = 0;    // box 2b (part of 2a)
  Cents qualifiedFiveYearGainDistributions = 0;  // box 2c (part of 2a, received before May 6)
  Cents unrecapturedSection1250Gain = 0;  // Form 4797 real property (Unrecaptured Section 1250 Gain Worksheet)
  Cents rate28Gain = 0;                   // collectibles gain (28% Rate Gain Worksheet)
};

struct ScheduleDResult {
  Cents shortTermEntireYear = 0;     // line 7b: net short-term gain or loss
  Cents shortTermPostMay5Loss = 0;   // line 7a: column (g) short-term loss, 0 or negative
  Cents longTermEntireYear = 0;      // line 15b: net long-term gain or loss
  Cents longTermPostMay5 = 0;        // line 15a: column (g) long-term gain or loss
  Cents netGainOrLoss = 0;           // line 16
  Cents form1040CapitalGainOrLoss = 0;  // line 17 or 16 to Form 1040 line 13a (loss limited)
  // For the maximum-rate tax; all zero unless lines 15b and 16 are both gains.
  Cents netCapitalGain = 0;           // smaller of line 15b and line 16
  Cents postMay5NetCapitalGain = 0;   // the part of it taken into account after May 5
  Cents qualifiedFiveYearGain = 0;    // pre-May 6 gain on property held more than 5 years
  Cents unrecapturedSection1250Gain = 0;  // line 19, at most the net capital gain
  Cents rate28Gain = 0;                   // line 18, at most the net capital gain
};

ScheduleDResult federalScheduleD2003(const ScheduleDInput& input) noexcept;

struct CapitalLossCarryover {
  Cents shortTerm = 0;
  Cents longTerm = 0;
};

// The 2003 Capital Loss Carryover Worksheet (carryovers to 2004). form1040Line38 is AGI
// minus the deduction, before exemptions; it may be negative.
CapitalLossCarryover federalCapitalLossCarryover2003(const ScheduleDResult& scheduleD,
                                                     Cents form1040Line38) noexcept;

// Schedule D Part IV / Qualified Dividends and Capital Gain Tax Worksheet for 2003.
// Follows IRC 1(h) with the 2003 transition rule (JGTRRA section 301(c)): qualified
// dividends and post-May 5 gain get 5% within the 15% bracket and 15% above it; other
// long-term gain gets 8% (qualified 5-year gain) or 10% within the bracket and 20% above.
// 28% rate gain (collectibles) and unrecaptured section 1250 gain are part of the net capital
// gain but not of the adjusted net capital gain: taxed at the regular rates while within the 15%
// bracket, then at 25% and 28% (Schedule D lines 18 and 19 and Part IV, IRC 1(h)(1)(D)-(E)).
struct MaximumRateTaxInput {
  FilingStatus status = FilingStatus::Single;
  Cents taxableIncome = 0;
  Cents qualifiedDividends = 0;
  Cents netCapitalGain = 0;
  Cents postMay5NetCapitalGain = 0;
  Cents qualifiedFiveYearGain = 0;
  Cents unrecapturedSection1250Gain = 0;
  Cents rate28Gain = 0;
};

struct MaximumRateTaxResult {
  Cents tax = 0;                  // whole dollars; never more than the regular tax
  Cents ordinaryIncome = 0;       // taxed at the regular rates
  Cents taxedAt5Percent = 0;
  Cents taxedAt8Percent = 0;
  Cents taxedAt10Percent = 0;
  Cents taxedAt15Percent = 0;
  Cents taxedAt20Percent = 0;
  Cents taxedAt25Percent = 0;
  Cents taxedAt28Percent = 0;
};

MaximumRateTaxResult federalMaximumRateTax2003(const MaximumRateTaxInput& input) noexcept;

// ---------------------------------------------------------------------------------------
// Child tax credit (line 49) and additional child tax credit (Form 8812, line 65)

struct ChildTaxCreditInput {
  FilingStatus status = FilingStatus::Single;
  int qualifyingChildren = 0;
  Cents modifiedAdjustedGrossIncome = 0;
  Cents taxBeforeCredits = 0;             // line 43
  Cents creditsBeforeChildTaxCredit = 0;  // lines 44 through 48
  Cents advancePaymentReceived = 0;       // Notice 1319 amount before any offset
  Cents earnedIncome = 0;                 // Form 8812 line 4a
  // Form 8812 part II, used with three or more children:
  Cents socialSecurityAndMedicareTaxes = 0;         // W-2 boxes 4 and 6, half SE tax, etc.
  Cents earnedIncomeCreditAndExcessSocialSecurity = 0;  // lines 63 and 64
};

struct ChildTaxCreditResult {
  Cents maximumCredit = 0;          // $1,000 per child
  Cents phaseOutReduction = 0;      // $50 per $1,000 or part over the threshold
  Cents creditAfterAdvance = 0;     // after subtracting the advance payment (8812 line 1)
  Cents taxLimit = 0;               // line 43 less lines 44–48
  Cents childTaxCredit = 0;         // line 49
  Cents additionalChildTaxCredit = 0;  // line 65
};

ChildTaxCreditResult federalChildTaxCredit2003(const ChildTaxCreditInput& input) noexcept;

// ---------------------------------------------------------------------------------------
// The whole return

// Form 8615: the tax of a child under 14 with investment income over $1,500, figured partly
// at the parent's rate.
struct KiddieTaxInput {
  bool applies = false;
  Cents investmentIncome = 0;         // line 1
  Cents parentTaxableIncome = 0;      // line 6
  FilingStatus parentStatus = FilingStatus::Single;
  Cents otherChildrenNetInvestmentIncome = 0;  // line 7
};

struct KiddieTaxResult {
  Cents netInvestmentIncome = 0;  // line 5
  Cents tentativeTax = 0;         // line 13: the child's share of the parent's extra tax
  Cents tax = 0;                  // line 18, the child's Form 1040 line 41
};

// Lines 1 to 18 with the regular rates (the Tax Table or schedules) on every line.
KiddieTaxResult federalKiddieTax2003(const KiddieTaxInput& input, Cents childTaxableIncome,
                                     FilingStatus childStatus, Cents childTaxOnAllIncome) noexcept;

struct FederalInput {
  FilingStatus status = FilingStatus::Single;
  bool youAre65OrOlder = false;
  bool youAreBlind = false;
  bool spouseIs65OrOlder = false;
  bool spouseIsBlind = false;
  bool canBeClaimedAsDependent = false;
  bool spouseItemizesOnSeparateReturn = false;
  // Line 6d: boxes 6a and 6b checked plus dependents (someone who can be claimed as a
  // dependent does not check 6a).
  int exemptions = 1;
  int qualifyingChildren = 0;  // dependents under 17 for the child tax credit

  Cents wages = 0;                 // line 7
  Cents taxableInterest = 0;       // line 8a
  Cents taxExemptInterest = 0;     // line 8b (shown only)
  Cents ordinaryDividends = 0;     // line 9a
  Cents qualifiedDividends = 0;    // line 9b (part of 9a)
  Cents capitalGainDistributions = 0;            // 1099-DIV box 2a
  Cents postMay5CapitalGainDistributions = 0;    // box 2b
  Cents qualifiedFiveYearGainDistributions = 0;  // box 2c
  std::vector<CapitalSale> capitalSales;
  Cents unrecapturedSection1250Gain = 0;
  Cents rate28Gain = 0;
  Cents shortTermLossCarryover = 0;  // from 2002, positive
  Cents longTermLossCarryover = 0;   // from 2002, positive
  Cents otherIncome = 0;           // lines 10–12 and 14–21, net
  Cents otherEarnedIncome = 0;     // earned income inside otherIncome (net SE earnings etc.)
  Cents adjustments = 0;           // lines 23–33a
  std::optional<Cents> itemizedDeductions;  // Schedule A total before the overall limit
  Cents itemizedNotSubjectToLimit = 0;      // medical, investment interest, casualty, gambling
  Cents form8814Tax = 0;                    // part of line 41: Form(s) 8814, line 10
  KiddieTaxInput kiddieTax;                 // Form 8615 for a child's own return
  Cents alternativeMinimumTax = 0;          // line 42, figured elsewhere
  Cents creditsBeforeChildTaxCredit = 0;    // lines 44–48
  Cents otherCredits = 0;                   // lines 50–52
  Cents otherTaxes = 0;                     // lines 55–59
  Cents federalIncomeTaxWithheld = 0;       // line 61
  Cents estimatedTaxPayments = 0;           // line 62
  Cents earnedIncomeCredit = 0;             // line 63, figured elsewhere
  Cents excessSocialSecurityWithheld = 0;   // line 64
  Cents otherPayments = 0;                  // lines 66–67
  Cents advanceChildTaxCreditReceived = 0;  // Notice 1319
  Cents socialSecurityAndMedicareTaxes = 0; // for Form 8812 part II
};

struct FederalResult {
  Cents wages = 0;
  Cents taxableInterest = 0;
  Cents taxExemptInterest = 0;
  Cents ordinaryDividends = 0;
  Cents qualifiedDividends = 0;
  ScheduleDResult scheduleD;
  Cents capitalGainOrLoss = 0;  // line 13a
  Cents otherIncome = 0;
  Cents totalIncome = 0;            // line 22
  Cents adjustments = 0;            // line 33
  Cents adjustedGrossIncome = 0;    // lines 34 and 35
  Cents standardDeduction = 0;
  Cents itemizedDeductionsAllowed = 0;  // after the overall limit; 0 when not itemizing
  bool itemizes = false;
  Cents deduction = 0;              // line 37
  Cents incomeAfterDeduction = 0;   // line 38 (may be negative)
  Cents exemptionDeduction = 0;     // line 39
  Cents taxableIncome = 0;          // line 40
  Cents regularTax = 0;             // Tax Table or schedules on all of line 40
  bool usedCapitalGainRates = false;
  MaximumRateTaxResult maximumRateTax;
  Cents tax = 0;                    // line 41
  KiddieTaxResult kiddieTax;
  Cents alternativeMinimumTax = 0;  // line 42
  Cents taxBeforeCredits = 0;       // line 43
  Cents creditsBeforeChildTaxCredit = 0;  // lines 44–48 as allowed
  ChildTaxCreditResult childTaxCreditDetail;
  Cents childTaxCredit = 0;         // line 49
  Cents otherCredits = 0;           // lines 50–52 as allowed
  Cents totalCredits = 0;           // line 53
  Cents taxAfterCredits = 0;        // line 54
  Cents otherTaxes = 0;
  Cents totalTax = 0;               // line 60
  Cents federalIncomeTaxWithheld = 0;
  Cents estimatedTaxPayments = 0;
  Cents earnedIncomeCredit = 0;
  Cents excessSocialSecurityWithheld = 0;
  Cents additionalChildTaxCredit = 0;  // line 65
  Cents otherPayments = 0;
  Cents totalPayments = 0;          // line 68
  Cents refundOrAmountOwed = 0;     // positive: overpaid (line 69); negative: owed (line 72)
  CapitalLossCarryover lossCarryoverTo2004;
};

FederalResult ComputeFederal2003(const FederalInput& input) noexcept;

}  // namespace taxlaw
