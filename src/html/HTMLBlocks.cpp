/*
 * Builds and copies the blocks a page is made of: images read from tag attributes, gaps, rules,
 * and text sections. CSectionBase supplies defaults that report a fixed stored size and no text or
 * hits. Cloning creates an empty object by class name through CreateSectionByName and then fills
 * it with CopyFrom, where each override calls its base first. CSection keeps text_ and runs_ in
 * step: each run starts at an offset into text_, and images and controls are stored only after a
 * marker character for them is written to the text.
 */
#include "html/HTMLBlocks.h"

#include <algorithm>
#include <cstdlib>

#include "html/HTMLTable.h"
#include "platform/Text.h"

namespace tolvar {

// ---- CHTMLImage

void CHTMLImage::FromAttributes(const CHTMLAttributeList& attrs) {
    // Each field is reassigned except transparentColor and hspace, which keep their earlier values
    // when their attributes are absent.
    src = attrs.Text(HtmlAttr::SRC);
    // Trimmed and upper-cased, so "a.gif " and "A.GIF" give the same key.
    key = ToUpper1252(Trim(src));
    alt = attrs.Text(HtmlAttr::ALT);
    text = attrs.Text(HtmlAttr::TEXT);
    const std::string& a = attrs.Text(HtmlAttr::ALIGN);
    if (EqualsNoCase1252(a, "TOP")) align = kTop;
    else if (EqualsNoCase1252(a, "MIDDLE") || EqualsNoCase1252(a, "ABSMIDDLE")) align = kMiddle;
    else if (EqualsNoCase1252(a, "LEFT")) align = kFloatLeft;
    else if (EqualsNoCase1252(a, "RIGHT")) align = kFloatRight;
    else align = kBottom;
    border = attrs.Number(HtmlAttr::BORDER, 0);
    // Width may be a percentage, but height is only ever a pixel number.
    width = AttrLength(attrs, HtmlAttr::WIDTH);
    height = attrs.Number(HtmlAttr::HEIGHT, 0);
    transparent = attrs.Has(HtmlAttr::TRANSP);
    // TRANSPCOLOR alone makes the image transparent. A value that gives no colour uses
    // kDefaultTransparent.
    if (attrs.Has(HtmlAttr::TRANSPCOLOR)) {
        transparent = true;
        transparentColor = AttrColor(attrs, HtmlAttr::TRANSPCOLOR, kDefaultTransparent);
    }
    isMap = attrs.Has(HtmlAttr::ISMAP);
    useMap = ToUpper1252(Trim(attrs.Text(HtmlAttr::USEMAP)));
    // Trim runs first and one leading '#' is dropped, so " #map" and "MAP" give the same name.
    if (!useMap.empty() && useMap[0] == '#') useMap.erase(0, 1);
    if (attrs.Has(HtmlAttr::HSPACE)) {
        // The sign is dropped and the result is capped at 20: "-5" gives 5, and "300" gives 20.
        long h = std::labs(static_cast<long>(attrs.Number(HtmlAttr::HSPACE)));
        hspace = static_cast<int>(std::min(h, 20L));
    }
}

// ---- CSectionBase

std::unique_ptr<CSectionBase> CSectionBase::Clone(CHTMLDocument* doc) const {
    // Null when the class name has no factory entry. CloneBlockList then skips that block.
    auto copy = CreateSectionByName(GetClassName());
    if (copy) copy->CopyFrom(doc, *this);
    return copy;
}

// The derived overrides cast other to their own class. That holds because Clone creates the copy
// from other's own class name.
void CSectionBase::CopyFrom(CHTMLDocument* doc, const CSectionBase& other) {
    document = doc;
    position = other.position;
    height = other.height;
    width = other.width;
}

void CSectionBase::PlaceControls() {}

// The default layout reports the stored width and height, whatever the space offered.
int CSectionBase::Layout(Canvas&, int, CFloatList&, int& widthOut, int&) {
    widthOut = width;
    return height;
}

// Draws nothing and moves y down by the stored height.
int CSectionBase::Draw(Canvas&, const HtmlRect&, int, int y) { return y + height; }
std::string CSectionBase::HitTest(HtmlPoint) const { return {}; }
const CHTMLMapArea* CSectionBase::FindMapArea(HtmlPoint) const { return nullptr; }
bool CSectionBase::GetMapAreaRect(const CHTMLMapArea*, HtmlRect&) const { return false; }
int CSectionBase::CharIndexAt(HtmlPoint) const { return -1; }
int CSectionBase::FindText(int, std::string_view, bool) const { return -1; }
HtmlPoint CSectionBase::PointOfChar(int) const { return {}; }
int CSectionBase::CharAt(int) const { return 0; }
// The canvas is ignored; only Recalculate runs.
void CSectionBase::RefreshMetrics(Canvas&) { Recalculate(); }
void CSectionBase::Recalculate() {}

void CSectionBase::SetDocument(CHTMLDocument* doc) {
    document = doc;
    Recalculate();
}

void CSectionBase::GetWidthRange(Canvas&, int& minWidth, int& maxWidth) {
    minWidth = 0;
    maxWidth = 0;
}

// The strings must equal what each class's GetClassName returns, or Clone yields null for that
// class.
std::unique_ptr<CSectionBase> CreateSectionByName(std::string_view name) {
    if (name == "CSection") return std::make_unique<CSection>();
    if (name == "CPreformated") return std::make_unique<CPreformated>();
    if (name == "CUListItem") return std::make_unique<CUListItem>();
    if (name == "CDListItem") return std::make_unique<CDListItem>();
    if (name == "COListItem") return std::make_unique<COListItem>();
    if (name == "CParagraphSpace") return std::make_unique<CParagraphSpace>();
    if (name == "CHeadingSpace") return std::make_unique<CHeadingSpace>();
    if (name == "CHorzLine") return std::make_unique<CHorzLine>();
    if (name == "CPage") return std::make_unique<CPage>();
    if (name == "CHTMLTable") return std::make_unique<CHTMLTable>();
    return nullptr;
}

// The target is emptied first. Blocks that cannot be cloned are left out, so to can be shorter
// than from.
void CloneBlockList(CHTMLDocument* doc, const CBlockList& from, CBlockList& to) {
    to.clear();
    to.reserve(from.size());
    for (const auto& block : from)
        if (auto copy = block->Clone(doc)) to.push_back(std::move(copy));
}

// ---- gaps and rules

void CHeadingSpace::CopyFrom(CHTMLDocument* doc, const CSectionBase& other) {
    CSectionBase::CopyFrom(doc, other);
    level = static_cast<const CHeadingSpace&>(other).level;
}

int CHeadingSpace::Gap() const {
    static constexpr int kGaps[7] = {8, 16, 12, 10, 8, 6, 4};
    // Indexed by level, with anything outside 0 to 6 getting 8. Level 1 gives 16, and level 6
    // gives 4.
    return level >= 0 && level <= 6 ? kGaps[level] : 8;
}

void CHorzLine::CopyFrom(CHTMLDocument* doc, const CSectionBase& other) {
    CSectionBase::CopyFrom(doc, other);
    const auto& o = static_cast<const CHorzLine&>(other);
    size = o.size;
    lineWidth = o.lineWidth;
    color = o.color;
}

void CHorzLine::FromAttributes(const CHTMLAttributeList& attrs) {
    // SIZE is kept between 1 and 20, so "0" gives 1.
    if (attrs.Has(HtmlAttr::SIZE)) size = std::clamp(attrs.Number(HtmlAttr::SIZE), 1, 20);
    if (const CHTMLAttribute* w = attrs.Find(HtmlAttr::WIDTH)) {
        // Percent widths are capped at 100, so "150%" gives {100, true}. A zero or negative width
        // leaves lineWidth unchanged.
        if (w->text.find('%') != std::string::npos) {
            if (w->number > 0) lineWidth = {std::min(w->number, 100), true};
        } else if (w->number > 0) {
            lineWidth = {w->number, false};
        }
    }
    // An absent or unreadable COLOR gives kNoColor.
    color = AttrColor(attrs, HtmlAttr::COLOR, kNoColor);
}

// ---- CSection

CSection::CSection() = default;
CSection::~CSection() = default;

void CSection::CopyFrom(CHTMLDocument* doc, const CSectionBase& other) {
    CSectionBase::CopyFrom(doc, other);
    const auto& o = static_cast<const CSection&>(other);
    text_ = o.text_;
    runs_ = o.runs_;
    images_.clear();
    // Each image is copied into a new object, so the copy owns its own images.
    for (const auto& image : o.images_) images_.push_back(std::make_unique<CHTMLImage>(*image));
    // Copies the control pointers, so both sections refer to the same controls.
    controls_ = o.controls_;
    align = o.align;
    indent = o.indent;
    clear = o.clear;
}

void CSection::SetRunLook(const CRunLook& look) {
    // Setting the current look again adds no run.
    if (!runs_.empty() && runs_.back().look == look) return;
    auto start = static_cast<int>(text_.size());
    // Suppose runs are {0,A},{5,B} and the text is 5 long. Setting A pops B, leaving {0,A}.
    // Setting C instead turns B into C, giving {0,A},{5,C}.
    if (!runs_.empty() && runs_.back().start == start) {
        // Nothing was written in the last look: replace it, merging with the one before.
        if (runs_.size() > 1 && runs_[runs_.size() - 2].look == look) runs_.pop_back();
        else runs_.back().look = look;
        return;
    }
    // Otherwise the new run starts at the current end of the text.
    runs_.push_back({start, look});
}

void CSection::AddText(std::string_view text) {
    // Collapses one leading space when the section is empty or already ends in a space, so "a " +
    // " b" gives "a b".
    if (!text.empty() && text.front() == ' ' && (text_.empty() || text_.back() == ' ')) text.remove_prefix(1);
    // Text beyond kMaxText is silently cut off. Once the section is full, every later call does
    // nothing.
    if (text.empty() || text_.size() >= kMaxText) return;
    // The first text, with no run yet, gets a run with the default look.
    if (runs_.empty()) runs_.push_back({static_cast<int>(text_.size()), {}});
    text_.append(text.substr(0, kMaxText - text_.size()));
}

bool CSection::AppendMarker(char marker) {
    // When the section is full, no marker is written and false tells the caller not to store the
    // item.
    if (text_.size() >= kMaxText) return false;
    if (runs_.empty()) runs_.push_back({static_cast<int>(text_.size()), {}});
    text_ += marker;
    return true;
}

bool CSection::AddImage(std::unique_ptr<CHTMLImage> image) {
    // On false, the image passed in is destroyed when the parameter goes out of scope.
    if (!image || !AppendMarker(kImageMarker)) return false;
    images_.push_back(std::move(image));
    return true;
}

bool CSection::AddControl(CHTMLControlTag* control) {
    // The control is not owned here; on false it stays with the caller.
    if (!control || !AppendMarker(kControlMarker)) return false;
    controls_.push_back(control);
    return true;
}

// The offset is into text_, which includes the image and control marker characters.
int CSection::FindText(int start, std::string_view text, bool matchCase) const {
    if (start < 0) start = 0;
    // A negative start counts as 0. An empty needle or a start past the end gives -1.
    if (text.empty() || static_cast<size_t>(start) > text_.size()) return -1;
    if (matchCase) {
        size_t at = text_.find(text, static_cast<size_t>(start));
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    for (size_t i = static_cast<size_t>(start); i + text.size() <= text_.size(); ++i) {
        size_t k = 0;
        while (k < text.size() && UpperChar1252(text_[i + k]) == UpperChar1252(text[k])) ++k;
        if (k == text.size()) return static_cast<int>(i);
    }
    return -1;
}

int CSection::CharAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= text_.size()) return 0;
    // Returns the byte as unsigned, so characters from 0x80 up are not negative.
    return static_cast<unsigned char>(text_[static_cast<size_t>(index)]);
}

// Unlike CSection::AddText, leading spaces are kept as written.
void CPreformated::AddText(std::string_view text) {
    if (text.empty() || text_.size() >= kMaxText) return;
    if (runs_.empty()) runs_.push_back({static_cast<int>(text_.size()), {}});
    text_.append(text.substr(0, kMaxText - text_.size()));
}

void CUListItem::CopyFrom(CHTMLDocument* doc, const CSectionBase& other) {
    CSection::CopyFrom(doc, other);
    noBullet = static_cast<const CUListItem&>(other).noBullet;
}

void COListItem::CopyFrom(CHTMLDocument* doc, const CSectionBase& other) {
    CUListItem::CopyFrom(doc, other);
    const auto& o = static_cast<const COListItem&>(other);
    number = o.number;
    numbering = o.numbering;
}

}  // namespace tolvar
