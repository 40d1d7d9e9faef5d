/*
 * Builds a CHTMLDocument's block lists from a token stream. Each public CHTMLParser entry point
 * points a fresh tokenizer at a file, memory, lines or a stream and hands it to Parse, which runs
 * one Run. Parse reports any exception through the Ui and, on failure, drops references a partial
 * parse left dangling. Run holds one parse's state: the font stack, style bits, open link, current
 * form, the block list being filled and the open paragraph, which joins that list only when
 * FinishParagraph runs. Lists, CENTER/DIV and tables run their own loops, up to kMaxNesting deep,
 * and count the tokens they wait for in a stop set, so an inner loop returns at a token an
 * enclosing construct owns.
 */
#include "html/HTMLParser.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <new>

#include "html/HTMLException.h"
#include "html/HTMLTable.h"
#include "platform/PosixFile.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// Point sizes of HTML sizes 1 to 7, indexed size - 1; fixed-pitch text uses the second, smaller
// scale.
constexpr int kProportionalPoints[7] = {8, 10, 12, 14, 18, 24, 36};
constexpr int kFixedPoints[7] = {7, 8, 10, 12, 15, 20, 30};
// Indexed by the token's heading level; Heading makes every level but 0 bold.
constexpr int kHeadingPoints[7] = {12, 24, 18, 15, 12, 10, 8};

// True for empty text as well; only spaces count as blank, so a tab or other character makes text
// non-blank.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// End tags of any list kind; a list loop ends on any of them, not only on its own kind.
bool IsListEnd(const CHTMLToken& t) {
    if (t.type != HtmlTokenType::EndTag) return false;
    switch (t.tag) {
        case HtmlTag::OL: case HtmlTag::UL: case HtmlTag::DIR: case HtmlTag::MENU: case HtmlTag::DL:
        case HtmlTag::BLOCKQUOTE:
            return true;
        default:
            return false;
    }
}

// Counts token kinds into the stop set for the life of a nested construct.
class StopScope {
public:
    // Records at most 9 kinds, the number ParseTable passes, and the destructor takes back exactly
    // the ones recorded, so the counts return to their old values however the scope is left,
    // exceptions included.
    StopScope(std::array<int, kHtmlTokenKinds>& stop, std::initializer_list<int> kinds) : stop_(stop) {
        for (int k : kinds) {
            if (count_ == kinds_.size()) break;
            kinds_[count_++] = k;
            // Counts rather than flags: a nested table and its enclosing table both wait for the
            // same kinds, and a kind stays stopped until every scope that added it has ended.
            ++stop_[static_cast<size_t>(k)];
        }
    }
    ~StopScope() {
        for (size_t i = 0; i < count_; ++i) --stop_[static_cast<size_t>(kinds_[i])];
    }
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    std::array<int, kHtmlTokenKinds>& stop_;
    std::array<int, 9> kinds_{};
    size_t count_ = 0;
};

class NestScope {
public:
    // Raises the nesting depth for the scope's life and lowers it on any exit.
    explicit NestScope(int& depth) : depth_(depth) { ++depth_; }
    ~NestScope() { --depth_; }
    NestScope(const NestScope&) = delete;
    NestScope& operator=(const NestScope&) = delete;

private:
    int& depth_;
};

}  // namespace

// The state of one parse.
class CHTMLParser::Run {
public:
    // The base font comes from the document's face, text colour and weight at 12 points, bold from
    // weight 600. tok_ holds the address of the tokenizer's current token, which Tok() reads
    // through, and list_ starts at the document's top-level blocks.
    Run(CHTMLDocument& doc, const Settings* settings, CHTMLTokenizer& tokenizer)
        : doc_(doc), settings_(settings), tz_(tokenizer), tok_(&tokenizer.Current()), list_(&doc.Blocks()) {
        CFontSpec base;
        base.face = doc.proportionalFace;
        base.color = doc.textColor;
        base.points = 12;
        base.style = doc.fontWeight >= 600 ? kStyleBold : 0;
        fonts_.push_back(base);
    }

    void ParseBody() {
        // Reads the first token; the paragraph still open when the loop ends is appended after it.
        tz_.Next();
        BodyLoop();
        FinishParagraph();
    }

    // Text with no markup: each input line becomes its own preformatted block in a 10-point fixed
    // font. An empty line in the middle gives an empty block, while a last line without a line
    // break is added only when it holds characters.
    void ParsePlain() {
        CFontSpec fixed = fonts_.back();
        fixed.face = doc_.fixedFace;
        fixed.points = 10;
        fixed.fixedPitch = true;
        PushFont(fixed);
        std::string line;
        for (int c = tz_.GetChar(); c != kHtmlEof; c = tz_.GetChar()) {
            if (c != kHtmlLineBreak) {
                line += static_cast<char>(c);
                continue;
            }
            AppendPreformatted(line);
            line.clear();
        }
        if (!line.empty()) AppendPreformatted(line);
    }

private:
    // ---- tokens and the stop set

    const CHTMLToken& Tok() const { return *tok_; }
    // The current tag's attributes as the tokenizer holds them, so they must be read before
    // Next().
    const CHTMLAttributeList& Attrs() const { return tz_.Attributes(); }
    void Next() { tz_.Next(); }

    // End of input, or the BODY end tag (which ends every loop at once).
    bool AtEnd() {
        // The BODY end tag is consumed once and latched, so every nested loop reports the end and
        // the parse unwinds all the way out, ignoring the rest of the input.
        if (!bodyEnded_ && Tok().IsEnd(HtmlTag::BODY)) {
            bodyEnded_ = true;
            Next();
        }
        return bodyEnded_ || Tok().type == HtmlTokenType::End;
    }
    // True when an enclosing construct waits for the current token's kind; the loop that sees it
    // returns without consuming it.
    bool Stopped() const { return stop_[static_cast<size_t>(HtmlTokenKind(Tok()))] > 0; }
    bool CanNest() const { return nesting_ < kMaxNesting; }

    void SkipBlankText() {
        while (Tok().type == HtmlTokenType::Text && IsBlank(Tok().text)) Next();
    }

    // ---- fonts, styles and runs

    const CRunLook& Look() {
        // The cached look is rebuilt only after a change; without an open link its link fields are
        // empty and its number is 0.
        if (lookDirty_) {
            look_.font = fonts_.back();
            look_.style = style_;
            look_.vpos = vpos_;
            look_.link = anchorOpen_ ? anchorTarget_ : std::string();
            look_.frameTarget = anchorOpen_ ? anchorFrame_ : std::string();
            look_.linkNumber = anchorOpen_ ? anchorNumber_ : 0;
            lookDirty_ = false;
        }
        return look_;
    }

    // A change of font, style or link starts a new run in the current paragraph.
    void LookChanged() {
        lookDirty_ = true;
        // The open paragraph is told at once, so text added from now on starts a new run with the
        // new look.
        if (para_) para_->SetRunLook(Look());
    }

    bool PushFont(const CFontSpec& font) {
        // At most kMaxFontLevels fonts above the base. A full stack pushes nothing and returns
        // false, which CloseAnchor and Pre keep so they pop only what they pushed.
        if (static_cast<int>(fonts_.size()) - 1 >= kMaxFontLevels) return false;
        fonts_.push_back(font);
        LookChanged();
        return true;
    }

    void PopFont() {
        // The base font is never popped.
        if (fonts_.size() <= 1) return;
        fonts_.pop_back();
        LookChanged();
    }

    // Brings the stack back to a saved size; ParseTable uses it so fonts opened in one cell do not
    // carry into the next.
    void PopFontsTo(size_t depth) {
        while (fonts_.size() > depth && fonts_.size() > 1) PopFont();
    }

    void SetStyle(int style) {
        style_ = style;
        LookChanged();
    }

    void SetVPos(HtmlVPos vpos) {
        vpos_ = vpos;
        LookChanged();
    }

    // ---- paragraphs

    void FinishParagraph() {
        // The open paragraph joins the list being filled now: the document's, a cell's or a
        // caption's.
        if (para_) doc_.AppendBlock(*list_, std::move(para_));
    }

    template <typename Section>
    Section& StartSection(int align) {
        FinishParagraph();
        auto section = std::make_unique<Section>();
        section->align = align;
        section->indent = listDepth_;
        section->document = &doc_;
        section->SetRunLook(Look());
        Section& ref = *section;
        para_ = std::move(section);
        if (anchorOpen_ && anchorWnd_ && !anchorWnd_->paragraph) anchorWnd_->paragraph = para_.get();
        return ref;
    }

    void StartParagraph(int align) { StartSection<CSection>(align); }

    // Text, images, controls and named anchors need a paragraph; one is opened with the current
    // alignment when none is.
    CSection& EnsureParagraph() {
        if (!para_) StartParagraph(align_);
        return *para_;
    }

    // The look is set before the text, so text after a style or font change begins a new run.
    void AddText(const std::string& text) {
        CSection& p = EnsureParagraph();
        p.SetRunLook(Look());
        p.AddText(text);
    }

    void AppendBlock(std::unique_ptr<CSectionBase> block) { doc_.AppendBlock(*list_, std::move(block)); }

    // Each line is a block of its own, finished at once.
    void AppendPreformatted(const std::string& line) {
        StartSection<CPreformated>(align_).AddText(line);
        FinishParagraph();
    }

    // ---- links

    void CloseAnchor() {
        // Does nothing without an open link.
        if (!anchorOpen_) return;
        anchorOpen_ = false;
        anchorTarget_.clear();
        anchorFrame_.clear();
        anchorWnd_ = nullptr;
        // A link whose font did not fit on the stack has nothing to pop.
        if (anchorPushed_) PopFont();
        anchorPushed_ = false;
        LookChanged();
    }

    // Each HREF first closes any open link, so an empty HREF leaves none open. With REG the target
    // is looked up in the settings' Online section under the REG value, falling back to HREF, and
    // TARGET is not read. Links are numbered from 1 in document order, and the same number goes to
    // their runs, images and UrlWnd.
    void Anchor() {
        for (const CHTMLAttribute& a : Attrs()) {
            if (a.code == HtmlAttr::HREF) {
                CloseAnchor();
                if (a.text.empty()) continue;
                ++anchorCount_;
                std::string target;
                if (const CHTMLAttribute* reg = Attrs().Find(HtmlAttr::REG)) {
                    if (settings_) target = settings_->GetString("Online", reg->text, "");
                    if (target.empty()) target = a.text;
                } else {
                    target = a.text;
                    if (Attrs().Has(HtmlAttr::TARGET)) anchorFrame_ = Attrs().Text(HtmlAttr::TARGET);
                }
                anchorOpen_ = true;
                anchorTarget_ = target;
                anchorNumber_ = anchorCount_;
                CFontSpec font = fonts_.back();
                font.style |= kStyleUnderline;
                font.color = doc_.linkColor;
                lookDirty_ = true;
                anchorPushed_ = PushFont(font);
                // The UrlWnd records the paragraph open now, or none; StartSection fills it in
                // when the next paragraph opens.
                CHTMLUrlWnd& wnd = doc_.AddUrlWnd();
                wnd.target = anchorTarget_;
                wnd.frameTarget = anchorFrame_;
                wnd.linkNumber = anchorNumber_;
                wnd.paragraph = para_.get();
                anchorWnd_ = &wnd;
                LookChanged();
            } else if (a.code == HtmlAttr::NAME && !a.text.empty()) {
                CSection& p = EnsureParagraph();
                doc_.AddAnchor({ToUpper1252(a.text), &p, static_cast<int>(p.Text().size())});
            }
        }
        // One Next for the whole tag, after all its attributes are read.
        Next();
    }

    // ---- the loops

    void BodyLoop() {
        // Block-level tags are handled here; everything else goes through ElementStep. A stopped
        // token ends the loop unconsumed, so the construct waiting for it sees it.
        while (!AtEnd()) {
            if (Stopped()) return;
            const CHTMLToken& t = Tok();
            if (t.type == HtmlTokenType::StartTag) {
                switch (t.tag) {
                    case HtmlTag::TITLE: Title(); continue;
                    case HtmlTag::BODY: Body(); continue;
                    case HtmlTag::HR: Rule(); continue;
                    case HtmlTag::BASE:
                        baseUrl_ = Attrs().Text(HtmlAttr::HREF);
                        baseTarget_ = Attrs().Text(HtmlAttr::TARGET);
                        Next();
                        continue;
                    case HtmlTag::OL: case HtmlTag::UL: case HtmlTag::DIR: case HtmlTag::MENU: case HtmlTag::DL:
                    case HtmlTag::BLOCKQUOTE:
                        // Each list nests one level deeper than the one it is in.
                        ParseList(listDepth_ + 1, t.tag);
                        continue;
                    case HtmlTag::CENTER: case HtmlTag::DIV: Centered(); continue;
                    default: break;
                }
            }
            ElementStep();
        }
    }

    // Handles exactly one token; unknown token types are skipped.
    void ElementStep() {
        const CHTMLToken& t = Tok();
        switch (t.type) {
            case HtmlTokenType::Text: AddText(t.text); Next(); return;
            case HtmlTokenType::StartTag: StartElement(t.tag); return;
            case HtmlTokenType::EndTag: EndElement(t.tag); return;
            default: Next(); return;  // unknown tags and stray characters
        }
    }

    // Style tags set bits instead of pushing, so they do not nest: after B, B and one /B the text
    // is no longer bold.
    void StartElement(HtmlTag tag) {
        switch (tag) {
            case HtmlTag::P: Paragraphs(); return;
            case HtmlTag::B: case HtmlTag::STRONG: SetStyle(style_ | kStyleBold); break;
            case HtmlTag::I: case HtmlTag::EM: case HtmlTag::CITE: case HtmlTag::VAR:
                SetStyle(style_ | kStyleItalic);
                break;
            case HtmlTag::U: SetStyle(style_ | kStyleUnderline); break;
            case HtmlTag::S: case HtmlTag::STRIKE: SetStyle(style_ | kStyleStrikeout); break;
            case HtmlTag::SUB: SetVPos(HtmlVPos::Subscript); break;
            case HtmlTag::SUP: SetVPos(HtmlVPos::Superscript); break;
            case HtmlTag::BR: Break(); return;
            case HtmlTag::H: Heading(); return;
            case HtmlTag::TT: case HtmlTag::CODE: case HtmlTag::KBD: case HtmlTag::SAMP: PushFixed(); break;
            // ADDRESS pushes an italic copy of the current font and opens a new paragraph in it;
            // its end tag pops.
            case HtmlTag::ADDRESS: {
                FinishParagraph();
                CFontSpec font = fonts_.back();
                font.style |= kStyleItalic;
                PushFont(font);
                StartParagraph(align_);
                break;
            }
            case HtmlTag::FONT: Font(false); break;
            case HtmlTag::BASEFONT: Font(true); break;
            case HtmlTag::BIG: case HtmlTag::SMALL: BigSmall(tag == HtmlTag::BIG); break;
            case HtmlTag::A: Anchor(); return;
            case HtmlTag::IMG: Image(); return;
            // The new form takes the controls that follow until /FORM.
            case HtmlTag::FORM: {
                CHTMLForm& form = doc_.AddForm();
                form.method = Attrs().Text(HtmlAttr::METHOD);
                form.action = Attrs().Text(HtmlAttr::ACTION);
                form_ = &form;
                break;
            }
            case HtmlTag::INPUT: case HtmlTag::SELECT: case HtmlTag::TEXTAREA: Control(tag); return;
            case HtmlTag::TABLE: ParseTable(); return;
            case HtmlTag::MAP: ParseMap(); return;
            case HtmlTag::PAGE:
                FinishParagraph();
                AppendBlock(std::make_unique<CPage>());
                break;
            case HtmlTag::SCRIPT: Script(); return;
            case HtmlTag::PRE: Pre(); return;
            default: break;
        }
        // Tags whose case ends in break are consumed here; those that return have read their own
        // tokens.
        Next();
    }

    void EndElement(HtmlTag tag) {
        switch (tag) {
            case HtmlTag::P: Paragraphs(); return;
            case HtmlTag::B: case HtmlTag::STRONG: SetStyle(style_ & ~kStyleBold); break;
            case HtmlTag::I: case HtmlTag::EM: case HtmlTag::CITE: case HtmlTag::VAR:
                SetStyle(style_ & ~kStyleItalic);
                break;
            case HtmlTag::U: SetStyle(style_ & ~kStyleUnderline); break;
            case HtmlTag::S: case HtmlTag::STRIKE: SetStyle(style_ & ~kStyleStrikeout); break;
            case HtmlTag::SUB: case HtmlTag::SUP: SetVPos(HtmlVPos::Normal); break;
            // Only when some font is above the base: the heading paragraph ends, a spacer of this
            // end tag's level follows, and the heading font is popped.
            case HtmlTag::H:
                if (fonts_.size() > 1) {
                    FinishParagraph();
                    AppendBlock(std::make_unique<CHeadingSpace>(Tok().level));
                    PopFont();
                }
                break;
            case HtmlTag::TT: case HtmlTag::CODE: case HtmlTag::KBD: case HtmlTag::SAMP: case HtmlTag::FONT:
            case HtmlTag::BIG: case HtmlTag::SMALL:
                PopFont();
                break;
            case HtmlTag::ADDRESS:
                FinishParagraph();
                PopFont();
                break;
            case HtmlTag::A: CloseAnchor(); break;
            case HtmlTag::FORM: form_ = nullptr; break;
            default: break;
        }
        Next();
    }

    // ---- elements

    void Title() {
        // Collects the text tokens directly after TITLE; the first tag ends it, and /TITLE then
        // goes through ElementStep like any other end tag.
        doc_.title.clear();
        Next();
        while (Tok().type == HtmlTokenType::Text) {
            doc_.title += Tok().text;
            Next();
        }
    }

    // Colours are taken only while no block has been appended, so a later BODY only opens a
    // paragraph. TEXT also recolours the base font, which every font pushed afterwards copies.
    void Body() {
        if (doc_.Blocks().empty()) {
            const CHTMLAttributeList& a = Attrs();
            HtmlColor text = AttrColor(a, HtmlAttr::TEXT, kNoColor);
            if (text != kNoColor) {
                fonts_.front().color = text;
                doc_.textColor = text;
                LookChanged();
            }
            doc_.linkColor = AttrColor(a, HtmlAttr::LINK, doc_.linkColor);
            doc_.bgColor = AttrColor(a, HtmlAttr::BGCOLOR, doc_.bgColor);
            if (a.Has(HtmlAttr::BACKGROUND)) doc_.backgroundImage = a.Text(HtmlAttr::BACKGROUND);
        }
        StartParagraph(align_);
        Next();
    }

    void Rule() {
        FinishParagraph();
        auto rule = std::make_unique<CHorzLine>();
        rule->FromAttributes(Attrs());
        AppendBlock(std::move(rule));
        Next();
    }

    // A run of P start and end tags makes one gap; the last ALIGN of a P start tag in the run
    // aligns the paragraph that follows.
    void Paragraphs() {
        // One spacer for the whole run of P tags. Each P start sets the alignment from its own
        // ALIGN, one without ALIGN going back to align_, so <P ALIGN=right><P> leaves align_.
        // Blank text between the tags is skipped.
        FinishParagraph();
        AppendBlock(std::make_unique<CParagraphSpace>());
        int align = align_;
        for (;;) {
            if (Tok().IsStart(HtmlTag::P)) align = ParseHAlign(Attrs().Text(HtmlAttr::ALIGN), align_);
            Next();
            SkipBlankText();
            if (!Tok().IsTag(HtmlTag::P)) break;
        }
        StartParagraph(align);
    }

    void Break() {
        // BR keeps the open paragraph's alignment. CLEAR=left or right (any case) clears that
        // side, and any other value, an empty one included, clears both.
        int align = para_ ? para_->align : align_;
        int clear = CSection::kClearNone;
        if (const CHTMLAttribute* c = Attrs().Find(HtmlAttr::CLEAR)) {
            if (EqualsNoCase1252(c->text, "left")) clear = CSection::kClearLeft;
            else if (EqualsNoCase1252(c->text, "right")) clear = CSection::kClearRight;
            else clear = CSection::kClearBoth;
        }
        StartParagraph(align);
        para_->clear = clear;
        Next();
    }

    void Heading() {
        // With the font stack full the tag is skipped: no spacer, font or paragraph.
        if (static_cast<int>(fonts_.size()) - 1 < kMaxFontLevels) {
            int level = Tok().level;
            FinishParagraph();
            CFontSpec font = fonts_.back();
            font.points = kHeadingPoints[level];
            if (level > 0) font.style |= kStyleBold;
            else font.style &= ~kStyleBold;
            PushFont(font);
            AppendBlock(std::make_unique<CHeadingSpace>(level));
            StartParagraph(ParseHAlign(Attrs().Text(HtmlAttr::ALIGN), align_));
        }
        Next();
    }

    void PushFixed() {
        CFontSpec font = fonts_.back();
        font.face = doc_.fixedFace;
        font.points = 10;
        font.fixedPitch = true;
        PushFont(font);
    }

    // SIZE with a leading + or - is relative to the BASEFONT size; the result is clamped to 1..7
    // and looked up in the table of the current pitch. With base 3, SIZE=+2 gives 5, so 18 points
    // proportional or 15 fixed, and SIZE=+9 gives 12, clamped to 7. The sum is taken in long long
    // so a huge number cannot overflow.
    void Font(bool baseFont) {
        const CHTMLAttributeList& a = Attrs();
        CFontSpec font = fonts_.back();
        bool given = false;
        if (const CHTMLAttribute* s = a.Find(HtmlAttr::SIZE)) {
            bool relative = !s->text.empty() && (s->text[0] == '+' || s->text[0] == '-');
            long long size = relative ? static_cast<long long>(baseSize_) + s->number : s->number;
            int clamped = static_cast<int>(size < 1 ? 1 : size > 7 ? 7 : size);
            font.points = (font.fixedPitch ? kFixedPoints : kProportionalPoints)[clamped - 1];
            // BASEFONT also sets the size later relative sizes start from.
            if (baseFont) baseSize_ = clamped;
            given = true;
        }
        if (baseFont) {
            // BASEFONT pushes a font only before any block exists in the top-level list, and never
            // takes COLOR or FACE.
            if (given && list_ == &doc_.Blocks() && doc_.Blocks().empty()) PushFont(font);
            return;
        }
        if (const CHTMLAttribute* c = a.Find(HtmlAttr::COLOR)) {
            HtmlColor color = ParseHtmlColor(c->text);
            // An unreadable colour keeps the old one but still counts as given, so a font is
            // pushed and the matching /FONT pops it.
            if (color != kNoColor) font.color = color;
            given = true;
        }
        if (const CHTMLAttribute* f = a.Find(HtmlAttr::FACE)) {
            // Only the first name of a comma list is used, trimmed; an empty one keeps the face.
            std::string face = Trim(f->text.substr(0, f->text.find(',')));
            if (!face.empty()) font.face = face;
            given = true;
        }
        if (given) PushFont(font);
    }

    void BigSmall(bool bigger) {
        // Steps to the neighbouring size in the current pitch's table. A size not in the table, or
        // BIG at 36 and SMALL at 8 points, pushes nothing; 12 points proportional (index 2) with
        // BIG becomes 14.
        CFontSpec font = fonts_.back();
        const int* table = font.fixedPitch ? kFixedPoints : kProportionalPoints;
        int index = -1;
        for (int i = 0; i < 7; ++i)
            if (table[i] == font.points) index = i;
        if (index < 0) return;
        if (bigger && index <= 5) font.points = table[index + 1];
        else if (!bigger && index >= 1) font.points = table[index - 1];
        else return;
        PushFont(font);
    }

    void Image() {
        // The image carries the open link's target, frame and number, and goes inline in the
        // current look.
        CSection& p = EnsureParagraph();
        auto image = std::make_unique<CHTMLImage>();
        image->FromAttributes(Attrs());
        const CRunLook& look = Look();
        image->link = look.link;
        image->frameTarget = look.frameTarget;
        image->linkNumber = look.linkNumber;
        p.SetRunLook(look);
        p.AddImage(std::move(image));
        Next();
    }

    void Control(HtmlTag tag) {
        CSection& p = EnsureParagraph();
        // A control outside any FORM gets an implicit form, which stays current for later controls
        // until a /FORM.
        if (!form_) {
            form_ = &doc_.AddForm();
            form_->implicit = true;
        }
        // The form owns the control; the paragraph only points to it, and control.paragraph is set
        // only when the paragraph accepted it.
        auto owned = std::make_unique<CHTMLControlTag>();
        CHTMLControlTag& control = *owned;
        control.tag = tag;
        control.attributes = Attrs();
        control.form = form_;
        form_->controls.push_back(std::move(owned));
        if (tag == HtmlTag::INPUT) control.type = ToLower1252(Trim(Attrs().Text(HtmlAttr::TYPE)));
        p.SetRunLook(Look());
        // Hidden inputs are never placed; image inputs go in as images that point back to their
        // control.
        if (tag == HtmlTag::INPUT && control.type == "hidden") {
            // kept by its form only
        } else if (tag == HtmlTag::INPUT && control.type == "image") {
            auto image = std::make_unique<CHTMLImage>();
            image->FromAttributes(control.attributes);
            image->control = &control;
            if (p.AddImage(std::move(image))) control.paragraph = &p;
        } else if (p.AddControl(&control)) {
            control.paragraph = &p;
        }
        // Options reads through /SELECT itself, so no Next here.
        if (tag == HtmlTag::SELECT) {
            Options(control);
            return;
        }
        if (tag == HtmlTag::TEXTAREA) TextAreaText(control);
        Next();
    }

    void Options(CHTMLControlTag& control) {
        // An option's text is every text token up to the next OPTION, /OPTION or /SELECT, trimmed;
        // options whose text is blank are dropped. Other tags inside are skipped, and a stopped
        // token ends the list unconsumed.
        bool inOption = false;
        std::string text;
        std::string value;
        bool selected = false;
        auto flush = [&] {
            if (!inOption) return;
            inOption = false;
            std::string trimmed = Trim(text);
            if (!trimmed.empty()) control.options.push_back({trimmed, value, selected});
        };
        Next();
        while (!AtEnd()) {
            const CHTMLToken& t = Tok();
            if (t.IsEnd(HtmlTag::SELECT)) {
                Next();
                break;
            }
            if (t.IsStart(HtmlTag::OPTION)) {
                flush();
                inOption = true;
                text.clear();
                value = Attrs().Text(HtmlAttr::VALUE);
                selected = Attrs().Has(HtmlAttr::SELECTED);
            } else if (t.IsEnd(HtmlTag::OPTION)) {
                flush();
            } else if (Stopped()) {
                break;
            } else if (t.type == HtmlTokenType::Text && inOption) {
                text += t.text;
            }
            Next();
        }
        flush();
    }

    // Raw text up to "</textarea" in lower case; each line break ends a line.
    void TextAreaText(CHTMLControlTag& control) {
        // Characters are read directly. After '<' a word is collected up to a space, line break or
        // '>', which is left unread; any word but "</textarea" goes back into the line, so "<b>"
        // gives "<b" and then '>' is read next. A last line without a break is kept.
        std::string line;
        for (;;) {
            int c = tz_.GetChar();
            if (c == kHtmlEof) break;
            if (c == kHtmlLineBreak) {
                control.lines.push_back(line);
                line.clear();
                continue;
            }
            if (c != '<') {
                line += static_cast<char>(c);
                continue;
            }
            std::string word = "<";
            for (int d = tz_.PeekChar(); d != ' ' && d != kHtmlLineBreak && d != '>' && d != kHtmlEof; d = tz_.PeekChar())
                word += static_cast<char>(tz_.GetChar());
            if (word == "</textarea") {
                // The rest of the end tag, up to '>', is skipped.
                for (int d = tz_.GetChar(); d != '>' && d != kHtmlEof; d = tz_.GetChar()) {
                }
                break;
            }
            line += word;
        }
        if (!line.empty()) control.lines.push_back(line);
    }

    void Script() {
        // The tokenizer is in script mode while raw characters are read, and line breaks become
        // CRLF. After '<' up to 7 letters or slashes are taken; only "/SCRIPT" in any case
        // directly followed by '>' ends the script, so "</script >" does not. Other words go back
        // into the text, which is handed with LANGUAGE to the document's scriptHandler when one is
        // set.
        std::string language = Attrs().Text(HtmlAttr::LANGUAGE);
        std::string text;
        text.reserve(10240);
        tz_.SetScriptMode(true);
        for (;;) {
            int c = tz_.GetChar();
            if (c == kHtmlEof) break;
            if (c == kHtmlLineBreak) {
                text += "\r\n";
                continue;
            }
            if (c != '<') {
                text += static_cast<char>(c);
                continue;
            }
            std::string word;
            for (int d = tz_.PeekChar(); word.size() < 7 && (d == '/' || (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'));
                 d = tz_.PeekChar())
                word += static_cast<char>(tz_.GetChar());
            if (EqualsNoCase1252(word, "/SCRIPT") && tz_.PeekChar() == '>') {
                tz_.GetChar();
                break;
            }
            text += '<';
            text += word;
        }
        tz_.SetScriptMode(false);
        if (doc_.scriptHandler) doc_.scriptHandler(language, text);
        Next();
    }

    // Characters as read, one block per line, up to "</PRE>" in any case.
    void Pre() {
        // "</PRE>" is matched against the line's end as each character arrives, so it ends the
        // text even in mid-line and the text before it on that line is kept. pushed makes sure
        // only a font this call pushed is popped.
        FinishParagraph();
        CFontSpec font = fonts_.back();
        font.face = doc_.fixedFace;
        font.points = 10;
        font.fixedPitch = true;
        bool pushed = PushFont(font);
        preformatted_ = true;
        StartSection<CPreformated>(align_);
        std::string line;
        for (;;) {
            int c = tz_.GetChar();
            if (c == kHtmlEof) break;
            if (c == kHtmlLineBreak) {
                para_->AddText(line);
                line.clear();
                StartSection<CPreformated>(align_);
                continue;
            }
            line += static_cast<char>(c);
            if (line.size() >= 6 && EqualsNoCase1252(std::string_view(line).substr(line.size() - 6), "</PRE>")) {
                line.resize(line.size() - 6);
                break;
            }
        }
        para_->AddText(line);
        FinishParagraph();
        preformatted_ = false;
        if (pushed) PopFont();
        Next();
    }

    // CENTER and DIV: the content is read by a nested body loop that ends at the matching end tag.
    void Centered() {
        // Beyond the nesting limit the start tag is dropped and the content flows into the
        // surrounding paragraphs.
        HtmlTag tag = Tok().tag;
        if (!CanNest()) {
            Next();
            return;
        }
        NestScope nest(nesting_);
        FinishParagraph();
        int saved = align_;
        // CENTER always centres; DIV takes its ALIGN, defaulting to the alignment in force.
        align_ = tag == HtmlTag::CENTER ? kAlignCenter : ParseHAlign(Attrs().Text(HtmlAttr::ALIGN), align_);
        StartParagraph(align_);
        Next();
        {
            // The nested loop returns at this tag's end kind or at any kind an enclosing construct
            // waits for; only the matching end tag is consumed below.
            StopScope stop(stop_, {HtmlEndKind(tag)});
            BodyLoop();
        }
        FinishParagraph();
        align_ = saved;
        StartParagraph(align_);
        if (Tok().IsEnd(tag)) Next();
    }

    // OL uses START only when it is not negative and the first character of TYPE as its numbering;
    // UL with PLAIN hides bullets. Items take the list depth as their indent.
    void ParseList(int depth, HtmlTag kind) {
        if (!CanNest()) {
            Next();
            return;
        }
        NestScope nest(nesting_);
        FinishParagraph();
        int number = 1;
        char numbering = '1';
        bool plain = false;
        if (kind == HtmlTag::OL) {
            if (Attrs().Has(HtmlAttr::START) && Attrs().Number(HtmlAttr::START) >= 0)
                number = Attrs().Number(HtmlAttr::START);
            const std::string& type = Attrs().Text(HtmlAttr::TYPE);
            if (!type.empty()) numbering = type[0];
        } else if (kind == HtmlTag::UL) {
            plain = Attrs().Has(HtmlAttr::PLAIN);
        }
        int savedDepth = listDepth_;
        listDepth_ = depth;
        Next();
        // List end kinds go into the stop set so a CENTER or DIV body loop inside the list returns
        // at them; the list loop itself tests IsListEnd before Stopped, so the innermost list
        // consumes any list end tag: in <UL><OL>x</UL> the OL loop takes /UL.
        StopScope stop(stop_, {HtmlEndKind(HtmlTag::OL), HtmlEndKind(HtmlTag::UL), HtmlEndKind(HtmlTag::DIR),
                               HtmlEndKind(HtmlTag::MENU), HtmlEndKind(HtmlTag::DL),
                               HtmlEndKind(HtmlTag::BLOCKQUOTE)});
        while (!AtEnd()) {
            const CHTMLToken& t = Tok();
            if (IsListEnd(t)) {
                Next();
                break;
            }
            if (Stopped()) break;
            if (t.type == HtmlTokenType::StartTag) {
                switch (t.tag) {
                    case HtmlTag::LI: {
                        if (kind == HtmlTag::OL) {
                            auto& item = StartSection<COListItem>(align_);
                            item.number = number;
                            item.numbering = numbering;
                            // Stops counting at INT32_MAX so the increment cannot overflow.
                            if (number < INT32_MAX) ++number;
                        } else {
                            StartSection<CUListItem>(align_).noBullet = plain;
                        }
                        Next();
                        SkipBlankText();
                        // A P right after LI is swallowed so the item has no gap before its text.
                        if (Tok().IsStart(HtmlTag::P)) Next();
                        continue;
                    }
                    case HtmlTag::DT: case HtmlTag::DD: {
                        auto& item = StartSection<CDListItem>(align_);
                        // A DT sits one level out from the DD items.
                        if (t.tag == HtmlTag::DT) item.indent = depth - 1;
                        Next();
                        continue;
                    }
                    case HtmlTag::OL: case HtmlTag::UL: case HtmlTag::DIR: case HtmlTag::MENU: case HtmlTag::DL:
                    case HtmlTag::BLOCKQUOTE:
                        ParseList(depth + 1, t.tag);
                        continue;
                    case HtmlTag::HR: Rule(); continue;
                    case HtmlTag::CENTER: case HtmlTag::DIV: Centered(); continue;
                    default: break;
                }
            }
            ElementStep();
        }
        FinishParagraph();
        listDepth_ = savedDepth;
    }

    void ParseTable() {
        // Cell and caption content is read by BodyLoop into the cell's or caption's own block
        // list. The table is appended to the enclosing list only after its end, so paragraphs
        // built from text between cells come before it.
        if (!CanNest()) {
            Next();
            return;
        }
        NestScope nest(nesting_);
        FinishParagraph();
        CBlockList* enclosing = list_;
        auto table = std::make_unique<CHTMLTable>();
        table->FromAttributes(Attrs(), align_);
        table->document = &doc_;
        // The table's font depth, style, alignment and list depth, restored at every cell and at
        // the end.
        const size_t fontDepth = fonts_.size();
        const int style0 = style_;
        const int align0 = align_;
        const int depth0 = listDepth_;
        CHTMLTableRow* row = nullptr;
        Next();
        // The nine cell, row, caption and table tokens are stopped, so a cell's BodyLoop returns
        // at the next cell boundary without consuming it.
        StopScope stop(stop_, {HtmlEndKind(HtmlTag::TABLE), HtmlStartKind(HtmlTag::TD), HtmlEndKind(HtmlTag::TD),
                               HtmlStartKind(HtmlTag::TH), HtmlEndKind(HtmlTag::TH), HtmlStartKind(HtmlTag::TR),
                               HtmlEndKind(HtmlTag::TR), HtmlStartKind(HtmlTag::CAPTION),
                               HtmlEndKind(HtmlTag::CAPTION)});
        // Every cell and the caption start from the table's own style and fonts.
        auto resetState = [&] {
            CloseAnchor();
            PopFontsTo(fontDepth);
            SetStyle(style0);
            FinishParagraph();
        };
        // Reads a cell's or the caption's content into its own block list.
        auto readContent = [&](CBlockList& blocks) {
            // Content of a cell starts at list depth 0; afterwards the list, depth and the table's
            // alignment come back.
            list_ = &blocks;
            listDepth_ = 0;
            BodyLoop();
            FinishParagraph();
            list_ = enclosing;
            listDepth_ = depth0;
            align_ = align0;
        };
        auto openRow = [&](bool withAttributes) {
            // Rows opened by a cell without a TR get no attributes.
            auto r = std::make_unique<CHTMLTableRow>();
            if (withAttributes) {
                r->halign = ParseHAlign(Attrs().Text(HtmlAttr::ALIGN), kAlignNone);
                r->valign = ParseVAlign(Attrs().Text(HtmlAttr::VALIGN), -1);
                r->bgColor = AttrColor(Attrs(), HtmlAttr::BGCOLOR, kNoColor);
            }
            row = r.get();
            table->rows.push_back(std::move(r));
        };
        while (!AtEnd()) {
            const CHTMLToken& t = Tok();
            if (t.IsStart(HtmlTag::TD) || t.IsStart(HtmlTag::TH)) {
                bool header = t.tag == HtmlTag::TH;
                resetState();
                // A cell before any TR, or after a /TR or caption, opens a row of its own.
                if (!row) openRow(false);
                // TH forces bold and TD forces it off, even inside bold text around the table.
                SetStyle(header ? (style_ | kStyleBold) : (style_ & ~kStyleBold));
                auto cell = std::make_unique<CHTMLTableCell>();
                const CHTMLAttributeList& a = Attrs();
                cell->header = header;
                // Alignment defaults to the row's ALIGN, else centre for headers and left for
                // data; vertical alignment to the row's, else middle.
                int defaultAlign = row->halign != kAlignNone ? row->halign : header ? kAlignCenter : kAlignLeft;
                cell->halign = ParseHAlign(a.Text(HtmlAttr::ALIGN), defaultAlign);
                cell->valign = ParseVAlign(a.Text(HtmlAttr::VALIGN), row->valign >= 0 ? row->valign : kVAlignMiddle);
                // Spans are stored only above 1.
                if (a.Number(HtmlAttr::COLSPAN) > 1) cell->colSpan = a.Number(HtmlAttr::COLSPAN);
                if (a.Number(HtmlAttr::ROWSPAN) > 1) cell->rowSpan = a.Number(HtmlAttr::ROWSPAN);
                cell->cellWidth = AttrLength(a, HtmlAttr::WIDTH);
                cell->cellHeight = a.Number(HtmlAttr::HEIGHT);
                cell->bgColor = AttrColor(a, HtmlAttr::BGCOLOR, kNoColor);
                CBlockList& blocks = cell->blocks;
                align_ = cell->halign;
                row->cells.push_back(std::move(cell));
                Next();
                SkipBlankText();
                // A P right after the cell start sets the cell's paragraph alignment and is
                // swallowed, so there is no gap.
                if (Tok().IsStart(HtmlTag::P)) {
                    align_ = ParseHAlign(Attrs().Text(HtmlAttr::ALIGN), align_);
                    Next();
                }
                readContent(blocks);
                continue;
            }
            if (t.IsStart(HtmlTag::CAPTION)) {
                resetState();
                // A caption ends the current row; the next cell opens a new one.
                row = nullptr;
                table->captionBottom = EqualsNoCase1252(Attrs().Text(HtmlAttr::ALIGN), "bottom");
                Next();
                align_ = kAlignCenter;
                readContent(table->caption);
                if (Tok().IsEnd(HtmlTag::CAPTION)) Next();
                continue;
            }
            if (t.IsStart(HtmlTag::TR)) {
                FinishParagraph();
                openRow(true);
                Next();
                continue;
            }
            if (t.IsEnd(HtmlTag::TR)) {
                row = nullptr;
                Next();
                continue;
            }
            // Stray end tags between cells are ignored.
            if (t.IsEnd(HtmlTag::TD) || t.IsEnd(HtmlTag::TH) || t.IsEnd(HtmlTag::CAPTION)) {
                Next();
                continue;
            }
            if (t.IsEnd(HtmlTag::TABLE)) {
                Next();
                break;
            }
            if (Stopped()) break;
            if (t.type == HtmlTokenType::Text) {
                // Text between cells belongs to the enclosing list, before the table.
                if (!IsBlank(t.text)) AddText(t.text);
                Next();
                continue;
            }
            // FORM tags between cells still open and close forms.
            if (t.IsTag(HtmlTag::FORM)) {
                ElementStep();
                continue;
            }
            // Any other token between cells is dropped.
            Next();
        }
        // Restores the state the table started with, whether it ended at /TABLE, at a stopped
        // token or at the end of input.
        CloseAnchor();
        PopFontsTo(fontDepth);
        FinishParagraph();
        doc_.AppendBlock(*enclosing, std::move(table));
        SetStyle(style0);
        align_ = align0;
    }

    void ParseMap() {
        // AREA tags are kept when FromAttributes accepts them, each with the number of the last
        // link opened so far. The map is registered with a UrlWnd only at /MAP, with the open
        // paragraph; a stopped token or the end of input discards it.
        auto map = std::make_unique<CHTMLImageMap>();
        map->name = ToUpper1252(Attrs().Text(HtmlAttr::NAME));
        Next();
        while (!AtEnd()) {
            const CHTMLToken& t = Tok();
            if (t.IsEnd(HtmlTag::MAP)) {
                CHTMLUrlWnd& wnd = doc_.AddUrlWnd();
                wnd.map = map.get();
                wnd.linkNumber = anchorCount_;
                wnd.paragraph = para_.get();
                doc_.AddMap(std::move(map));
                Next();
                return;
            }
            if (Stopped()) return;
            if (t.IsStart(HtmlTag::AREA)) {
                CHTMLMapArea area;
                if (area.FromAttributes(Attrs())) {
                    area.linkNumber = anchorCount_;
                    map->areas.push_back(std::move(area));
                }
            }
            Next();
        }
        // A map without its end tag is dropped.
    }

    CHTMLDocument& doc_;
    const Settings* settings_;
    CHTMLTokenizer& tz_;
    const CHTMLToken* tok_;

    CBlockList* list_;
    // The open paragraph, in no list until FinishParagraph.
    std::unique_ptr<CSection> para_;
    std::vector<CFontSpec> fonts_;  // the base font first
    int style_ = 0;
    HtmlVPos vpos_ = HtmlVPos::Normal;
    int align_ = kAlignLeft;
    // BASEFONT size 1..7, the start of relative SIZE values.
    int baseSize_ = 3;
    // Current list depth; new sections take it as their indent.
    int listDepth_ = 0;

    bool anchorOpen_ = false;
    // Whether the open link pushed its underlined font.
    bool anchorPushed_ = false;
    std::string anchorTarget_;
    std::string anchorFrame_;
    int anchorNumber_ = 0;
    // Links seen so far; the number of the most recent one.
    int anchorCount_ = 0;
    CHTMLUrlWnd* anchorWnd_ = nullptr;

    std::string baseUrl_;
    std::string baseTarget_;
    CHTMLForm* form_ = nullptr;
    bool preformatted_ = false;

    // Per token kind, how many enclosing constructs wait for it.
    std::array<int, kHtmlTokenKinds> stop_{};
    int nesting_ = 0;
    bool bodyEnded_ = false;

    CRunLook look_;
    // Starts dirty so the first Look builds the cache.
    bool lookDirty_ = true;
};

CHTMLParser::CHTMLParser(Ui* ui, const Settings* settings) : ui_(ui), settings_(settings) {}
CHTMLParser::~CHTMLParser() = default;

// Keeps the message as the last error and, when a Ui is given, shows it as a warning.
void CHTMLParser::Report(const std::string& message) {
    lastError_ = message;
    if (ui_) ui_->MessageBox(message, "Tolvar 2003", MsgButtons::Ok, MsgIcon::Warning);
}

template <typename Setup>
bool CHTMLParser::Parse(CHTMLDocument& document, CHTMLWnd* owner, bool plain, Setup setup) {
    lastError_.clear();
    document.owner = owner;
    try {
        CHTMLTokenizer tokenizer;
        setup(tokenizer);
        Run run(document, settings_, tokenizer);
        if (plain) run.ParsePlain();
        else run.ParseBody();
        return true;
    } catch (const CHTMLException& e) {
        Report(e.Message());
    } catch (const std::bad_alloc&) {
        Report("Out of memory.");
    } catch (const std::exception& e) {
        Report(e.what());
    }
    document.DropDanglingReferences();
    return false;
}

bool CHTMLParser::ReadFile(const std::string& path, std::vector<char>& bytes) {
    std::vector<uint8_t> raw;
    // errno is cleared first, so a failure that does not set it is reported without a reason.
    errno = 0;
    if (!ReadWholeFile(path, raw)) {
        int error = errno;
        lastError_.clear();
        // A missing file or directory in the path gets a plain message; other errors name the
        // cause.
        if (error == ENOENT || error == ENOTDIR) Report(path + " was not found.");
        else Report("Cannot open " + path + (error ? std::string(": ") + std::strerror(error) : std::string()) + ".");
        return false;
    }
    bytes.assign(raw.begin(), raw.end());
    return true;
}

bool CHTMLParser::ParseMemory(const char* data, size_t size, CHTMLDocument& document, CHTMLWnd* owner) {
    // The data is only read during this call, so the caller's buffer need live only until it
    // returns.
    return Parse(document, owner, false, [&](CHTMLTokenizer& t) { t.SetMemory(data, size); });
}

bool CHTMLParser::ParseFile(const std::string& path, CHTMLDocument& document, CHTMLWnd* owner) {
    std::vector<char> bytes;
    if (!ReadFile(path, bytes)) return false;
    // bytes lives until Parse returns, which covers the whole parse.
    return Parse(document, owner, false, [&](CHTMLTokenizer& t) { t.SetMemory(bytes.data(), bytes.size()); });
}

bool CHTMLParser::ParseLines(const std::vector<std::string>& lines, CHTMLDocument& document, CHTMLWnd* owner) {
    return Parse(document, owner, false, [&](CHTMLTokenizer& t) { t.SetLines(&lines); });
}

bool CHTMLParser::ParseStream(std::istream& stream, CHTMLDocument& document, CHTMLWnd* owner) {
    return Parse(document, owner, false, [&](CHTMLTokenizer& t) { t.SetStream(&stream); });
}

bool CHTMLParser::ParsePlainFile(const std::string& path, CHTMLDocument& document, CHTMLWnd* owner) {
    std::vector<char> bytes;
    if (!ReadFile(path, bytes)) return false;
    return Parse(document, owner, true, [&](CHTMLTokenizer& t) { t.SetMemory(bytes.data(), bytes.size()); });
}

bool CHTMLParser::ParsePlainLines(const std::vector<std::string>& lines, CHTMLDocument& document,
                                  CHTMLWnd* owner) {
    return Parse(document, owner, true, [&](CHTMLTokenizer& t) { t.SetLines(&lines); });
}

}  // namespace tolvar
