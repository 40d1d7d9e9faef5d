// The card and e-mail checks of the filing step, as tables of what users type.

#include <gtest/gtest.h>

#include "efile/PaymentChecks.h"

namespace tolvar {
namespace {

TEST(CardCheck, TypeLengthPrefixAndLuhn) {
    struct Row {
        const char* type;
        const char* number;
        bool valid;
    };
    const Row rows[] = {
        {"VISA", "4111 1111 1111 1111", true},
        {"visa", "4111-1111-1111-1111", true},
        {"Visa", " 4111111111111111 ", true},
        {"MASTERCARD", "4111 1111 1111 1111", false},  // prefix
        {"VISA", "4222222222222", true},               // 13 digits
        {"MASTERCARD", "4222222222222", false},        // length
        {"VISA", "4111 1111 1111 1112", false},        // Luhn
        {"VISA", "41111111111111", false},             // 14 digits
        {"VISA", "5111111111111118", false},
        {"MASTERCARD", "5555 5555 5555 4444", true},
        {"MASTERCARD", "5105105105105100", true},
        {"MASTERCARD", "5605105105105105", false},  // passes Luhn, wrong prefix
        {"AMERICAN EXPRESS", "3782 822463 10005", true},
        {"american express", "371449635398431", true},
        {"AMERICAN EXPRESS", "3582 822463 10009", false},  // passes Luhn, wrong prefix
        {"AMEX", "378282246310005", false},  // not a known type
        {"DISCOVER", "6011 1111 1111 1117", true},
        {"DISCOVER", "6011 0009 9013 9424", true},
        {"DISCOVER", "6012 0009 9013 9423", false},
        {"", "4111111111111111", false},
        {"VISA", "", false},
        {"VISA", " - - ", false},
        {"VISA", "4111111111111a11", false},  // a letter where a digit belongs
        {"VISA", "4111.111111111111", false},
        {"VISA", "4111\t1111111111111", false},  // only spaces and dashes are dropped
        // Luhn: doubled digits above 9 add their last digit and one more.
        {"VISA", "4000000000000002", true},
        {"VISA", "4000000000000093", true},
        {"VISA", "4000000000000091", false},
        {"VISA", "4000000000000085", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " / " + row.number);
        EXPECT_EQ(CardIsValid(row.type, row.number), row.valid);
    }
}

TEST(EmailCheck, PlausibleAddresses) {
    struct Row {
        const char* address;
        bool valid;
    };
    const Row rows[] = {
        {"", true},
        {"   ", true},
        {"pat@example.com", true},
        {"  Pat.Smith@Example.COM  ", true},
        {"pat@example", false},
        {"pat.example.com", false},
        {"www.pat@example.com", false},
        {"WwW.pat@example.com", false},
        {"wwwpat@example.com", true},
        {"pat@example..com", false},
        {"pat@example.com.", false},
        {".pat@example.com", false},
        {"pat smith@example.com", false},
        {"pat@exa<mple.com", false},
        {"pat@exa>mple.com", false},
        {"pat@exa/mple.com", false},
        {"pat@exa;mple.com", false},
        {"pat@exa,mple.com", false},
        {"pat@exa:mple.com", false},
        {"@a.b", true},  // plausible is all it asks
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(EmailIsValid(row.address), row.valid);
    }
}

}  // namespace
}  // namespace tolvar
