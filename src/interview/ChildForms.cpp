/*
 * Holds a fixed table of interview child forms, each with the parent forms it may be made under,
 * and answers lookups against it by name without regard to case. FindRule scans the table in order
 * for the child's entry. IsInterviewChildForm and IsAllowedChild are both built on that lookup.
 */
#include "interview/ChildForms.h"

#include <initializer_list>

#include "platform/Text.h"

namespace tolvar {

namespace {

// A form can be both a child and a parent, for example USF4562 or USSCHCSTEMP. Because FindRule
// stops at the first matching entry, a second entry for the same child would never be read.
const ChildFormRule kChildRules[] = {
    {"USF4562", {"USDPARTK1", "USSCHCSTEMP", "USDSCORPK1", "USSCHA", "USSCHEP1", "USSCHC", "USF2106", "USF4835", "USSCHF"}},
    {"USF6198", {"USDPARTK1", "USSCHCSTEMP", "USDSCORPK1", "USSCHEP1", "USSCHC", "USF4835", "USSCHF"}},
    {"USWCOVERDELL", {"USD1099Q"}},
    {"USWSGR", {"USD1099R", "USDRRB1099R"}},
    {"USF8829", {"USSCHCSTEMP", "USSCHC"}},
    {"USWSEHEALTH", {"USDPARTK1", "USDSCORPK1", "USSCHC", "USSCHF"}},
    {"USDW2C", {"USDW2"}},
    {"USWVACHM", {"USSCHEP1"}},
    {"USD1099MISC", {"USSCHC"}},
    {"USW8814CGD", {"USF8814"}},
    {"USW4562AM", {"USF4562"}},
    {"USW3903TESTS", {"USF3903"}},
    {"USSCHCSTEMP", {"USDW2"}},
    {"USW2106", {"USF2106"}},
    {"USW1116AMT", {"USF1116"}},
    {"USWLISTED", {"USWDEPR"}},
    {"USDBUSASSDEPR", {"USWDEPR"}},
    {"USWACRS", {"USF4562"}},
    {"USWAMORT", {"USF4562"}},
    {"USWDEPR", {"USF4562"}},
    {"USW4562P2", {"USF4562"}},
};

// The scan is linear, and a name that is not in the table gives nullptr.
const ChildFormRule* FindRule(std::string_view childForm) {
    for (const ChildFormRule& rule : kChildRules)
        if (EqualsNoCase1252(rule.child, childForm)) return &rule;
    return nullptr;
}

}  // namespace

std::span<const ChildFormRule> InterviewChildForms() { return kChildRules; }

bool IsInterviewChildForm(std::string_view childForm) { return FindRule(childForm) != nullptr; }

bool IsAllowedChild(std::string_view childForm, std::string_view parentForm) {
    // A form is never allowed under itself, whatever the table lists.
    if (EqualsNoCase1252(childForm, parentForm)) return false;
    const ChildFormRule* rule = FindRule(childForm);
    if (rule == nullptr) return false;
    for (std::string_view parent : rule->parents)
        if (EqualsNoCase1252(parent, parentForm)) return true;
    return false;
}

}  // namespace tolvar
