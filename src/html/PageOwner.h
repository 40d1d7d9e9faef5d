#pragma once
// What the controls of a page tell the window that owns the page (the interview view, a report
// or help window): typed calls instead of window messages. Every call comes on the program's one
// thread, from inside the control's own handling of a click, key or focus change; an owner may
// read the page's controls from a call but must not show another page from inside one (it
// destroys the control that is calling). A page command or jump that moves to another page is
// done after the call returns (queued by the owner).
//
// Every operation has a default that does nothing, so that a window showing reports or help
// implements only what its pages use.

#include <string>
#include <vector>

#include "engine/FormMgr.h"

namespace tolvar {

class CFormControl;

// A bound control changed its field. Edits report every change of their text (text set; the
// value is stored when the edit is left); buttons and check boxes after the value was stored and
// committed; combo boxes after the choice was stored (choice set, -1 for none).
struct FieldChange {
    CFormControl* control = nullptr;
    FormCopy* copy = nullptr;
    int formIndex = 0;
    Field* field = nullptr;
    bool hasText = false;
    std::string text;
    int choice = -1;
};

// A bound control on the page's current copy took the keyboard focus.
struct FieldFocus {
    CFormControl* control = nullptr;
    FormCopy* copy = nullptr;
    int formIndex = 0;
    int fieldIndex = 0;
    Field* field = nullptr;
};

// A push button that names a form copy and a script asks to go to that script's question with
// the copy as the page's form.
struct PageJump {
    std::string moduleName;  // the copy's module: "FEDERAL" or a state's code
    int formIndex = 0;
    int copyNumber = 0;  // the copy's identity
    std::string script;
    std::string question;
};

// The buttons named DELETEFORM, REVIEWFORM and NEWFORM act on the page's first copy list.
enum class CopyListCommand { DeleteForm, ReviewForm, NewForm };

struct CopyListAction {
    CopyListCommand command = CopyListCommand::ReviewForm;
    FormMgr* formMgr = nullptr;
    int formIndex = 0;             // the form whose copies the list shows (0: the list is empty)
    FormCopy* parent = nullptr;    // for a list of a copy's child copies, that copy
    FormCopy* selected = nullptr;  // the selected copy; null when none is, or "New Copy" is
    bool newCopySelected = false;
    std::string script;            // the button's SCRIPT
};

enum class PageFocusMove { Next, Previous };

class PageOwner {
public:
    virtual void FieldChanged(const FieldChange& change) { (void)change; }
    // A bound edit stored its text in the field (the module has recalculated).
    virtual void FieldCommitted(const FieldChange& change) { (void)change; }
    virtual void FieldFocused(const FieldFocus& focus) { (void)focus; }
    virtual void Jump(const PageJump& jump) { (void)jump; }
    // A push button's NAME and SCRIPT; an owner that does not know the name does nothing.
    virtual void PageCommand(const std::string& name, const std::string& script) { (void)name; (void)script; }
    virtual void CopyList(const CopyListAction& action) { (void)action; }
    virtual void LinkFollowed(const std::string& target) { (void)target; }
    // A submit button or Enter in a lone edit of an unbound form: the non-empty "NAME=value"
    // pairs of the form's controls, in order, the pressed button's own pair last.
    virtual void SubmitForm(const std::string& action, const std::string& method, const std::vector<std::string>& pairs) {
        (void)action; (void)method; (void)pairs;
    }
    // Tab and Shift+Tab: the keyboard focus goes to the next (previous) tab stop of the window
    // after (before) the given control; the page has already stepped over radio groups.
    virtual void MoveFocus(CFormControl& from, PageFocusMove move) { (void)from; (void)move; }
    // The longest text a text field's edit takes when the page gives no MAXLENGTH; below 1: none.
    virtual int MaxTextLength(FormCopy& copy, Field& field) { (void)copy; (void)field; return 0; }
    // A control changed a field of the return (the document marks itself modified).
    virtual void SetModified() {}
    // The page binds a field of a form that has no copy yet: the owner may make the copy the
    // field belongs to (else the control would take text that goes nowhere). Null: none made.
    virtual FormCopy* MakeFirstCopy(FormMgr& formMgr, int form) { (void)formMgr; (void)form; return nullptr; }

protected:
    ~PageOwner() = default;
};

}  // namespace tolvar
