#pragma once
// CTaxEdit: the rules of the one-line edit laid over a tax field while it is typed into.
//
// The edit control itself (a toolkit widget) inserts and deletes text; this class is told of
// every key before the control acts on it and of every change of the text afterwards, and
// answers: a key is handled here (navigation), dropped, or left to the control; a changed text
// is kept or rewritten (a literal of the mask put in, a date's month completed with a zero, a
// refused character taken out again). When the field is left, CommitField checks the text
// against the field's kind and range and stores it.
//
// Whatever the edit asks of the window around it (move to another field, show a message, mark
// the return modified) goes through TaxEditOwner.
//
// Text is in the program's single-byte code page; positions count bytes, which are characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/FormMgr.h"
#include "platform/Ui.h"

namespace tolvar {

// Where the edit sits. The two windows differ in how refusals are shown (a hint under the field,
// or a message box), in what an emptied text does, and in where "whole dollars" comes from.
enum class TaxEditPlace {
    FormsView,   // the form drawn as a form; whole dollars from the layout's display flags
    FormWindow,  // the form window beside an interview page; whole dollars from field flag 64
};

// Why a keystroke or a commit was refused.
enum TaxEditReason : int {
    kTaxEditFormat = 0,
    kTaxEditMonth = 1,
    kTaxEditDay = 2,
    kTaxEditDate = 3,
};

// The keys the edit takes for itself before the control sees them.
enum class TaxEditKey { Tab, Enter, Up, Down, PageUp, PageDown, Escape, Delete };

// Mask, kind as the edit treats it, and length limit for a field kind. Kinds without a mask of
// their own are edited as text (kind 7), limited to maxLength, or 25 when that is 0.
struct TaxEditSetup {
    std::string mask;
    int kind = kFieldText;
    int limit = 25;
};
TaxEditSetup TaxEditSetupFor(int fieldKind, int maxLength = 0);

// The text the forms view puts into the edit when editing of the field starts. displayFlags are
// the layout's money display flags (1 whole dollars, 4 with it: keep ".00").
std::string TaxEditStartText(const Field& field, int displayFlags);

// The message for a refused keystroke or commit of an edit of this kind (as the edit treats it).
// field gives the range of amounts and numbers; without one the widest range is quoted.
std::string TaxEditMessage(int editKind, int reason, const Field* field, TaxEditPlace place);

// The warning shown once per run when the taxpayer's number on Form 1040 is changed.
extern const char* const kSsnChangeWarning;

class TaxEditOwner {
public:
    // Navigation the edit asks for; the window commits the field before it moves.
    virtual void NextField() {}
    virtual void PreviousField() {}
    virtual void ScrollPage(bool down) { (void)down; }
    virtual void Cancel() {}          // Escape: close an open calendar and leave the field
    virtual void ClearOverride() {}   // Delete over the whole text of an overridden field
    // A key typed into a calculated field that is not open to entry. True when the window
    // opened the field (the user chose to override it) and the key is to be taken.
    virtual bool KeyOnLockedField(char ch) { (void)ch; return false; }
    virtual void FocusReceived() {}
    // The form window is told of every change of the text.
    virtual void TextChanged(const std::string& text) { (void)text; }

    // Feedback. The forms view shows hints, the form window message boxes.
    virtual void Beep() {}
    virtual void ShowHint(const std::string& text) { (void)text; }
    virtual void ShowMessage(const std::string& text, MsgIcon icon) { (void)text; (void)icon; }
    virtual void ReturnFocus() {}     // after a refused commit: back into the edit
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}

    // After a value was stored.
    virtual void SetModified() {}     // the return has changed
    virtual void FieldCommitted() {}  // refresh what shows the value (indicator, form)

protected:
    ~TaxEditOwner() = default;
};

// What lives for the whole run of the program rather than for one edit.
struct TaxEditRun {
    bool ssnWarningShown = false;
    static TaxEditRun& Program();
};

enum class TaxCommitStatus {
    Unmodified,  // nothing was typed since the text was set: nothing to do
    Skipped,     // a refused keystroke's message is up; the commit waits for the user
    Accepted,
    Refused,
};

struct TaxCommitResult {
    TaxCommitStatus status = TaxCommitStatus::Unmodified;
    bool stored = false;  // a value went into the field (a refused identifier in the form window is stored too)
    std::string message;  // the reason shown for a refusal
    bool Accepted() const { return status != TaxCommitStatus::Refused && status != TaxCommitStatus::Skipped; }
};

// The text and caret the control is to show instead of what it has.
struct TaxEditRewrite {
    std::string text;
    int caret = 0;
};

class CTaxEdit {
public:
    explicit CTaxEdit(TaxEditOwner& owner, std::string mask = {});

    // Set-up by the window, each time it moves the edit to a field.
    void SetPlace(TaxEditPlace place) { place_ = place; }
    void SetMask(std::string mask) { mask_ = std::move(mask); }
    void SetKind(int kind) { kind_ = static_cast<int16_t>(kind); }
    void SetLimit(int limit) { limit_ = limit; }
    void SetField(Field* field) { field_ = field; }
    void SetDisplayFlags(int flags) { displayFlags_ = flags; }
    void SetRun(TaxEditRun* run) { run_ = run ? run : &TaxEditRun::Program(); }
    // Mask, kind, limit and starting text for the field, the whole text selected.
    void BeginField(Field* field, int displayFlags = 0);
    // The window sets the text: the one-shot flags are cleared and the edit is unmodified.
    void SetText(std::string_view text);

    // The control's caret and selection, as the widget has them before a key.
    void SetCaret(int caret);
    void SetSelection(int start, int end);  // the caret at end

    // Keys, before the control acts on them. True: the edit took the key; the control must not.
    bool KeyDown(TaxEditKey key, bool shift = false);
    // A character (backspace is '\b'). True: the control inserts it (or deletes, for backspace).
    bool Char(char ch);
    // Every change of the control's text, with the caret after it. A value: the control must show
    // that text and caret instead (its own change of text then comes back here and is skipped).
    std::optional<TaxEditRewrite> TextChanged(std::string_view text, int caret);
    void FocusIn();

    // Checks and stores the text when it was modified. Called when the edit loses the focus and
    // by the window before it moves to another field.
    TaxCommitResult CommitField();

    // The whole path of one typed key through the edit as a plain control would take it: for
    // tools and tests. '\t' Tab, '\r' or '\n' Enter, '\b' Backspace, 0x7f Delete, 0x1b Escape.
    void Type(char ch, bool shift = false);
    void Type(std::string_view keys);

    const std::string& Text() const { return text_; }
    int Caret() const { return caret_; }
    int SelectionStart() const { return selStart_; }
    int SelectionLength() const { return selLength_; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    const std::string& Mask() const { return mask_; }
    int Kind() const { return kind_; }
    int Limit() const { return limit_; }
    Field* GetField() const { return field_; }
    TaxEditPlace Place() const { return place_; }
    // A field is open to typing unless it is calculated and neither open to entry, overridden
    // nor protected (protected fields are turned away by the window before editing starts).
    bool FieldIsEditable() const;

private:
    struct Check;
    Check CheckChange(std::string text, int caret);
    Check CheckHashNonDigit(std::string text, int caret);
    Check CheckDatePart(std::string text, int caret, int literalIndex);
    void Reject(int reason);
    bool WholeDollars() const;
    std::optional<std::string> Store(const std::string& text, bool& stored);
    void AfterStore(bool empty, bool wasUserEntered);

    TaxEditOwner& owner_;
    TaxEditRun* run_;
    TaxEditPlace place_ = TaxEditPlace::FormsView;
    std::string mask_;
    int16_t kind_ = kFieldText;
    int limit_ = 0;  // 0: none
    Field* field_ = nullptr;
    int displayFlags_ = 0;

    std::string text_;
    int caret_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
    bool modified_ = false;

    // One-shot flags.
    bool skipNextChange_ = false;    // the next change is the echo of the edit's own rewrite
    bool backspacePressed_ = false;  // the next change is a backspace: not checked
    bool rejectPending_ = false;     // a refused keystroke's message is being shown
    bool keyHandled_ = false;        // the character of a key taken in KeyDown is dropped
};

}  // namespace tolvar
