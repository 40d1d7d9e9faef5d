#include "engine/Money.h"

#include <cctype>
#include <cstdio>

namespace tolvar {

std::string MoneyToText(Money cents, int flags) {
    bool negative = cents < 0;
    // Work unsigned so that the most negative amount has an absolute value too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    std::string digits = std::to_string(magnitude / 100);
    std::string out;
    if (negative) out += '-';
    size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += ',';
        out.append(digits, i, 3);
    }
    if (flags & kMoneyWholeDollars) {
        if (flags & kMoneyKeepZeroCents) out += ".00";
        return out;
    }
    char centText[4];
    std::snprintf(centText, sizeof centText, "%02u", static_cast<unsigned>(magnitude % 100));
    out += '.';
    out += centText;
    return out;
}

std::string DecimalToText(double value, int places) {
    if (places <= 0 || places > 6) places = 6;
    if (value > 0) value += 0.00000001;
    else if (value < 0) value -= 0.00000001;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%#.*f", places, value);
    return buffer;
}

Money ParseMoney(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '+') {
        ++i;
    } else if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    constexpr Money kLimit = INT64_MAX / 100 - 1;
    Money dollars = 0;
    Money cents = 0;
    int centDigits = 0;
    bool inCents = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == ',') continue;
        if (c == '.' && !inCents) {
            inCents = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        int digit = c - '0';
        if (!inCents) {
            dollars = dollars > (kLimit - digit) / 10 ? kLimit : dollars * 10 + digit;
        } else if (centDigits < 2) {
            cents = cents * 10 + digit;
            ++centDigits;
        }
    }
    for (; centDigits < 2; ++centDigits) cents *= 10;
    Money total = dollars * 100 + cents;
    return negative ? -total : total;
}

Money RoundToDollars(Money cents) {
    Money remainder = cents % 100;
    Money whole = cents - remainder;
    if (remainder >= 50) whole += 100;
    else if (remainder <= -50) whole -= 100;
    return whole;
}

}  // namespace tolvar
