#include "efile/PaymentChecks.h"

#include <string>

#include "platform/Text.h"

namespace tolvar {

namespace {

struct CardRule {
    std::string_view type;
    size_t length;
    size_t otherLength;  // 0 when there is only one
    size_t prefixLength;
    std::string_view prefixes[5];
};

constexpr CardRule kCardRules[] = {
    {"VISA", 13, 16, 1, {"4"}},
    {"MASTERCARD", 16, 0, 2, {"51", "52", "53", "54", "55"}},
    {"AMERICAN EXPRESS", 15, 0, 2, {"34", "37"}},
    {"DISCOVER", 16, 0, 4, {"6011"}},
};

bool PassesLuhn(std::string_view digits) {
    int sum = 0;
    size_t position = 1;  // counted from the right
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++position) {
        if (*it < '0' || *it > '9') return false;
        int digit = *it - '0';
        if (position % 2 == 0) {
            int doubled = digit * 2;
            sum += doubled % 10 + (doubled > 9 ? 1 : 0);
        } else {
            sum += digit;
        }
    }
    return sum % 10 == 0;
}

}  // namespace

bool CardIsValid(std::string_view cardType, std::string_view cardNumber) {
    std::string type = ToUpper1252(cardType);
    std::string number;
    for (char c : cardNumber)
        if (c != '-' && c != ' ') number += c;
    if (type.empty() || number.empty()) return false;
    for (const CardRule& rule : kCardRules) {
        if (rule.type != type) continue;
        if (number.size() != rule.length && (rule.otherLength == 0 || number.size() != rule.otherLength)) return false;
        std::string_view lead = std::string_view(number).substr(0, rule.prefixLength);
        bool prefixOk = false;
        for (std::string_view prefix : rule.prefixes)
            if (!prefix.empty() && lead == prefix) prefixOk = true;
        return prefixOk && PassesLuhn(number);
    }
    return false;
}

bool EmailIsValid(std::string_view address) {
    std::string text = ToUpper1252(Trim(address));
    if (text.empty()) return true;
    if (text.find('@') == std::string::npos || text.find('.') == std::string::npos) return false;
    if (text.find("..") != std::string::npos || text.front() == '.' || text.back() == '.') return false;
    if (text.rfind("WWW.", 0) == 0) return false;
    return text.find_first_of("<>/;,: ") == std::string::npos;
}

}  // namespace tolvar
