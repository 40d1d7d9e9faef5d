// InterviewEngine: the form copies of pages (SetUpFormRec and the copies it makes) and the
// field assignments of questions.

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "forms/FormLifecycle.h"
#include "interview/ChildForms.h"
#include "interview/InterviewEngine.h"
#include "interview/InterviewOwner.h"
#include "platform/DebugTrace.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

constexpr const char* kCaption = "Tolvar 2003";

// A decimal number as far as it goes; 0 when there is none; saturated at the ends of int.
int ReadInt(std::string_view text) {
    std::string digits(Trim(text));
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(digits.c_str(), &end, 10);
    // When strtol stops at the start, no digits were read: "abc" and the empty string give 0,
    // while "12abc" stops at the letter and gives 12.
    if (end == digits.c_str()) return 0;
    // strtol itself stops at the ends of long; where long is wider than int, these checks bring a
    // value such as 5000000000 down to INT_MAX and very negative ones up to INT_MIN.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool IsCopyNumber(const std::string& selector) {
    // Only plain digit strings worth 1 or more count: "3" passes, while "0", "-2" and "" fail and
    // so fall through to the CURRENTCOPY branch of the choosers.
    return !selector.empty() && selector.find_first_not_of("0123456789") == std::string::npos && ReadInt(selector) >= 1;
}

}  // namespace

FormMgr* InterviewEngine::ModuleFormMgr(int moduleNumber) const {
    // Null when the module set has no module for the number, and every caller checks for it before
    // using the manager.
    TaxModule* module = modules_.GetModule(moduleNumber);
    return module ? module->GetFormMgr() : nullptr;
}

int InterviewEngine::ModuleNumberOfForm(const std::string& formName) const {
    // The module is found from the first two characters of the form name; shorter names, and
    // prefixes no module answers to, give 0.
    if (formName.size() < 2) return 0;
    TaxModule* module = modules_.FindModule(formName.substr(0, 2));
    return module ? modules_.GetModuleNumber(module) : 0;
}

void InterviewEngine::MaximumCopiesMessage() {
    ShowMaximumCopies(ui_);
}

void InterviewEngine::CannotCreateMessage(FormMgr& mgr, int form) {
    ui_.MessageBox("Unable to create and open form " + mgr.GetModuleDescription() + " " + mgr.GetFormTitle(form),
                   kCaption, MsgButtons::Ok, MsgIcon::Warning);
}

FormCopy* InterviewEngine::CreateRootForm(int moduleNumber, int form) {
    FormMgr* mgr = ModuleFormMgr(moduleNumber);
    if (mgr == nullptr || form <= 0) return nullptr;
    // Forms on the interview child list are refused here, so they are made only through
    // CreateChildForm under a parent copy.
    if (IsInterviewChildForm(mgr->GetFormName(form))) {
        DebugTrace("CreateRootForm: " + mgr->GetFormName(form) + " is made only under a parent copy");
        return nullptr;
    }
    FormCopy* copy = mgr->CreateForm(form, 1, 0);
    if (copy == nullptr) DebugTrace("CreateRootForm: the module made no copy of " + mgr->GetFormName(form));
    return copy;
}

FormCopy* InterviewEngine::CreateChildForm(int moduleNumber, FormCopy* parent, int form) {
    FormMgr* mgr = ModuleFormMgr(moduleNumber);
    if (mgr == nullptr || parent == nullptr || form <= 0) return nullptr;
    const std::string child = mgr->GetFormName(form);
    const std::string parentName = mgr->GetFormName(parent->GetFormIndex());
    // The child table is consulted by the pair of form names, the child's and the parent's.
    if (!IsAllowedChild(child, parentName)) {
        DebugTrace("CreateChildForm: " + child + " is not made under " + parentName);
        return nullptr;
    }
    FormCopy* copy = mgr->CreateForm(form, 1, 0);
    if (copy == nullptr) {
        DebugTrace("CreateChildForm: the module made no copy of " + child);
        return nullptr;
    }
    if (!mgr->LinkChild(parent, copy)) {
        // An unlinked child would sit in the return under no parent.
        DebugTrace("CreateChildForm: " + child + " would not link under " + parentName);
        mgr->DeleteForm(copy);
        return nullptr;
    }
    // The parent is flagged as changed by the user, since it has just gained a linked child.
    parent->SetCopyFlags(kCopyChangedByUser);
    return copy;
}

FormCopy* InterviewEngine::ChooseChildCopy(int moduleNumber, FormMgr& mgr, FormCopy* parent, int form,
                                           const std::string& selector, bool& failed) {
    // A limit of 0 or less means no limit, so full stays false. For example, a limit of 3 with 3
    // children is full, while a limit of 0 with 10 children is not.
    const int allowed = mgr.GetMaxChildren(parent->GetFormIndex(), form);
    const int count = mgr.GetChildCount(parent, form);
    const bool full = allowed > 0 && count >= allowed;
    // At the limit the existing first child is reused, after the maximum-copies message. With no
    // first child the result is null, and the caller reports the failure.
    auto firstChildWhenFull = [&]() -> FormCopy* {
        FormCopy* first = mgr.GetChild(parent, form, 1);
        if (first) MaximumCopiesMessage();
        return first;
    };
    FormCopy* chosen = nullptr;
    if (selector == "NEWCOPY") {
        // A form that allows one child per parent reuses that child silently, without the
        // maximum-copies message.
        if (allowed == 1 && count >= 1) chosen = mgr.GetChild(parent, form, 1);
        else if (full) chosen = firstChildWhenFull();
        else chosen = CreateChildForm(moduleNumber, parent, form);
    } else if (selector == "FIRSTCOPY" || selector == "REVIEWCOPY") {
        // These selectors take copy 1 of the form as the manager numbers it, and they make a child
        // under parent only when that lookup finds nothing.
        chosen = mgr.GetForm(form, 1);
        if (chosen == nullptr) chosen = CreateChildForm(moduleNumber, parent, form);
    } else if (IsCopyNumber(selector)) {
        // A numbered copy that does not exist is replaced by a new child, unless the parent is
        // full; in that case the first child is reused.
        chosen = mgr.GetForm(form, ReadInt(selector));
        if (chosen == nullptr) chosen = full ? firstChildWhenFull() : CreateChildForm(moduleNumber, parent, form);
    } else {  // CURRENTCOPY
        // With no child yet, CURRENTCOPY makes one. A single child is taken as it is.
        if (count == 0) {
            chosen = CreateChildForm(moduleNumber, parent, form);
        } else if (count == 1) {
            chosen = mgr.GetChild(parent, form, 1);
        } else {
            // Several children: the one the walk is on when it is one of them, else the first.
            FormCopy* walking = mgr.GetFormById(form, formPos_.copy);
            chosen = walking && walking->GetParent() == parent ? walking : mgr.GetChild(parent, form, 1);
        }
    }
    // failed follows from the result alone, so any branch that ended in null reports failure,
    // including a refused or failed create.
    failed = chosen == nullptr;
    return chosen;
}

FormCopy* InterviewEngine::ChooseRootCopy(int moduleNumber, FormMgr& mgr, int form, const std::string& selector,
                                          bool& failed) {
    FormCopy* chosen = nullptr;
    // Suppose the form allows 1 copy and copy 1 exists: that copy is taken without a message. With
    // a limit of 5 and 5 copies, copy 1 is taken after the message. With a limit of 0, or no copy
    // 1, a new root copy is made.
    if (selector == "NEWCOPY") {
        const int allowed = mgr.GetMaxCopies(form);
        const int count = mgr.GetCopyCount(form);
        FormCopy* first = mgr.GetForm(form, 1);
        if (allowed == 1 && first) {
            chosen = first;
        } else if (allowed > 0 && count >= allowed && first) {
            MaximumCopiesMessage();
            chosen = first;
        } else {
            chosen = CreateRootForm(moduleNumber, form);
        }
    } else if (selector == "FIRSTCOPY" || selector == "REVIEWCOPY") {
        chosen = mgr.GetForm(form, 1);
        if (chosen == nullptr) chosen = CreateRootForm(moduleNumber, form);
    } else if (IsCopyNumber(selector)) {
        chosen = mgr.GetForm(form, ReadInt(selector));
        if (chosen == nullptr) chosen = CreateRootForm(moduleNumber, form);
    } else {  // CURRENTCOPY
        // A root CURRENTCOPY page follows the copy identity the walk is on (formPos_), not the
        // view's.
        chosen = mgr.GetFormById(form, formPos_.copy);
        if (chosen == nullptr) chosen = CreateRootForm(moduleNumber, form);
    }
    failed = chosen == nullptr;
    return chosen;
}

bool InterviewEngine::SetUpFormRec(ScriptQuestion& question, bool recordInNavigation, bool updateWalk) {
    int moduleNumber = 0;
    int form = 0;
    std::string selector;
    FormMgr* mgr = nullptr;
    FormCopy* chosen = nullptr;

    // A page that has its copy already keeps it; one whose copy has gone gets a new one.
    if (question.formPos.module != 0 && question.formPos.form != 0) {
        mgr = ModuleFormMgr(question.formPos.module);
        if (mgr) {
            moduleNumber = question.formPos.module;
            form = question.formPos.form;
            chosen = mgr->GetFormById(form, question.formPos.copy);
            // Because form is now set, the parse of question.form below is skipped. NEWCOPY
            // therefore becomes the selector whenever the saved copy is no longer found.
            selector = "NEWCOPY";
        }
    }
    // This also covers a saved position whose module has no manager: the question's own form text
    // is used instead.
    if (chosen == nullptr && form == 0) {
        const size_t comma = question.form.find(',');
        // question.form reads "NAME,SELECTOR", so "ab1 , newcopy" gives form AB1 and selector
        // NEWCOPY. Without a comma, the selector is empty and becomes CURRENTCOPY.
        const std::string formName = ToUpper1252(Trim(std::string_view(question.form).substr(0, comma)));
        selector = comma == std::string::npos ? std::string()
                                              : ToUpper1252(Trim(std::string_view(question.form).substr(comma + 1)));
        if (selector.empty()) selector = "CURRENTCOPY";
        if (formName.empty()) return true;  // a page about no form
        moduleNumber = ModuleNumberOfForm(formName);
        mgr = ModuleFormMgr(moduleNumber);
        form = mgr ? mgr->FindForm(formName) : 0;
        if (form <= 0) {
            DebugTrace("SetUpFormRec: " + question.Reference() + " names the unknown form " + formName);
            return false;
        }
    }
    if (chosen == nullptr) {
        bool failed = false;
        FormCopy* parent = nullptr;
        // A child copy is chosen only when the view is on a different form of the same module that
        // the manager names as a parent of this form. Otherwise the copy is handled as a root
        // copy.
        if (viewPos_.module == moduleNumber && viewPos_.form != 0 && viewPos_.form != form &&
            mgr->IsChildForm(viewPos_.form, form))
            parent = mgr->GetFormById(viewPos_.form, viewPos_.copy);
        chosen = parent ? ChooseChildCopy(moduleNumber, *mgr, parent, form, selector, failed)
                        : ChooseRootCopy(moduleNumber, *mgr, form, selector, failed);
        if (failed) {
            CannotCreateMessage(*mgr, form);
            return false;
        }
    }

    // The copy number is narrowed to 16 bits like the module and form, and the last member is left
    // 0.
    const FormPosition position{static_cast<uint16_t>(moduleNumber), static_cast<uint16_t>(form),
                                static_cast<uint16_t>(chosen->GetCopyNumber()), 0};
    // The view position and the question's position change on every successful call, whatever the
    // two flags say.
    viewPos_ = position;
    question.formPos = position;
    owner_.OpenFormCopy(position, false);
    if (recordInNavigation) {
        NavigationEntry* entry = navigation_.Entry(question.treeNode);
        // The entry takes the position only when its tree node still holds a question entry with
        // the same name, compared without case. A node reused by another entry is therefore left
        // alone.
        if (entry && entry->kind == NavigationEntry::kQuestion && EqualsNoCase1252(entry->name, question.name))
            entry->formPos = position;
    }
    if (updateWalk) {
        formPos_ = position;
        // Every history entry of the same tree node takes the position, so going back to that page
        // reopens the copy chosen now. Tree nodes below zero are skipped.
        if (question.treeNode >= 0)
            for (auto& entry : history_)
                if (entry->treeNode == question.treeNode) entry->formPos = position;
        if (current_) current_->formPos = position;
    }
    return true;
}

void InterviewEngine::ApplySetFields(const ScriptQuestion& question, bool undo) {
    for (const std::string& line : question.setFields) {
        // A line needs two commas, and the value is everything after the second. For example,
        // "AB1.LINE(2),ALLCOPIES,1" splits into the reference, the selector and "1".
        const size_t first = line.find(',');
        const size_t second = first == std::string::npos ? std::string::npos : line.find(',', first + 1);
        if (second == std::string::npos) {
            DebugTrace("setField without its three parts: " + line);
            continue;
        }
        const std::string reference = ToUpper1252(Trim(std::string_view(line).substr(0, first)));
        const std::string selector = ToUpper1252(Trim(std::string_view(line).substr(first + 1, second - first - 1)));
        int value = ReadInt(std::string_view(line).substr(second + 1));
        // Undo maps 0 to 1 and any other value, negatives included, to 0.
        if (undo) value = value == 0 ? 1 : 0;

        const size_t dot = reference.find('.');
        // A reference without a dot names no field and is passed over without a trace.
        if (dot == std::string::npos) continue;
        const std::string formName = Trim(std::string_view(reference).substr(0, dot));
        std::string fieldName = Trim(std::string_view(reference).substr(dot + 1));
        int index = 0;
        // The number in parentheses goes to FindField with the bare name: "LINE(3)" gives name
        // LINE and index 3. Without parentheses the index is 0, and a missing ")" reads to the
        // end.
        if (const size_t open = fieldName.find('('); open != std::string::npos) {
            const size_t close = fieldName.find(')', open);
            index = ReadInt(std::string_view(fieldName).substr(open + 1, close == std::string::npos ? std::string::npos
                                                                                                    : close - open - 1));
            fieldName = Trim(std::string_view(fieldName).substr(0, open));
        }
        FormMgr* mgr = ModuleFormMgr(ModuleNumberOfForm(formName));
        const int form = mgr ? mgr->FindForm(formName) : 0;
        const int fieldNumber = form > 0 ? mgr->FindField(form, fieldName, index) : 0;
        if (fieldNumber <= 0) {
            DebugTrace("setField names no field: " + line);
            continue;
        }

        std::vector<FormCopy*> copies;
        // ALLCOPIES walks ordinals 1 through the copy count, and ordinals with no copy are left
        // out.
        if (selector == "ALLCOPIES") {
            for (int ordinal = 1, count = mgr->GetCopyCount(form); ordinal <= count; ++ordinal)
                if (FormCopy* copy = mgr->GetForm(form, ordinal)) copies.push_back(copy);
        } else if (selector == "CURRENTCOPY") {
            // CURRENTCOPY uses the view's copy, not the walk's. A null lookup is skipped in the
            // loop below.
            copies.push_back(mgr->GetFormById(form, viewPos_.copy));
        } else if (selector == "NEWCOPY") {
            copies.push_back(mgr->GetFormById(form, 0));
        } else {
            // Any other selector is read as an ordinal; 0 or text that is not a number gives null,
            // so nothing is set.
            const int ordinal = ReadInt(selector);
            copies.push_back(ordinal >= 1 ? mgr->GetForm(form, ordinal) : nullptr);
        }

        for (FormCopy* copy : copies) {
            Field* field = copy ? copy->GetField(fieldNumber) : nullptr;
            if (field == nullptr) continue;
            if (copy->GetOptionGroup(fieldNumber) != 0) {
                // A choice of a group is switched on, never off on its own: a zero ends the
                // assignments here.
                if (value == 0) return;
                copy->SetOptionInGroup(fieldNumber);
            } else {
                field->SetChecked(value);
            }
            // Each field is flagged as changed by the user and committed on its own, so
            // assignments made before an early return stay in place.
            field->SetFlags(kFieldChangedByUser);
            field->Commit();
        }
    }
}

}  // namespace tolvar
