#include "California2003.h"

#include <algorithm>
#include <array>

namespace taxlaw {

namespace {

using Schedule = std::array<Bracket, 6>;

constexpr Rate kNinePointThree{930};

constexpr Schedule kScheduleSingle{{{dollars(0), percent(1)},
                                    {dollars(5'962), percent(2)},
                                    {dollars(14'133), percent(4)},
                                    {dollars(22'306), percent(6)},
                                    {dollars(30'965), percent(8)},
                                    {dollars(39'133), kNinePointThree}}};

constexpr Schedule kScheduleJoint{{{dollars(0), percent(1)},
                                   {dollars(11'924), percent(2)},
                                   {dollars(28'266), percent(4)},
                                   {dollars(44'612), percent(6)},
                                   {dollars(61'930), percent(8)},
                                   {dollars(78'266), kNinePointThree}}};

// Head of household: 2003 Form 540 tax rate schedule Z (the 2002 amounts indexed by the
// 2003 California inflation factor): $11,930, $28,267, $36,437, $45,096 and $53,267, so the
// schedule's base amounts are $119.30, $446.04, $772.84, $1,292.38 and $1,946.06.
constexpr Schedule kScheduleHeadOfHousehold{{{dollars(0), percent(1)},
                                             {dollars(11'930), percent(2)},
                                             {dollars(28'267), percent(4)},
                                             {dollars(36'437), percent(6)},
                                             {dollars(45'096), percent(8)},
                                             {dollars(53'267), kNinePointThree}}};

const Schedule& scheduleFor(FilingStatus status) {
  switch (status) {
    case FilingStatus::MarriedJoint:
    case FilingStatus::QualifyingWidow:
      return kScheduleJoint;
    case FilingStatus::HeadOfHousehold:
      return kScheduleHeadOfHousehold;
    case FilingStatus::Single:
    case FilingStatus::MarriedSeparate:
      break;
  }
  return kScheduleSingle;
}

constexpr Cents kTaxTableLimit = dollars(100'000);

bool filesAsCouple(FilingStatus status) {
  return status == FilingStatus::MarriedJoint || status == FilingStatus::QualifyingWidow;
}

// Federal AGI above which exemption credits shrink and itemized deductions are limited.
Cents highIncomeThreshold(FilingStatus status) {
  switch (status) {
    case FilingStatus::MarriedJoint:
    case FilingStatus::QualifyingWidow:
      return dollars(271'432);
    case FilingStatus::HeadOfHousehold:
      return dollars(203'574);
    case FilingStatus::Single:
    case FilingStatus::MarriedSeparate:
      break;
  }
  return dollars(135'714);
}

}  // namespace

Cents californiaScheduleTax2003(Cents taxableIncome, FilingStatus status) noexcept {
  if (taxableIncome <= 0) return 0;
  return exactToCents(exactScheduleTax(scheduleFor(status), taxableIncome));
}

Cents californiaTaxTable2003(Cents taxableIncome, FilingStatus status) noexcept {
  if (taxableIncome > kTaxTableLimit) return californiaTax2003(taxableIncome, status);
  const std::int64_t wholeDollars = std::max<Cents>(taxableIncome, 0) / kCentsPerDollar;
  if (wholeDollars <= 0) return 0;
  // Rows run $1–$50, then $51–$150, $151–$250, ...: the midpoint of a $100 row is n00.50.
  const Cents midpoint =
      wholeDollars <= 50 ? dollars(25) + 50 : dollars((wholeDollars + 49) / 100 * 100) + 50;
  return exactToWholeDollars(exactScheduleTax(scheduleFor(status), midpoint));
}

Cents californiaTax2003(Cents taxableIncome, FilingStatus status) noexcept {
  if (taxableIncome <= 0) return 0;
  if (taxableIncome <= kTaxTableLimit) return californiaTaxTable2003(taxableIncome, status);
  return exactToWholeDollars(exactScheduleTax(scheduleFor(status), taxableIncome));
}

Cents californiaStandardDeduction2003(FilingStatus status, bool canBeClaimedAsDependent,
                                      Cents earnedIncome) noexcept {
  const bool largerAmount = filesAsCouple(status) || status == FilingStatus::HeadOfHousehold;
  const Cents basic = largerAmount ? dollars(6'140) : dollars(3'070);
  if (!canBeClaimedAsDependent) return basic;
  const Cents earnedPlus250 =
      roundToWholeDollars(std::max<Cents>(earnedIncome, 0)) + dollars(250);
  return std::min(basic, std::max(dollars(750), earnedPlus250));
}

Cents californiaAllowedItemizedDeductions2003(FilingStatus status, Cents federalAdjustedGrossIncome,
                                              Cents totalItemizedDeductions,
                                              Cents notSubjectToLimit) noexcept {
  const Cents total = std::max<Cents>(totalItemizedDeductions, 0);
  const Cents subjectToLimit = total - std::clamp<Cents>(notSubjectToLimit, 0, total);
  const Cents excessIncome = federalAdjustedGrossIncome - highIncomeThreshold(status);
  if (subjectToLimit <= 0 || excessIncome <= 0) return roundToWholeDollars(total);
  const std::int64_t reduction = std::min(exactProduct(subjectToLimit, percent(80)),
                                          exactProduct(excessIncome, percent(6)));
  return exactToWholeDollars(exactProduct(total, percent(100)) - reduction);
}

CaliforniaExemptionCredits californiaExemptionCredits2003(const CaliforniaExemptionInput& input) noexcept {
  constexpr Cents kPersonalCredit = dollars(82);
  constexpr Cents kDependentCredit = dollars(257);
  const bool couple = filesAsCouple(input.status);
  const bool spouseCounts = input.status == FilingStatus::MarriedJoint;

  // Someone who can be claimed as another person's dependent gets no personal credit.
  const int personalCount = input.canBeClaimedAsDependent ? 0 : (couple ? 2 : 1);
  const int blindCount = (input.youAreBlind ? 1 : 0) + (spouseCounts && input.spouseIsBlind ? 1 : 0);
  const int seniorCount =
      (input.youAre65OrOlder ? 1 : 0) + (spouseCounts && input.spouseIs65OrOlder ? 1 : 0);
  const int dependentCount = std::max(input.dependents, 0);

  CaliforniaExemptionCredits credits;
  credits.personal = kPersonalCredit * personalCount;
  credits.blind = kPersonalCredit * blindCount;
  credits.senior = kPersonalCredit * seniorCount;
  credits.dependents = kDependentCredit * dependentCount;

  const bool separate = input.status == FilingStatus::MarriedSeparate;
  const std::int64_t steps =
      stepsRoundedUp(input.federalAdjustedGrossIncome - highIncomeThreshold(input.status),
                     separate ? dollars(1'250) : dollars(2'500));
  credits.reductionPerCredit = dollars(6) * steps;

  // The worksheet reduces personal, blind and senior credits together and dependent
  // credits separately, neither below zero.
  const int ownCount = personalCount + blindCount + seniorCount;
  const Cents own = std::max<Cents>(
      credits.personal + credits.blind + credits.senior - credits.reductionPerCredit * ownCount, 0);
  const Cents forDependents =
      std::max<Cents>(credits.dependents - credits.reductionPerCredit * dependentCount, 0);
  credits.allowed = own + forDependents;
  return credits;
}

Cents californiaRentersCredit2003(FilingStatus status, Cents californiaAdjustedGrossIncome,
                                  bool canBeClaimedAsDependent, const CaliforniaRenterFacts& facts) noexcept {
  if (!facts.paidRent || facts.propertyTaxExempt || facts.claimedHomeownersExemption) return 0;
  if (canBeClaimedAsDependent && facts.livedWithWhoCanClaimYou) return 0;
  if (isMarried(status) && facts.spouseClaimedHomeownersExemption && !facts.separateResidencesAllYear) return 0;
  const bool smallerAmount = status == FilingStatus::Single || status == FilingStatus::MarriedSeparate;
  const Cents incomeLimit = smallerAmount ? dollars(29'054) : dollars(58'108);
  if (californiaAdjustedGrossIncome > incomeLimit) return 0;
  return smallerAmount ? dollars(60) : dollars(120);
}

CaliforniaResult ComputeCalifornia2003(const CaliforniaInput& input) noexcept {
  CaliforniaResult r;
  r.federalAdjustedGrossIncome = roundToWholeDollars(input.federalAdjustedGrossIncome);
  r.californiaSubtractions = roundToWholeDollars(input.californiaSubtractions);
  r.californiaAdditions = roundToWholeDollars(input.californiaAdditions);
  r.californiaAdjustedGrossIncome =
      r.federalAdjustedGrossIncome - r.californiaSubtractions + r.californiaAdditions;

  r.standardDeduction = californiaStandardDeduction2003(input.status, input.canBeClaimedAsDependent,
                                                        input.earnedIncome);
  if (input.itemizedDeductions.has_value()) {
    const Cents allowed = californiaAllowedItemizedDeductions2003(
        input.status, r.federalAdjustedGrossIncome, *input.itemizedDeductions,
        input.itemizedNotSubjectToLimit);
    if (allowed > r.standardDeduction) {
      r.itemizes = true;
      r.itemizedDeductionsAllowed = allowed;
    }
  }
  r.deduction = r.itemizes ? r.itemizedDeductionsAllowed : r.standardDeduction;
  r.taxableIncome = std::max<Cents>(r.californiaAdjustedGrossIncome - r.deduction, 0);
  r.tax = californiaTax2003(r.taxableIncome, input.status);

  CaliforniaExemptionInput exemptionInput;
  exemptionInput.status = input.status;
  exemptionInput.canBeClaimedAsDependent = input.canBeClaimedAsDependent;
  exemptionInput.youAreBlind = input.youAreBlind;
  exemptionInput.youAre65OrOlder = input.youAre65OrOlder;
  exemptionInput.spouseIsBlind = input.spouseIsBlind;
  exemptionInput.spouseIs65OrOlder = input.spouseIs65OrOlder;
  exemptionInput.dependents = input.dependents;
  exemptionInput.federalAdjustedGrossIncome = r.federalAdjustedGrossIncome;
  r.exemptionCredits = californiaExemptionCredits2003(exemptionInput);
  r.taxAfterExemptionCredits = std::max<Cents>(r.tax - r.exemptionCredits.allowed, 0);

  r.otherCredits = std::min(roundToWholeDollars(std::max<Cents>(input.otherNonrefundableCredits, 0)),
                            r.taxAfterExemptionCredits);
  r.rentersCredit = std::min(californiaRentersCredit2003(input.status, r.californiaAdjustedGrossIncome,
                                                        input.canBeClaimedAsDependent, input.renter),
                             r.taxAfterExemptionCredits - r.otherCredits);
  r.taxAfterCredits = r.taxAfterExemptionCredits - r.otherCredits - r.rentersCredit;
  r.otherTaxes = roundToWholeDollars(std::max<Cents>(input.otherTaxes, 0));
  r.totalTax = r.taxAfterCredits + r.otherTaxes;

  r.californiaIncomeTaxWithheld = roundToWholeDollars(input.californiaIncomeTaxWithheld);
  r.estimatedTaxPayments = roundToWholeDollars(input.estimatedTaxPayments);
  r.otherPayments = roundToWholeDollars(input.otherPayments);
  r.totalPayments = r.californiaIncomeTaxWithheld + r.estimatedTaxPayments + r.otherPayments;
  r.refundOrAmountOwed = r.totalPayments - r.totalTax;
  return r;
}

}  // namespace taxlaw
