#pragma once
// Money is a signed 64-bit count of cents. These are its text forms.

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvar {

using Money = int64_t;

// Flags of MoneyToText.
constexpr int kMoneyWholeDollars = 1;  // drop the point and the cents, without rounding
constexpr int kMoneyKeepZeroCents = 4; // with kMoneyWholeDollars: write ".00" instead

// "1,234.56", "-0.05", "0.00"; with flag 1 "1,234"; with flags 1 and 4 "1,234.00".
std::string MoneyToText(Money cents, int flags = 0);

// Fixed-point text with the given places (0 or more than 6 become 6) and always a point.
std::string DecimalToText(double value, int places);

// Typed amount to cents: a leading "+" is skipped and "-" kept, commas are dropped, digits
// before "." are dollars and the first two after it are cents (the rest cut off, not rounded).
// Any other character ends the number, so "$5" is 0.
Money ParseMoney(std::string_view text);

// Rounds cents to whole dollars, halves away from zero.
Money RoundToDollars(Money cents);

}  // namespace tolvar
