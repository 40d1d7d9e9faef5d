/*
 * Ties each form control tag of an HTML page to a control window that the page context's factory
 * makes. Each subclass fills a ControlSpec in Create and sizes itself in Measure;
 * CFormControl::Place then moves and shows the window. The window reports clicks, selections,
 * typing, focus and keys back through the ControlEvents overrides, which pass them on to
 * CPageControls. Controls bound to a Field write the user's choice into it, mark the copy and
 * field changed, commit, and send a FieldChange to the page's owner. Without a window, controls
 * answer from their own stored state, so submitting and printing still work.
 */
#include "html/FormControls.h"

#include <algorithm>

#include "html/HTMLLayout.h"
#include "html/PageControls.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// Counted twice in each width and height, once per side.
constexpr int kEditFrame = 3;  // sunken edge and inner margin on each side
constexpr int kCellSize = 16;  // a radio or check box cell of IDB_TAXRADIO
constexpr int kScrollBar = 16;
constexpr int kDropButton = 20;
constexpr const char* kRadioBitmap = "IDB_TAXRADIO";

// Ascent plus descent, with no leading: one line of text in the control's font.
int LineHeight(Canvas& dc) {
    CanvasFontMetrics m = dc.GetFontMetrics();
    return m.ascent + m.descent;
}

// At least 1, so a width computed from a character count is never zero. Example: SIZE 20 with 'A'
// 7 pixels wide gives an edit 20*7 + 2*3 = 146 wide.
int CharA(Canvas& dc) { return std::max(dc.CharWidth('A'), 1); }

int Widest(Canvas& dc, const std::vector<std::string>& texts) {
    int widest = 0;
    for (const std::string& t : texts) widest = std::max(widest, dc.TextWidth(t));
    return widest;
}

std::string Pair(const std::string& name, const std::string& value) { return name + "=" + value; }

bool IsPageKey(ControlKey key) {
    return key == ControlKey::PageUp || key == ControlKey::PageDown || key == ControlKey::Home || key == ControlKey::End;
}

bool IsArrow(ControlKey key) {
    return key == ControlKey::Left || key == ControlKey::Right || key == ControlKey::Up || key == ControlKey::Down;
}

// CRLF between lines and none after the last, so {"a","b"} gives "a\r\nb".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

}  // namespace

// ---- what bound edits show and how they are masked

std::string PageEditText(const Field& field) {
    // A zero money, integer or decimal value shows as an empty edit, not "0". Money honours the
    // field's whole-dollar flag.
    switch (field.GetKind()) {
        case kFieldMoney: {
            Money cents = field.GetAmount();
            if (cents == 0) return {};
            return MoneyToText(cents, field.HasFlag(kFieldWholeDollars) ? kMoneyWholeDollars : 0);
        }
        case kFieldInteger: {
            long long value = field.GetInt();
            return value == 0 ? std::string() : std::to_string(value);
        }
        case kFieldDecimal: {
            double value = field.GetDouble();
            return value == 0 ? std::string() : DecimalToText(value, field.GetPlaces());
        }
        default: return field.GetText();
    }
}

// Masked kinds take their kind's set-up. Everything else is plain text whose limit is MAXLENGTH,
// else the owner's length, else 25. Example: maxLength 0 and ownerLength 40 give 40.
TaxEditSetup PageEditSetup(FormMgr& formMgr, const FormCopy& copy, const Field& field, int maxLength, int ownerLength) {
    int kind = field.GetKind();
    switch (kind) {
        case kFieldInteger: {
            // The signature PINs of the e-file worksheet are five digits.
            std::string name = ToUpper1252(field.GetName());
            // Only on the federal module's form USWEFWKSHT, and only for these three field names,
            // does an integer get a five-character mask with limit 5.
            if (formMgr.IsFederal() && ToUpper1252(formMgr.GetFormName(copy.GetFormIndex())) == "USWEFWKSHT" &&
                (name == "TPSSPIN" || name == "SPSSPIN" || name == "EROPIN"))
                return {"#####", kFieldInteger, 5};
            return TaxEditSetupFor(kind);
        }
        case kFieldMoney:
        case kFieldDate:
        case kFieldDecimal:
        case kFieldSSN:
        case kFieldEIN:
        case kFieldPhone: return TaxEditSetupFor(kind);
        default: {
            int limit = maxLength > 0 ? maxLength : ownerLength > 0 ? ownerLength : 25;
            return {"", kFieldText, limit};
        }
    }
}

// ---- the base

CFormControl::CFormControl(CPageControls& page, CHTMLControlTag& tag)
    : page_(page), tag_(tag), name_(tag.attributes.Text(HtmlAttr::NAME)), initialText_(tag.attributes.Text(HtmlAttr::VALUE)) {}

// Clears the tag's back pointer only while it still names this control, so a tag taken over by
// another control keeps its pointer.
CFormControl::~CFormControl() {
    if (tag_.view == this) tag_.view = nullptr;
}

void CFormControl::Bind(FormMgr* formMgr, FormCopy* copy, Field* field) {
    formMgr_ = formMgr;
    copy_ = copy;
    field_ = field;
}

// The font size comes from the context's point size, converted to pixels.
CanvasFont CFormControl::ControlFont() const {
    return CanvasFont{"MS Sans Serif", PixelsOfPoints(page_.Context().controlFontPoints)};
}

// Finds the run look at this control's marker. This relies on the n-th entry of Controls() being
// the n-th marker in Text(). When the control has no paragraph or is not found in it, the look
// falls back to the document's proportional face and text colour.
CRunLook CFormControl::LookAround() const {
    CRunLook look;
    look.font.face = page_.Document().proportionalFace;
    look.font.color = page_.Document().textColor;
    const CSection* section = tag_.paragraph;
    if (!section) return look;
    // The control's marker is the n-th control marker of its paragraph.
    const auto& controls = section->Controls();
    auto at = std::find(controls.begin(), controls.end(), &tag_);
    if (at == controls.end()) return look;
    size_t wanted = static_cast<size_t>(at - controls.begin());
    const std::string& text = section->Text();
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != CSection::kControlMarker) continue;
        if (seen++ != wanted) continue;
        size_t run = section->RunIndexAt(static_cast<int>(i));
        if (run < section->Runs().size()) return section->Runs()[run].look;
        break;
    }
    return look;
}

// Does nothing without a factory or when a window already exists, so a second Create call keeps
// the first window. A child id is taken only when a window is attempted.
void CFormControl::CreateWindow(ControlSpec spec) {
    ControlFactory* factory = page_.Context().factory;
    if (!factory || window_) return;
    childId_ = page_.NextChildId();
    spec.childId = childId_;
    // Bitmap buttons write their captions in the page's font; everything else in the controls'.
    bool dib = spec.kind == ControlKind::DibButton || spec.kind == ControlKind::TaxRadioButton ||
               spec.kind == ControlKind::TaxCheckBox;
    if (!dib) spec.font = ControlFont();
    window_ = factory->Create(spec, *this);
    // The DISABLED attribute is applied once, at creation.
    if (window_ && tag_.attributes.Has(HtmlAttr::DISABLED)) window_->SetEnabled(false);
}

void CFormControl::Place(const HtmlRect& pageRect) {
    // The page rectangle is kept even when there is no window, then converted to client
    // coordinates for the window.
    pageRect_ = pageRect;
    if (!window_) return;
    window_->Move(page_.ToClient(pageRect));
    window_->Show(true);
}

void CFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    // The default width is twenty 'A' widths; subclasses override Measure with their own sizes.
    size_ = {CharA(dc) * 20 + 2 * kEditFrame, LineHeight(dc) + 2 * kEditFrame + 2};
}

std::string CFormControl::PrintText() const { return window_ ? window_->Text() : initialText_; }

// Paper gets a one-pixel frame with the text clipped inside it and its baseline centred. Example:
// height 25, ascent 11, descent 3 gives a baseline at y + (25-14)/2 + 11 = y + 16.
void CFormControl::DrawForPrint(Canvas& dc, int x, int y) {
    const CanvasColor ink{0, 0, 0};
    CanvasRect frame{x, y, x + size_.x, y + size_.y};
    dc.FrameRect(frame, ink, 1);
    std::string text = PrintText();
    if (text.empty()) return;
    dc.SetFont(ControlFont());
    CanvasFontMetrics m = dc.GetFontMetrics();
    dc.SetClip({frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1});
    dc.DrawText(x + kEditFrame, y + (size_.y - m.ascent - m.descent) / 2 + m.ascent, text, ink);
    dc.ResetClip();
}

void CFormControl::Reset() {
    if (window_) window_->SetText(initialText_);
}

bool CFormControl::GetSubmitPair(int index, std::string& pair) {
    // Index 0 is this control's only pair; list boxes override this to give one pair per selected
    // item.
    if (index != 0 || name_.empty()) return false;
    pair = Pair(name_, window_ ? window_->Text() : initialText_);
    return true;
}

void CFormControl::FocusIn() { page_.ControlFocused(*this); }

bool CFormControl::KeyPressed(ControlKey key, bool shift) {
    // A key the control uses itself goes back to the window (false). Otherwise Tab moves focus and
    // the page keys scroll the page.
    if (UsesKey(key)) return false;
    if (key == ControlKey::Tab) {
        page_.MoveFocusFrom(*this, shift);
        return true;
    }
    if (IsPageKey(key)) {
        page_.ScrollPage(key);
        return true;
    }
    return false;
}

FieldChange CFormControl::Change() const {
    FieldChange change;
    // FieldChange holds a non-const control pointer. formIndex is 0 when the control has no copy.
    change.control = const_cast<CFormControl*>(this);
    change.copy = copy_;
    change.formIndex = copy_ ? copy_->GetFormIndex() : 0;
    change.field = field_;
    return change;
}

// Dereferences copy_ and field_, so callers must check that the control is bound.
void CFormControl::MarkChangedAndCommit(bool cleared) {
    // A copy or field that the return does not save (a worksheet of the program's own, a flag
    // the program keeps) changes nothing the user would be asked to save.
    bool quiet = copy_->CopyHasFlag(kCopyNoModify) || field_->HasFlag(kFieldNoModify);
    if (!quiet && page_.Owner()) page_.Owner()->SetModified();
    copy_->SetCopyFlags(kCopyChangedByUser);
    field_->SetFlags(kFieldChangedByUser);
    // The flag is set and then cleared, so a cleared value leaves the field unmarked while the
    // copy stays marked as changed by the user.
    if (cleared) field_->ClearFlags(kFieldChangedByUser);
    field_->Commit();
}

void CFormControl::WriteBackChecked(bool on) {
    if (!field_ || !copy_) return;
    page_.BeginWait();
    field_->SetChecked(on ? 1 : 0);
    int number = field_->GetFieldNumber();
    // Only checking a field that has an option group calls SetOptionInGroup; unchecking does not.
    if (on && copy_->GetOptionGroup(number) != 0) copy_->SetOptionInGroup(number);
    MarkChangedAndCommit(false);
    page_.EndWait();
    // The buttons are refreshed after the commit and outside the wait, so the other buttons of the
    // copy show the new state; the owner hears last.
    page_.RefreshButtons(copy_);
    if (page_.Owner()) page_.Owner()->FieldChanged(Change());
}

// ---- plain edits

void CEditFormControl::Create() {
    ControlSpec spec;
    spec.kind = ControlKind::Edit;
    spec.text = initialText_;
    spec.password = tag_.type == "password";
    // A negative MAXLENGTH is treated as 0, meaning no limit.
    spec.maxLength = std::max(tag_.attributes.Number(HtmlAttr::MAXLENGTH), 0);
    CreateWindow(spec);
}

std::string CEditFormControl::Value() const { return window_ ? window_->Text() : initialText_; }

void CEditFormControl::Reset() {
    if (window_) window_->SetText(initialText_);
}

bool CEditFormControl::GetSubmitPair(int index, std::string& pair) {
    if (index != 0 || name_.empty()) return false;
    pair = Pair(name_, Value());
    return true;
}

void CEditFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    int size = tag_.attributes.Number(HtmlAttr::SIZE);
    if (size <= 0) size = 20;
    // SIZE defaults to 20 characters and is capped at 200.
    size_ = {std::min(size, 200) * CharA(dc) + 2 * kEditFrame, LineHeight(dc) + 2 * kEditFrame + 2};
}

std::string CEditFormControl::PrintText() const {
    std::string text = Value();
    // The password is printed as stars of the same length, never as its text.
    if (tag_.type == "password") text.assign(text.size(), '*');
    return text;
}

bool CEditFormControl::UsesKey(ControlKey key) const {
    // These keys move the caret, so they stay with the edit; Page Up, Page Down and Tab still
    // reach the page.
    return key == ControlKey::Home || key == ControlKey::End || key == ControlKey::Left || key == ControlKey::Right;
}

bool CEditFormControl::KeyPressed(ControlKey key, bool shift) {
    // Enter goes to the page. What EnterInEdit returns decides whether the window also acts on it.
    if (key == ControlKey::Enter) return page_.EnterInEdit(*this);
    return CFormControl::KeyPressed(key, shift);
}

// ---- submit and reset

void CButtonFormControl::Create() {
    caption_ = initialText_;
    // Without a VALUE, the caption is "Reset" or "Submit" by button type.
    if (caption_.empty()) caption_ = IsReset() ? "Reset" : "Submit";
    ControlSpec spec;
    spec.kind = ControlKind::PushButton;
    spec.text = caption_;
    CreateWindow(spec);
}

bool CButtonFormControl::GetSubmitPair(int, std::string&) {
    // Only the pressed button is submitted, by the page.
    return false;
}

// The pressed button's pair uses its caption as the value; a nameless button gives an empty
// string.
std::string CButtonFormControl::OwnPair() const { return name_.empty() ? std::string() : Pair(name_, caption_); }

void CButtonFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    // The caption width plus 16, but never less than 60 pixels wide.
    size_ = {std::max(dc.TextWidth(caption_) + 16, 60), LineHeight(dc) + 10};
}

void CButtonFormControl::Clicked() {
    // A button outside any form does nothing.
    if (!tag_.form) return;
    if (IsReset()) page_.ResetForm(*tag_.form);
    else page_.SubmitForm(*tag_.form, this);
}

// ---- plain radio buttons and check boxes

void CToggleFormControl::CreateToggle(ControlKind kind) {
    checked_ = tag_.attributes.Has(HtmlAttr::CHECKED);
    ControlSpec spec;
    spec.kind = kind;
    CreateWindow(spec);
    if (window_) window_->SetChecked(checked_);
}

void CToggleFormControl::SetChecked(bool on) {
    checked_ = on;
    if (window_) window_->SetChecked(on);
}

void CToggleFormControl::Reset() { SetChecked(tag_.attributes.Has(HtmlAttr::CHECKED)); }

bool CToggleFormControl::GetSubmitPair(int index, std::string& pair) {
    if (index != 0 || name_.empty() || !checked_) return false;
    // A checked control without a VALUE submits "on".
    pair = Pair(name_, initialText_.empty() ? std::string("on") : initialText_);
    return true;
}

// Always one 16 by 16 cell, whatever the font.
void CToggleFormControl::Measure(Canvas&) { size_ = {kCellSize, kCellSize}; }

void CRadioButtonFormControl::Clicked() {
    // This button is checked first, then the page unchecks the other radio buttons.
    SetChecked(true);
    page_.UncheckOtherRadios(*this);
}

void CCheckBoxFormControl::Clicked() { SetChecked(!checked_); }

// ---- SELECT

std::vector<std::string> CListBoxFormControl::ItemTexts() const {
    std::vector<std::string> texts;
    for (const CHTMLOption& o : tag_.options) texts.push_back(o.text);
    return texts;
}

std::vector<bool> CListBoxFormControl::InitialSelection() const {
    std::vector<bool> selected(tag_.options.size(), false);
    for (size_t i = 0; i < tag_.options.size(); ++i) {
        if (!tag_.options[i].selected) continue;
        // In a single-selection list a later selected option clears earlier ones: options 1 and 3
        // both SELECTED leave only 3.
        if (!multiple_) std::fill(selected.begin(), selected.end(), false);  // the last one wins
        selected[i] = true;
    }
    return selected;
}

void CListBoxFormControl::Create() {
    multiple_ = tag_.attributes.Has(HtmlAttr::MULTIPLE);
    int size = tag_.attributes.Number(HtmlAttr::SIZE);
    // SIZE below 2 gives 4 rows; larger sizes are capped at 50.
    rows_ = size >= 2 ? std::min(size, 50) : 4;
    ControlSpec spec;
    spec.kind = ControlKind::ListBox;
    spec.multiple = multiple_;
    spec.rows = rows_;
    CreateWindow(spec);
    if (window_) window_->SetItems(ItemTexts());
    // Reset runs after SetItems so the selection applies to items the window already has.
    Reset();
}

void CListBoxFormControl::Reset() {
    selected_ = InitialSelection();
    if (!window_) return;
    if (multiple_) {
        for (size_t i = 0; i < selected_.size(); ++i) window_->SetSelected(static_cast<int>(i), selected_[i]);
        return;
    }
    auto on = std::find(selected_.begin(), selected_.end(), true);
    // Selects the first selected option, or -1 when none is.
    window_->SetSelection(on == selected_.end() ? -1 : static_cast<int>(on - selected_.begin()));
}

std::vector<bool> CListBoxFormControl::Selected() const {
    // The window is the source of truth when there is one; selected_ holds the state otherwise.
    if (!window_) return selected_;
    std::vector<bool> selected(tag_.options.size(), false);
    if (multiple_) {
        for (size_t i = 0; i < selected.size(); ++i) selected[i] = window_->IsSelected(static_cast<int>(i));
    } else {
        int at = window_->Selection();
        if (at >= 0 && static_cast<size_t>(at) < selected.size()) selected[static_cast<size_t>(at)] = true;
    }
    return selected;
}

void CListBoxFormControl::SelectionChanged(int index) {
    // selected_ is not kept in step for multiple lists; Selected reads each item from the window.
    if (multiple_) return;  // read from the window when the form is submitted
    std::fill(selected_.begin(), selected_.end(), false);
    if (index >= 0 && static_cast<size_t>(index) < selected_.size()) selected_[static_cast<size_t>(index)] = true;
}

// index counts the selected items. With options 1 and 3 selected, index 0 gives option 1 and index
// 1 gives option 3. The value falls back to the option's text when it has no value.
bool CListBoxFormControl::GetSubmitPair(int index, std::string& pair) {
    if (name_.empty() || index < 0) return false;
    std::vector<bool> selected = Selected();
    int seen = 0;
    for (size_t i = 0; i < selected.size(); ++i) {
        if (!selected[i]) continue;
        if (seen++ != index) continue;
        const CHTMLOption& o = tag_.options[i];
        pair = Pair(name_, o.value.empty() ? o.text : o.value);
        return true;
    }
    return false;
}

void CListBoxFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    int widest = std::max(Widest(dc, ItemTexts()), 40);
    // Widest item is clamped to 40..600 pixels, then the frame and a scroll bar are added.
    size_ = {std::min(widest, 600) + 2 * kEditFrame + kScrollBar, rows_ * LineHeight(dc) + 2 * kEditFrame};
}

std::string CListBoxFormControl::PrintText() const {
    std::vector<bool> selected = Selected();
    std::string text;
    for (size_t i = 0; i < selected.size(); ++i) {
        if (!selected[i]) continue;
        if (!text.empty()) text += ", ";
        text += tag_.options[i].text;
    }
    return text;
}

// Every key but Tab stays in the list, so arrows and page keys move the selection instead of
// scrolling the page.
bool CListBoxFormControl::UsesKey(ControlKey key) const { return key != ControlKey::Tab; }

// Reuses the list box's state as a single selection of one row, shown as a drop-down list.
void CComboFormControl::Create() {
    multiple_ = false;
    rows_ = 1;
    ControlSpec spec;
    spec.kind = ControlKind::DropDownList;
    CreateWindow(spec);
    if (window_) window_->SetItems(ItemTexts());
    Reset();
}

void CComboFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    int widest = std::max(Widest(dc, ItemTexts()), 40);
    size_ = {std::min(widest, 600) + 2 * kEditFrame + kDropButton, LineHeight(dc) + 2 * kEditFrame + 2};
}

// ---- TEXTAREA

void CTextAreaFormControl::Create() {
    rows_ = tag_.attributes.Number(HtmlAttr::ROWS);
    cols_ = tag_.attributes.Number(HtmlAttr::COLS);
    // Missing or non-positive ROWS and COLS default to 2 and 20.
    if (rows_ <= 0) rows_ = 2;
    if (cols_ <= 0) cols_ = 20;
    // The tag's lines replace the VALUE text as the initial text.
    initialText_ = JoinLines(tag_.lines);
    ControlSpec spec;
    spec.kind = ControlKind::TextArea;
    spec.rows = rows_;
    spec.cols = cols_;
    spec.text = initialText_;
    CreateWindow(spec);
}

void CTextAreaFormControl::Reset() {
    if (window_) window_->SetText(initialText_);
}

bool CTextAreaFormControl::GetSubmitPair(int index, std::string& pair) {
    if (index != 0 || name_.empty()) return false;
    pair = Pair(name_, window_ ? window_->Text() : initialText_);
    return true;
}

void CTextAreaFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    size_ = {std::min(cols_, 200) * CharA(dc) + 2 * kEditFrame + kScrollBar,
             std::min(rows_, 100) * LineHeight(dc) + 2 * kEditFrame};
}

std::string CTextAreaFormControl::PrintText() const {
    std::string text = window_ ? window_->Text() : initialText_;
    // Only the first line is printed.
    size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// ---- bound edits

void CTaxEditFormControl::Create() {
    int ownerLength = 0;
    int maxLength = std::max(tag_.attributes.Number(HtmlAttr::MAXLENGTH), 0);
    // Only a field edited as text asks how long it may be.
    bool text = TaxEditSetupFor(field_->GetKind()).mask.empty();
    if (text && maxLength == 0 && page_.Owner()) ownerLength = page_.Owner()->MaxTextLength(*copy_, *field_);
    setup_ = PageEditSetup(*formMgr_, *copy_, *field_, maxLength, ownerLength);
    initialText_ = PageEditText(*field_);
    ControlSpec spec;
    spec.kind = ControlKind::TaxEdit;
    spec.text = initialText_;
    spec.maxLength = setup_.limit;
    spec.taxSetup = setup_;
    spec.field = field_;
    spec.taxOwner = this;
    CreateWindow(spec);
    // Configures the rules and sets the window text once the window exists.
    ReadField();
}

void CTaxEditFormControl::ReadField() {
    // initialText_ is refreshed on every read, so the inherited Reset restores the value last read
    // from the field.
    initialText_ = PageEditText(*field_);
    if (!window_) return;
    if (CTaxEdit* rules = window_->TaxRules()) {
        // The page's edits report to their window the way the interview's form window does.
        rules->SetPlace(TaxEditPlace::FormWindow);
        rules->SetMask(setup_.mask);
        rules->SetKind(setup_.kind);
        rules->SetLimit(setup_.limit);
        rules->SetField(field_);
    }
    window_->SetText(initialText_);
}

void CTaxEditFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    int size = tag_.attributes.Number(HtmlAttr::SIZE);
    if (size <= 0) size = 20;
    size_ = {std::min(size, 200) * CharA(dc) + 2 * kEditFrame, LineHeight(dc) + 2 * kEditFrame + 2};
}

bool CTaxEditFormControl::GetSubmitPair(int index, std::string& pair) {
    if (index != 0 || name_.empty()) return false;
    // The pair uses the rules' text when the edit has rules.
    pair = Pair(name_, PrintText());
    return true;
}

std::string CTaxEditFormControl::PrintText() const {
    if (CTaxEdit* rules = Rules()) return rules->Text();
    return window_ ? window_->Text() : initialText_;
}

// The edit rules' callbacks map onto the page: next and previous field move focus forward and
// back.
void CTaxEditFormControl::NextField() { page_.MoveFocusFrom(*this, false); }
void CTaxEditFormControl::PreviousField() { page_.MoveFocusFrom(*this, true); }
void CTaxEditFormControl::ScrollPage(bool down) { page_.ScrollPage(down ? ControlKey::PageDown : ControlKey::PageUp); }
void CTaxEditFormControl::FocusReceived() { page_.ControlFocused(*this); }

// Each edit sends the owner the current text with hasText set; nothing is committed here.
void CTaxEditFormControl::TextChanged(const std::string& text) {
    if (!page_.Owner()) return;
    FieldChange change = Change();
    change.hasText = true;
    change.text = text;
    page_.Owner()->FieldChanged(change);
}

void CTaxEditFormControl::ShowMessage(const std::string& text, MsgIcon icon) {
    // Without a Ui the message is dropped.
    if (Ui* ui = page_.Context().ui) ui->MessageBox(text, "Tolvar 2003", MsgButtons::Ok, icon);
}

void CTaxEditFormControl::ReturnFocus() {
    if (window_) window_->SetFocus();
}

void CTaxEditFormControl::BeginWaitCursor() { page_.BeginWait(); }
void CTaxEditFormControl::EndWaitCursor() { page_.EndWait(); }

void CTaxEditFormControl::SetModified() {
    if (page_.Owner()) page_.Owner()->SetModified();
}

// After the rules commit, the owner hears the text as printed.
void CTaxEditFormControl::FieldCommitted() {
    if (!page_.Owner()) return;
    FieldChange change = Change();
    change.hasText = true;
    change.text = PrintText();
    page_.Owner()->FieldCommitted(change);
}

// ---- bound choice lists

void CTaxComboBoxFormControl::Create() {
    choices_.clear();
    int count = field_->GetChoiceCount();
    for (int i = 0; i < count; ++i) {
        std::string text = field_->GetChoiceText(i);
        // Choice texts are cut to 255 bytes.
        if (text.size() > 255) text.resize(255);
        choices_.push_back(std::move(text));
    }
    ControlSpec spec;
    spec.kind = ControlKind::TaxComboBox;
    CreateWindow(spec);
    if (window_) window_->SetItems(choices_);
    ReadField();
    // The field's choice at creation becomes the value Reset returns to.
    initialChoice_ = choice_;
}

void CTaxComboBoxFormControl::ReadField() {
    choice_ = field_->GetChoice();
    // Out-of-range choices read as -1, meaning none.
    if (choice_ < -1 || choice_ >= static_cast<int>(choices_.size())) choice_ = -1;
    if (!window_) return;
    window_->SetSelection(choice_);
    window_->SetText(choice_ >= 0 ? choices_[static_cast<size_t>(choice_)] : std::string());
}

void CTaxComboBoxFormControl::Reset() {
    // Writes back only when the choice differs, then re-reads the field into the window.
    if (choice_ != initialChoice_) WriteBackChoice(initialChoice_);
    ReadField();
}

void CTaxComboBoxFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    int widest = std::max(Widest(dc, choices_), 40);
    size_ = {std::min(widest, 600) + 2 * kEditFrame + kDropButton, LineHeight(dc) + 2 * kEditFrame + 2};
}

std::string CTaxComboBoxFormControl::PrintText() const {
    return choice_ >= 0 && static_cast<size_t>(choice_) < choices_.size() ? choices_[static_cast<size_t>(choice_)] : std::string();
}

bool CTaxComboBoxFormControl::UsesKey(ControlKey key) const { return key != ControlKey::Tab; }

void CTaxComboBoxFormControl::SelectionChanged(int index) {
    // An out-of-range index from the window counts as none.
    if (index < -1 || index >= static_cast<int>(choices_.size())) index = -1;
    if (index != choice_) WriteBackChoice(index);
}

// An exact match without regard to case wins over a prefix. With "Single", "Married filing
// jointly" and "Married filing separately", "married" gives 1, the first item it begins.
int CTaxComboBoxFormControl::Find(const std::string& text) const {
    for (size_t i = 0; i < choices_.size(); ++i)
        if (EqualsNoCase1252(choices_[i], text)) return static_cast<int>(i);
    for (size_t i = 0; i < choices_.size(); ++i)
        if (StartsWithNoCase1252(choices_[i], text)) return static_cast<int>(i);
    return -1;
}

void CTaxComboBoxFormControl::TextEdited(const std::string& typed) {
    // What the user typed picks the item it names or begins; a tail that fits none is dropped.
    std::string text = typed;
    int found = -1;
    while (!text.empty() && (found = Find(text)) < 0) text.pop_back();
    // Not even the first character fits: the edit and the selection are cleared, and the field is
    // cleared if it had a choice.
    if (found < 0) {
        if (window_) {
            window_->SetSelection(-1);
            window_->SetText({});
        }
        if (choice_ != -1) WriteBackChoice(-1);
        return;
    }
    const std::string& item = choices_[static_cast<size_t>(found)];
    if (window_) {
        window_->SetSelection(found);
        window_->SetText(item);
        // The caret sits after the matched text and the anchor at the item's end, so the completed
        // tail is selected and further typing replaces it.
        window_->SetEditSelection(static_cast<int>(text.size()), static_cast<int>(item.size()));
    }
    if (found != choice_) WriteBackChoice(found);
}

void CTaxComboBoxFormControl::WriteBackChoice(int index) {
    page_.BeginWait();
    field_->SelectChoice(index);
    // A cleared choice leaves the field unmarked. choice_ changes only after the commit.
    MarkChangedAndCommit(index < 0);
    choice_ = index;
    page_.EndWait();
    if (!page_.Owner()) return;
    FieldChange change = Change();
    change.choice = index;
    page_.Owner()->FieldChanged(change);
}

// ---- bitmap buttons

CanvasFont CDibButtonFormControl::CaptionFont() const { return CanvasFontOf(LookAround()); }

// COLOR defaults to the surrounding text's colour. A rollover colour is set only when ROCOLOR is
// given.
ControlSpec CDibButtonFormControl::ButtonSpec(ControlKind kind) const {
    CRunLook look = LookAround();
    ControlSpec spec;
    spec.kind = kind;
    spec.font = CanvasFontOf(look);
    spec.text = caption_;
    spec.bitmap = bitmap_;
    spec.dibStyle = style_;
    spec.cells = cells_;
    spec.textColor = CanvasColorOf(AttrColor(tag_.attributes, HtmlAttr::COLOR, look.font.color));
    HtmlColor rollover = AttrColor(tag_.attributes, HtmlAttr::ROCOLOR, kNoColor);
    if (rollover != kNoColor) spec.rolloverColor = CanvasColorOf(rollover);
    return spec;
}

void CDibButtonFormControl::CreateToggle(ControlKind kind, int style, DibCells cells, bool groupStart) {
    caption_ = tag_.attributes.Text(HtmlAttr::TEXT);
    // Toggle buttons always draw from the radio strip, whatever the page wrote.
    bitmap_ = kRadioBitmap;
    style_ = style;
    cells_ = cells;
    initialChecked_ = tag_.attributes.Has(HtmlAttr::CHECKED);
    checked_ = initialChecked_;
    ControlSpec spec = ButtonSpec(kind);
    spec.groupStart = groupStart;
    CreateWindow(spec);
    // A bound button shows its field, whatever CHECKED said.
    if (field_) {
        ReadField();
        // For a bound button, Reset returns to the field's state at creation instead of CHECKED.
        initialChecked_ = checked_;
    } else if (window_) {
        window_->SetChecked(checked_);
    }
}

void CDibButtonFormControl::SetChecked(bool on) {
    checked_ = on;
    if (window_) window_->SetChecked(on);
}

void CDibButtonFormControl::ReadField() {
    if (field_) SetChecked(field_->IsSet());
}

void CDibButtonFormControl::Reset() {
    // Nothing to do when the state is unchanged. A bound button writes back through its field; an
    // unbound one only redraws.
    if (checked_ == initialChecked_) return;
    if (field_) WriteBackChecked(initialChecked_);
    else SetChecked(initialChecked_);
}

bool CDibButtonFormControl::GetSubmitPair(int index, std::string& pair) {
    if (index != 0 || name_.empty() || !checked_) return false;
    // Defaults to "On", where plain toggles use "on".
    pair = Pair(name_, initialText_.empty() ? std::string("On") : initialText_);
    return true;
}

void CDibButtonFormControl::DrawForPrint(Canvas& dc, int x, int y) {
    // A face button prints like the base control, as a framed box with its text.
    if (cells_ == DibCells::Face) {
        CFormControl::DrawForPrint(dc, x, y);
        return;
    }
    // Paper shows a box, crossed when it is checked, and the caption beside it.
    const CanvasColor ink{0, 0, 0};
    // A 13 by 13 box centred in the control's height, with two diagonals from corner to corner
    // when checked.
    int top = y + (size_.y - 13) / 2;
    dc.FrameRect({x + 1, top, x + 14, top + 13}, ink, 1);
    if (checked_) {
        dc.DrawLine(x + 3, top + 2, x + 11, top + 10, ink);
        dc.DrawLine(x + 11, top + 2, x + 3, top + 10, ink);
    }
    if (caption_.empty()) return;
    dc.SetFont(CaptionFont());
    CanvasFontMetrics m = dc.GetFontMetrics();
    // The caption starts 6 pixels past the 16-pixel cell.
    dc.DrawText(x + kCellSize + 6, y + (size_.y - m.ascent - m.descent) / 2 + m.ascent, caption_, ink);
}

void CDibButtonFormControl::Measure(Canvas& dc) {
    dc.SetFont(CaptionFont());
    int line = LineHeight(dc);
    int captionWidth = caption_.empty() ? 0 : dc.TextWidth(caption_);
    if (cells_ != DibCells::Face) {
        // Cell plus gap and caption wide; as tall as the cell or a text line, whichever is larger.
        size_ = {kCellSize + (captionWidth ? captionWidth + 6 : 0), std::max(kCellSize, line)};
        return;
    }
    if (!bitmap_.empty()) {
        CHTMLImageCache& images = page_.Document().images;
        // The bitmap is looked up by its trimmed upper-case name, with the name as written also
        // passed.
        if (auto face = images.Find(ToUpper1252(Trim(bitmap_)), bitmap_)) {
            // The face stretches, so a long caption widens the button instead of being cut.
            size_ = {std::max(face->Width(), captionWidth + 16), face->Height()};
            return;
        }
    }
    // With no bitmap face found, the button is sized like a push button.
    size_ = {std::max(captionWidth + 16, 60), line + 10};
}

void CTaxRadioButtonFormControl::Create() {
    // The control before decides: a radio button of the same NAME continues its group.
    groupStart_ = true;
    // Only the last control in the page's list is consulted. If it is another tax radio button
    // with the same NAME, this one continues its group.
    const auto& controls = page_.Controls();
    if (!controls.empty()) {
        auto* before = dynamic_cast<const CTaxRadioButtonFormControl*>(controls.back().get());
        if (before && before != this && before->Name() == name_) groupStart_ = false;
    }
    bool checkLook = tag_.type == "check" || tag_.type == "checkbox";
    // 23 is kDibBitmap | kDibCaption | kDibRollover | kDibDisabledLook (1+2+4+16), used for a
    // radio button drawn as a check box.
    CreateToggle(ControlKind::TaxRadioButton, checkLook ? 23 : kDibBitmap | kDibCaption,
                 checkLook ? DibCells::Check : DibCells::Radio, groupStart_);
}

void CTaxRadioButtonFormControl::Clicked() {
    // A bound radio button checks its field, which sets the field's option group; an unbound one
    // only checks itself.
    if (field_) WriteBackChecked(true);
    else SetChecked(true);
}

bool CTaxRadioButtonFormControl::KeyPressed(ControlKey key, bool shift) {
    if (IsArrow(key)) {
        // Left and Up move to the previous button of the group, Right and Down to the next.
        page_.MoveInGroup(*this, key == ControlKey::Left || key == ControlKey::Up);
        return true;
    }
    return CFormControl::KeyPressed(key, shift);
}

void CTaxCheckBoxFormControl::Create() { CreateToggle(ControlKind::TaxCheckBox, kDibBitmap | kDibCaption, DibCells::Check); }

void CTaxCheckBoxFormControl::Clicked() {
    // Toggles the state, through the field when bound.
    if (field_) WriteBackChecked(!checked_);
    else SetChecked(!checked_);
}

// ---- push buttons

void CTaxButtonFormControl::Create() {
    const CHTMLAttributeList& a = tag_.attributes;
    caption_ = a.Text(HtmlAttr::TEXT);
    bitmap_ = a.Text(HtmlAttr::SRC);
    style_ = kDibBitmap | kDibCaption;
    if (a.Has(HtmlAttr::ROLLOVER)) style_ |= kDibRollover;
    if (a.Has(HtmlAttr::FOCUS)) style_ |= kDibFocusFrame;
    if (a.Has(HtmlAttr::DISABLE)) style_ |= kDibDisabledLook;
    script_ = a.Text(HtmlAttr::SCRIPT);
    // FORM names a copy only when the context has a form manager.
    if (a.Has(HtmlAttr::FORM) && page_.Context().formMgr)
        buttonCopy_ = ResolveFormReference(*page_.Context().formMgr, a.Text(HtmlAttr::FORM));
    CreateWindow(ButtonSpec(ControlKind::DibButton));
    // A bound button whose field is already set takes the page's initial focus.
    if (field_ && field_->IsSet()) page_.SetInitialFocus(this, true);
}

void CTaxButtonFormControl::Press() {
    // The field is written before any command, and PageCommand is always sent last.
    if (field_) WriteBackChecked(true);
    PageOwner* owner = page_.Owner();
    if (!owner) return;
    std::string command = ToUpper1252(name_);
    bool copyCommand = command == "DELETEFORM" || command == "REVIEWFORM" || command == "NEWFORM";
    if (copyCommand) {
        // Copy commands need a copy list on the page; without one only PageCommand is sent.
        if (CTaxCopyListFormControl* list = page_.FirstCopyList()) {
            CopyListCommand which = command == "DELETEFORM"   ? CopyListCommand::DeleteForm
                                    : command == "REVIEWFORM" ? CopyListCommand::ReviewForm
                                                              : CopyListCommand::NewForm;
            owner->CopyList(list->Action(which, script_));
        }
    } else if (!script_.empty() && buttonCopy_) {
        // The script is split at its last underscore: "IV_USInterview_W2Intro" jumps to script
        // "IV_USInterview", question "W2Intro". Without an underscore the whole script is used
        // with no question.
        size_t split = script_.rfind('_');
        PageJump jump;
        FormMgr* mgr = buttonCopy_->GetFormMgr();
        jump.moduleName = mgr ? mgr->GetModuleName() : std::string();
        jump.formIndex = buttonCopy_->GetFormIndex();
        jump.copyNumber = buttonCopy_->GetCopyNumber();
        jump.script = split == std::string::npos ? script_ : script_.substr(0, split);
        jump.question = split == std::string::npos ? std::string() : script_.substr(split + 1);
        owner->Jump(jump);
    }
    owner->PageCommand(name_, script_);
}

// ---- copy lists

void CTaxCopyListFormControl::Fill() {
    // Every call starts from empty, so a refill never keeps old items.
    items_.clear();
    root_.clear();
    form_ = 0;
    parent_ = nullptr;
    listMgr_ = page_.Context().formMgr;
    if (!listMgr_) return;
    FormCopy* current = page_.Context().copy;
    const CHTMLAttributeList& a = tag_.attributes;
    bool children = a.Has(HtmlAttr::CHILDFORM);
    // CHILDFORM takes precedence over FORM and makes a list of the page copy's children.
    std::string formName = ToUpper1252(Trim(a.Text(children ? HtmlAttr::CHILDFORM : HtmlAttr::FORM)));
    form_ = formName.empty() ? 0 : listMgr_->FindForm(formName);
    // An unnamed or unknown form leaves an empty list with no root.
    if (form_ == 0) return;
    // The user's names throughout: "Federal Form W-2", and each copy by its own description or,
    // without one, by the first text entered on it (a payer, an employer, a first name).
    const std::string formTitle = listMgr_->GetFormTitle(form_);
    root_ = listMgr_->GetModuleDescription() + " " + formTitle;
    const int fieldCount = listMgr_->GetFieldCount(form_);

    auto add = [&](FormCopy* copy) {
        std::string title = Trim(copy->GetTitle());
        // Scans fields 1..count for the first text field that is not calculated and has text.
        for (int field = 1; title.empty() && field <= fieldCount; ++field) {
            if (listMgr_->GetFieldKind(form_, field) != kFieldText) continue;
            if (Field* f = copy->GetField(field); f && !f->HasFlag(kFieldCalculated)) title = Trim(f->GetText());
        }
        if (title.empty()) title = "copy " + std::to_string(copy->GetCopyOrdinal()) + ", not filled in yet";
        // Each item keeps its copy number; 0 is reserved for "New Copy", which is how
        // NewCopySelected tells it apart.
        items_.push_back({formTitle + " - " + title, copy->GetCopyNumber()});
    };
    int count = 0;
    int allowed = 0;
    if (children) {
        // A child list belongs to the page's copy; without one there is nothing to list.
        parent_ = current;
        if (!parent_) return;
        count = listMgr_->GetChildCount(parent_, form_);
        for (int i = 1; i <= count; ++i)
            if (FormCopy* child = listMgr_->GetChild(parent_, form_, i)) add(child);
        allowed = listMgr_->GetMaxChildren(parent_->GetFormIndex(), form_);
    } else {
        count = listMgr_->GetCopyCount(form_);
        for (int i = 1; i <= count; ++i)
            if (FormCopy* copy = listMgr_->GetForm(form_, i)) {
                // The index is taken before add pushes the item, so it is the page copy's own row.
                // Child lists never preselect.
                if (copy == current) selection_ = static_cast<int>(items_.size());
                add(copy);
            }
        allowed = listMgr_->GetMaxCopies(form_);
    }
    // "New Copy" appears only while more copies are allowed than exist.
    if (allowed > count) items_.push_back({"New Copy", 0});
}

void CTaxCopyListFormControl::Create() {
    // Cleared before Fill, which sets it only when the page's copy is listed.
    selection_ = -1;
    Fill();
    ControlSpec spec;
    spec.kind = ControlKind::CopyTree;
    CreateWindow(spec);
    if (!window_) return;
    std::vector<std::string> texts;
    for (const Item& item : items_) texts.push_back(item.text);
    // Without a form the tree is left empty, though the selection is still set.
    if (form_ != 0) window_->SetTree(root_, texts);
    window_->SetSelection(selection_);
}

FormCopy* CTaxCopyListFormControl::SelectedCopy() const {
    // Reads the window's selection when there is a window, else the one Fill chose.
    int at = window_ ? window_->Selection() : selection_;
    if (!listMgr_ || at < 0 || static_cast<size_t>(at) >= items_.size()) return nullptr;
    int number = items_[static_cast<size_t>(at)].copyNumber;
    // The "New Copy" row, with number 0, names no copy.
    return number > 0 ? listMgr_->GetFormById(form_, number) : nullptr;
}

bool CTaxCopyListFormControl::NewCopySelected() const {
    int at = window_ ? window_->Selection() : selection_;
    return at >= 0 && static_cast<size_t>(at) < items_.size() && items_[static_cast<size_t>(at)].copyNumber == 0;
}

CopyListAction CTaxCopyListFormControl::Action(CopyListCommand command, const std::string& script) const {
    CopyListAction action;
    action.command = command;
    action.formMgr = listMgr_;
    action.formIndex = form_;
    action.parent = parent_;
    action.selected = SelectedCopy();
    action.newCopySelected = NewCopySelected();
    action.script = script;
    return action;
}

void CTaxCopyListFormControl::Measure(Canvas& dc) {
    dc.SetFont(ControlFont());
    int size = tag_.attributes.Number(HtmlAttr::SIZE);
    if (size <= 0) size = 40;
    // Item count plus the root row, clamped to 4..12 rows: two items give 3, raised to 4.
    int rows = std::clamp(static_cast<int>(items_.size()) + 1, 4, 12);
    size_ = {std::min(size, 200) * CharA(dc) + 2 * kEditFrame + kScrollBar, rows * (LineHeight(dc) + 2) + 2 * kEditFrame};
}

std::string CTaxCopyListFormControl::PrintText() const { return root_; }

bool CTaxCopyListFormControl::UsesKey(ControlKey key) const { return key != ControlKey::Tab; }

const char* ControlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit: return "Edit";
        case ControlKind::TaxEdit: return "TaxEdit";
        case ControlKind::TextArea: return "TextArea";
        case ControlKind::PushButton: return "PushButton";
        case ControlKind::RadioButton: return "RadioButton";
        case ControlKind::CheckBox: return "CheckBox";
        case ControlKind::DibButton: return "DibButton";
        case ControlKind::TaxRadioButton: return "TaxRadioButton";
        case ControlKind::TaxCheckBox: return "TaxCheckBox";
        case ControlKind::DropDownList: return "DropDownList";
        case ControlKind::TaxComboBox: return "TaxComboBox";
        case ControlKind::ListBox: return "ListBox";
        case ControlKind::CopyTree: return "CopyTree";
    }
    // Reached only for a value outside the enum.
    return "?";
}

}  // namespace tolvar
