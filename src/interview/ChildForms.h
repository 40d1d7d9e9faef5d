#pragma once
// Which federal forms the interview may make as children, and under which parents. The module
// knows its own child forms too (FormMgr::IsChildForm); this table is the interview's own
// limit, so that a script can never make a depreciation worksheet under a W-2.

#include <initializer_list>
#include <span>
#include <string_view>

namespace tolvar {

// One child form and the parents it may be made under.
struct ChildFormRule {
    std::string_view child;
    std::initializer_list<std::string_view> parents;
};

// The whole table, for the checks that hold the modules to it.
std::span<const ChildFormRule> InterviewChildForms();

// True when the form appears in the table as a child: the interview never makes it as a root
// copy.
bool IsInterviewChildForm(std::string_view childForm);

// True when the table allows childForm under parentForm (names in any case; the two differ).
bool IsAllowedChild(std::string_view childForm, std::string_view parentForm);

}  // namespace tolvar
