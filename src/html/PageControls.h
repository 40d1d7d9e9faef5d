#pragma once
// The binding pass: after a page is parsed, every control placeholder the parser left in the
// document (CHTMLControlTag) gets its live CFormControl, bound to a tax field when its INPUT
// names one and the page has a form manager. The controls are owned by the document, so they
// and their windows go with the page. The pass also keeps what concerns the page as a whole:
// radio groups, the first copy list, the initial and the last focused control, submission and
// reset of plain forms, focus movement and scrolling from the keyboard.
//
// Field references are written FORM.FIELD(INDEX),COPY, in any case: INDEX picks an element of
// an indexed field, COPY a copy by its place among the form's copies (0 counts as 1); without a
// COPY the page's current copy (by its identity) is used, else copy 1.

#include <memory>
#include <string>
#include <vector>

#include "engine/FormMgr.h"
#include "html/ControlFactory.h"
#include "html/FormControls.h"
#include "html/HTMLDocument.h"
#include "html/PageOwner.h"

namespace tolvar {

class Canvas;
class Ui;

struct PageControlContext {
    ControlFactory* factory = nullptr;  // none: controls without windows
    PageOwner* owner = nullptr;
    Canvas* measure = nullptr;          // the canvas controls are sized on; none: size 0
    FormMgr* formMgr = nullptr;         // the page's module; none: nothing is bound
    FormCopy* copy = nullptr;           // the page's current form copy
    Ui* ui = nullptr;                   // wait cursor and the edits' message boxes
    int controlFontPoints = 10;         // 8 on screens 640 pixels wide or less
    int firstChildId = 100;             // the first child identifier not taken by a link stop
};

// A field reference resolved: all null when it names nothing.
struct FieldBinding {
    FormCopy* copy = nullptr;
    Field* field = nullptr;
    int form = 0;
};
FieldBinding ResolveFieldReference(FormMgr& formMgr, FormCopy* current, std::string_view reference);
// The form whose first copy a reference needs when it names a real field of a form that has no
// copy at all (and no copy after the first); 0 otherwise.
int FormWithoutCopy(FormMgr& formMgr, std::string_view reference);
// FORM,COPY of a push button or copy list: the copy, or null. Without a COPY (or 0): copy 1.
FormCopy* ResolveFormReference(FormMgr& formMgr, std::string_view reference, int* form = nullptr);

class CPageControls {
public:
    CPageControls(CHTMLDocument& document, const PageControlContext& context);
    ~CPageControls();
    CPageControls(const CPageControls&) = delete;
    CPageControls& operator=(const CPageControls&) = delete;

    // Makes the controls of every form of the document, in page order, and sizes them.
    void Build();

    const std::vector<std::unique_ptr<CFormControl>>& Controls() const { return controls_; }
    CFormControl* ControlOf(const CHTMLControlTag& tag) const;
    const PageControlContext& Context() const { return context_; }
    CHTMLDocument& Document() const { return document_; }

    // The control SETFOCUS (or a set bound push button) chose; null when none did.
    CFormControl* InitialFocus() const { return initialFocus_; }
    // Gives the initial focus control the keyboard focus; false when there is none.
    bool FocusInitial();
    // The control that had the keyboard focus last; null before any had it.
    CFormControl* LastFocused() const { return lastFocused_; }
    CTaxCopyListFormControl* FirstCopyList() const;

    // Stores what the bound edits hold (the page is being left); false when one refused its text,
    // which then has the focus again and has shown why.
    bool ValidatePage();
    // Reads a field's value into its controls again (null: every bound control).
    void RefreshField(const Field* field);
    // Sizes every control again (another device or font); the page must be laid out again.
    void Measure(Canvas& dc);

    // ---- what the controls ask of the page
    PageOwner* Owner() const { return context_.owner; }
    int NextChildId() { return nextChildId_++; }
    void SetInitialFocus(CFormControl* control, bool onlyIfNone);
    void ControlFocused(CFormControl& control);
    // Tab from a control: radio groups are stepped over as one stop.
    void MoveFocusFrom(CFormControl& control, bool previous);
    // The arrow keys in a radio group: the previous or next button, wrapping at the ends.
    void MoveInGroup(CTaxRadioButtonFormControl& control, bool previous);
    // The buttons of the group a radio button belongs to, in page order.
    std::vector<CTaxRadioButtonFormControl*> GroupOf(const CTaxRadioButtonFormControl& control) const;
    // Page Up, Page Down, Home and End scroll the HTML window that shows the page.
    void ScrollPage(ControlKey key);
    // Client coordinates of a page rectangle (the HTML window may be scrolled).
    HtmlRect ToClient(const HtmlRect& pageRect) const;
    // The bound buttons of a copy show their fields again (an option group switched).
    void RefreshButtons(const FormCopy* copy);
    void SubmitForm(const CHTMLForm& form, const CButtonFormControl* pressed);
    void ResetForm(const CHTMLForm& form);
    // Enter in a plain edit submits its form when that is the form's only visible control.
    bool EnterInEdit(const CEditFormControl& edit);
    void UncheckOtherRadios(const CRadioButtonFormControl& checked);
    // A write-back is under way: the wait cursor is up.
    void BeginWait();
    void EndWait();

private:
    std::unique_ptr<CFormControl> Make(CHTMLControlTag& tag);

    CHTMLDocument& document_;
    PageControlContext context_;
    std::vector<std::unique_ptr<CFormControl>> controls_;
    CFormControl* initialFocus_ = nullptr;
    CFormControl* lastFocused_ = nullptr;
    int nextChildId_ = 100;
};

// The live controls of a laid-out print copy of a page (its paragraphs share the screen page's
// controls) drawn as they look now, with the copy's origin at offset on the device.
void DrawPageControlsForPrint(Canvas& dc, const CHTMLDocument& printCopy, HtmlPoint offset);

// The binding pass over a parsed document: the document keeps the controls (replacing any it
// had) and the layout sizes and places them from now on.
CPageControls& BindPageControls(CHTMLDocument& document, const PageControlContext& context);

}  // namespace tolvar
