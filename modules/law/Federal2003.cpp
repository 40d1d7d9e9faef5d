#include "Federal2003.h"

#include <algorithm>
#include <array>

namespace taxlaw {

namespace {

using Schedule = std::array<Bracket, 6>;

constexpr Schedule kScheduleX{{{dollars(0), percent(10)},
                               {dollars(7'000), percent(15)},
                               {dollars(28'400), percent(25)},
                               {dollars(68'800), percent(28)},
                               {dollars(143'500), percent(33)},
                               {dollars(311'950), percent(35)}}};

constexpr Schedule kScheduleY1{{{dollars(0), percent(10)},
                                {dollars(14'000), percent(15)},
                                {dollars(56'800), percent(25)},
                                {dollars(114'650), percent(28)},
                                {dollars(174'700), percent(33)},
                                {dollars(311'950), percent(35)}}};

constexpr Schedule kScheduleY2{{{dollars(0), percent(10)},
                                {dollars(7'000), percent(15)},
                                {dollars(28'400), percent(25)},
                                {dollars(57'325), percent(28)},
                                {dollars(87'350), percent(33)},
                                {dollars(155'975), percent(35)}}};

constexpr Schedule kScheduleZ{{{dollars(0), percent(10)},
                               {dollars(10'000), percent(15)},
                               {dollars(38'050), percent(25)},
                               {dollars(98'250), percent(28)},
                               {dollars(159'100), percent(33)},
                               {dollars(311'950), percent(35)}}};

const Schedule& scheduleFor(FilingStatus status) {
  switch (status) {
    case FilingStatus::MarriedJoint:
    case FilingStatus::QualifyingWidow:
      return kScheduleY1;
    case FilingStatus::MarriedSeparate:
      return kScheduleY2;
    case FilingStatus::HeadOfHousehold:
      return kScheduleZ;
    case FilingStatus::Single:
      break;
  }
  return kScheduleX;
}

constexpr Cents kTaxTableLimit = dollars(100'000);

// Exact tax for the worksheets: the Tax Table amount under $100,000, the unrounded
// schedule amount from there on.
std::int64_t exactRegularTaxForWorksheet(Cents taxableIncome, FilingStatus status) {
  if (taxableIncome < kTaxTableLimit) {
    return exactProduct(federalTaxTable2003(taxableIncome, status), Rate{10000});
  }
  return exactScheduleTax(scheduleFor(status), taxableIncome);
}

bool usesMarriedAdditionalAmount(FilingStatus status) {
  return status == FilingStatus::MarriedJoint || status == FilingStatus::MarriedSeparate ||
         status == FilingStatus::QualifyingWidow;
}

constexpr CalendarDate kFirstPostMay5Day{2003, 5, 6};

}  // namespace

// ---------------------------------------------------------------------------------------

Cents federalScheduleTax2003(Cents taxableIncome, FilingStatus status) noexcept {
  if (taxableIncome <= 0) return 0;
  return exactToCents(exactScheduleTax(scheduleFor(status), taxableIncome));
}

Cents federalTaxTable2003(Cents taxableIncome, FilingStatus status) noexcept {
  if (taxableIncome >= kTaxTableLimit) return federalRegularTax2003(taxableIncome, status);
  const std::int64_t wholeDollars = std::max<Cents>(taxableIncome, 0) / kCentsPerDollar;
  Cents midpoint = 0;
  if (wholeDollars < 5) {
    return 0;
  } else if (wholeDollars < 15) {
    midpoint = dollars(10);
  } else if (wholeDollars < 25) {
    midpoint = dollars(20);
  } else if (wholeDollars < 3'000) {
    midpoint = dollars(wholeDollars / 25 * 25) + 1250;
  } else {
    midpoint = dollars(wholeDollars / 50 * 50) + 2500;
  }
  return exactToWholeDollars(exactScheduleTax(scheduleFor(status), midpoint));
}

Cents federalRegularTax2003(Cents taxableIncome, FilingStatus status) noexcept {
  if (taxableIncome <= 0) return 0;
  if (taxableIncome < kTaxTableLimit) return federalTaxTable2003(taxableIncome, status);
  return exactToWholeDollars(exactScheduleTax(scheduleFor(status), taxableIncome));
}

Cents federalTopOf15PercentBracket2003(FilingStatus status) noexcept {
  return scheduleFor(status)[2].floor;
}

// ---------------------------------------------------------------------------------------

Cents federalStandardDeduction2003(const StandardDeductionInput& input) noexcept {
  if (input.status == FilingStatus::MarriedSeparate && input.spouseItemizesOnSeparateReturn) {
    return 0;
  }
  Cents basic = dollars(4'750);
  switch (input.status) {
    case FilingStatus::MarriedJoint:
    case FilingStatus::QualifyingWidow:
      basic = dollars(9'500);
      break;
    case FilingStatus::HeadOfHousehold:
      basic = dollars(7'000);
      break;
    case FilingStatus::Single:
    case FilingStatus::MarriedSeparate:
      break;
  }
  if (input.canBeClaimedAsDependent) {
    const Cents earnedPlus250 = roundToWholeDollars(std::max<Cents>(input.earnedIncome, 0)) +
                                dollars(250);
    basic = std::min(basic, std::max(dollars(750), earnedPlus250));
  }
  int boxes = (input.youAre65OrOlder ? 1 : 0) + (input.youAreBlind ? 1 : 0);
  if (isMarried(input.status)) {
    boxes += (input.spouseIs65OrOlder ? 1 : 0) + (input.spouseIsBlind ? 1 : 0);
  }
  const Cents perBox = usesMarriedAdditionalAmount(input.status) ? dollars(950) : dollars(1'150);
  return basic + boxes * perBox;
}

Cents federalExemptionDeduction2003(FilingStatus status, int exemptionCount,
                                    Cents adjustedGrossIncome) noexcept {
  const Cents full = dollars(3'050) * std::max(exemptionCount, 0);
  Cents threshold = dollars(139'500);
  switch (status) {
    case FilingStatus::MarriedJoint:
    case FilingStatus::QualifyingWidow:
      threshold = dollars(209'250);
      break;
    case FilingStatus::MarriedSeparate:
      threshold = dollars(104'625);
      break;
    case FilingStatus::HeadOfHousehold:
      threshold = dollars(174'400);
      break;
    case FilingStatus::Single:
      break;
  }
  const Cents excess = adjustedGrossIncome - threshold;
  if (excess <= 0) return full;
  const bool separate = status == FilingStatus::MarriedSeparate;
  if (excess > (separate ? dollars(61'250) : dollars(122'500))) return 0;
  const std::int64_t steps = stepsRoundedUp(excess, separate ? dollars(1'250) : dollars(2'500));
  const Cents reduction = full * 2 * steps / 100;
  return std::max<Cents>(full - reduction, 0);
}

Cents federalAllowedItemizedDeductions2003(FilingStatus status, Cents adjustedGrossIncome,
                                           Cents totalItemizedDeductions,
                                           Cents notSubjectToLimit) noexcept {
  const Cents total = std::max<Cents>(totalItemizedDeductions, 0);
  const Cents subjectToLimit = total - std::clamp<Cents>(notSubjectToLimit, 0, total);
  const Cents threshold =
      status == FilingStatus::MarriedSeparate ? dollars(69'750) : dollars(139'500);
  const Cents excessIncome = adjustedGrossIncome - threshold;
  if (subjectToLimit <= 0 || excessIncome <= 0) return roundToWholeDollars(total);
  const std::int64_t eightyPercent = exactProduct(subjectToLimit, percent(80));
  const std::int64_t threePercent = exactProduct(excessIncome, percent(3));
  const std::int64_t reduction = std::min(eightyPercent, threePercent);
  return exactToWholeDollars(exactProduct(total, percent(100)) - reduction);
}

// ---------------------------------------------------------------------------------------

ScheduleDResult federalScheduleD2003(const ScheduleDInput& input) noexcept {
  Cents shortTermAllYear = 0;
  Cents shortTermPostMay5 = 0;
  Cents longTermAllYear = 0;
  Cents longTermPostMay5 = 0;
  Cents fiveYearGain = 0;

  for (const CapitalSale& sale : input.sales) {
    const Cents gain = sale.salesPrice - sale.costBasis;
    const bool longTerm = sale.inherited || sale.sold > addYears(sale.acquired, 1);
    const bool postMay5 = sale.sold >= kFirstPostMay5Day;
    if (longTerm) {
      longTermAllYear += gain;
      if (postMay5) {
        longTermPostMay5 += gain;
      } else if (gain > 0 && sale.sold > addYears(sale.acquired, 5)) {
        fiveYearGain += gain;
      }
    } else {
      shortTermAllYear += gain;
      if (postMay5) shortTermPostMay5 += gain;
    }
  }
  longTermAllYear += input.capitalGainDistributions;
  longTermPostMay5 += input.postMay5CapitalGainDistributions;
  fiveYearGain += std::max<Cents>(input.qualifiedFiveYearGainDistributions, 0);
  // Carryovers from 2002 go in column (f) only.
  shortTermAllYear -= std::max<Cents>(input.shortTermLossCarryover, 0);
  longTermAllYear -= std::max<Cents>(input.longTermLossCarryover, 0);

  ScheduleDResult result;
  result.shortTermEntireYear = roundToWholeDollars(shortTermAllYear);
  result.shortTermPostMay5Loss = std::min<Cents>(roundToWholeDollars(shortTermPostMay5), 0);
  result.longTermEntireYear = roundToWholeDollars(longTermAllYear);
  result.longTermPostMay5 = roundToWholeDollars(longTermPostMay5);
  result.netGainOrLoss = result.shortTermEntireYear + result.longTermEntireYear;

  if (result.netGainOrLoss >= 0) {
    result.form1040CapitalGainOrLoss = result.netGainOrLoss;
  } else {
    const Cents lossLimit =
        input.status == FilingStatus::MarriedSeparate ? dollars(1'500) : dollars(3'000);
    result.form1040CapitalGainOrLoss = std::max(result.netGainOrLoss, -lossLimit);
  }

  if (result.longTermEntireYear > 0 && result.netGainOrLoss > 0) {
    result.netCapitalGain = std::min(result.longTermEntireYear, result.netGainOrLoss);
    result.postMay5NetCapitalGain = std::clamp<Cents>(
        result.longTermPostMay5 + result.shortTermPostMay5Loss, 0, result.netCapitalGain);
    result.qualifiedFiveYearGain =
        std::min(roundToWholeDollars(fiveYearGain), result.netCapitalGain);
    result.rate28Gain = std::clamp<Cents>(roundToWholeDollars(input.rate28Gain), 0, result.netCapitalGain);
    result.unrecapturedSection1250Gain = std::clamp<Cents>(
        roundToWholeDollars(input.unrecapturedSection1250Gain), 0, result.netCapitalGain - result.rate28Gain);
  }
  return result;
}

CapitalLossCarryover federalCapitalLossCarryover2003(const ScheduleDResult& scheduleD,
                                                     Cents form1040Line38) noexcept {
  CapitalLossCarryover carryover;
  if (scheduleD.netGainOrLoss >= 0) return carryover;
  const Cents deductedLoss = -scheduleD.form1040CapitalGainOrLoss;            // line 2
  const Cents incomeBeforeLoss = std::max<Cents>(form1040Line38 + deductedLoss, 0);  // line 3
  const Cents lossUsed = std::min(deductedLoss, incomeBeforeLoss);             // line 4
  const Cents shortTermLoss = std::max<Cents>(-scheduleD.shortTermEntireYear, 0);  // line 5
  const Cents longTermGain = std::max<Cents>(scheduleD.longTermEntireYear, 0);     // line 6
  carryover.shortTerm = std::max<Cents>(shortTermLoss - (lossUsed + longTermGain), 0);  // 8
  const Cents longTermLoss = std::max<Cents>(-scheduleD.longTermEntireYear, 0);    // line 9
  const Cents shortTermGain = std::max<Cents>(scheduleD.shortTermEntireYear, 0);   // line 10
  const Cents lossLeftForLongTerm = std::max<Cents>(lossUsed - shortTermLoss, 0);  // line 11
  carryover.longTerm =
      std::max<Cents>(longTermLoss - (shortTermGain + lossLeftForLongTerm), 0);  // line 13
  return carryover;
}

MaximumRateTaxResult federalMaximumRateTax2003(const MaximumRateTaxInput& input) noexcept {
  MaximumRateTaxResult result;
  const Cents taxableIncome = std::max<Cents>(input.taxableIncome, 0);
  const Cents regularTax = federalRegularTax2003(taxableIncome, input.status);
  const Cents dividends = std::max<Cents>(input.qualifiedDividends, 0);
  const Cents netGain = std::max<Cents>(input.netCapitalGain, 0);
  const Cents preferredIncome = std::min(netGain + dividends, taxableIncome);
  if (preferredIncome <= 0) {
    result.tax = regularTax;
    result.ordinaryIncome = taxableIncome;
    return result;
  }
  // The 25% and 28% gains leave the adjusted net capital gain (IRC 1(h)(3)).
  const Cents rate28 = std::clamp<Cents>(input.rate28Gain, 0, netGain);
  const Cents unrecaptured = std::clamp<Cents>(input.unrecapturedSection1250Gain, 0, netGain - rate28);
  const Cents adjusted = std::max<Cents>(preferredIncome - rate28 - unrecaptured, 0);
  // Dividends count as post-May 5 gain for the 2003 transition rule.
  const Cents postMay5 =
      std::min(std::clamp<Cents>(input.postMay5NetCapitalGain, 0, netGain) + dividends, adjusted);
  const Cents fiveYearGain = std::max<Cents>(input.qualifiedFiveYearGain, 0);

  const Cents top15 = federalTopOf15PercentBracket2003(input.status);
  // IRC 1(h)(1)(A): the regular rates apply to the larger of the income without the net
  // capital gain and the part of the 15% bracket the adjusted net capital gain leaves.
  result.ordinaryIncome = std::max(taxableIncome - preferredIncome,
                                   std::min(top15, taxableIncome - adjusted));
  const Cents inLowerZone = std::clamp<Cents>(std::min(taxableIncome, top15) - result.ordinaryIncome, 0, adjusted);
  const Cents inUpperZone = adjusted - inLowerZone;

  result.taxedAt5Percent = std::min(postMay5, inLowerZone);
  result.taxedAt8Percent = std::min(fiveYearGain, inLowerZone - result.taxedAt5Percent);
  result.taxedAt10Percent = inLowerZone - result.taxedAt5Percent - result.taxedAt8Percent;
  result.taxedAt15Percent = std::min(postMay5 - result.taxedAt5Percent, inUpperZone);
  result.taxedAt20Percent = inUpperZone - result.taxedAt15Percent;
  const Cents rest = std::max<Cents>(taxableIncome - result.ordinaryIncome - adjusted, 0);
  result.taxedAt25Percent = std::min(unrecaptured, rest);
  result.taxedAt28Percent = rest - result.taxedAt25Percent;

  const std::int64_t exactTax =
      exactRegularTaxForWorksheet(result.ordinaryIncome, input.status) +
      exactProduct(result.taxedAt5Percent, percent(5)) +
      exactProduct(result.taxedAt8Percent, percent(8)) +
      exactProduct(result.taxedAt10Percent, percent(10)) +
      exactProduct(result.taxedAt15Percent, percent(15)) +
      exactProduct(result.taxedAt20Percent, percent(20)) +
      exactProduct(result.taxedAt25Percent, percent(25)) +
      exactProduct(result.taxedAt28Percent, percent(28));
  result.tax = std::min(exactToWholeDollars(exactTax), regularTax);
  return result;
}

// ---------------------------------------------------------------------------------------

ChildTaxCreditResult federalChildTaxCredit2003(const ChildTaxCreditInput& input) noexcept {
  ChildTaxCreditResult result;
  const int children = std::max(input.qualifyingChildren, 0);
  result.maximumCredit = dollars(1'000) * children;
  if (children == 0) return result;

  Cents threshold = dollars(75'000);
  if (input.status == FilingStatus::MarriedJoint) threshold = dollars(110'000);
  if (input.status == FilingStatus::MarriedSeparate) threshold = dollars(55'000);
  const std::int64_t thousands =
      stepsRoundedUp(input.modifiedAdjustedGrossIncome - threshold, dollars(1'000));
  result.phaseOutReduction = dollars(50) * thousands;

  const Cents afterPhaseOut = std::max<Cents>(result.maximumCredit - result.phaseOutReduction, 0);
  result.creditAfterAdvance =
      std::max<Cents>(afterPhaseOut - roundToWholeDollars(input.advancePaymentReceived), 0);
  result.taxLimit = std::max<Cents>(input.taxBeforeCredits - input.creditsBeforeChildTaxCredit, 0);
  result.childTaxCredit = std::min(result.creditAfterAdvance, result.taxLimit);

  // Form 8812.
  const Cents unusedCredit = result.creditAfterAdvance - result.childTaxCredit;  // line 3
  if (unusedCredit <= 0) return result;
  const Cents earnedIncome = roundToWholeDollars(std::max<Cents>(input.earnedIncome, 0));
  const Cents earnedIncomeAmount =
      earnedIncome > dollars(10'500)
          ? exactToWholeDollars(exactProduct(earnedIncome - dollars(10'500), percent(10)))
          : 0;  // line 6
  Cents refundableBase = earnedIncomeAmount;
  if (children >= 3) {
    const Cents socialSecurityExcess = std::max<Cents>(
        roundToWholeDollars(input.socialSecurityAndMedicareTaxes) -
            roundToWholeDollars(input.earnedIncomeCreditAndExcessSocialSecurity),
        0);  // line 11
    refundableBase = std::max(earnedIncomeAmount, socialSecurityExcess);  // line 12
  }
  result.additionalChildTaxCredit = std::min(unusedCredit, refundableBase);  // line 13
  return result;
}

// ---------------------------------------------------------------------------------------

KiddieTaxResult federalKiddieTax2003(const KiddieTaxInput& input, Cents childTaxableIncome,
                                     FilingStatus childStatus, Cents childTaxOnAllIncome) noexcept {
  KiddieTaxResult r;
  r.tax = childTaxOnAllIncome;  // line 17
  const Cents line3 = roundToWholeDollars(std::max<Cents>(input.investmentIncome, 0)) - dollars(1'500);
  if (line3 <= 0 || childTaxableIncome <= 0) return r;
  r.netInvestmentIncome = std::min(line3, childTaxableIncome);  // line 5
  const Cents parentIncome = std::max<Cents>(roundToWholeDollars(input.parentTaxableIncome), 0);
  const Cents others = std::max<Cents>(roundToWholeDollars(input.otherChildrenNetInvestmentIncome), 0);
  const Cents line8 = r.netInvestmentIncome + parentIncome + others;
  const Cents line11 = federalRegularTax2003(line8, input.parentStatus) -
                       federalRegularTax2003(parentIncome, input.parentStatus);
  // Line 12b: the child's share, as a decimal to three places.
  const Cents line12a = r.netInvestmentIncome + others;
  const std::int64_t share = others == 0 ? 1000 : (r.netInvestmentIncome * 1000 + line12a / 2) / line12a;
  r.tentativeTax = roundToWholeDollars(line11 * share / 1000);  // line 13
  const Cents line16 = r.tentativeTax + federalRegularTax2003(childTaxableIncome - r.netInvestmentIncome, childStatus);
  r.tax = std::max(line16, childTaxOnAllIncome);  // line 18
  return r;
}

// ---------------------------------------------------------------------------------------

FederalResult ComputeFederal2003(const FederalInput& input) noexcept {
  FederalResult r;
  const FilingStatus status = input.status;

  r.wages = roundToWholeDollars(input.wages);
  r.taxableInterest = roundToWholeDollars(input.taxableInterest);
  r.taxExemptInterest = roundToWholeDollars(input.taxExemptInterest);
  r.ordinaryDividends = roundToWholeDollars(input.ordinaryDividends);
  r.qualifiedDividends =
      std::clamp<Cents>(roundToWholeDollars(input.qualifiedDividends), 0, r.ordinaryDividends);

  ScheduleDInput scheduleDInput;
  scheduleDInput.status = status;
  scheduleDInput.sales = input.capitalSales;
  scheduleDInput.shortTermLossCarryover = input.shortTermLossCarryover;
  scheduleDInput.longTermLossCarryover = input.longTermLossCarryover;
  scheduleDInput.capitalGainDistributions = input.capitalGainDistributions;
  scheduleDInput.postMay5CapitalGainDistributions = input.postMay5CapitalGainDistributions;
  scheduleDInput.qualifiedFiveYearGainDistributions = input.qualifiedFiveYearGainDistributions;
  scheduleDInput.unrecapturedSection1250Gain = input.unrecapturedSection1250Gain;
  scheduleDInput.rate28Gain = input.rate28Gain;
  r.scheduleD = federalScheduleD2003(scheduleDInput);
  r.capitalGainOrLoss = r.scheduleD.form1040CapitalGainOrLoss;

  r.otherIncome = roundToWholeDollars(input.otherIncome);
  r.totalIncome =
      r.wages + r.taxableInterest + r.ordinaryDividends + r.capitalGainOrLoss + r.otherIncome;
  r.adjustments = roundToWholeDollars(input.adjustments);
  r.adjustedGrossIncome = r.totalIncome - r.adjustments;

  const Cents earnedIncome = r.wages + roundToWholeDollars(input.otherEarnedIncome);

  StandardDeductionInput standardInput;
  standardInput.status = status;
  standardInput.youAre65OrOlder = input.youAre65OrOlder;
  standardInput.youAreBlind = input.youAreBlind;
  standardInput.spouseIs65OrOlder = input.spouseIs65OrOlder;
  standardInput.spouseIsBlind = input.spouseIsBlind;
  standardInput.canBeClaimedAsDependent = input.canBeClaimedAsDependent;
  standardInput.earnedIncome = earnedIncome;
  standardInput.spouseItemizesOnSeparateReturn = input.spouseItemizesOnSeparateReturn;
  r.standardDeduction = federalStandardDeduction2003(standardInput);

  const bool mustItemize =
      status == FilingStatus::MarriedSeparate && input.spouseItemizesOnSeparateReturn;
  if (input.itemizedDeductions.has_value()) {
    const Cents allowed = federalAllowedItemizedDeductions2003(
        status, r.adjustedGrossIncome, *input.itemizedDeductions, input.itemizedNotSubjectToLimit);
    if (mustItemize || allowed > r.standardDeduction) {
      r.itemizes = true;
      r.itemizedDeductionsAllowed = allowed;
    }
  }
  r.deduction = r.itemizes ? r.itemizedDeductionsAllowed : r.standardDeduction;
  r.incomeAfterDeduction = r.adjustedGrossIncome - r.deduction;
  r.exemptionDeduction =
      federalExemptionDeduction2003(status, input.exemptions, r.adjustedGrossIncome);
  r.taxableIncome = std::max<Cents>(r.incomeAfterDeduction - r.exemptionDeduction, 0);

  r.regularTax = federalRegularTax2003(r.taxableIncome, status);
  r.tax = r.regularTax;
  if (r.taxableIncome > 0 && (r.qualifiedDividends > 0 || r.scheduleD.netCapitalGain > 0)) {
    MaximumRateTaxInput rateInput;
    rateInput.status = status;
    rateInput.taxableIncome = r.taxableIncome;
    rateInput.qualifiedDividends = r.qualifiedDividends;
    rateInput.netCapitalGain = r.scheduleD.netCapitalGain;
    rateInput.postMay5NetCapitalGain = r.scheduleD.postMay5NetCapitalGain;
    rateInput.qualifiedFiveYearGain = r.scheduleD.qualifiedFiveYearGain;
    rateInput.unrecapturedSection1250Gain = r.scheduleD.unrecapturedSection1250Gain;
    rateInput.rate28Gain = r.scheduleD.rate28Gain;
    r.maximumRateTax = federalMaximumRateTax2003(rateInput);
    r.usedCapitalGainRates = true;
    r.tax = r.maximumRateTax.tax;
  }
  if (input.kiddieTax.applies) {
    r.kiddieTax = federalKiddieTax2003(input.kiddieTax, r.taxableIncome, status, r.tax);
    r.tax = r.kiddieTax.tax;
  }
  r.tax += roundToWholeDollars(std::max<Cents>(input.form8814Tax, 0));
  r.alternativeMinimumTax = roundToWholeDollars(std::max<Cents>(input.alternativeMinimumTax, 0));
  r.taxBeforeCredits = r.tax + r.alternativeMinimumTax;

  r.creditsBeforeChildTaxCredit = std::min(
      roundToWholeDollars(std::max<Cents>(input.creditsBeforeChildTaxCredit, 0)),
      r.taxBeforeCredits);

  ChildTaxCreditInput creditInput;
  creditInput.status = status;
  creditInput.qualifyingChildren = input.qualifyingChildren;
  creditInput.modifiedAdjustedGrossIncome = r.adjustedGrossIncome;
  creditInput.taxBeforeCredits = r.taxBeforeCredits;
  creditInput.creditsBeforeChildTaxCredit = r.creditsBeforeChildTaxCredit;
  creditInput.advancePaymentReceived = input.advanceChildTaxCreditReceived;
  creditInput.earnedIncome = earnedIncome;
  creditInput.socialSecurityAndMedicareTaxes = input.socialSecurityAndMedicareTaxes;
  creditInput.earnedIncomeCreditAndExcessSocialSecurity =
      input.earnedIncomeCredit + input.excessSocialSecurityWithheld;
  r.childTaxCreditDetail = federalChildTaxCredit2003(creditInput);
  r.childTaxCredit = r.childTaxCreditDetail.childTaxCredit;
  r.additionalChildTaxCredit = r.childTaxCreditDetail.additionalChildTaxCredit;

  const Cents taxLeftForOtherCredits =
      r.taxBeforeCredits - r.creditsBeforeChildTaxCredit - r.childTaxCredit;
  r.otherCredits = std::min(roundToWholeDollars(std::max<Cents>(input.otherCredits, 0)),
                            taxLeftForOtherCredits);
  r.totalCredits = r.creditsBeforeChildTaxCredit + r.childTaxCredit + r.otherCredits;
  r.taxAfterCredits = r.taxBeforeCredits - r.totalCredits;
  r.otherTaxes = roundToWholeDollars(std::max<Cents>(input.otherTaxes, 0));
  r.totalTax = r.taxAfterCredits + r.otherTaxes;

  r.federalIncomeTaxWithheld = roundToWholeDollars(input.federalIncomeTaxWithheld);
  r.estimatedTaxPayments = roundToWholeDollars(input.estimatedTaxPayments);
  r.earnedIncomeCredit = roundToWholeDollars(input.earnedIncomeCredit);
  r.excessSocialSecurityWithheld = roundToWholeDollars(input.excessSocialSecurityWithheld);
  r.otherPayments = roundToWholeDollars(input.otherPayments);
  r.totalPayments = r.federalIncomeTaxWithheld + r.estimatedTaxPayments + r.earnedIncomeCredit +
                    r.excessSocialSecurityWithheld + r.additionalChildTaxCredit + r.otherPayments;
  r.refundOrAmountOwed = r.totalPayments - r.totalTax;

  r.lossCarryoverTo2004 = federalCapitalLossCarryover2003(r.scheduleD, r.incomeAfterDeduction);
  return r;
}

}  // namespace taxlaw
