/*
 * Turns a print queue of form copies, line-item details, free text and help topics into pages of
 * elements on the character grid of a 300-dot-per-inch sheet. Callers queue items through
 * KitPrintManager, which stores each copy only as a form index and copy number. Nothing is laid
 * out until a page count or a page is asked for. Then LayOut rebuilds every page from the whole
 * queue and keeps them until the queue, form manager or print options change. A copy with a form
 * layout has its values put in the layout's boxes by PlaceOnGrid, and a non-federal copy also gets
 * a PDF417 barcode from BarcodeText; a copy without boxes falls back to a plain list of its lines.
 */
#include "KitPrint.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "FormDefs.h"
#include "FormLayout.h"
#include "engine/FormMgr.h"
#include "engine/Money.h"
#include "engine/ShellHost.h"
#include "engine/TaxDate.h"
#include "platform/LittleEndian.h"
#include "platform/Pdf417Shape.h"

namespace tolvar::kit {

namespace {

// The sheet: 300 dots to the inch; the grid's text of row r, column c starts at x = 30c - 22,
// with its cell's top at y = 50r - 10 (a 12-point cell is 50 dots tall).
constexpr int kDotsPerUnit = 3;  // layout units are 1/100 inch
// Page records taller than this span several sheets: a height of 2200 gives 2 sheets, 2201 gives
// 3.
constexpr int kSheetUnits = 1100;  // a letter page of the layout, 1/100 inch
constexpr int kBoxPad = 8;       // dots kept clear inside a box
constexpr int kFirstColumn = 3;
constexpr int kLastColumn = 80;
// Text pages put their heading on row 3 and a rule on row 4, so body text starts here; with
// kLastRow as the last body row, a page holds 56 body rows.
constexpr int kFirstBodyRow = 7;
constexpr int kLastRow = 62;

// Rounds toward negative infinity for a positive divisor, where / truncates toward zero:
// FloorDiv(-1, 50) is -1, not 0, so a position just above a row or sheet lands on the one before
// it.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Column 3, the first one used, starts at x = 68 dots; row 7's cell top is at y = 340.
int ColumnX(int column) { return 30 * column - 22; }
int RowTop(int row) { return 50 * row - 10; }

// PlaceOnGrid tries kGridFonts in order and takes the first that fits, so listing them largest
// first is what makes a value get the biggest font its box allows.
struct GridFont {
    PrintElementKind kind;
    int cellHeight;  // dots: the font's em
    int advance;     // dots per character
};
// Courier's advance is six tenths of its em.
constexpr GridFont kGridFonts[] = {
    {PrintElementKind::Text, 50, 30},
    {PrintElementKind::MediumText, 42, 25},
    {PrintElementKind::SmallText, 33, 20},
};

// Numbers in a byte buffer; 0 past its end.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) { return at + 4 <= b.size() ? ReadLE32(b.data() + at) : 0; }
// The same four bytes read as signed, so layout coordinates above the first sheet come out
// negative.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(U32At(b, at)); }
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return at + 2 <= b.size() ? ReadLE16(b.data() + at) : 0; }

// The value boxes of a form's layout.
struct LayoutBox {
    // number is the field number in the copy; a box whose record gives 0 is dropped by ReadLayout.
    int number = 0;
    // In 1/100 inch, with top measured from the first sheet's top, so LayOutCopy finds a box's
    // sheet by comparing top with multiples of kSheetUnits.
    int top = 0, left = 0, height = 0, width = 0;
    bool check = false;
    GridAlign align = GridAlign::Left;
    // Only field boxes set these; places above 0 overrides the field's own decimal places in
    // ShownValue.
    bool wholeDollars = false;
    int places = 0;
};
struct FormLayoutInfo {
    // Kept between 1 and 50 by ReadLayout.
    int pages = 1;
    std::vector<LayoutBox> boxes;
    std::vector<int> usedBottom;  // per sheet: the lowest dot the blank form draws, from its top
};

// What a drawing record covers, 1/100 inch: top and bottom (false for records that draw nothing).
bool Covers(const std::vector<uint8_t>& bytes, const LayoutRecord& r, int& top, int& bottom) {
    const size_t a = r.offset;
    auto rect = [&](size_t at) {
        top = I32At(bytes, at);
        // Every rectangle record keeps its height 8 bytes after its top, so one helper serves them
        // all; a negative height counts as zero.
        bottom = top + std::max(0, I32At(bytes, at + 8));
        return true;
    };
    switch (r.type) {
        case kLayoutText: return rect(a + 7);
        case kLayoutField: return rect(a + 14);
        case kLayoutCheck: return rect(a + 6);
        case kLayoutBox: return rect(a + 9);
        // A line covers from the smaller to the larger of its two y values, whichever end is
        // listed first.
        case kLayoutLine:
            top = std::min(I32At(bytes, a + 6), I32At(bytes, a + 14));
            bottom = std::max(I32At(bytes, a + 6), I32At(bytes, a + 14));
            return true;
        default: return false;
    }
}

FormLayoutInfo ReadLayout(const std::vector<uint8_t>& bytes) {
    FormLayoutInfo info;
    std::vector<LayoutRecord> records;
    std::string error;
    // The error is not checked: whatever records WalkLayout returns are used, and none at all
    // leaves one sheet with no boxes and a zero usedBottom.
    WalkLayout(bytes, records, error);  // what is whole is used
    for (const LayoutRecord& r : records) {
        if (r.type == kLayoutPage) {
            const int height = I32At(bytes, r.offset + 6);
            // When several page records exist, the last one sets the count. Heights round up to
            // whole sheets: 1100 is 1 sheet, 1101 is 2; zero or negative heights clamp to 1.
            info.pages = std::clamp((height + kSheetUnits - 1) / kSheetUnits, 1, 50);
        }
    }
    // Sized after the sheet count is final, so every sheet from 0 to pages-1 has an entry, 0 when
    // nothing is drawn on it.
    info.usedBottom.assign(static_cast<size_t>(info.pages), 0);
    for (const LayoutRecord& r : records) {
        const size_t a = r.offset;
        int top = 0, bottom = 0;
        // Every drawing record updates usedBottom here, including field and check records that are
        // skipped below and records with no field number.
        if (Covers(bytes, r, top, bottom)) {
            // A record across sheets uses each of them down to where it ends there.
            const int last = std::min(info.pages - 1, FloorDiv(std::max(top, bottom - 1), kSheetUnits));
            // A record starting above the first sheet begins at sheet 0; if it lies wholly past
            // the last sheet, the start exceeds last and nothing is recorded.
            for (int sheet = std::max(0, FloorDiv(top, kSheetUnits)); sheet <= last; ++sheet) {
                const int end = std::min(bottom, (sheet + 1) * kSheetUnits) - sheet * kSheetUnits;
                int& used = info.usedBottom[static_cast<size_t>(sheet)];
                used = std::max(used, end * kDotsPerUnit);
            }
        }
        LayoutBox box;
        switch (r.type) {
            case kLayoutField:
                // A zero byte here drops the field as a box, though it already counted toward
                // usedBottom; continue moves on to the next record, not just out of the switch.
                if (bytes[a + 30] == 0) continue;
                box.number = U16At(bytes, a + 12);
                box.top = I32At(bytes, a + 14);
                box.left = I32At(bytes, a + 18);
                box.height = I32At(bytes, a + 22);
                box.width = I32At(bytes, a + 26);
                box.wholeDollars = (U16At(bytes, a + 2) & kMoneyWholeDollars) != 0;
                box.places = bytes[a + 10];
                // Bit 0x02 is tested first, so a record with both bits set is right-aligned.
                box.align = (bytes[a + 11] & 0x02) ? GridAlign::Right
                            : (bytes[a + 11] & 0x01) ? GridAlign::Centre
                                                     : GridAlign::Left;
                break;
            case kLayoutCheck:
                if (bytes[a + 5] == 0) continue;
                box.check = true;
                box.number = U16At(bytes, a + 24);
                box.top = I32At(bytes, a + 6);
                box.left = I32At(bytes, a + 10);
                box.height = I32At(bytes, a + 14);
                box.width = I32At(bytes, a + 18);
                // Check marks are always centred in their box.
                box.align = GridAlign::Centre;
                break;
            default: continue;
        }
        // Boxes keep the order of their records.
        if (box.number > 0) info.boxes.push_back(box);
    }
    return info;
}

// The value as the form shows it ("" for an empty line).
std::string ShownValue(const Field& field, bool wholeDollars, int places) {
    switch (field.GetKind()) {
        case kFieldMoney: {
            const Money amount = field.GetAmount();
            // A zero amount prints only when the user typed or overrode it; a computed zero leaves
            // the line blank.
            if (amount == 0 && !field.HasFlag(kFieldUserEntered) && !field.HasFlag(kFieldOverridden)) return {};
            return MoneyToText(amount, wholeDollars ? kMoneyWholeDollars : 0);
        }
        case kFieldInteger: {
            const long long value = field.GetInt();
            if (value == 0 && !field.HasFlag(kFieldUserEntered)) return {};
            return std::to_string(value);
        }
        case kFieldDate: {
            const TaxDate date = field.GetDate();
            // A missing date is blank unless the field asks for a zero date, which shows as
            // 00/00/0000.
            if (date == kNoDate) return field.HasFlag(kFieldShowZeroDate) ? "00/00/0000" : "";
            return DateToShortText(date);
        }
        case kFieldDecimal: {
            const double value = field.GetDouble();
            if (value == 0 && !field.HasFlag(kFieldUserEntered)) return {};
            // The layout's places win when positive; 0 falls back to the field's own.
            return DecimalToText(value, places > 0 ? places : field.GetPlaces());
        }
        case kFieldCheck:
        // Checkboxes and options print X when set, else blank; text fields print as stored, even
        // when empty.
        case kFieldOption: return field.IsSet() ? "X" : "";
        default: return field.GetText();
    }
}

// Judged only by the third character, so the prefix is taken as two letters; names shorter than
// three characters count as filed.
bool IsFiledForm(const std::string& name) {
    // "USW..." worksheets and "USD..." documents received (a state's "NYW...", "CAD...") stay
    // with the preparer.
    if (name.size() < 3) return true;
    return name[2] != 'W' && name[2] != 'D';
}

// Drops every $ and comma, whatever kind of field the text came from, so a text value loses its
// commas too.
std::string WithoutMoneyMarks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '$' && c != ',') out += c;
    }
    return out;
}

// One printed page: its title, the draft mark, and the grid elements in the order they were added.
class KitPage final : public PrintPage {
public:
    KitPage(std::string title, bool draft) : title_(std::move(title)), draft_(draft) {}
    int GetElementCount() const override { return static_cast<int>(elements_.size()); }
    // Past either end: an empty element, never an exception out of the library.
    const PrintElement& GetElement(int index) const override {
        static const PrintElement kNone{};
        return index >= 0 && static_cast<size_t>(index) < elements_.size() ? elements_[static_cast<size_t>(index)] : kNone;
    }
    bool IsDraft() const override { return draft_; }
    std::string GetTitle() const override { return title_; }

    // Returns a reference into elements_ that stays valid only until the next Add, since push_back
    // may move the vector; callers set the extra members right away.
    PrintElement& Add(PrintElementKind kind, int row, int column, std::string text = {}) {
        PrintElement element;
        element.type = static_cast<int>(kind);
        element.row = row;
        element.column = column;
        element.text = std::move(text);
        elements_.push_back(std::move(element));
        return elements_.back();
    }
    // A horizontal line: row2 repeats row, running from column to column2.
    void Rule(int row, int column, int column2) {
        PrintElement& line = Add(PrintElementKind::Line, row, column);
        line.row2 = row;
        line.column2 = column2;
    }

private:
    std::string title_;
    bool draft_;
    std::vector<PrintElement> elements_;
};

// Copy, PlainCopy and Details use form, copyNumber and field; Text uses title and text; Topic uses
// title as the topic's path.
struct QueueItem {
    enum class Kind { Copy, PlainCopy, Details, Text, Topic } kind = Kind::Copy;
    int form = 0;
    int copyNumber = 0;  // identity: a copy deleted since it was queued is skipped
    int field = 0;       // details of one field; 0 for every field of the copy
    std::string title;
    std::string text;
};

// One entry of a line-item detail record, as ReadDetails decodes it.
struct DetailItem {
    TaxDate date = kNoDate;
    std::string description;
    Money amount = 0;
};

// Holds the queue and the laid-out pages; each call that changes the queue, form manager or print
// options clears laidOut_, and the next GetPageCount or GetPage rebuilds every page.
class KitPrintManager final : public PrintManager {
public:
    // The text is the module's own, embedded in its library, and lives as long as the library.
    KitPrintManager(std::string_view definitions, std::string_view source) : text_(definitions), source_(source) {}

    // Deletes this object on return; the pointer must not be used afterwards.
    void Release() override { std::unique_ptr<KitPrintManager> self(this); }
    // Queued items hold form indexes of the previous manager, so the queue and its pages are
    // dropped.
    void SetFormMgr(FormMgr* formMgr) override {
        formMgr_ = formMgr;
        ClearQueue();
    }
    void SetHost(ShellHost* host) override { host_ = host; }
    void ClearQueue() override {
        queue_.clear();
        pages_.clear();
        laidOut_ = false;
    }
    // Lays out first, so the count always matches the current queue.
    int GetPageCount() override {
        LayOut();
        return static_cast<int>(pages_.size());
    }
    PrintPage* GetPage(int index) override {
        LayOut();
        // An index out of range gives nullptr; the page stays owned by pages_ and is destroyed by
        // the next layout pass or ClearQueue.
        if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
        return pages_[static_cast<size_t>(index)].get();
    }
    void SetPrintOptions(bool dateTime, const std::string& stamp) override {
        dateTime_ = dateTime;
        stamp_ = stamp;
        // The stamp is drawn as pages are made, so the pages must be rebuilt.
        laidOut_ = false;
    }
    // The definitions are read when a layout is first needed (Defs), not here: the federal form
    // manager reads the same text as its module loads, and a fault in it stops the load there.
    int IsValid() override { return text_.empty() ? 0 : 1; }
    int GetQueueCount() override { return static_cast<int>(queue_.size()); }
    std::string GetQueuedItem(int index) override {
        if (index < 0 || index >= GetQueueCount()) return {};
        const QueueItem& item = queue_[static_cast<size_t>(index)];
        switch (item.kind) {
            case QueueItem::Kind::Text:
            case QueueItem::Kind::Topic: return item.title;
            default: break;
        }
        // Without a form manager the form name cannot be looked up, so copy items show empty.
        if (!formMgr_) return {};
        // The form name, a comma and the stored copy number; details add " details" and, for a
        // single field, that field's name, as in "<form>,2 details".
        std::string text = formMgr_->GetFormName(item.form) + "," + std::to_string(item.copyNumber);
        if (item.kind == QueueItem::Kind::Details) {
            text += " details";
            if (item.field) text += " " + formMgr_->GetFieldName(item.form, item.field);
        }
        return text;
    }
    std::string GetQueuedItemTitle(int index) override {
        if (index < 0 || index >= GetQueueCount()) return {};
        return TitleOf(queue_[static_cast<size_t>(index)]);
    }

    // The paper return: the copies holding data of the filed forms, in the forms' order (the
    // main form, then its schedules in attachment sequence, then the other forms).
    void QueueReturn() override {
        if (!formMgr_) return;
        for (int form : FormsInOrder(kCategoryForms)) {
            if (!IsFiledForm(formMgr_->GetFormName(form))) continue;
            // Copies are walked by ordinal from 1 to the copy count, and each is queued only if
            // some line shows a value.
            for (int ordinal = 1; ordinal <= formMgr_->GetCopyCount(form); ++ordinal) {
                FormCopy* copy = formMgr_->GetForm(form, ordinal);
                if (copy && ShowsValues(*copy)) QueueCopy(copy);
            }
        }
    }
    void QueueReturnDetails() override {
        if (!formMgr_) return;
        // Unlike QueueReturn, every form in index order, filed or not, and a copy is queued when
        // any money line has a detail or note record.
        for (int form = 1; form <= formMgr_->GetFormCount(); ++form) {
            for (int ordinal = 1; ordinal <= formMgr_->GetCopyCount(form); ++ordinal) {
                FormCopy* copy = formMgr_->GetForm(form, ordinal);
                if (copy && !DetailedFields(*copy).empty()) QueueCopyDetails(copy);
            }
        }
    }
    int FormHasLayout(int form) override {
        if (!formMgr_) return 0;
        // Parses the definitions on first use; the form is looked up by name, 0 meaning not found.
        return Defs().FindForm(formMgr_->GetFormName(form)) != 0 ? 1 : 0;
    }
    void QueueCopy(FormCopy* copy) override { Queue(copy, QueueItem::Kind::Copy, 0); }
    void QueueCopyNoLayout(FormCopy* copy) override { Queue(copy, QueueItem::Kind::PlainCopy, 0); }
    void QueueCopyDetails(FormCopy* copy) override { Queue(copy, QueueItem::Kind::Details, 0); }
    // The index argument is ignored, and a field of 0 or less queues nothing rather than every
    // field.
    void QueueFieldDetails(FormCopy* copy, int field, int /*index*/) override {
        if (field > 0) Queue(copy, QueueItem::Kind::Details, field);
    }
    void QueueText(const std::string& title, const std::string& text) override {
        QueueItem item;
        item.kind = QueueItem::Kind::Text;
        item.title = title;
        item.text = text;
        queue_.push_back(std::move(item));
        laidOut_ = false;
    }
    void QueueTopic(const std::string& topicPath) override {
        QueueItem item;
        item.kind = QueueItem::Kind::Topic;
        item.title = topicPath;
        queue_.push_back(std::move(item));
        laidOut_ = false;
    }
    int QueuePrintSet(const std::string& setName) override {
        if (!formMgr_) return 0;
        // Queues the first copy of the named form; a form that does not exist or has no first copy
        // is skipped.
        auto queueFirst = [this](const char* name) {
            const int form = formMgr_->FindForm(name);
            if (FormCopy* copy = form ? formMgr_->GetForm(form, 1) : nullptr) QueueCopy(copy);
        };
        const std::string module = formMgr_->GetModuleName();
        if (setName == "PrintEFileForms") {
            // What goes with an electronic return on paper: the return's first form and the
            // e-file worksheet with the signature.
            if (module == "FEDERAL") {
                queueFirst("USF1040");
                queueFirst("USWEFWKSHT");
            } else {
                // A state module's main form is its name, F and its suffix: NY gives NYFIT201, CA
                // gives CAF540, any other module just its name followed by F.
                queueFirst((module + "F" + MainFormSuffix(module)).c_str());
            }
            // Known sets return 1 even when nothing could be queued; unknown names return 0.
            return 1;
        }
        if (setName == "PrintSigAuth") {
            QueueTopic("Tax Guide/prepsigconsent.htm");
            return 1;
        }
        if (setName == "PrintAmendForms") {
            // The amended return is the return printed again, every filed form.
            QueueReturn();
            return 1;
        }
        return 0;
    }

private:
    static std::string MainFormSuffix(const std::string& module) {
        if (module == "NY") return "IT201";
        if (module == "CA") return "540";
        return "";
    }

    void Queue(FormCopy* copy, QueueItem::Kind kind, int field) {
        // Copies of another form manager are refused, since items keep only form index and copy
        // number and are resolved against formMgr_ when laid out.
        if (!copy || !formMgr_ || copy->GetFormMgr() != formMgr_) return;
        QueueItem item;
        item.kind = kind;
        item.form = copy->GetFormIndex();
        item.copyNumber = copy->GetCopyNumber();
        item.field = field;
        queue_.push_back(std::move(item));
        laidOut_ = false;
    }

    // A copy whose lines are all empty is not part of the paper return, though the module may
    // keep it (a schedule the calculation made and then emptied).
    bool ShowsValues(FormCopy& copy) const {
        // Uses the plain value form (no whole dollars, no places), since only whether it is empty
        // matters here.
        const int count = formMgr_->GetFieldCount(copy.GetFormIndex());
        for (int number = 1; number <= count; ++number) {
            Field* field = copy.GetField(number);
            if (field && !ShownValue(*field, false, 0).empty()) return true;
        }
        return false;
    }

    std::vector<int> FormsInOrder(uint32_t category) {
        std::vector<std::pair<int, int>> forms;  // position, form
        for (int form = 1; form <= formMgr_->GetFormCount(); ++form) {
            // A position of 0 leaves the form out of the category; equal positions fall back to
            // form index order through the pair sort.
            if (int position = formMgr_->GetCategoryPosition(form, category)) forms.emplace_back(position, form);
        }
        std::sort(forms.begin(), forms.end());
        std::vector<int> out;
        for (const auto& entry : forms) out.push_back(entry.second);
        return out;
    }

    std::string TitleOf(const QueueItem& item) const {
        if (item.kind == QueueItem::Kind::Text || item.kind == QueueItem::Kind::Topic) return item.title;
        if (!formMgr_) return {};
        std::string title = formMgr_->GetFormTitle(item.form);
        const std::string description = formMgr_->GetFormDescription(item.form);
        // The description follows after " - " only when there is one.
        if (!description.empty()) title += " - " + description;
        return title;
    }

    // ---- what the return lacks

    bool ReturnIsDraft() const {
        // The federal manager comes from the host; without it the current manager is used only if
        // it is federal, and with neither the return counts as draft.
        FormMgr* federal = host_ ? host_->GetFederalFormMgr() : nullptr;
        if (!federal && formMgr_ && formMgr_->IsFederal()) federal = formMgr_;
        if (!federal) return true;
        auto has = [federal](const char* name) {
            if (!federal->HasNamedValue(name)) return false;
            const std::string text = federal->GetNamedText(name);
            // A value of only spaces and hyphens, such as an unfilled masked number, counts as
            // missing.
            return text.find_first_not_of(" -") != std::string::npos;
        };
        // Not a draft only when the taxpayer's SSN, at least one of the two names, and a filing
        // status are all present.
        return !has("TaxpayerSSN") || !(has("TaxpayerLName") || has("TaxpayerFName")) || !FilingStatusChosen(*federal);
    }

    // A box of the filing status is checked (the module's own status number falls back to
    // single when none is).
    static bool FilingStatusChosen(FormMgr& federal) {
        const int form = federal.FindForm("USF1040");
        FormCopy* copy = form ? federal.GetForm(form, 1) : nullptr;
        // The option group of the SINGLE field defines the filing status boxes; if it has none,
        // only SINGLE itself is checked.
        const int single = form ? federal.FindField(form, "SINGLE", 0) : 0;
        if (!copy || !single) return false;
        const int group = copy->GetOptionGroup(single);
        const int count = federal.GetFieldCount(form);
        for (int number = 1; number <= count; ++number) {
            // Skips every field outside SINGLE's group; with group 0 every field but SINGLE is
            // skipped.
            if (number != single && (group == 0 || copy->GetOptionGroup(number) != group)) continue;
            if (Field* field = copy->GetField(number); field && field->IsSet()) return true;
        }
        return false;
    }

    // ---- line item details

    std::string DetailKey(const char* prefix, FormCopy& copy, const Field& field) const {
        char number[16];
        // Copy number and field index are zero-padded to three digits, so copy 2 with index 0
        // gives DL_<module>_<form>_002_<field>_000; values over 999 just grow wider.
        std::snprintf(number, sizeof number, "%03d", copy.GetCopyNumber());
        char index[16];
        std::snprintf(index, sizeof index, "%03d", field.GetIndex());
        return std::string(prefix) + formMgr_->GetModuleName() + "_" + formMgr_->GetFormName(copy.GetFormIndex()) +
               "_" + number + "_" + field.GetName() + "_" + index;
    }

    std::vector<int> DetailedFields(FormCopy& copy) const {
        std::vector<int> out;
        if (!host_) return out;
        const int count = formMgr_->GetFieldCount(copy.GetFormIndex());
        for (int number = 1; number <= count; ++number) {
            Field* field = copy.GetField(number);
            // Only money fields can carry details; a field counts when either its item list (DL_)
            // or its note (DN_) record is non-empty.
            if (!field || field->GetKind() != kFieldMoney) continue;
            if (host_->GetDetailRecordSize(DetailKey("DL_", copy, *field)) > 0 ||
                host_->GetDetailRecordSize(DetailKey("DN_", copy, *field)) > 0)
                out.push_back(number);
        }
        return out;
    }

    std::vector<DetailItem> ReadDetails(FormCopy& copy, const Field& field, std::string& comments) const {
        std::vector<DetailItem> items;
        std::vector<uint8_t> bytes;
        if (host_->ReadDetailRecord(DetailKey("DL_", copy, field), bytes) && bytes.size() > 1) {
            // The record is one leading byte, then 140-byte entries: a 4-byte date, a 128-byte
            // description ended or padded by zero bytes, an 8-byte amount at +132. A partial entry
            // at the end is dropped: 281 bytes give 2 entries, 280 give 1.
            const size_t n = (bytes.size() - 1) / 140;
            for (size_t i = 0; i < n; ++i) {
                const size_t at = 1 + 140 * i;
                DetailItem item;
                item.date = static_cast<TaxDate>(U32At(bytes, at));
                const char* text = reinterpret_cast<const char*>(bytes.data() + at + 4);
                // strnlen stops at 128, so a description that fills its whole slot still ends
                // inside the entry.
                item.description.assign(text, strnlen(text, 128));
                item.amount = static_cast<Money>(ReadLE(bytes.data() + at + 132, 8));
                items.push_back(std::move(item));
            }
        }
        std::vector<uint8_t> note;
        // The note record's bytes become the comment text unchanged; the comments stay empty when
        // the record cannot be read.
        if (host_->ReadDetailRecord(DetailKey("DN_", copy, field), note)) comments.assign(note.begin(), note.end());
        return items;
    }

    // ---- pages

    KitPage& NewPage(const std::string& title) {
        // Each page takes the draft flag that this layout pass computed before making any page.
        pages_.push_back(std::make_unique<KitPage>(title, draft_));
        KitPage& page = *pages_.back();
        // The stamp goes on row 1 only when enabled and non-empty.
        if (dateTime_ && !stamp_.empty()) page.Add(PrintElementKind::SmallText, 1, kFirstColumn, stamp_);
        return page;
    }

    KitPage& NewTextPage(const std::string& title, bool continued) {
        KitPage& page = NewPage(title);
        // Continuation pages repeat the title with " (continued)"; their body starts at
        // kFirstBodyRow, below the rule on row 4.
        page.Add(PrintElementKind::BoldText, 3, kFirstColumn, continued ? title + " (continued)" : title);
        page.Rule(4, kFirstColumn, kLastColumn);
        return page;
    }

    const FormLayoutInfo& LayoutOf(int form) {
        // Cached by form index for one layout pass, which clears the cache first; std::map keeps
        // the returned reference valid while other forms are added.
        auto found = layouts_.find(form);
        if (found != layouts_.end()) return found->second;
        FormLayoutInfo info;
        const ModuleDefs& defs = Defs();
        // A form with no definition gets the default info, one sheet and no boxes, which sends its
        // copies to the plain list.
        if (const FormDef* def = defs.Form(defs.FindForm(formMgr_->GetFormName(form))))
            info = ReadLayout(BuildFormLayout(*def, defs.name, defs.description));
        return layouts_.emplace(form, std::move(info)).first->second;
    }

    void LayOutCopy(const QueueItem& item) {
        // The copy is found by its stored identity, so one deleted since it was queued prints
        // nothing.
        FormCopy* copy = formMgr_->GetFormById(item.form, item.copyNumber);
        if (!copy) return;
        const FormLayoutInfo& layout = LayoutOf(item.form);
        if (layout.boxes.empty()) return LayOutPlainCopy(item);
        const std::string formName = formMgr_->GetFormName(item.form);
        // Only non-federal modules get a barcode.
        const bool barcode = !formMgr_->IsFederal();
        const std::string barcodeText = barcode ? BarcodeText(*formMgr_, *copy) : std::string();
        bool barcodePlaced = false;
        for (int p = 0; p < layout.pages; ++p) {
            KitPage& page = NewPage(TitleOf(item) + (layout.pages > 1 ? " (page " + std::to_string(p + 1) + ")" : ""));
            // The FormPage element carries the sheet index in row and the copy number in column,
            // with the form name as its text.
            page.Add(PrintElementKind::FormPage, p, copy->GetCopyNumber(), formName);
            const int pageTop = p * kSheetUnits;
            for (const LayoutBox& box : layout.boxes) {
                // Each box prints on the sheet its top falls on, placed relative to that sheet's
                // top; a box running into the next sheet stays on the first.
                if (box.top < pageTop || box.top >= pageTop + kSheetUnits) continue;
                Field* field = copy->GetField(box.number);
                if (!field) continue;
                std::string text = ShownValue(*field, box.wholeDollars, box.places);
                // Blank values take no element.
                if (text.empty()) continue;
                GridPlace place = PlaceOnGrid(box.top - pageTop, box.left, box.height, box.width, std::move(text), box.align);
                PrintElement& value = page.Add(static_cast<PrintElementKind>(place.kind), place.row, place.column,
                                               std::move(place.text));
                value.dx = place.dx;
                value.dy = place.dy;
            }
            // Every sheet with room gets the barcode, not only the first; barcodePlaced just
            // records that at least one did.
            if (barcode) barcodePlaced |= PlaceBarcode(page, layout.usedBottom[static_cast<size_t>(p)], barcodeText);
        }
        // No page has room for it: a page of its own after the copy's, under its heading.
        if (barcode && !barcodePlaced) {
            KitPage& page = NewTextPage(TitleOf(item), true);
            // On the extra page the symbol starts below the heading rule and keeps its own height
            // instead of reaching the foot; if it still does not fit, the page is left without it.
            PlaceBarcode(page, RowTop(kFirstBodyRow), barcodeText, false);
        }
    }

    // The barcode in the cells below what the page draws from usedBottom (dots), across the
    // page, at its foot or right under usedBottom: false when it would not fit.
    static bool PlaceBarcode(KitPage& page, int usedBottom, const std::string& text, bool atFoot = true) {
        // The column count is chosen from the text length, and the height in dots follows from it.
        const int height = Pdf417HeightDots(text.size(), Pdf417Columns(text.size()));
        // The first row whose cell starts a gap below what is drawn (a picture cell of row r
        // starts at 50r - 50), and the rows the symbol takes at most.
        const int firstRow = FloorDiv(usedBottom + kBarcodeGap + 50 + 49, 50);
        // With usedBottom 3000 the first row is 62, and a 200-dot symbol takes 4 rows, ending on
        // row 65, past kBarcodeLastRow, so it is refused. A sheet with nothing drawn (usedBottom
        // 0) starts at row 2.
        const int rows = (height + 49) / 50;
        if (firstRow + rows - 1 > kBarcodeLastRow) return false;
        PrintElement& element = page.Add(PrintElementKind::Barcode, firstRow, kFirstColumn, text);
        // At the foot the element stretches to the last barcode row; otherwise it ends on the
        // symbol's own last row.
        element.row2 = atFoot ? kBarcodeLastRow : firstRow + rows - 1;
        element.column2 = kBarcodeLastColumn;
        return true;
    }

    // A copy without a layout of its own: its lines as text on the grid.
    void LayOutPlainCopy(const QueueItem& item) {
        FormCopy* copy = formMgr_->GetFormById(item.form, item.copyNumber);
        if (!copy) return;
        std::string title = TitleOf(item);
        // The copy's own title, if it has one, is added in parentheses to every page title.
        if (!copy->GetTitle().empty()) title += " (" + copy->GetTitle() + ")";
        KitPage* page = &NewTextPage(title, false);
        int row = kFirstBodyRow;
        const size_t labelWidth = 56;
        for (int number = 1; number <= formMgr_->GetFieldCount(item.form); ++number) {
            Field* field = copy->GetField(number);
            // Fields not set are skipped before formatting, and so are values that format empty.
            if (!field || !field->IsSet()) continue;
            std::string value = ShownValue(*field, field->HasFlag(kFieldWholeDollars), 0);
            if (value.empty()) continue;
            // A new page starts only when another line is due, so no empty continuation page is
            // made; rows 7 to 62 give 56 lines a page.
            if (row > kLastRow) {
                page = &NewTextPage(title, true);
                row = kFirstBodyRow;
            }
            std::string label = formMgr_->GetFieldDescription(item.form, number);
            if (label.empty()) label = field->GetName();
            // A field that has an instance at index 1 repeats, so each instance is labelled with
            // its index plus one: index 0 shows (1).
            if (formMgr_->FindField(item.form, field->GetName(), 1) != 0) label += " (" + std::to_string(field->GetIndex() + 1) + ")";
            if (label.size() > labelWidth) label.resize(labelWidth);
            // The value gets the 20 columns left after a 56-column label and a one-column gap;
            // longer values are cut.
            const size_t room = static_cast<size_t>(kLastColumn - kFirstColumn) - labelWidth - 1;
            if (value.size() > room) value.resize(room);
            page->Add(PrintElementKind::Text, row, kFirstColumn, label);
            // Right-aligned to end on column 80: a 7-character value starts at column 74.
            page->Add(PrintElementKind::Text, row, kLastColumn + 1 - static_cast<int>(value.size()), value);
            ++row;
        }
    }

    void LayOutDetails(const QueueItem& item) {
        FormCopy* copy = formMgr_->GetFormById(item.form, item.copyNumber);
        if (!copy || !host_) return;
        // A single-field item prints just that field, even one without detail records; otherwise
        // each field DetailedFields finds.
        std::vector<int> fields = item.field ? std::vector<int>{item.field} : DetailedFields(*copy);
        std::string formTitle = formMgr_->GetFormTitle(item.form);
        // The copy ordinal is shown only for forms that allow more than one copy.
        if (formMgr_->GetMaxCopies(item.form) > 1) formTitle += ", copy " + std::to_string(copy->GetCopyOrdinal());
        if (!copy->GetTitle().empty()) formTitle += " (" + copy->GetTitle() + ")";
        for (int number : fields) {
            Field* field = copy->GetField(number);
            if (!field) continue;
            std::string comments;
            std::vector<DetailItem> items = ReadDetails(*copy, *field, comments);
            const std::string title = "Line Item Details";
            // Each field starts its own page.
            KitPage* page = &NewTextPage(title, false);
            std::string label = formMgr_->GetFieldDescription(item.form, number);
            if (label.empty()) label = field->GetName();
            int row = 6;
            // Header rows from row 6: form title, field label cut to 76 characters, a blank row,
            // column headings, a rule; the items then begin on row 11.
            auto header = [&](KitPage& p, int& r) {
                p.Add(PrintElementKind::Text, r++, kFirstColumn, formTitle);
                p.Add(PrintElementKind::Text, r++, kFirstColumn, label.substr(0, 76));
                ++r;
                p.Add(PrintElementKind::BoldText, r, kFirstColumn, "Date");
                p.Add(PrintElementKind::BoldText, r, kFirstColumn + 12, "Description");
                p.Add(PrintElementKind::BoldText, r, kLastColumn - 5, "Amount");
                ++r;
                p.Rule(r, kFirstColumn, kLastColumn);
                ++r;
            };
            header(*page, row);
            Money total = 0;
            for (const DetailItem& detail : items) {
                // Breaks past row 60 so the rule and total still fit: an item on row 60 puts the
                // rule on 61 and the total on 62.
                if (row > kLastRow - 2) {
                    page = &NewTextPage(title, true);
                    row = 6;
                    header(*page, row);
                }
                // A date of 0 is left blank as well as kNoDate.
                if (detail.date != kNoDate && detail.date != 0)
                    page->Add(PrintElementKind::Text, row, kFirstColumn, DateToShortText(detail.date));
                page->Add(PrintElementKind::Text, row, kFirstColumn + 12, detail.description.substr(0, 40));
                // A zero amount prints blank but still counts in the total, which prints even when
                // it is 0.
                const std::string amount = detail.amount ? MoneyToText(detail.amount, 0) : std::string();
                page->Add(PrintElementKind::Text, row, kLastColumn + 1 - static_cast<int>(amount.size()), amount);
                total += detail.amount;
                ++row;
            }
            page->Rule(row, kLastColumn - 15, kLastColumn);
            ++row;
            const std::string totalText = MoneyToText(total, 0);
            page->Add(PrintElementKind::BoldText, row, kLastColumn - 22, "Total");
            page->Add(PrintElementKind::Text, row, kLastColumn + 1 - static_cast<int>(totalText.size()), totalText);
            row += 2;
            if (!comments.empty()) {
                page->Add(PrintElementKind::BoldText, row++, kFirstColumn, "Comments");
                // Comments go on the same page below the total, and WriteLines starts new pages
                // with this title when rows run out.
                WriteLines(page, row, title, comments);
            }
        }
    }

    // Text lines wrapped to the page's width, continued on new pages.
    void WriteLines(KitPage*& page, int& row, const std::string& title, const std::string& text) {
        // 78 columns, 3 through 80.
        const size_t width = static_cast<size_t>(kLastColumn - kFirstColumn + 1);
        size_t at = 0;
        // Each newline-separated line takes at least one row, empty lines included, so text ending
        // in a newline ends with an empty row.
        while (at <= text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            // Drops a carriage return so text with CRLF line ends prints like LF text.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            at = end + 1;
            do {
                if (row > kLastRow) {
                    page = &NewTextPage(title, true);
                    row = kFirstBodyRow;
                }
                // A long line is cut at its last space at or before the width: a 100-character
                // line whose last such space is at 70 prints 70 characters, then the remaining 29
                // with that space skipped. With no space, or only one at position 0, it is cut at
                // 78.
                size_t cut = line.size() > width ? line.rfind(' ', width) : line.size();
                if (cut == std::string::npos || cut == 0) cut = std::min(width, line.size());
                page->Add(PrintElementKind::Text, row++, kFirstColumn, line.substr(0, cut));
                line = line.size() > cut ? line.substr(line[cut] == ' ' ? cut + 1 : cut) : std::string();
            } while (!line.empty());
            if (end == text.size()) break;
        }
    }

    void LayOut() {
        if (laidOut_) return;
        // Each pass starts from nothing: pages and cached layouts are rebuilt from the whole
        // queue.
        pages_.clear();
        layouts_.clear();
        // The draft flag is computed once per pass, before any page is made.
        draft_ = ReturnIsDraft();
        for (const QueueItem& item : queue_) {
            // Without a form manager only text and topic items print.
            if (!formMgr_ && item.kind != QueueItem::Kind::Text && item.kind != QueueItem::Kind::Topic) continue;
            switch (item.kind) {
                case QueueItem::Kind::Copy: LayOutCopy(item); break;
                case QueueItem::Kind::PlainCopy: LayOutPlainCopy(item); break;
                case QueueItem::Kind::Details: LayOutDetails(item); break;
                case QueueItem::Kind::Text: {
                    KitPage* page = &NewTextPage(item.title, false);
                    int row = kFirstBodyRow;
                    WriteLines(page, row, item.title, item.text);
                    break;
                }
                // A topic becomes one page holding a Topic element with the path, plus the stamp
                // when enabled.
                case QueueItem::Kind::Topic: NewPage(item.title).Add(PrintElementKind::Topic, 0, 0, item.title); break;
            }
        }
        laidOut_ = true;
    }

    // The barcode's cells end a quarter inch inside the sheet's foot and right edge.
    static constexpr int kBarcodeLastRow = 64;
    // Column 82 runs past kLastColumn, the last column of text pages.
    static constexpr int kBarcodeLastColumn = 82;
    static constexpr int kBarcodeGap = 15;  // dots kept clear above it

    // The parsed definitions, read the first time they are needed: a print manager is made with
    // its module at start-up, and a session prints late or not at all. Definitions that do not
    // read give no layouts (each copy prints as a plain list).
    const ModuleDefs& Defs() {
        // Only the first call reads the text; later calls return the same parsed definitions.
        if (!defsOwner_) defsOwner_ = ParseFormDefsOnce(text_, source_).defs;
        return *defsOwner_;
    }

    std::string_view text_;
    // Kept as its own copy, unlike text_.
    std::string source_;
    std::shared_ptr<const ModuleDefs> defsOwner_;  // shared with the module's form managers
    FormMgr* formMgr_ = nullptr;
    ShellHost* host_ = nullptr;
    bool dateTime_ = false;
    std::string stamp_;
    // Set by each layout pass and read by NewPage.
    bool draft_ = false;
    std::vector<QueueItem> queue_;
    std::vector<std::unique_ptr<KitPage>> pages_;
    std::map<int, FormLayoutInfo> layouts_;
    bool laidOut_ = false;
};

}  // namespace

// Places a value in a layout box given in 1/100 inch: picks the largest grid font it fits in, then
// the start column and row, with dx and dy as dot offsets from that grid position.
GridPlace PlaceOnGrid(int top, int left, int height, int width, std::string text, GridAlign align) {
    const int boxTop = top * kDotsPerUnit;
    const int boxLeft = left * kDotsPerUnit;
    const int boxHeight = height * kDotsPerUnit;
    const int boxRight = (left + width) * kDotsPerUnit;
    // Where text of a font starts: on a column of the grid (a mark in the middle of its box).
    auto startOf = [&](int textWidth, int& column, int& dx) {
        dx = 0;
        switch (align) {
            case GridAlign::Right:  // ends on the last column inside the box
                // The last column whose text still ends kBoxPad inside the right edge; dx stays 0.
                column = FloorDiv(boxRight - kBoxPad - textWidth + 22, 30);
                break;
            case GridAlign::Left:  // starts on the first column inside the box, or one before
                // The first column whose x is at least kBoxPad inside the left edge: for a box
                // from 300 to 450 dots that is column 11, at x 308.
                column = FloorDiv(boxLeft + kBoxPad + 22 + 29, 30);
                // Steps back a column when the text would run past the right edge and the earlier
                // column still starts inside the left edge.
                if (ColumnX(column) + textWidth > boxRight - 2 && ColumnX(column - 1) >= boxLeft + 2) --column;
                break;
            case GridAlign::Centre: {
                const int x = boxLeft + (boxRight - boxLeft - textWidth) / 2;
                // Centred text uses the column at or before its exact start and keeps the 0 to 29
                // dots between them in dx.
                column = FloorDiv(x + 22, 30);
                dx = x - ColumnX(column);
                break;
            }
        }
        return ColumnX(column) + dx;
    };
    auto fits = [&](int textWidth) {
        int column = 0, dx = 0;
        const int x = startOf(textWidth, column, dx);
        // Fits means the text stays 2 dots inside both edges of the box, starting where startOf
        // puts it.
        return x >= boxLeft + 2 && x + textWidth <= boxRight - 2;
    };
    // The largest grid font the value fits in; else the smallest, the value cut to the box.
    const GridFont* font = &kGridFonts[std::size(kGridFonts) - 1];
    // In the box above, 5 characters at 30 dots need 150 and end at 458, past 448, so Text fails;
    // MediumText needs 125 and ends at 433, so it is taken.
    for (const GridFont& f : kGridFonts) {
        if (fits(static_cast<int>(text.size()) * f.advance)) {
            font = &f;
            break;
        }
    }
    while (!text.empty() && !fits(static_cast<int>(text.size()) * font->advance)) text.pop_back();

    GridPlace place;
    place.kind = static_cast<int>(font->kind);
    // The cell centred in the box, on the row whose top is nearest above it.
    const int cellTop = boxTop + (boxHeight - font->cellHeight) / 2;
    // RowTop(row) is at or above cellTop and dy is the gap: a box at 200 units, 20 tall, gives
    // boxTop 600 and height 60; MediumText's 42-dot cell starts at 609, on row 12 (top 590), with
    // dy 19.
    place.row = FloorDiv(cellTop + 10, 50);
    place.dy = cellTop - RowTop(place.row);
    // The column is worked out again for the text as it now stands, after any cut.
    startOf(static_cast<int>(text.size()) * font->advance, place.column, place.dx);
    place.text = std::move(text);
    return place;
}

// Builds the barcode payload: a fixed header with module, form name and copy ordinal separated by
// |, then one name=value line for each field that shows a value.
std::string BarcodeText(FormMgr& formMgr, FormCopy& copy) {
    const int form = copy.GetFormIndex();
    std::string out = "TOLVAR2003|" + formMgr.GetModuleName() + "|" + formMgr.GetFormName(form) + "|" +
                      std::to_string(copy.GetCopyOrdinal());
    const int count = formMgr.GetFieldCount(form);
    for (int number = 1; number <= count; ++number) {
        Field* field = copy.GetField(number);
        if (!field) continue;
        // Values are formatted as on the plain list, then have $ and commas removed.
        std::string value = WithoutMoneyMarks(ShownValue(*field, field->HasFlag(kFieldWholeDollars), 0));
        if (value.empty()) continue;
        std::string name = field->GetName();
        // Repeated fields get their zero-based index in parentheses, unlike the one-based number
        // on the plain list.
        if (formMgr.FindField(form, name, 1) != 0) name += "(" + std::to_string(field->GetIndex()) + ")";
        out += "\n" + name + "=" + value;
    }
    return out;
}

PrintManagerPtr CreateKitPrintManager(std::string_view definitions, std::string_view source) {
    // The caller holds the manager through PrintManagerPtr; Release deletes it.
    return PrintManagerPtr(new KitPrintManager(definitions, source));
}

}  // namespace tolvar::kit
