#include "FederalOther2003.h"

#include <algorithm>

#include "Federal2003.h"

namespace taxlaw {

namespace {

Cents roundedRate(Cents amount, Rate rate) { return exactToWholeDollars(exactProduct(amount, rate)); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Schedule SE

SelfEmploymentResult federalSelfEmploymentTax2003(const SelfEmploymentInput& input) noexcept {
  constexpr Cents kWageBase = dollars(87'000);  // 2003 social security wage base (line 7)
  constexpr Rate kNetEarningsShare{9235};       // 92.35%
  SelfEmploymentResult r;
  const Cents profit = roundToWholeDollars(input.netProfit);
  if (profit <= 0) return r;
  const Cents netEarnings = roundedRate(profit, kNetEarningsShare);  // line 4
  if (netEarnings < dollars(400)) return r;
  r.netEarnings = netEarnings;
  const Cents wages = roundToWholeDollars(std::max<Cents>(input.socialSecurityWages, 0));
  if (wages + netEarnings <= kWageBase) {
    // Short Schedule SE line 5: 15.3% (12.4% + 2.9%) of line 4.
    r.tax = roundedRate(netEarnings, Rate{1530});
    r.socialSecurityPart = roundedRate(netEarnings, Rate{1240});
    r.medicarePart = r.tax - r.socialSecurityPart;
  } else {
    // Long Schedule SE: line 9 is what the wages leave of the base; lines 10 and 11.
    const Cents leftOfBase = std::max<Cents>(kWageBase - wages, 0);
    r.socialSecurityPart = roundedRate(std::min(netEarnings, leftOfBase), Rate{1240});
    r.medicarePart = roundedRate(netEarnings, Rate{290});
    r.tax = r.socialSecurityPart + r.medicarePart;  // line 12
  }
  r.deduction = roundedRate(r.tax, percent(50));  // line 13 (short line 6)
  return r;
}

// ---------------------------------------------------------------------------------------
// Earned income credit

namespace {

struct EicParameters {
  Rate creditRate;
  Cents earnedIncomeAmount;  // where the credit reaches its maximum
  Rate phaseOutRate;
  Cents phaseOutStart;       // single, head of household, widow(er)
  Cents phaseOutEnd;
};

// 2003 amounts (Rev. Proc. 2002-70 and the 2003 Form 1040 instructions): the maximum credit
// is $382 / $2,547 / $4,204; married filing jointly adds $1,000 to the phase-out.
constexpr EicParameters kEic[3] = {
    {Rate{765}, dollars(4'990), Rate{765}, dollars(6'240), dollars(11'230)},
    {Rate{3400}, dollars(7'490), Rate{1598}, dollars(13'730), dollars(29'666)},
    {Rate{4000}, dollars(10'510), Rate{2106}, dollars(13'730), dollars(33'692)},
};

constexpr Cents kJointPhaseOutIncrease = dollars(1'000);
constexpr Cents kInvestmentIncomeLimit = dollars(2'600);

}  // namespace

Cents federalEicTableAmount2003(Cents income, int children, bool marriedJoint) noexcept {
  const EicParameters& p = kEic[std::clamp(children, 0, 2)];
  const Cents extra = marriedJoint ? kJointPhaseOutIncrease : 0;
  const std::int64_t wholeDollars = truncateToWholeDollars(std::max<Cents>(income, 0)) / kCentsPerDollar;
  if (wholeDollars < 1 || dollars(wholeDollars) >= p.phaseOutEnd + extra) return 0;
  // The last row stops at the end of the phase-out ($29,650-$29,666, figured at $29,658).
  const Cents rowStart = dollars(wholeDollars / 50 * 50);
  const Cents end = p.phaseOutEnd + extra;
  const Cents midpoint = wholeDollars < 50               ? dollars(25)
                         : rowStart + dollars(50) > end ? (rowStart + end) / 2
                                                         : rowStart + dollars(25);
  std::int64_t exact = exactProduct(std::min(midpoint, p.earnedIncomeAmount), p.creditRate);
  const Cents start = p.phaseOutStart + extra;
  if (midpoint > start) exact -= exactProduct(midpoint - start, p.phaseOutRate);
  return std::max<Cents>(exactToWholeDollars(exact), 0);
}

EarnedIncomeCreditResult federalEarnedIncomeCredit2003(const EarnedIncomeCreditInput& input) noexcept {
  EarnedIncomeCreditResult r;
  const int children = std::clamp(input.qualifyingChildren, 0, 2);
  if (input.status == FilingStatus::MarriedSeparate) {
    r.refusal = EicRefusal::MarriedSeparate;
    return r;
  }
  if (roundToWholeDollars(input.investmentIncome) > kInvestmentIncomeLimit) {
    r.refusal = EicRefusal::InvestmentIncome;
    return r;
  }
  if (children == 0 && input.canBeClaimedAsDependent) {
    r.refusal = EicRefusal::Dependent;
    return r;
  }
  if (children == 0 && !input.ageTestMet) {
    r.refusal = EicRefusal::AgeWithoutChild;
    return r;
  }
  if (input.earnedIncome <= 0) {
    r.refusal = EicRefusal::NoEarnedIncome;
    return r;
  }
  const bool joint = input.status == FilingStatus::MarriedJoint;
  r.creditFromEarnedIncome = federalEicTableAmount2003(input.earnedIncome, children, joint);
  r.credit = r.creditFromEarnedIncome;
  // Worksheet A lines 4 and 5: once AGI reaches the phase-out, the smaller amount.
  const Cents start = kEic[children].phaseOutStart + (joint ? kJointPhaseOutIncrease : 0);
  if (input.adjustedGrossIncome >= start) {
    r.creditFromAgi = federalEicTableAmount2003(input.adjustedGrossIncome, children, joint);
    r.credit = std::min(r.credit, r.creditFromAgi);
  }
  if (r.credit == 0) r.refusal = EicRefusal::IncomeTooHigh;
  return r;
}

// ---------------------------------------------------------------------------------------
// Social Security Benefits Worksheet

SocialSecurityResult federalTaxableSocialSecurity2003(const SocialSecurityInput& input) noexcept {
  SocialSecurityResult r;
  const Cents benefits = roundToWholeDollars(std::max<Cents>(input.benefits, 0));  // line 1
  if (benefits <= 0) return r;
  const bool joint = input.status == FilingStatus::MarriedJoint;
  const bool separateTogether =
      input.status == FilingStatus::MarriedSeparate && !input.separateLivedApartAllYear;
  r.base = joint ? dollars(32'000) : separateTogether ? 0 : dollars(25'000);  // line 9
  const Cents secondBase = joint ? dollars(12'000) : separateTogether ? 0 : dollars(9'000);  // line 11

  const Cents half = roundedRate(benefits, percent(50));                        // line 2
  const Cents total = half + roundToWholeDollars(input.otherIncome) +
                      roundToWholeDollars(input.taxExemptInterest);             // line 5
  const Cents adjustments = roundToWholeDollars(std::max<Cents>(input.adjustments, 0));  // line 6
  if (adjustments >= total) return r;                                           // line 7
  const Cents provisional = total - adjustments;                                // line 8
  if (r.base >= provisional) return r;
  const Cents overBase = provisional - r.base;                                  // line 10
  const Cents overSecond = std::max<Cents>(overBase - secondBase, 0);           // line 12
  const Cents line14 = roundedRate(std::min(overBase, secondBase), percent(50));  // lines 13-14
  const Cents line17 = std::min(half, line14) + roundedRate(overSecond, percent(85));  // 15-17
  r.taxable = std::min(line17, roundedRate(benefits, percent(85)));             // lines 18-19
  return r;
}

// ---------------------------------------------------------------------------------------
// Form 6251

namespace {

struct AmtParameters {
  Cents exemption;
  Cents phaseOutStart;
  Cents rateBreak;     // 26% up to here, 28% above
};

AmtParameters amtParameters(FilingStatus status) {
  switch (status) {
    case FilingStatus::MarriedJoint:
    case FilingStatus::QualifyingWidow:
      return {dollars(58'000), dollars(150'000), dollars(175'000)};
    case FilingStatus::MarriedSeparate:
      return {dollars(29'000), dollars(75'000), dollars(87'500)};
    case FilingStatus::Single:
    case FilingStatus::HeadOfHousehold:
      break;
  }
  return {dollars(40'250), dollars(112'500), dollars(175'000)};
}

// Line 31 without capital gains: 26% up to the break, then 28% less $3,500 ($1,750 separate).
std::int64_t exactFlatMinimumTax(Cents amount, const AmtParameters& p) {
  if (amount <= 0) return 0;
  if (amount <= p.rateBreak) return exactProduct(amount, percent(26));
  return exactProduct(amount, percent(28)) - exactProduct(p.rateBreak, percent(2));
}

}  // namespace

AlternativeMinimumTaxResult federalAlternativeMinimumTax2003(
    const AlternativeMinimumTaxInput& input) noexcept {
  AlternativeMinimumTaxResult r;
  const AmtParameters p = amtParameters(input.status);
  const Cents agi = roundToWholeDollars(input.adjustedGrossIncome);

  // Part I. Line 1: line 38 for those who itemize (lines 2 to 6 add back what the minimum
  // tax does not allow), else line 35.
  Cents amti = 0;
  if (input.itemizes) {
    amti = roundToWholeDollars(input.incomeAfterDeduction);
    amti += std::min(roundToWholeDollars(input.medicalDeduction),
                     roundedRate(std::max<Cents>(agi, 0), Rate{250}));  // line 2: 2.5% of AGI
    amti += roundToWholeDollars(input.taxesDeduction);                   // line 3
    amti += roundToWholeDollars(input.miscellaneousDeduction);           // line 5
    amti -= roundToWholeDollars(input.itemizedLimitReduction);           // line 6
    amti -= roundToWholeDollars(std::max<Cents>(input.taxRefund, 0));    // line 7
  } else {
    amti = agi;
  }
  // Married filing separately over $191,000: the lost exemption comes back into line 28.
  if (input.status == FilingStatus::MarriedSeparate && amti > dollars(191'000)) {
    amti += std::min(roundedRate(amti - dollars(191'000), percent(25)), dollars(29'000));
  }
  r.alternativeMinimumTaxableIncome = amti;

  // Line 29 (Exemption Worksheet): 25% of AMTI over the phase-out start comes off.
  const Cents reduction = amti > p.phaseOutStart ? roundedRate(amti - p.phaseOutStart, percent(25)) : 0;
  r.exemption = std::max<Cents>(p.exemption - reduction, 0);
  r.base = std::max<Cents>(amti - r.exemption, 0);  // line 30
  if (r.base <= 0) return r;

  // Line 31: the flat computation, or Part III when there are qualified dividends or a net
  // capital gain, whichever is smaller (Part III line 64).
  std::int64_t exact = exactFlatMinimumTax(r.base, p);
  const Cents dividends = std::max<Cents>(input.qualifiedDividends, 0);
  const Cents netGain = std::max<Cents>(input.netCapitalGain, 0);
  const Cents preferred = std::min(dividends + netGain, r.base);
  if (preferred > 0) {
    const Cents ordinary = r.base - preferred;
    // The 5% / 8% / 10% zone is the amount the regular tax's worksheet taxed at those rates:
    // what its ordinary income left of the 15% bracket.
    const Cents regularTaxable = std::max<Cents>(input.regularTaxableIncome, 0);
    const Cents regularOrdinary = regularTaxable - std::min(dividends + netGain, regularTaxable);
    const Cents top15 = federalTopOf15PercentBracket2003(input.status);
    const Cents lowerZone =
        std::clamp<Cents>(std::min(regularTaxable, top15) - regularOrdinary, 0, preferred);
    const Cents postMay5 = std::min(std::clamp<Cents>(input.postMay5NetCapitalGain, 0, netGain) + dividends, preferred);
    const Cents fiveYear = std::max<Cents>(input.qualifiedFiveYearGain, 0);
    const Cents at5 = std::min(postMay5, lowerZone);
    const Cents at8 = std::min(fiveYear, lowerZone - at5);
    const Cents at10 = lowerZone - at5 - at8;
    const Cents upperZone = preferred - lowerZone;
    const Cents at15 = std::min(postMay5 - at5, upperZone);
    const Cents at20 = upperZone - at15;
    const std::int64_t partIII = exactFlatMinimumTax(ordinary, p) + exactProduct(at5, percent(5)) +
                                 exactProduct(at8, percent(8)) + exactProduct(at10, percent(10)) +
                                 exactProduct(at15, percent(15)) + exactProduct(at20, percent(20));
    if (partIII < exact) {
      exact = partIII;
      r.usedPartIII = true;
    }
  }
  r.tentativeMinimumTax = exactToWholeDollars(exact);  // lines 31 to 33 (no AMT foreign tax credit)
  r.tax = std::max<Cents>(r.tentativeMinimumTax - roundToWholeDollars(input.regularTax), 0);  // 35
  return r;
}

}  // namespace taxlaw

namespace taxlaw {

namespace {

bool jointLimits(FilingStatus status) {
  return status == FilingStatus::MarriedJoint || status == FilingStatus::QualifyingWidow;
}

// A worksheet's phase-out fraction, "rounded to at least three places": thousandths of
// (amount over the start) / width, at most 1000.
std::int64_t phaseOutThousandths(Cents modifiedAgi, Cents start, Cents width) {
  if (modifiedAgi <= start) return 0;
  if (modifiedAgi >= start + width) return 1000;
  return ((modifiedAgi - start) * 1000 + width / 2) / width;
}

Cents reducedBy(Cents amount, std::int64_t thousandths) {
  return amount - roundToWholeDollars(amount * thousandths / 1000);
}

}  // namespace

Form8814Result federalForm8814_2003(Cents interest, Cents dividends,
                                     Cents capitalGainDistributions) noexcept {
  Form8814Result r;
  r.childIncome = roundToWholeDollars(std::max<Cents>(interest, 0)) +
                  roundToWholeDollars(std::max<Cents>(dividends, 0)) +
                  roundToWholeDollars(std::max<Cents>(capitalGainDistributions, 0));  // line 4
  r.allowed = r.childIncome < dollars(7'500);
  if (!r.allowed) return r;
  r.includedIncome = std::max<Cents>(r.childIncome - dollars(1'500), 0);  // lines 5 and 6
  const Cents taxed = std::clamp<Cents>(r.childIncome - dollars(750), 0, dollars(750));  // 7-9
  r.tax = roundedRate(taxed, percent(10));  // line 10
  return r;
}

Cents federalStudentLoanInterestDeduction2003(FilingStatus status, Cents interestPaid,
                                               Cents modifiedAgi,
                                               bool canBeClaimedAsDependent) noexcept {
  if (status == FilingStatus::MarriedSeparate || canBeClaimedAsDependent) return 0;
  const Cents interest = std::min(roundToWholeDollars(std::max<Cents>(interestPaid, 0)), dollars(2'500));
  const bool joint = status == FilingStatus::MarriedJoint;
  return reducedBy(interest, phaseOutThousandths(roundToWholeDollars(modifiedAgi),
                                                 joint ? dollars(100'000) : dollars(50'000),
                                                 joint ? dollars(30'000) : dollars(15'000)));
}

Cents federalIraDeduction2003(const IraDeductionInput& input) noexcept {
  const Cents limit = input.fiftyOrOlder ? dollars(3'500) : dollars(3'000);
  Cents allowed = limit;
  const bool joint = input.status == FilingStatus::MarriedJoint;
  Cents start = -1;
  if (input.coveredByPlan) {
    start = jointLimits(input.status)                          ? dollars(60'000)
            : input.status == FilingStatus::MarriedSeparate    ? 0
                                                               : dollars(40'000);
  } else if (joint && input.spouseCoveredByPlan) {
    start = dollars(150'000);
  }
  if (start >= 0) {
    const Cents magi = roundToWholeDollars(input.modifiedAgi);
    const Cents end = start + dollars(10'000);
    if (magi >= end) {
      allowed = 0;
    } else if (magi > start) {
      // Worksheet 1-2: what is left of the $10,000 range times 30% (35% at 50 or older), up
      // to the next $10, at least $200.
      const std::int64_t exact = exactProduct(end - magi, Rate{input.fiftyOrOlder ? 3500 : 3000});
      const Cents cents = (exact + 9'999) / 10'000;
      allowed = std::max<Cents>((cents + 999) / 1'000 * 1'000, dollars(200));
    }
  }
  return roundToWholeDollars(std::max<Cents>(
      std::min({allowed, roundToWholeDollars(std::max<Cents>(input.contributions, 0)),
                roundToWholeDollars(std::max<Cents>(input.compensation, 0))}),
      0));
}

ChildCareResult federalChildCareCredit2003(const ChildCareInput& input) noexcept {
  ChildCareResult r;
  if (input.qualifyingPersons <= 0 || input.status == FilingStatus::MarriedSeparate) return r;
  const Cents excluded = std::min(roundToWholeDollars(std::max<Cents>(input.dependentCareBenefits, 0)),
                                  dollars(5'000));
  const Cents limit = std::max<Cents>((input.qualifyingPersons == 1 ? dollars(3'000) : dollars(6'000)) - excluded, 0);
  Cents earned = roundToWholeDollars(std::max<Cents>(input.earnedIncome, 0));
  if (input.status == FilingStatus::MarriedJoint) {
    earned = std::min(earned, roundToWholeDollars(std::max<Cents>(input.spouseEarnedIncome, 0)));
  }
  r.qualifiedExpenses = std::min({roundToWholeDollars(std::max<Cents>(input.expenses, 0)), limit, earned});
  const std::int64_t steps = stepsRoundedUp(roundToWholeDollars(input.adjustedGrossIncome) - dollars(15'000),
                                            dollars(2'000));
  r.ratePercent = static_cast<int>(std::max<std::int64_t>(35 - steps, 20));
  r.credit = roundedRate(r.qualifiedExpenses, percent(r.ratePercent));
  return r;
}

Cents federalElderlyCredit2003(FilingStatus status, int peopleOver65, Cents nontaxableBenefits,
                               Cents adjustedGrossIncome) noexcept {
  if (peopleOver65 <= 0) return 0;
  Cents initial = dollars(5'000);
  Cents threshold = dollars(7'500);
  if (status == FilingStatus::MarriedJoint) {
    initial = peopleOver65 >= 2 ? dollars(7'500) : dollars(5'000);
    threshold = dollars(10'000);
  } else if (status == FilingStatus::MarriedSeparate) {
    initial = dollars(3'750);
    threshold = dollars(5'000);
  }
  const Cents over = std::max<Cents>(roundToWholeDollars(adjustedGrossIncome) - threshold, 0);
  const Cents reduction = roundToWholeDollars(std::max<Cents>(nontaxableBenefits, 0)) + roundedRate(over, percent(50));
  return roundedRate(std::max<Cents>(initial - reduction, 0), percent(15));
}

Cents federalHopeCreditForStudent2003(Cents expenses) noexcept {
  const Cents paid = roundToWholeDollars(std::max<Cents>(expenses, 0));
  return std::min(paid, dollars(1'000)) +
         roundedRate(std::clamp<Cents>(paid - dollars(1'000), 0, dollars(1'000)), percent(50));
}

Cents federalEducationCredit2003(FilingStatus status, Cents hopeCreditBeforeLimit,
                                 Cents lifetimeExpenses, Cents modifiedAgi) noexcept {
  if (status == FilingStatus::MarriedSeparate) return 0;
  const Cents lifetime =
      roundedRate(std::min(roundToWholeDollars(std::max<Cents>(lifetimeExpenses, 0)), dollars(10'000)), percent(20));
  const Cents tentative = std::max<Cents>(hopeCreditBeforeLimit, 0) + lifetime;
  const bool joint = status == FilingStatus::MarriedJoint;
  return reducedBy(tentative, phaseOutThousandths(roundToWholeDollars(modifiedAgi),
                                                  joint ? dollars(83'000) : dollars(41'000),
                                                  joint ? dollars(20'000) : dollars(10'000)));
}

Cents federalSaversCredit2003(FilingStatus status, Cents yourContributions,
                              Cents spouseContributions, Cents adjustedGrossIncome) noexcept {
  const Cents contributions =
      std::clamp<Cents>(roundToWholeDollars(yourContributions), 0, dollars(2'000)) +
      (status == FilingStatus::MarriedJoint
           ? std::clamp<Cents>(roundToWholeDollars(spouseContributions), 0, dollars(2'000))
           : 0);
  const Cents agi = roundToWholeDollars(adjustedGrossIncome);
  Cents limits[3] = {dollars(15'000), dollars(16'250), dollars(25'000)};
  if (status == FilingStatus::MarriedJoint) {
    limits[0] = dollars(30'000); limits[1] = dollars(32'500); limits[2] = dollars(50'000);
  } else if (status == FilingStatus::HeadOfHousehold) {
    limits[0] = dollars(22'500); limits[1] = dollars(24'375); limits[2] = dollars(37'500);
  }
  const int rate = agi <= limits[0] ? 50 : agi <= limits[1] ? 20 : agi <= limits[2] ? 10 : 0;
  return roundedRate(contributions, percent(rate));
}

}  // namespace taxlaw
