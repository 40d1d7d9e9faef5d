#include "html/ControlLabel.h"

#include "html/HTMLDocument.h"
#include "html/HTMLTable.h"

namespace tolvar {

namespace {

constexpr size_t kMaxLabel = 120;

// Runs of spaces, line ends and item markers (control characters all) become one space; the
// ends are trimmed.
std::string Squeeze(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        bool blank = static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) == 0xA0;
        if (blank) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The end of a long text (the words next to the control), or the start of one after it.
std::string Near(std::string text, bool keepEnd) {
    if (text.size() <= kMaxLabel) return text;
    return keepEnd ? text.substr(text.size() - kMaxLabel) : text.substr(0, kMaxLabel);
}

// Walks the page's text in reading order, table cells row by row, and keeps the words met
// between one control and the next.
class LabelFinder {
public:
    explicit LabelFinder(const CHTMLControlTag& control) : control_(control) {}

    // True once the words after the control are known (or another control came first).
    bool Walk(const CBlockList& blocks) {
        for (const auto& block : blocks) {
            if (auto* section = dynamic_cast<const CSection*>(block.get())) {
                if (Section(*section)) return true;
            } else if (auto* table = dynamic_cast<const CHTMLTable*>(block.get())) {
                if (Walk(table->caption)) return true;
                for (const auto& row : table->rows)
                    for (const auto& cell : row->cells)
                        if (Walk(cell->blocks)) return true;
            }
        }
        return false;
    }

    bool Found() const { return found_; }
    const std::string& Before() const { return before_; }
    const std::string& After() const { return after_; }

private:
    bool Section(const CSection& section) {
        const std::string& text = section.Text();
        const auto& controls = section.Controls();
        size_t chunkStart = 0, controlIndex = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != CSection::kControlMarker) continue;
            std::string chunk = Squeeze(std::string_view(text).substr(chunkStart, i - chunkStart));
            chunkStart = i + 1;
            if (found_) {
                if (!chunk.empty()) after_ = Near(chunk, false);
                // Words, or the next control: either way the search is over.
                if (!chunk.empty() || i < text.size()) return true;
                continue;
            }
            if (!chunk.empty()) before_ = Near(chunk, true);
            if (i == text.size()) break;
            const CHTMLControlTag* here = controlIndex < controls.size() ? controls[controlIndex] : nullptr;
            ++controlIndex;
            if (here == &control_) found_ = true;
            else before_.clear();  // the words before another control were its label
        }
        return false;
    }

    const CHTMLControlTag& control_;
    bool found_ = false;
    std::string before_;  // the latest words since the last control
    std::string after_;
};

}  // namespace

std::string ControlLabel(const CHTMLDocument& document, const CHTMLControlTag& control, bool captionFollows) {
    std::string alt = Squeeze(control.attributes.Text(HtmlAttr::ALT));
    if (!alt.empty()) return alt;
    LabelFinder finder(control);
    finder.Walk(document.Blocks());
    if (!finder.Found()) return {};
    if (captionFollows && !finder.After().empty()) return finder.After();
    return !finder.Before().empty() ? finder.Before() : finder.After();
}

}  // namespace tolvar
