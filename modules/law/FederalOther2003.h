#pragma once

// Federal figures around Form 1040 for tax year 2003 that the return computes instead of
// asking for: Schedule SE, the earned income credit by the 2003 EIC Table, the taxable part
// of social security benefits (Social Security Benefits Worksheet, lines 20a and 20b) and
// the alternative minimum tax of Form 6251. Every amount is in cents; results are whole
// dollars wherever the 2003 forms round.

#include "TaxLawCommon.h"

namespace taxlaw {

// ---------------------------------------------------------------------------------------
// Schedule SE (one person's)

struct SelfEmploymentInput {
  Cents netProfit = 0;  // Schedule C line 31 + Schedule F line 36 (+ partnership SE earnings)
  Cents socialSecurityWages = 0;  // W-2 boxes 3 and 7: wages already under the $87,000 base
};

struct SelfEmploymentResult {
  Cents netEarnings = 0;        // Short line 4 / long line 6: 92.35% of the profit
  Cents socialSecurityPart = 0; // long line 10: 12.4% up to the $87,000 base
  Cents medicarePart = 0;       // long line 11: 2.9% of all of it
  Cents tax = 0;                // Short line 5 / long line 12: to Form 1040 line 55
  Cents deduction = 0;          // Short line 6 / long line 13: one-half, to Form 1040 line 28
};

// No tax when net earnings are under $400. Each line is rounded to the dollar as the form
// is filled in. With no wages this is Short Schedule SE: 15.3% up to $87,000, then $10,788
// plus 2.9%.
SelfEmploymentResult federalSelfEmploymentTax2003(const SelfEmploymentInput& input) noexcept;

// ---------------------------------------------------------------------------------------
// Earned income credit (Form 1040 line 63)

// The 2003 EIC Table amount for an income (earned income or AGI): $50 rows, each figured at
// its midpoint (the first row runs $1-$50 and is figured at $25; the last row ends where the
// credit does) and rounded to the dollar.
// children is 0, 1 or 2 (two or more); marriedJoint uses the joint phase-out ($1,000 later).
Cents federalEicTableAmount2003(Cents income, int children, bool marriedJoint) noexcept;

struct EarnedIncomeCreditInput {
  FilingStatus status = FilingStatus::Single;
  int qualifyingChildren = 0;
  Cents earnedIncome = 0;       // Worksheet B / line 1 of Worksheet A
  Cents adjustedGrossIncome = 0;
  Cents investmentIncome = 0;   // interest (taxable and exempt), dividends, capital gain net
  bool canBeClaimedAsDependent = false;
  bool ageTestMet = true;       // no child: you (or your spouse) were 25 to 64 at the end of 2003
};

enum class EicRefusal {
  None,
  MarriedSeparate,
  InvestmentIncome,     // more than $2,600
  Dependent,
  AgeWithoutChild,
  NoEarnedIncome,
  IncomeTooHigh,
};

struct EarnedIncomeCreditResult {
  Cents creditFromEarnedIncome = 0;  // Worksheet A line 2
  Cents creditFromAgi = 0;           // line 5, when AGI reaches the phase-out
  Cents credit = 0;                  // line 6
  EicRefusal refusal = EicRefusal::None;
};

EarnedIncomeCreditResult federalEarnedIncomeCredit2003(const EarnedIncomeCreditInput& input) noexcept;

// ---------------------------------------------------------------------------------------
// Social Security Benefits Worksheet (lines 20a and 20b)

struct SocialSecurityInput {
  FilingStatus status = FilingStatus::Single;
  bool separateLivedApartAllYear = false;  // married filing separately, apart all of 2003
  Cents benefits = 0;          // line 1: box 5 of all SSA-1099 and RRB-1099 forms
  Cents otherIncome = 0;       // line 3: lines 7, 8a, 9a, 10-14, 15b, 16b, 17-19 and 21
  Cents taxExemptInterest = 0; // line 4: line 8b
  Cents adjustments = 0;       // line 6: lines 23-32a
};

struct SocialSecurityResult {
  Cents base = 0;     // line 9: $25,000 / $32,000 / 0
  Cents taxable = 0;  // line 19, to line 20b
};

SocialSecurityResult federalTaxableSocialSecurity2003(const SocialSecurityInput& input) noexcept;

// ---------------------------------------------------------------------------------------
// Form 6251 (Parts I and II, with the Part III capital gain rates)

struct AlternativeMinimumTaxInput {
  FilingStatus status = FilingStatus::Single;
  bool itemizes = false;
  Cents adjustedGrossIncome = 0;         // Form 1040 line 35
  Cents incomeAfterDeduction = 0;        // Form 1040 line 38 (itemizers)
  Cents medicalDeduction = 0;            // Schedule A line 4
  Cents taxesDeduction = 0;              // Schedule A line 9
  Cents miscellaneousDeduction = 0;      // Schedule A line 26
  Cents itemizedLimitReduction = 0;      // the overall limit's reduction (Schedule A line 28)
  Cents taxRefund = 0;                   // Form 1040 line 10 (itemizers)
  Cents regularTax = 0;                  // Form 1040 line 41 (less line 44)
  Cents regularTaxableIncome = 0;        // Form 1040 line 40
  // For Part III: the same amounts the regular tax's capital gain worksheet used.
  Cents qualifiedDividends = 0;
  Cents netCapitalGain = 0;
  Cents postMay5NetCapitalGain = 0;
  Cents qualifiedFiveYearGain = 0;
};

struct AlternativeMinimumTaxResult {
  Cents alternativeMinimumTaxableIncome = 0;  // line 28
  Cents exemption = 0;                        // line 29
  Cents base = 0;                             // line 30
  Cents tentativeMinimumTax = 0;              // line 33
  Cents tax = 0;                              // line 35, to Form 1040 line 42
  bool usedPartIII = false;
};

AlternativeMinimumTaxResult federalAlternativeMinimumTax2003(
    const AlternativeMinimumTaxInput& input) noexcept;

}  // namespace taxlaw
