// FEDPRINT: the federal print manager. For now every form prints the same way, as text on the
// character grid: the form's title, then one line per field that holds a value, its label at
// the left and its value at the right. Printed layouts of the real forms come later and take
// over form by form (FormHasLayout).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/FormMgr.h"
#include "engine/PrintManager.h"

namespace tolvar {

namespace {

// A letter page at 10 characters and 6 rows to the inch, less a margin all round.
constexpr int kFirstColumn = 3;
// Text fills columns 3 through 82, 80 characters across. Field rows run from 6 through 62, which
// gives 57 rows on each page.
constexpr int kLastColumn = 82;
constexpr int kFirstFieldRow = 6;
constexpr int kLastRow = 62;
// A label is cut to 56 characters. That leaves (82 - 3) - 56 - 1 = 22 characters for the value, so
// the label and value columns never overlap.
constexpr size_t kLabelWidth = 56;

// QueueReturn walks the categories in this order, so forms and schedules come before worksheets.
constexpr uint32_t kCategoryOrder[] = {kCategoryForms, kCategoryWorksheets};

// Holds its elements in the order they were added. GetElement uses at(), so an index out of range
// throws std::out_of_range rather than reading past the end.
class TextPage final : public PrintPage {
public:
    explicit TextPage(std::string title) : title_(std::move(title)) {}
    int GetElementCount() const override { return static_cast<int>(elements_.size()); }
    const PrintElement& GetElement(int index) const override { return elements_.at(static_cast<size_t>(index)); }
    bool IsDraft() const override { return false; }
    std::string GetTitle() const override { return title_; }

    // Stores the kind as its int value in the type field, at the given row and column.
    void Text(PrintElementKind kind, int row, int column, std::string text) {
        PrintElement element;
        element.type = static_cast<int>(kind);
        element.row = row;
        element.column = column;
        element.text = std::move(text);
        elements_.push_back(std::move(element));
    }
    // A horizontal rule: row2 is set equal to row, so only the columns differ.
    void Line(int row, int column, int column2) {
        PrintElement element;
        element.type = static_cast<int>(PrintElementKind::Line);
        element.row = row;
        element.column = column;
        element.row2 = row;
        element.column2 = column2;
        elements_.push_back(std::move(element));
    }

private:
    std::string title_;
    std::vector<PrintElement> elements_;
};

// The kind decides which fields matter. Copy uses form and copyNumber, Text uses title and text,
// and Topic uses only title, which holds the topic path.
struct QueueItem {
    enum class Kind { Copy, Text, Topic } kind = Kind::Copy;
    int form = 0;
    int copyNumber = 0;  // identity, so a copy deleted since it was queued is simply skipped
    std::string title;
    std::string text;
};

class FederalPrintManager final : public PrintManager {
public:
    // Deletes this object through a unique_ptr, so it must come from CreatePrintManager's
    // allocation and must not be used afterwards.
    void Release() override { std::unique_ptr<FederalPrintManager> self(this); }
    void SetFormMgr(FormMgr* formMgr) override { formMgr_ = formMgr; }
    void SetHost(ShellHost* host) override { host_ = host; }
    // Clearing laidOut_ makes the next page request lay out the now empty queue, which gives zero
    // pages.
    void ClearQueue() override {
        queue_.clear();
        pages_.clear();
        laidOut_ = false;
    }
    // Pages are built lazily, on the first request after any change to the queue or options.
    int GetPageCount() override {
        LayOut();
        return static_cast<int>(pages_.size());
    }
    // The returned pointer is owned by pages_. It dangles once a later change forces LayOut to
    // clear pages_.
    PrintPage* GetPage(int index) override {
        LayOut();
        if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
        return pages_[static_cast<size_t>(index)].get();
    }
    // The stamp prints only when dateTime is true and the stamp is not empty. The flag is reset so
    // that existing pages pick up the new options.
    void SetPrintOptions(bool dateTime, const std::string& stamp) override {
        dateTime_ = dateTime;
        stamp_ = stamp;
        laidOut_ = false;
    }
    int IsValid() override { return 1; }
    int GetQueueCount() override { return static_cast<int>(queue_.size()); }
    // A copy reports "formname,copyNumber", for example the form's name followed by ",2". Text and
    // topic items, or any item when there is no form manager, report their title.
    std::string GetQueuedItem(int index) override {
        if (index < 0 || index >= GetQueueCount()) return {};
        const QueueItem& item = queue_[static_cast<size_t>(index)];
        if (item.kind != QueueItem::Kind::Copy || !formMgr_) return item.title;
        return formMgr_->GetFormName(item.form) + "," + std::to_string(item.copyNumber);
    }
    std::string GetQueuedItemTitle(int index) override {
        if (index < 0 || index >= GetQueueCount()) return {};
        return TitleOf(queue_[static_cast<size_t>(index)]);
    }

    // The return: every copy holding data of the forms and schedules, then of the worksheets,
    // each category in its own order.
    void QueueReturn() override {
        // In each category, a form with position 0 is left out. The (position, form) pairs sort by
        // position and then by form index. Each copy from 1 to the copy count is queued only if it
        // holds data.
        if (!formMgr_) return;
        for (uint32_t category : kCategoryOrder) {
            std::vector<std::pair<int, int>> forms;  // position, form
            for (int form = 1; form <= formMgr_->GetFormCount(); ++form) {
                if (int position = formMgr_->GetCategoryPosition(form, category)) forms.emplace_back(position, form);
            }
            std::sort(forms.begin(), forms.end());
            for (const auto& [position, form] : forms) {
                for (int ordinal = 1; ordinal <= formMgr_->GetCopyCount(form); ++ordinal) {
                    FormCopy* copy = formMgr_->GetForm(form, ordinal);
                    if (copy && copy->HasData()) QueueCopy(copy);
                }
            }
        }
    }
    // Line item details print once the detail pages exist.
    void QueueReturnDetails() override {}
    // Returns 0 for every form, so every form takes the text layout below.
    int FormHasLayout(int /*form*/) override { return 0; }
    void QueueCopy(FormCopy* copy) override {
        // Copies owned by another form manager are ignored. Only the form index and copy number
        // are kept; the copy is looked up again at layout time.
        if (!copy || !formMgr_ || copy->GetFormMgr() != formMgr_) return;
        QueueItem item;
        item.form = copy->GetFormIndex();
        item.copyNumber = copy->GetCopyNumber();
        queue_.push_back(std::move(item));
        laidOut_ = false;
    }
    // Behaves exactly like QueueCopy.
    void QueueCopyNoLayout(FormCopy* copy) override { QueueCopy(copy); }
    void QueueCopyDetails(FormCopy* /*copy*/) override {}
    void QueueFieldDetails(FormCopy* /*copy*/, int /*field*/, int /*index*/) override {}
    void QueueText(const std::string& title, const std::string& text) override {
        QueueItem item;
        item.kind = QueueItem::Kind::Text;
        item.title = title;
        item.text = text;
        queue_.push_back(std::move(item));
        laidOut_ = false;
    }
    // At layout time a topic becomes a page that holds only its header, with the path as its
    // title.
    void QueueTopic(const std::string& topicPath) override {
        QueueItem item;
        item.kind = QueueItem::Kind::Topic;
        item.title = topicPath;
        queue_.push_back(std::move(item));
        laidOut_ = false;
    }
    // Returns 1 for the two known set names. It returns 0 for any other name, or when there is no
    // form manager.
    int QueuePrintSet(const std::string& setName) override {
        if (!formMgr_) return 0;
        if (setName == "PrintEFileForms") {
            // What goes with an electronic return on paper: the return's first page and the
            // e-file worksheet with the signature.
            for (const char* name : {"USF1040", "USWEFWKSHT"}) {
                // A form that FindForm doesn't find (0), or that has no first copy, is skipped.
                // Unlike QueueReturn, these copies are queued even when they are empty.
                const int form = formMgr_->FindForm(name);
                if (FormCopy* copy = form ? formMgr_->GetForm(form, 1) : nullptr) QueueCopy(copy);
            }
            return 1;
        }
        if (setName == "PrintSigAuth") {
            QueueTopic("Tax Guide/prepsigconsent.htm");
            return 1;
        }
        return 0;
    }

private:
    // Gives "title - description" for a copy, or just the title when the description is empty.
    std::string TitleOf(const QueueItem& item) const {
        if (item.kind != QueueItem::Kind::Copy) return item.title;
        if (!formMgr_) return {};
        std::string title = formMgr_->GetFormTitle(item.form);
        const std::string description = formMgr_->GetFormDescription(item.form);
        if (!description.empty()) title += " - " + description;
        return title;
    }

    // The stamp goes on row 1, the bold title on row 3 and a rule on row 4, with fields starting
    // on row 6. The returned reference stays valid as pages_ grows, because each page lives behind
    // its own unique_ptr.
    TextPage& NewPage(const std::string& title, bool continued) {
        pages_.push_back(std::make_unique<TextPage>(title));
        TextPage& page = *pages_.back();
        if (dateTime_ && !stamp_.empty()) page.Text(PrintElementKind::SmallText, 1, kFirstColumn, stamp_);
        page.Text(PrintElementKind::BoldText, 3, kFirstColumn, continued ? title + " (continued)" : title);
        page.Line(4, kFirstColumn, kLastColumn);
        return page;
    }

    // A copy deleted since it was queued yields no page. Fields go in number order, one row for
    // each field that is set, and a continued page starts once the row passes 62.
    void LayOutCopy(const QueueItem& item) {
        FormCopy* copy = formMgr_ ? formMgr_->GetFormById(item.form, item.copyNumber) : nullptr;
        if (!copy) return;
        std::string title = TitleOf(item);
        if (!copy->GetTitle().empty()) title += " (" + copy->GetTitle() + ")";
        TextPage* page = &NewPage(title, false);
        int row = kFirstFieldRow;
        for (int number = 1; number <= formMgr_->GetFieldCount(item.form); ++number) {
            Field* field = copy->GetField(number);
            if (!field || !field->IsSet()) continue;
            if (row > kLastRow) {
                page = &NewPage(title, true);
                row = kFirstFieldRow;
            }
            std::string label = formMgr_->GetFieldDescription(item.form, number);
            if (label.empty()) label = field->GetName();
            // A column of a table: its line number tells the elements apart.
            if (formMgr_->FindField(item.form, field->GetName(), 1) != 0) {
                label += " (" + std::to_string(field->GetIndex() + 1) + ")";
            }
            if (label.size() > kLabelWidth) label.resize(kLabelWidth);
            std::string value = field->GetText();
            // Whole-dollar lines print without their cents.
            if (field->GetKind() == kFieldMoney && field->HasFlag(kFieldWholeDollars) && value.size() > 3 &&
                value[value.size() - 3] == '.') {
                value.resize(value.size() - 3);
            }
            const size_t room = static_cast<size_t>(kLastColumn - kFirstColumn) - kLabelWidth - 1;
            // A longer value keeps only its leftmost 22 characters.
            if (value.size() > room) value.resize(room);
            page->Text(PrintElementKind::Text, row, kFirstColumn, label);
            // Right-aligned so the value ends at column 82. A 5-character value starts at column
            // 78.
            page->Text(PrintElementKind::Text, row, kLastColumn + 1 - static_cast<int>(value.size()), value);
            ++row;
        }
    }

    // Splits the text on '\n', drops a trailing '\r', and wraps each line at 80 characters. An
    // empty line still takes a row because of the do-while. Empty text gives a page with only its
    // header.
    void LayOutText(const QueueItem& item) {
        TextPage* page = &NewPage(item.title, false);
        int row = kFirstFieldRow;
        const size_t width = static_cast<size_t>(kLastColumn - kFirstColumn + 1);
        size_t at = 0;
        while (at < item.text.size()) {
            size_t end = item.text.find('\n', at);
            if (end == std::string::npos) end = item.text.size();
            std::string line = item.text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // When no newline remains, at goes past the end and the outer loop stops, so a
            // trailing '\n' adds no blank row.
            at = end + 1;
            do {
                if (row > kLastRow) {
                    page = &NewPage(item.title, true);
                    row = kFirstFieldRow;
                }
                page->Text(PrintElementKind::Text, row++, kFirstColumn, line.substr(0, width));
                line = line.size() > width ? line.substr(width) : std::string();
            } while (!line.empty());
        }
    }

    // Rebuilds every page from the whole queue, and only when something has changed since the last
    // layout.
    void LayOut() {
        if (laidOut_) return;
        pages_.clear();
        for (const QueueItem& item : queue_) {
            switch (item.kind) {
                case QueueItem::Kind::Copy: LayOutCopy(item); break;
                case QueueItem::Kind::Text: LayOutText(item); break;
                case QueueItem::Kind::Topic: NewPage(item.title, false); break;
            }
        }
        laidOut_ = true;
    }

    FormMgr* formMgr_ = nullptr;
    ShellHost* host_ = nullptr;
    bool dateTime_ = false;
    std::string stamp_;
    std::vector<QueueItem> queue_;
    std::vector<std::unique_ptr<TextPage>> pages_;
    // Each queue change, ClearQueue and SetPrintOptions set this back to false.
    bool laidOut_ = false;
};

}  // namespace

}  // namespace tolvar

// Tells the loader which form manager interface version this module was built against.
extern "C" __attribute__((visibility("default"))) int TolvarModuleInterface() {
    return tolvar::kFormMgrInterfaceVersion;
}

// Any exception during construction comes back as nullptr. The caller owns the result and frees it
// with Release().
extern "C" __attribute__((visibility("default"))) tolvar::PrintManager* CreatePrintManager() {
    try {
        return std::make_unique<tolvar::FederalPrintManager>().release();
    } catch (...) {
        return nullptr;
    }
}
