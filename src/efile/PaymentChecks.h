#pragma once
// Plausibility checks on what the user typed for paying by card and for being reached by
// e-mail. The condition language reaches them through its card and e-mail keywords.

#include <string_view>

namespace tolvar {

// Whether a card number fits its type ("VISA", "MASTERCARD", "AMERICAN EXPRESS", "DISCOVER",
// any case): spaces and dashes are ignored, then length, prefix and the Luhn check decide.
bool CardIsValid(std::string_view cardType, std::string_view cardNumber);

// Whether an e-mail address is plausible. An empty address is valid: giving one is optional.
bool EmailIsValid(std::string_view address);

}  // namespace tolvar
