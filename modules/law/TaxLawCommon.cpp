#include "TaxLawCommon.h"

#include <algorithm>

namespace taxlaw {

namespace {

// Rounds numerator/denominator half away from zero.
std::int64_t divideRoundingHalfAway(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t half = denominator / 2;
  if (numerator >= 0) return (numerator + half) / denominator;
  return -((-numerator + half) / denominator);
}

constexpr std::int64_t kExactPerCent = 10000;

}  // namespace

Cents roundToWholeDollars(Cents amount) {
  return divideRoundingHalfAway(amount, kCentsPerDollar) * kCentsPerDollar;
}

Cents truncateToWholeDollars(Cents amount) { return (amount / kCentsPerDollar) * kCentsPerDollar; }

Cents exactToCents(std::int64_t exactAmount) {
  return divideRoundingHalfAway(exactAmount, kExactPerCent);
}

Cents exactToWholeDollars(std::int64_t exactAmount) {
  return divideRoundingHalfAway(exactAmount, kExactPerCent * kCentsPerDollar) * kCentsPerDollar;
}

Cents applyRate(Cents amount, Rate rate) { return exactToCents(exactProduct(amount, rate)); }

std::int64_t exactScheduleTax(std::span<const Bracket> schedule, Cents taxableIncome) {
  std::int64_t tax = 0;
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    const Cents floor = schedule[i].floor;
    if (taxableIncome <= floor) break;
    const bool isTop = i + 1 == schedule.size();
    const Cents ceiling = isTop ? taxableIncome : std::min(taxableIncome, schedule[i + 1].floor);
    tax += exactProduct(ceiling - floor, schedule[i].rate);
  }
  return tax;
}

}  // namespace taxlaw
