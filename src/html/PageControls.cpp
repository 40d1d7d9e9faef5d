/*
 * Builds the live controls of a parsed page and serves them afterwards. BindPageControls drops the
 * document's old controls, makes a CPageControls and calls Build. Build walks the control tags of
 * every form in order, lets Make choose a control class, creates the control, and links tag and
 * control both ways through tag->view. Make decides from the tag, the INPUT type and, when a FIELD
 * reference resolves, the bound field's kind. From then on the controls call back here for focus,
 * radio groups, tabbing, scrolling, form submission and reset, and the wait cursor. Field
 * references are parsed by ReadFieldReference and resolved to a copy and a field by the free
 * functions above the class.
 */
#include "html/PageControls.h"

#include <algorithm>

#include "html/HTMLLayout.h"
#include "html/HTMLWnd.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// A control submits at most this many pairs (a list box gives one per selected item).
constexpr int kMaxPairsPerControl = 10000;

// Gives the control a tag points at when its view is a CFormControl; ControlOf then checks that it
// belongs to this page.
CFormControl* LiveControl(const CHTMLControlTag& tag) { return dynamic_cast<CFormControl*>(tag.view); }

// An INPUT without a TYPE counts as "text", so Make gives it the plain or the bound edit.
std::string InputType(const CHTMLControlTag& tag) { return tag.type.empty() ? std::string("text") : tag.type; }

}  // namespace

// ---- field references

namespace {

// FORM.FIELD(INDEX),COPY read against the module: form and field numbers, and the copy ordinal
// (0 when the reference names none).
struct ReadReference {
    int form = 0;
    int field = 0;
    bool hasCopy = false;
    int ordinal = 0;
};

// For example, " w2.wages(3),2 " becomes "W2.WAGES(3),2", which is form "W2", field "WAGES" with
// index 3, and copy ordinal 2. A missing dot, an empty name, or an unknown form or field gives all
// zeros, and callers test field == 0.
ReadReference ReadFieldReference(FormMgr& formMgr, std::string_view reference) {
    std::string text = ToUpper1252(Trim(reference));
    size_t comma = text.find(',');
    std::string main = Trim(std::string_view(text).substr(0, comma));
    size_t dot = main.find('.');
    if (dot == std::string::npos) return {};
    std::string formName = Trim(std::string_view(main).substr(0, dot));
    std::string fieldName = Trim(std::string_view(main).substr(dot + 1));
    int index = 0;
    if (size_t paren = fieldName.find('('); paren != std::string::npos) {
        index = HtmlAtol(std::string_view(fieldName).substr(paren + 1));
        fieldName = Trim(std::string_view(fieldName).substr(0, paren));
    }
    if (formName.empty() || fieldName.empty()) return {};
    ReadReference read;
    read.form = formMgr.FindForm(formName);
    if (read.form == 0) return {};
    read.field = formMgr.FindField(read.form, fieldName, index);
    if (read.field == 0) return {};
    // hasCopy tells "F.X" from "F.X,0". Both can end on copy 1, but only the form without a comma
    // first tries the page's current copy.
    read.hasCopy = comma != std::string::npos;
    if (read.hasCopy) read.ordinal = HtmlAtol(std::string_view(text).substr(comma + 1));
    return read;
}

}  // namespace

FieldBinding ResolveFieldReference(FormMgr& formMgr, FormCopy* current, std::string_view reference) {
    const ReadReference read = ReadFieldReference(formMgr, reference);
    if (read.field == 0) return {};
    const int form = read.form;
    const int number = read.field;

    FormCopy* copy = nullptr;
    if (!read.hasCopy) {
        // Without a COPY, the page's current copy number is looked up in the named form through
        // GetFormById; when that gives nothing, copy 1 is used.
        if (current) copy = formMgr.GetFormById(form, current->GetCopyNumber());
        if (!copy) copy = formMgr.GetForm(form, 1);
    } else {
        copy = formMgr.GetForm(form, read.ordinal > 0 ? read.ordinal : 1);
    }
    if (!copy) return {};
    Field* field = copy->GetField(number);
    if (!field) return {};
    return {copy, field, form};
}

int FormWithoutCopy(FormMgr& formMgr, std::string_view reference) {
    const ReadReference read = ReadFieldReference(formMgr, reference);
    // A form number comes back only for a reference that reads fully, asks for no copy after the
    // first and names a form with zero copies; Make then has the owner create that first copy.
    if (read.field == 0 || read.ordinal > 1 || formMgr.GetCopyCount(read.form) > 0) return 0;
    return read.form;
}

// An empty name or an unknown form writes 0 to formOut and returns null. "1040,3" gives copy 3,
// while "1040" and "1040,0" give copy 1.
FormCopy* ResolveFormReference(FormMgr& formMgr, std::string_view reference, int* formOut) {
    std::string text = ToUpper1252(Trim(reference));
    size_t comma = text.find(',');
    std::string name = Trim(std::string_view(text).substr(0, comma));
    int form = name.empty() ? 0 : formMgr.FindForm(name);
    if (formOut) *formOut = form;
    if (form == 0) return nullptr;
    int ordinal = comma == std::string::npos ? 1 : HtmlAtol(std::string_view(text).substr(comma + 1));
    return formMgr.GetForm(form, ordinal > 0 ? ordinal : 1);
}

// ---- the page's controls

CPageControls::CPageControls(CHTMLDocument& document, const PageControlContext& context)
    : document_(document), context_(context), nextChildId_(context.firstChildId) {}

CPageControls::~CPageControls() {
    // The windows go before the controls that hear from them.
    for (auto& control : controls_) control->window_.reset();
}

// The tests run in this order: SELECT, TEXTAREA, then the hidden, image and copylist types, none
// of which is bound. A SELECT with MULTIPLE or SIZE=2 or more becomes a list box, and one with
// SIZE=1 a combo box.
std::unique_ptr<CFormControl> CPageControls::Make(CHTMLControlTag& tag) {
    if (tag.tag == HtmlTag::SELECT) {
        if (tag.attributes.Has(HtmlAttr::MULTIPLE) || tag.attributes.Number(HtmlAttr::SIZE) >= 2)
            return std::make_unique<CListBoxFormControl>(*this, tag);
        return std::make_unique<CComboFormControl>(*this, tag);
    }
    if (tag.tag == HtmlTag::TEXTAREA) return std::make_unique<CTextAreaFormControl>(*this, tag);

    const std::string type = InputType(tag);
    // Hidden and image inputs have no place in the text for a window, bound or not.
    if (type == "hidden") return std::make_unique<CHiddenFormControl>(*this, tag);
    if (type == "image") return std::make_unique<CImageFormControl>(*this, tag);
    if (type == "copylist") return std::make_unique<CTaxCopyListFormControl>(*this, tag);

    FieldBinding bound;
    if (context_.formMgr && tag.attributes.Has(HtmlAttr::FIELD)) {
        const std::string reference = tag.attributes.Text(HtmlAttr::FIELD);
        bound = ResolveFieldReference(*context_.formMgr, context_.copy, reference);
        // A field of a form the return has no copy of yet: its copy is made now, so that what is
        // typed into it is kept.
        if (!bound.field && context_.owner)
            if (const int form = FormWithoutCopy(*context_.formMgr, reference); form > 0)
                if (context_.owner->MakeFirstCopy(*context_.formMgr, form))
                    bound = ResolveFieldReference(*context_.formMgr, context_.copy, reference);
    }
    // A FIELD that did not resolve still gives a control of the same class, only unbound.
    auto bind = [&](std::unique_ptr<CFormControl> control) {
        if (bound.field) control->Bind(context_.formMgr, bound.copy, bound.field);
        return control;
    };
    // A "button" is a tax button whether or not its field was found.
    if (type == "button") return bind(std::make_unique<CTaxButtonFormControl>(*this, tag));
    if (bound.field) {
        int kind = bound.field->GetKind();
        bool grouped = kind == kFieldCheck && bound.copy->GetOptionGroup(bound.field->GetFieldNumber()) != 0;
        // The radio tests come before the checkbox test, so a check field in an option group
        // becomes a radio button even when its TYPE says "checkbox".
        if (type == "radio" || kind == kFieldOption || grouped) return bind(std::make_unique<CTaxRadioButtonFormControl>(*this, tag));
        if (type == "check" || type == "checkbox" || kind == kFieldCheck)
            return bind(std::make_unique<CTaxCheckBoxFormControl>(*this, tag));
        if (kind == kFieldChoice) return bind(std::make_unique<CTaxComboBoxFormControl>(*this, tag));
        // A value without a control of its own keeps no room in the text.
        if (kind == kFieldNoControl) return std::make_unique<CHiddenFormControl>(*this, tag);
        return bind(std::make_unique<CTaxEditFormControl>(*this, tag));
    }
    // Unbound inputs of any other type, "text" included, become plain edits.
    if (type == "submit" || type == "reset") return std::make_unique<CButtonFormControl>(*this, tag);
    if (type == "radio") return std::make_unique<CRadioButtonFormControl>(*this, tag);
    if (type == "checkbox") return std::make_unique<CCheckBoxFormControl>(*this, tag);
    return std::make_unique<CEditFormControl>(*this, tag);
}

void CPageControls::Build() {
    for (const auto& form : document_.Forms()) {
        for (const auto& tag : form->controls) {
            std::unique_ptr<CFormControl> control = Make(*tag);
            // Made before it joins the list: a radio button looks at the control before it.
            control->Create();
            // The setting replaces any earlier choice, so the last SETFOCUS tag in page order
            // wins.
            if (tag->attributes.Has(HtmlAttr::SETFOCUS)) SetInitialFocus(control.get(), false);
            // ControlOf, the layout and printing all find the control through this link.
            tag->view = control.get();
            controls_.push_back(std::move(control));
        }
    }
    // Without a measure canvas, nothing is sized during the build.
    if (context_.measure) Measure(*context_.measure);
}

// A tag whose view is not among this page's controls answers null, so submission and reset touch
// only controls this page made.
CFormControl* CPageControls::ControlOf(const CHTMLControlTag& tag) const {
    CFormControl* control = LiveControl(tag);
    for (const auto& c : controls_)
        if (c.get() == control) return control;
    return nullptr;
}

void CPageControls::Measure(Canvas& dc) {
    for (auto& control : controls_) control->Measure(dc);
}

CTaxCopyListFormControl* CPageControls::FirstCopyList() const {
    for (const auto& c : controls_)
        if (auto* list = dynamic_cast<CTaxCopyListFormControl*>(c.get())) return list;
    return nullptr;
}

// With onlyIfNone, a control chosen earlier is kept; without it, the new control replaces it.
void CPageControls::SetInitialFocus(CFormControl* control, bool onlyIfNone) {
    if (onlyIfNone && initialFocus_) return;
    initialFocus_ = control;
}

bool CPageControls::FocusInitial() {
    if (!initialFocus_ || !initialFocus_->Window()) return false;
    initialFocus_->Window()->SetFocus();
    return true;
}

// Every control becomes LastFocused, but the owner hears only of bound controls of the page's
// current copy.
void CPageControls::ControlFocused(CFormControl& control) {
    lastFocused_ = &control;
    if (!context_.owner || !control.IsBound() || !context_.copy || control.GetCopy() != context_.copy) return;
    FieldFocus focus;
    focus.control = &control;
    focus.copy = control.GetCopy();
    focus.formIndex = focus.copy->GetFormIndex();
    focus.field = control.GetField();
    focus.fieldIndex = focus.field->GetFieldNumber();
    context_.owner->FieldFocused(focus);
}

// The edits are committed in page order, and the loop stops at the first refusal, so later edits
// are not committed.
bool CPageControls::ValidatePage() {
    for (auto& c : controls_) {
        auto* edit = dynamic_cast<CTaxEditFormControl*>(c.get());
        CTaxEdit* rules = edit ? edit->Rules() : nullptr;
        if (rules && !rules->CommitField().Accepted()) return false;
    }
    return true;
}

void CPageControls::RefreshField(const Field* field) {
    for (auto& c : controls_)
        if (c->IsBound() && (!field || c->GetField() == field)) c->ReadField();
}

// Only bitmap buttons of that copy read their fields again; a null copy matches controls whose
// GetCopy is null.
void CPageControls::RefreshButtons(const FormCopy* copy) {
    for (auto& c : controls_)
        if (c->GetCopy() == copy && dynamic_cast<CDibButtonFormControl*>(c.get())) c->ReadField();
}

// ---- keyboard

std::vector<CTaxRadioButtonFormControl*> CPageControls::GroupOf(const CTaxRadioButtonFormControl& control) const {
    // For example, with the controls [edit, R1(start), R2, R3, R4(start)], GroupOf(R3) walks back
    // to R1 and forward through R3, stopping at R4, which gives {R1, R2, R3}. A control that is
    // not a radio button also ends the walk either way.
    std::vector<CTaxRadioButtonFormControl*> group;
    auto at = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c.get() == &control; });
    if (at == controls_.end()) return group;
    // Back to the button with the group style, then forward to the next one that has it.
    auto first = at;
    while (first != controls_.begin()) {
        auto* radio = dynamic_cast<CTaxRadioButtonFormControl*>(first->get());
        if (radio && radio->StartsGroup()) break;
        auto* before = dynamic_cast<CTaxRadioButtonFormControl*>((first - 1)->get());
        if (!before) break;
        --first;
    }
    for (auto it = first; it != controls_.end(); ++it) {
        auto* radio = dynamic_cast<CTaxRadioButtonFormControl*>(it->get());
        if (!radio || (it != first && radio->StartsGroup())) break;
        group.push_back(radio);
    }
    return group;
}

void CPageControls::MoveFocusFrom(CFormControl& control, bool previous) {
    if (!context_.owner) return;
    CFormControl* from = &control;
    // Tab leaves a radio group: the next stop is the one after its last button.
    if (auto* radio = dynamic_cast<CTaxRadioButtonFormControl*>(&control)) {
        std::vector<CTaxRadioButtonFormControl*> group = GroupOf(*radio);
        if (!group.empty()) from = previous ? group.front() : group.back();
    }
    context_.owner->MoveFocus(*from, previous ? PageFocusMove::Previous : PageFocusMove::Next);
}

void CPageControls::MoveInGroup(CTaxRadioButtonFormControl& control, bool previous) {
    std::vector<CTaxRadioButtonFormControl*> group = GroupOf(control);
    auto at = std::find(group.begin(), group.end(), &control);
    // For a group of 3, "next" from index 2 gives (2+1)%3 = 0, and "previous" from 0 gives
    // (0+3-1)%3 = 2.
    if (at == group.end() || group.size() < 2) return;
    auto count = static_cast<ptrdiff_t>(group.size());
    ptrdiff_t index = at - group.begin();
    index = previous ? (index + count - 1) % count : (index + 1) % count;
    if (ControlWindow* window = group[static_cast<size_t>(index)]->Window()) window->SetFocus();
}

void CPageControls::ScrollPage(ControlKey key) {
    CHTMLWnd* window = document_.owner;
    if (!window) return;
    HtmlPoint at = window->ScrollPosition();
    // The positions are passed to ScrollTo as computed, so PageUp near the top asks for a negative
    // y.
    switch (key) {
        case ControlKey::PageUp: window->ScrollTo(at.x, at.y - window->ClientHeight()); break;
        case ControlKey::PageDown: window->ScrollTo(at.x, at.y + window->ClientHeight()); break;
        case ControlKey::Home: window->ScrollTo(at.x, 0); break;
        case ControlKey::End: window->ScrollTo(at.x, window->Extent().y); break;
        default: break;
    }
}

HtmlRect CPageControls::ToClient(const HtmlRect& pageRect) const {
    if (!document_.owner) return pageRect;
    // For example, a page rectangle with its top at 500, with the window scrolled to y 300, has
    // its top at 200 in client coordinates.
    HtmlPoint scroll = document_.owner->ScrollPosition();
    return OffsetRect(pageRect, -scroll.x, -scroll.y);
}

// ---- plain forms

void CPageControls::SubmitForm(const CHTMLForm& form, const CButtonFormControl* pressed) {
    // Pairs come in tag order. Each control is asked by index until GetSubmitPair answers false or
    // reaches 10000, empty pairs are skipped, and the pressed button's own pair goes last.
    std::vector<std::string> pairs;
    for (const auto& tag : form.controls) {
        CFormControl* control = ControlOf(*tag);
        if (!control) continue;
        std::string pair;
        for (int i = 0; i < kMaxPairsPerControl && control->GetSubmitPair(i, pair); ++i)
            if (!pair.empty()) pairs.push_back(pair);
    }
    if (pressed) {
        std::string own = pressed->OwnPair();
        if (!own.empty()) pairs.push_back(own);
    }
    if (context_.owner) context_.owner->SubmitForm(form.action, form.method, pairs);
}

void CPageControls::ResetForm(const CHTMLForm& form) {
    for (const auto& tag : form.controls)
        if (CFormControl* control = ControlOf(*tag)) control->Reset();
}

bool CPageControls::EnterInEdit(const CEditFormControl& edit) {
    const CHTMLForm* form = edit.Form();
    if (!form) return false;
    // Tags are counted here, not live controls. Every tag that is not a hidden INPUT counts, so an
    // edit with a submit button beside it makes 2, and Enter then does nothing.
    size_t visible = std::count_if(form->controls.begin(), form->controls.end(),
                                   [](const auto& tag) { return tag->tag != HtmlTag::INPUT || tag->type != "hidden"; });
    if (visible != 1) return false;
    SubmitForm(*form, nullptr);
    return true;
}

void CPageControls::UncheckOtherRadios(const CRadioButtonFormControl& checked) {
    const CHTMLForm* form = checked.Form();
    if (!form) return;
    for (const auto& tag : form->controls) {
        auto* radio = dynamic_cast<CRadioButtonFormControl*>(ControlOf(*tag));
        // Only radio buttons of the same form with the same name are unchecked; those in other
        // forms keep their state.
        if (radio && radio != &checked && radio->Name() == checked.Name()) radio->SetChecked(false);
    }
}

// BeginWait and EndWait must be called in pairs; nothing here counts them.
void CPageControls::BeginWait() {
    if (context_.ui) context_.ui->BeginWaitCursor();
}

void CPageControls::EndWait() {
    if (context_.ui) context_.ui->EndWaitCursor();
}

void DrawPageControlsForPrint(Canvas& dc, const CHTMLDocument& printCopy, HtmlPoint offset) {
    // Each control is drawn at offset plus the section's origin and position plus the corner of
    // its box; the shorter of the two lists bounds the loop.
    ForEachSection(printCopy.Blocks(), {0, 0}, [&](const CSection& s, HtmlPoint origin) {
        for (size_t i = 0; i < s.Controls().size() && i < s.ControlBoxes().size(); ++i) {
            auto* control = dynamic_cast<CFormControl*>(s.Controls()[i]->view);
            if (!control) continue;
            const HtmlRect& box = s.ControlBoxes()[i].box;
            control->DrawForPrint(dc, offset.x + origin.x + s.position.x + box.left, offset.y + origin.y + s.position.y + box.top);
        }
        return true;
    });
}

CPageControls& BindPageControls(CHTMLDocument& document, const PageControlContext& context) {
    // The document's old controls are dropped before the new ones are built. The reference
    // returned points into the object the document owns once SetControls has run.
    document.SetControls(nullptr);
    auto controls = std::make_unique<CPageControls>(document, context);
    CPageControls& made = *controls;
    made.Build();
    document.SetControls(std::move(controls));
    return made;
}

}  // namespace tolvar
