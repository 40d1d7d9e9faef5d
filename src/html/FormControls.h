#pragma once
// The form controls of a page: one CFormControl for every INPUT, SELECT and TEXTAREA the parser
// met, made by the binding pass (PageControls.h). A control owns one child window of the HTML
// window (through the ControlFactory seam), sits in its paragraph's text like an image (the
// layout asks Size and tells Place), and, when its INPUT names a FIELD, is bound to that field of
// a form copy: it shows the field's value and writes the user's changes back. Unbound controls
// are plain HTML form controls whose values a submit button hands to the page owner.
//
// Windows report the user's input to their control (ControlEvents); every rule (what a click
// stores, where Tab goes, what typing into a combo box selects) is decided here.

#include <memory>
#include <string>
#include <vector>

#include "engine/FormMgr.h"
#include "forms/TaxEdit.h"
#include "html/ControlFactory.h"
#include "html/HTMLDocument.h"
#include "html/PageOwner.h"

namespace tolvar {

class CPageControls;

class CFormControl : public CHTMLControlView, protected ControlEvents {
public:
    CFormControl(CPageControls& page, CHTMLControlTag& tag);
    virtual ~CFormControl();
    CFormControl(const CFormControl&) = delete;
    CFormControl& operator=(const CFormControl&) = delete;

    virtual const char* GetClassName() const = 0;

    // Draws the control's look (a frame with its text) into a printout at x, y.
    /* 1 */ virtual void DrawForPrint(Canvas& dc, int x, int y);
    // Puts the first value back (a form's reset button).
    /* 2 */ virtual void Reset();
    // The index-th "NAME=value" pair the control submits; false when there is none.
    /* 3 */ virtual bool GetSubmitPair(int index, std::string& pair);
    // Sizes the window for the device's fonts.
    /* 4 */ virtual void Measure(Canvas& dc);

    // CHTMLControlView: the layout's questions.
    HtmlPoint Size() const override { return size_; }
    void Place(const HtmlRect& pageRect) override;

    CHTMLControlTag& Tag() const { return tag_; }
    CHTMLForm* Form() const { return tag_.form; }
    const std::string& Name() const { return name_; }
    const std::string& InitialText() const { return initialText_; }
    ControlWindow* Window() const { return window_.get(); }
    int ChildId() const { return childId_; }
    const HtmlRect& PageRect() const { return pageRect_; }

    // Bound controls: the form manager of the page's module, the copy and the field.
    bool IsBound() const { return field_ != nullptr; }
    FormMgr* GetFormMgr() const { return formMgr_; }
    FormCopy* GetCopy() const { return copy_; }
    Field* GetField() const { return field_; }
    void Bind(FormMgr* formMgr, FormCopy* copy, Field* field);

    // Makes the window (once; the binding pass calls it after Bind).
    virtual void Create() = 0;
    // Reads the bound field's value into the window again (after something else changed it).
    virtual void ReadField() {}

protected:
    friend class CPageControls;

    // A hidden window of spec's kind, with the control font and the next child identifier.
    void CreateWindow(ControlSpec spec);
    CanvasFont ControlFont() const;
    // The font, colour and weight of the text around the control (buttons take it over).
    CRunLook LookAround() const;
    // What DrawForPrint writes into the frame.
    virtual std::string PrintText() const;
    // Keys the window keeps for itself (an edit's Home and End, a list's arrows).
    virtual bool UsesKey(ControlKey key) const { (void)key; return false; }

    // A bound check box, radio or push button was clicked: stores the state, switches its
    // option group, marks the return and the copy changed, commits and tells the owner.
    void WriteBackChecked(bool on);
    // The flags and the commit every write-back ends with; true when the value is now unset.
    void MarkChangedAndCommit(bool cleared);
    FieldChange Change() const;

    // ControlEvents: focus reports and keys every control shares.
    void FocusIn() override;
    bool KeyPressed(ControlKey key, bool shift) override;

    CPageControls& page_;
    CHTMLControlTag& tag_;
    std::string name_;
    std::string initialText_;
    std::unique_ptr<ControlWindow> window_;
    int childId_ = 0;
    HtmlPoint size_;
    HtmlRect pageRect_;
    FormMgr* formMgr_ = nullptr;
    FormCopy* copy_ = nullptr;
    Field* field_ = nullptr;
};

// ---- plain HTML form controls

class CEditFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CEditFormControl"; }
    void Create() override;
    void Reset() override;
    bool GetSubmitPair(int index, std::string& pair) override;
    void Measure(Canvas& dc) override;
    std::string Value() const;

protected:
    std::string PrintText() const override;
    bool UsesKey(ControlKey key) const override;
    bool KeyPressed(ControlKey key, bool shift) override;
};

// Submit and reset.
class CButtonFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CButtonFormControl"; }
    void Create() override;
    bool GetSubmitPair(int index, std::string& pair) override;
    void Measure(Canvas& dc) override;
    bool IsReset() const { return tag_.type == "reset"; }
    const std::string& Caption() const { return caption_; }
    // The pair a pressed submit button adds to its form's pairs; empty without a NAME.
    std::string OwnPair() const;

protected:
    std::string PrintText() const override { return caption_; }
    void Clicked() override;

private:
    std::string caption_;
};

// What plain radio buttons and check boxes share: a checked state and the value they submit.
class CToggleFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    void Reset() override;
    bool GetSubmitPair(int index, std::string& pair) override;
    void Measure(Canvas& dc) override;
    bool IsChecked() const { return checked_; }
    void SetChecked(bool on);

protected:
    void CreateToggle(ControlKind kind);
    std::string PrintText() const override { return checked_ ? "X" : ""; }

    bool checked_ = false;
};

class CRadioButtonFormControl : public CToggleFormControl {
public:
    using CToggleFormControl::CToggleFormControl;
    const char* GetClassName() const override { return "CRadioButtonFormControl"; }
    void Create() override { CreateToggle(ControlKind::RadioButton); }

protected:
    void Clicked() override;
};

class CCheckBoxFormControl : public CToggleFormControl {
public:
    using CToggleFormControl::CToggleFormControl;
    const char* GetClassName() const override { return "CCheckBoxFormControl"; }
    void Create() override { CreateToggle(ControlKind::CheckBox); }

protected:
    void Clicked() override;
};

// No window: kept by its form for submission. Bound fields without a control of their own
// (kind 11) take one too, so that the layout keeps no room for them.
class CHiddenFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CHiddenFormControl"; }
    void Create() override {}
    void Measure(Canvas&) override {}
    void DrawForPrint(Canvas&, int, int) override {}
};

// Drawn by the layout as an image; no window.
class CImageFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CImageFormControl"; }
    void Create() override {}
    void Measure(Canvas&) override {}
    bool GetSubmitPair(int, std::string&) override { return false; }
    void DrawForPrint(Canvas&, int, int) override {}
};

// SELECT with MULTIPLE or a SIZE of 2 or more.
class CListBoxFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CListBoxFormControl"; }
    void Create() override;
    void Reset() override;
    bool GetSubmitPair(int index, std::string& pair) override;
    void Measure(Canvas& dc) override;
    bool IsMultiple() const { return multiple_; }
    int Rows() const { return rows_; }
    std::vector<bool> Selected() const;

protected:
    std::string PrintText() const override;
    bool UsesKey(ControlKey key) const override;
    void SelectionChanged(int index) override;
    std::vector<std::string> ItemTexts() const;
    std::vector<bool> InitialSelection() const;

    bool multiple_ = false;
    int rows_ = 1;
    std::vector<bool> selected_;
};

// Any other SELECT: a drop-down list.
class CComboFormControl : public CListBoxFormControl {
public:
    using CListBoxFormControl::CListBoxFormControl;
    const char* GetClassName() const override { return "CComboFormControl"; }
    void Create() override;
    void Measure(Canvas& dc) override;
};

class CTextAreaFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CTextAreaFormControl"; }
    void Create() override;
    void Reset() override;
    bool GetSubmitPair(int index, std::string& pair) override;
    void Measure(Canvas& dc) override;
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }

protected:
    std::string PrintText() const override;
    bool UsesKey(ControlKey key) const override { return key != ControlKey::Tab; }

private:
    int rows_ = 2;
    int cols_ = 20;
};

// ---- controls of tax fields

// The masked edit of a bound text, amount, number, date or identifier field. The edit's rules
// (CTaxEdit) live with its window; they report here, and this control tells the page owner.
class CTaxEditFormControl : public CFormControl, private TaxEditOwner {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CTaxEditFormControl"; }
    void Create() override;
    void ReadField() override;
    void Measure(Canvas& dc) override;
    bool GetSubmitPair(int index, std::string& pair) override;
    const TaxEditSetup& Setup() const { return setup_; }
    CTaxEdit* Rules() const { return window_ ? window_->TaxRules() : nullptr; }

protected:
    std::string PrintText() const override;

private:
    // TaxEditOwner
    void NextField() override;
    void PreviousField() override;
    void ScrollPage(bool down) override;
    void FocusReceived() override;
    void TextChanged(const std::string& text) override;
    void ShowMessage(const std::string& text, MsgIcon icon) override;
    void ReturnFocus() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SetModified() override;
    void FieldCommitted() override;

    TaxEditSetup setup_;
};

// A bound choice-list field: a combo box filled with the field's choices, with type-ahead.
class CTaxComboBoxFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CTaxComboBoxFormControl"; }
    void Create() override;
    void ReadField() override;
    void Measure(Canvas& dc) override;
    void Reset() override;
    const std::vector<std::string>& Choices() const { return choices_; }
    int Choice() const { return choice_; }

protected:
    std::string PrintText() const override;
    bool UsesKey(ControlKey key) const override;
    void SelectionChanged(int index) override;
    void TextEdited(const std::string& text) override;

private:
    void WriteBackChoice(int index);
    int Find(const std::string& text) const;

    std::vector<std::string> choices_;
    int choice_ = -1;
    int initialChoice_ = -1;
};

// The bitmap buttons (CDIBButton): radio buttons, check boxes and push buttons of tax pages.
class CDibButtonFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    void DrawForPrint(Canvas& dc, int x, int y) override;
    void Measure(Canvas& dc) override;
    void ReadField() override;
    void Reset() override;
    bool GetSubmitPair(int index, std::string& pair) override;
    int Style() const { return style_; }
    const std::string& Caption() const { return caption_; }
    const std::string& Bitmap() const { return bitmap_; }
    bool IsChecked() const { return checked_; }

protected:
    // The window of a radio button or check box, checked as CHECKED says until a field says.
    void CreateToggle(ControlKind kind, int style, DibCells cells, bool groupStart = false);
    ControlSpec ButtonSpec(ControlKind kind) const;
    CanvasFont CaptionFont() const;
    std::string PrintText() const override { return checked_ ? "X" : ""; }
    void SetChecked(bool on);

    int style_ = 0;
    DibCells cells_ = DibCells::Face;
    std::string caption_;
    std::string bitmap_;
    bool checked_ = false;
    bool initialChecked_ = false;
};

class CTaxRadioButtonFormControl : public CDibButtonFormControl {
public:
    using CDibButtonFormControl::CDibButtonFormControl;
    const char* GetClassName() const override { return "CTaxRadioButtonFormControl"; }
    void Create() override;
    bool StartsGroup() const { return groupStart_; }

protected:
    void Clicked() override;
    bool KeyPressed(ControlKey key, bool shift) override;

private:
    bool groupStart_ = true;
};

class CTaxCheckBoxFormControl : public CDibButtonFormControl {
public:
    using CDibButtonFormControl::CDibButtonFormControl;
    const char* GetClassName() const override { return "CTaxCheckBoxFormControl"; }
    void Create() override;

protected:
    void Clicked() override;
};

// A push button of a tax page (CTaxPushButton): its NAME is a command for the page owner.
class CTaxButtonFormControl : public CDibButtonFormControl {
public:
    using CDibButtonFormControl::CDibButtonFormControl;
    const char* GetClassName() const override { return "CTaxButtonFormControl"; }
    void Create() override;
    bool GetSubmitPair(int, std::string&) override { return false; }
    const std::string& Script() const { return script_; }
    FormCopy* ButtonCopy() const { return buttonCopy_; }
    // What a click does, in order: write-back, copy list command or jump, page command.
    void Press();

protected:
    std::string PrintText() const override { return caption_; }
    void Clicked() override { Press(); }

private:
    std::string script_;
    FormCopy* buttonCopy_ = nullptr;
};

// The copies of a form in a tree (CTaxTreeCtrl): a root item with one child per copy, and
// "New Copy" when the form takes more.
class CTaxCopyListFormControl : public CFormControl {
public:
    using CFormControl::CFormControl;
    const char* GetClassName() const override { return "CTaxCopyListFormControl"; }
    void Create() override;
    void Measure(Canvas& dc) override;
    bool GetSubmitPair(int, std::string&) override { return false; }

    struct Item {
        std::string text;
        int copyNumber = 0;  // 0: "New Copy"
    };
    const std::string& RootText() const { return root_; }
    const std::vector<Item>& Items() const { return items_; }
    int ListedForm() const { return form_; }
    FormCopy* Parent() const { return parent_; }
    // The selected copy, or null (nothing, or "New Copy", is selected).
    FormCopy* SelectedCopy() const;
    bool NewCopySelected() const;
    CopyListAction Action(CopyListCommand command, const std::string& script) const;

protected:
    std::string PrintText() const override;
    bool UsesKey(ControlKey key) const override;
    void SelectionChanged(int index) override { selection_ = index; }

private:
    void Fill();

    FormMgr* listMgr_ = nullptr;
    int form_ = 0;
    FormCopy* parent_ = nullptr;
    std::string root_;
    std::vector<Item> items_;
    int selection_ = -1;
};

// What a bound edit shows when the page is built: amounts in money text without "$" (cut to
// whole dollars for whole-dollar fields), numbers in decimal; 0 shows nothing.
std::string PageEditText(const Field& field);
// Mask, kind and length of a bound edit. maxLength is the page's MAXLENGTH (0: none given);
// ownerLength what the page owner answers for a text field (below 1: none).
TaxEditSetup PageEditSetup(FormMgr& formMgr, const FormCopy& copy, const Field& field, int maxLength,
                           int ownerLength);

}  // namespace tolvar
