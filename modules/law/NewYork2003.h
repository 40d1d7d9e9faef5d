#pragma once

// New York Form IT-201 for tax year 2003 (full-year resident, state tax only; New York City
// and Yonkers taxes are not figured here). Includes the 2003–2005 temporary rates (7.5%
// and 7.7% for 2003), the tax table for New York taxable income under $65,000, the supplemental tax
// that recaptures the benefit of the lower rates once New York AGI passes $100,000, the
// standard deduction, dependent exemptions and the household credit.

#include <optional>

#include "TaxLawCommon.h"

namespace taxlaw {

// Exact tax from the 2003 New York rate schedules, in cents (no recapture).
Cents newYorkScheduleTax2003(Cents taxableIncome, FilingStatus status) noexcept;

// The tax table for taxable income under $65,000: rows $0–13, $13–25, $25–50, $50–100,
// then $50 rows; each row is taxed at its midpoint and rounded to the dollar.
Cents newYorkTaxTable2003(Cents taxableIncome, FilingStatus status) noexcept;

// The supplemental tax added to the rate-schedule tax when New York AGI exceeds $100,000,
// unrounded cents. Zero at or below $100,000.
//   Taxable income within the 6.85% bracket: the benefit of the lower rates (6.85% of
//   taxable income less the schedule tax) times the share of $50,000 by which New York AGI
//   exceeds $100,000. Taxable income in the 7.5% bracket: all of that benefit at the top
//   of the 6.85% bracket, plus the 0.65% on that bracket top times the share of $50,000 by
//   which New York AGI exceeds it. In the 7.7% bracket the same with $500,000. The share is
//   rounded to four decimals as the worksheets do. The result is a flat 6.85%, 7.5% or 7.7%
//   of taxable income once the phase-in is complete.
// This follows the 2003 Tax Law 601(d) recapture as we read it; the 2003 worksheets were not
// at hand to compare line by line, so the 7.5% and 7.7% steps are the least certain part.
Cents newYorkSupplementalTax2003(Cents taxableIncome, Cents newYorkAdjustedGrossIncome,
                                 FilingStatus status) noexcept;

// IT-201 line 39: the table (income under $65,000) or schedules when New York AGI is
// $100,000 or less; the tax computation worksheet (schedules plus supplemental tax) above.
// Whole dollars.
Cents newYorkTax2003(Cents taxableIncome, Cents newYorkAdjustedGrossIncome,
                     FilingStatus status) noexcept;

// Standard deduction: $7,500 single, $14,600 joint or widow(er), $6,500 separate,
// $10,500 head of household, $3,000 for a single person who can be claimed as a dependent.
Cents newYorkStandardDeduction2003(FilingStatus status, bool canBeClaimedAsDependent) noexcept;

// Household credit (line 40), before limiting it to the tax. Single: $75 up to $5,000 of
// federal AGI down to $20 up to $28,000. Joint, head of household and widow(er): $90 plus
// $15 per further exemption up to $5,000, down to $20 plus $5 up to $32,000. Separate:
// half the joint amount, rounded up. federalAdjustedGrossIncome is
// the return's federal AGI; for married filing separately it is both spouses' federal AGI
// combined. exemptions is the count of federal exemptions (line 6d), used by the joint,
// head of household and separate tables. Nobody who can be claimed as a dependent gets it.
Cents newYorkHouseholdCredit2003(FilingStatus status, Cents federalAdjustedGrossIncome,
                                 int exemptions, bool canBeClaimedAsDependent) noexcept;

struct NewYorkInput {
  FilingStatus status = FilingStatus::Single;
  bool canBeClaimedAsDependent = false;
  int dependents = 0;           // for the $1,000 dependent exemptions
  int federalExemptions = 1;    // federal line 6d, for the household credit table
  Cents federalAdjustedGrossIncome = 0;
  Cents householdCreditFederalAgi = 0;  // separate filers: both spouses' federal AGI; else ignored
  Cents newYorkAdditions = 0;       // e.g. other states' bond interest
  Cents newYorkSubtractions = 0;    // e.g. taxable refunds, US bond interest, pension exclusion
  std::optional<Cents> itemizedDeductions;  // New York itemized deduction, already figured
  // Someone who took the federal standard deduction must take New York's.
  bool itemizedFederally = true;
  Cents federalEarnedIncomeCredit = 0;  // Form 1040 line 63, for Form IT-215
  Cents otherNonrefundableCredits = 0;
  Cents otherTaxes = 0;
  Cents refundableCredits = 0;      // e.g. earned income credit, real property tax credit
  Cents newYorkIncomeTaxWithheld = 0;
  Cents estimatedTaxPayments = 0;
};

struct NewYorkResult {
  Cents federalAdjustedGrossIncome = 0;
  Cents newYorkAdditions = 0;
  Cents newYorkSubtractions = 0;
  Cents newYorkAdjustedGrossIncome = 0;  // line 33
  Cents standardDeduction = 0;
  Cents itemizedDeductions = 0;
  bool itemizes = false;
  Cents deduction = 0;                   // line 34
  Cents dependentExemptions = 0;         // line 36
  Cents taxableIncome = 0;               // line 38
  Cents tax = 0;                         // line 39
  Cents supplementalTax = 0;             // part of line 39 from the worksheet (shown only)
  Cents householdCredit = 0;             // line 40, limited to the tax
  Cents otherCredits = 0;
  Cents taxAfterCredits = 0;
  Cents otherTaxes = 0;
  Cents totalTax = 0;
  Cents earnedIncomeCredit = 0;          // Form IT-215: 30% of the federal credit less line 40
  Cents refundableCredits = 0;           // the earned income credit and the others
  Cents newYorkIncomeTaxWithheld = 0;
  Cents estimatedTaxPayments = 0;
  Cents totalPayments = 0;
  Cents refundOrAmountOwed = 0;  // positive: overpaid; negative: owed
};

NewYorkResult ComputeNewYork2003(const NewYorkInput& input) noexcept;

}  // namespace taxlaw
