#pragma once
// Control windows seam: the child windows a page's form controls own. The core asks a factory
// for a window of a kind, drives it (place, show, text, check, items, selection, focus) and is
// told of the user's input through ControlEvents; it never sees a toolkit widget. The Qt factory
// (qt/FormControlWidgets) makes real widgets, RecordingControlFactory records for tests and
// tools.
//
// Text is in the program's single-byte code page; rectangles are in the HTML window's client
// coordinates.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/TaxEdit.h"
#include "html/HTMLBlocks.h"
#include "platform/Canvas.h"

namespace tolvar {

enum class ControlKind {
    Edit,            // single-line edit (password: shows stars)
    TaxEdit,         // the masked edit of a tax field (rules: CTaxEdit)
    TextArea,        // multi-line edit
    PushButton,      // submit and reset buttons of plain forms
    RadioButton,     // plain radio button, no caption
    CheckBox,        // plain check box, no caption
    DibButton,       // push button: caption over a bitmap (CTaxPushButton)
    TaxRadioButton,  // bitmap radio button with a caption (CTaxRadioButton)
    TaxCheckBox,     // bitmap check box with a caption (CTaxCheckBox)
    DropDownList,    // drop-down list without an edit
    TaxComboBox,     // drop-down list with an edit the user types into
    ListBox,
    CopyTree,        // the copies of a form (CTaxTreeCtrl)
};

const char* ControlKindName(ControlKind kind);

// Looks of the bitmap buttons (CDIBButton).
enum DibStyle : int {
    kDibBitmap = 1,         // the face is drawn from the bitmap
    kDibCaption = 2,        // the caption is written over (or beside) it
    kDibRollover = 4,       // the caption takes the rollover colour under the mouse
    kDibFocusFrame = 8,     // a focus frame shows the keyboard focus
    kDibDisabledLook = 16,  // a disabled button is drawn greyed
};

// Which part of the bitmap a button shows. A strip (IDB_TAXRADIO) has four 16 by 16 cells:
// radio off, radio on, check box off, check box on.
enum class DibCells { Face, Radio, Check };

struct ControlSpec {
    ControlKind kind = ControlKind::Edit;
    int childId = 0;
    CanvasFont font{"MS Sans Serif", 13};
    std::string text;       // caption, or the edit's first text
    bool password = false;
    int maxLength = 0;      // 0: none
    bool multiple = false;  // a list box that selects several items
    int rows = 0;           // text area and list box
    int cols = 0;
    bool groupStart = false;  // the first radio button of a tab stop group

    // Bitmap buttons.
    std::string bitmap;  // IDB_ name or file, as the page wrote it
    int dibStyle = 0;    // DibStyle bits
    DibCells cells = DibCells::Face;
    CanvasColor textColor;
    std::optional<CanvasColor> rolloverColor;

    // Tax edits: the rules' set-up, the field and who hears from the rules.
    TaxEditSetup taxSetup;
    Field* field = nullptr;
    TaxEditOwner* taxOwner = nullptr;
};

// Keys a control window hands to the core before acting on them itself.
enum class ControlKey { Tab, Enter, Left, Up, Right, Down, PageUp, PageDown, Home, End };

// The user's input, as a control window reports it to its core control.
class ControlEvents {
public:
    virtual void Clicked() {}
    // The selected item of a list, drop-down list or copy tree (-1: none), by the user.
    virtual void SelectionChanged(int index) { (void)index; }
    // The text of a combo box's edit, typed by the user.
    virtual void TextEdited(const std::string& text) { (void)text; }
    virtual void FocusIn() {}
    virtual void FocusOut() {}
    // True: the core took the key and the window must not act on it.
    virtual bool KeyPressed(ControlKey key, bool shift) { (void)key; (void)shift; return false; }

protected:
    ~ControlEvents() = default;
};

class ControlWindow {
public:
    virtual ~ControlWindow() = default;  // destroys the window

    virtual void Move(const HtmlRect& rect) = 0;
    virtual void Show(bool show) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;

    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    // The caret of an edit (or a combo box's edit) with the text between anchor and caret
    // selected.
    virtual void SetEditSelection(int caret, int anchor) = 0;

    virtual void SetChecked(bool checked) = 0;
    virtual bool IsChecked() const = 0;

    // Lists, drop-down lists and combo boxes.
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    virtual void SetSelection(int index) = 0;  // -1: none
    virtual int Selection() const = 0;
    virtual void SetSelected(int index, bool selected) = 0;  // a list that selects several
    virtual bool IsSelected(int index) const = 0;

    // The copy tree: one root item with one child per entry, shown expanded. Selection and
    // SetSelection count the children.
    virtual void SetTree(const std::string& root, const std::vector<std::string>& children) = 0;

    // A tax edit's rules; null for every other kind.
    virtual CTaxEdit* TaxRules() { return nullptr; }
};

class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    // A hidden window of the kind; null when it cannot be made (the control then has none).
    virtual std::unique_ptr<ControlWindow> Create(const ControlSpec& spec, ControlEvents& events) = 0;
};

}  // namespace tolvar
