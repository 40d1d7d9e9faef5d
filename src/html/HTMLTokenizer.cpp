/*
 * Turns HTML source into a stream of tokens: tags with heading level and attributes, runs of text,
 * decoded entities, stray characters and an end marker. Bytes come from a memory buffer, a vector
 * of lines or an input stream through Refill. NormRead folds line breaks and tabs, NormPeek and
 * NormDrop keep up to eight normalized characters of lookahead in a ring, and PeekSlow skips
 * comments before Next dispatches to ReadText, ReadTag or ReadEntity. Each SetMemory, SetLines or
 * SetStream call resets all state and picks the input. Next reuses its token and attribute list,
 * so what it returns is overwritten by the following call, and an unterminated comment throws
 * CHTMLException.
 */
#include "html/HTMLTokenizer.h"

#include <algorithm>
#include <utility>

#include "html/HTMLException.h"

namespace tolvar {

namespace {

// Index i names HtmlTag value i, as LookupTag casts the index to the enum; HtmlTagHasEndForm
// treats the names before LI as tags with a closing form.
constexpr const char* kTagNames[kHtmlTagCount] = {
    "HTML", "TITLE", "BODY", "HEAD", "B", "I", "H", "EM", "STRONG", "U", "CITE", "VAR", "TT", "CODE", "KBD",
    "SAMP", "OL", "UL", "DIR", "MENU", "DL", "A", "ADDRESS", "BLOCKQUOTE", "PRE", "CENTER", "TABLE", "TD",
    "TH", "CAPTION", "FORM", "TEXTAREA", "SELECT", "OPTION", "FONT", "SUB", "SUP", "BIG", "SMALL", "P",
    "MAP", "FRAMESET", "NOFRAMES", "SCRIPT", "DIV", "S", "STRIKE", "TR",
    "LI", "BR", "HR", "DD", "DT", "IMG", "BASE", "BUTTON", "INPUT", "SELECTED", "BASEFONT", "AREA", "FRAME",
    "PAGE"};

// ISO Latin-1 names for the characters 160 to 255, in order.
constexpr const char* kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// ASCII-only upper-casing; any other value passes through unchanged.
char Upper(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }
// Counts kHtmlLineBreak as ordinary, so Next does not turn a normalized break into a Stray token.
bool IsControl(int c) { return (c < 32 || c == 127) && c != kHtmlLineBreak; }

// Binary search over a sorted copy of kTagNames, built once on the first call; a name not in the
// table gives HtmlTag::Count. The comparison is case-sensitive, so callers pass the name already
// upper-cased.
HtmlTag LookupTag(std::string_view upperName) {
    using Entry = std::pair<std::string_view, HtmlTag>;
    static const auto sorted = [] {
        std::array<Entry, kHtmlTagCount> table{};
        for (int i = 0; i < kHtmlTagCount; ++i) table[static_cast<size_t>(i)] = {kTagNames[i], static_cast<HtmlTag>(i)};
        std::sort(table.begin(), table.end());
        return table;
    }();
    auto it = std::lower_bound(sorted.begin(), sorted.end(), upperName,
                               [](const Entry& e, std::string_view n) { return e.first < n; });
    return it != sorted.end() && it->first == upperName ? it->second : HtmlTag::Count;
}

// Tags whose attributes anyone reads; every other tag's attributes are read and dropped.
bool KeepsAttributes(HtmlTag tag) {
    switch (tag) {
        case HtmlTag::IMG: case HtmlTag::BASE: case HtmlTag::A: case HtmlTag::BODY: case HtmlTag::TD:
        case HtmlTag::TH: case HtmlTag::TR: case HtmlTag::TABLE: case HtmlTag::CAPTION: case HtmlTag::OL:
        case HtmlTag::UL: case HtmlTag::INPUT: case HtmlTag::FORM: case HtmlTag::TEXTAREA:
        case HtmlTag::SELECT: case HtmlTag::OPTION: case HtmlTag::P: case HtmlTag::FONT:
        case HtmlTag::BASEFONT: case HtmlTag::BR: case HtmlTag::H: case HtmlTag::MAP: case HtmlTag::AREA:
        case HtmlTag::HR: case HtmlTag::FRAME: case HtmlTag::FRAMESET: case HtmlTag::SCRIPT:
        case HtmlTag::DIV:
            return true;
        default:
            return false;
    }
}

// Strips only ' ' characters from both ends, e.g. "  40 " gives "40"; a string of nothing but
// spaces gives an empty string.
std::string TrimSpaces(const std::string& text) {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

}  // namespace

// Out-of-range values such as HtmlTag::Count give "?".
const char* HtmlTagName(HtmlTag tag) {
    int i = static_cast<int>(tag);
    return i < kHtmlTagCount ? kTagNames[i] : "?";
}

// Relies on the enum order: HTML through TR take a closing tag, while LI and everything after it
// (BR, IMG, INPUT, ...) do not, so ReadTag turns "</br>" into an Unknown token.
bool HtmlTagHasEndForm(HtmlTag tag) { return tag < HtmlTag::LI; }

// Maps a token to one dense integer: tag tokens go through HtmlStartKind and HtmlEndKind, and with
// N = kHtmlTagCount the other types take 2N to 2N+4, End landing on 2N+4.
int HtmlTokenKind(const CHTMLToken& token) {
    switch (token.type) {
        case HtmlTokenType::StartTag: return HtmlStartKind(token.tag);
        case HtmlTokenType::EndTag: return HtmlEndKind(token.tag);
        case HtmlTokenType::Unknown: return kHtmlTagCount * 2;
        case HtmlTokenType::Text: return kHtmlTagCount * 2 + 1;
        case HtmlTokenType::Stray: return kHtmlTagCount * 2 + 2;
        case HtmlTokenType::LineBreak: return kHtmlTagCount * 2 + 3;
        case HtmlTokenType::End: break;
    }
    return kHtmlTagCount * 2 + 4;
}

// Case-sensitive: "Eacute" gives 201 and "eacute" 233; a name not found gives -1.
int LookupHtmlEntity(std::string_view name) {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "trade") return 153;
    // Index i of kLatin1Entities stands for code 160 + i, e.g. "copy" at index 9 gives 169.
    for (int i = 0; i < 96; ++i)
        if (name == kLatin1Entities[i]) return 160 + i;
    return -1;
}

// Room for the 150-character cap that ReadTag and ReadAttributes put on names.
CHTMLTokenizer::CHTMLTokenizer() { nameBuf_.reserve(160); }

// Returns every field to its start state, including the pushed-back byte, the lookahead ring and
// the current token; each Set method calls it first.
void CHTMLTokenizer::Reset() {
    source_ = Source::None;
    data_ = nullptr;
    size_ = pos_ = 0;
    lines_ = nullptr;
    line_ = 0;
    lineBreakDue_ = false;
    stream_ = nullptr;
    lastBlockShort_ = false;
    eof_ = false;
    rawAhead_ = -1;
    qHead_ = qCount_ = 0;
    scriptMode_ = false;
    peekReady_ = false;
    token_ = {};
    attrs_.Clear();
}

void CHTMLTokenizer::SetMemory(const char* data, size_t size) {
    Reset();
    source_ = Source::Memory;
    data_ = reinterpret_cast<const unsigned char*>(data);
    // A null buffer counts as empty whatever size is passed; the whole input is already in data_,
    // so Refill only reports the end for this source.
    size_ = data ? size : 0;
}

void CHTMLTokenizer::SetLines(const std::vector<std::string>* lines) {
    Reset();
    source_ = Source::Lines;
    lines_ = lines;
}

void CHTMLTokenizer::SetStream(std::istream* stream) {
    Reset();
    source_ = Source::Stream;
    stream_ = stream;
}

// Loads the next chunk of input into data_, size_ and pos_ and returns its first byte through
// RawByte, or sets eof_ and returns kHtmlEof. The loop repeats only for an empty line.
int CHTMLTokenizer::Refill() {
    for (;;) {
        switch (source_) {
            // Each line yields its bytes followed by one '\n', so lines {"ab", ""} give 'a', 'b',
            // '\n', '\n' and then the end.
            case Source::Lines:
                if (lineBreakDue_) {
                    lineBreakDue_ = false;
                    return '\n';
                }
                if (lines_ && line_ < lines_->size()) {
                    const std::string& line = (*lines_)[line_++];
                    data_ = reinterpret_cast<const unsigned char*>(line.data());
                    size_ = line.size();
                    pos_ = 0;
                    lineBreakDue_ = true;
                    if (size_ > 0) return RawByte();
                    // An empty line has no bytes; looping back returns its '\n' at once.
                    continue;
                }
                break;
            case Source::Stream:
                if (stream_ && !lastBlockShort_) {
                    stream_->read(block_.data(), static_cast<std::streamsize>(block_.size()));
                    auto got = static_cast<size_t>(std::max<std::streamsize>(stream_->gcount(), 0));
                    // A short read marks the stream finished so it is not read again; if the final
                    // block was exactly full, the next read gets zero bytes and falls through to
                    // the end.
                    lastBlockShort_ = got < block_.size();
                    data_ = reinterpret_cast<const unsigned char*>(block_.data());
                    size_ = got;
                    pos_ = 0;
                    if (size_ > 0) return RawByte();
                }
                break;
            case Source::Memory:
            case Source::None:
                break;
        }
        eof_ = true;
        return kHtmlEof;
    }
}

// Returns one character with line breaks folded into kHtmlLineBreak and tabs turned into spaces,
// taking the byte pushed back in rawAhead_ first.
int CHTMLTokenizer::NormRead() {
    int c;
    if (rawAhead_ >= 0) {
        c = rawAhead_;
        rawAhead_ = -1;
    } else {
        c = RawByte();
    }
    if (c == '\r' || c == '\n') {
        // CR LF, LF CR, and a lone CR or LF are one line break.
        int n = RawByte();
        // A second break character of the other kind is swallowed; anything else, including a
        // repeat of the same kind, is pushed back. So "\r\n" is one break, while "\n\n" and "\r\r"
        // are two.
        if (!((n == '\r' || n == '\n') && n != c)) rawAhead_ = n;
        return kHtmlLineBreak;
    }
    if (c == '\t') return ' ';
    return c;
}

// Fills the eight-slot ring (index masked with 7) up to position ahead and returns that character
// without consuming it; ahead must stay below 8, and callers here look at most 3 ahead.
int CHTMLTokenizer::NormPeek(int ahead) {
    while (qCount_ <= ahead) {
        queue_[static_cast<size_t>((qHead_ + qCount_) & 7)] = NormRead();
        ++qCount_;
    }
    return queue_[static_cast<size_t>((qHead_ + ahead) & 7)];
}

// Buffers count characters before dropping them, so dropping more than are queued still consumes
// input; clearing peekReady_ marks the new front character as not yet checked for comments.
void CHTMLTokenizer::NormDrop(int count) {
    peekReady_ = false;
    NormPeek(count - 1);
    qHead_ = (qHead_ + count) & 7;
    qCount_ -= count;
}

// Each pass of the outer loop removes one "<!--...-->" comment or one other "<!...>" declaration,
// so back-to-back comments all go. "<!-- a -- >" closes, while in "<!-- a -- b -->" the "-- b"
// does not and scanning goes on to the final "-->".
void CHTMLTokenizer::SkipComments() {
    while (NormPeek(0) == '<' && NormPeek(1) == '!') {
        if (NormPeek(2) == '-' && NormPeek(3) == '-') {
            NormDrop(4);
            // Ends at the first "--" followed, after more dashes, spaces and breaks, by ">".
            for (;;) {
                int c = NormPeek(0);
                if (c == kHtmlEof) throw CHTMLException("Open Comment at End of HTML File");
                NormDrop(1);
                if (c != '-' || NormPeek(0) != '-') continue;
                NormDrop(1);
                int d;
                while ((d = NormPeek(0)) == '-' || d == ' ' || d == kHtmlLineBreak) NormDrop(1);
                if (d == '>') {
                    NormDrop(1);
                    break;
                }
            }
        } else {
            // A declaration such as "<!DOCTYPE html>" ends at its first '>', with no quoting
            // rules.
            NormDrop(2);
            for (;;) {
                int c = NormPeek(0);
                if (c == kHtmlEof) throw CHTMLException("Open Comment at End of HTML File");
                NormDrop(1);
                if (c == '>') break;
            }
        }
    }
}

int CHTMLTokenizer::PeekSlow() {
    // Most characters need neither line break handling nor a comment check.
    if (qCount_ == 0 && rawAhead_ < 0 && pos_ < size_ && !eof_) {
        int c = data_[pos_];
        // Bytes below 32 (CR, LF, tab, controls) and '<' need the slow path; anything else,
        // including bytes 128 and up, is copied straight into the empty ring.
        if (c >= 32 && c != '<') {
            ++pos_;
            queue_[static_cast<size_t>(qHead_)] = c;
            qCount_ = 1;
            peekReady_ = true;
            return c;
        }
    }
    int c = NormPeek(0);
    // In scriptMode_, a "<!" stays part of the input instead of being skipped as a comment.
    if (c == '<' && !scriptMode_) {
        SkipComments();
        c = NormPeek(0);
    }
    peekReady_ = true;
    return c;
}

void CHTMLTokenizer::SkipSpaceAndBreaks() {
    for (int c = PeekChar(); c == ' ' || c == kHtmlLineBreak; c = PeekChar()) GetChar();
}

// Clears the token fields first because token_ and attrs_ are reused; the first character picks
// the type. A '&' yields a Text token holding just the decoded entity, and '>' or a control byte
// becomes a one-character Stray token.
const CHTMLToken& CHTMLTokenizer::Next() {
    attrs_.Clear();
    token_.text.clear();
    token_.level = 0;
    token_.tag = HtmlTag::Count;
    int c = PeekChar();
    if (c == kHtmlEof) {
        token_.type = HtmlTokenType::End;
    } else if (c == '<') {
        GetChar();
        ReadTag();
    } else if (c == '&') {
        GetChar();
        token_.type = HtmlTokenType::Text;
        ReadEntity(token_.text);
    } else if (c == '>' || IsControl(c)) {
        GetChar();
        token_.type = HtmlTokenType::Stray;
        token_.text.assign(1, static_cast<char>(c));
    } else {
        ReadText();
    }
    return token_;
}

// Collects at most 100 characters, stopping before '&', '<', '>', a control byte or the end, so
// longer text arrives as several Text tokens. Runs of spaces and breaks collapse to one space that
// counts once: "a \n  b" gives "a b".
void CHTMLTokenizer::ReadText() {
    token_.type = HtmlTokenType::Text;
    int count = 0;
    bool lastSpace = false;
    while (count < 100) {
        int c = PeekChar();
        if (c == kHtmlEof || c == '&' || c == '<' || c == '>' || IsControl(c)) break;
        GetChar();
        if (c == ' ' || c == kHtmlLineBreak) {
            if (lastSpace) continue;
            c = ' ';
            lastSpace = true;
        } else {
            lastSpace = false;
        }
        token_.text += static_cast<char>(c);
        ++count;
    }
}

// Called after '<' is consumed. The name is the whole run of letters, all of it consumed, but only
// the first 150 are kept, upper-cased.
void CHTMLTokenizer::ReadTag() {
    bool end = false;
    if (PeekChar() == '/') {
        GetChar();
        end = true;
    }
    nameBuf_.clear();
    while (IsLetter(PeekChar())) {
        int c = GetChar();
        if (nameBuf_.size() < 150) nameBuf_ += Upper(c);
    }
    HtmlTag tag = LookupTag(nameBuf_);
    // Only a digit 1 to 6 right after "H" becomes the level, so "<h2>" gives tag H with level 2;
    // in "<h7>" the 7 is left and later dropped with the rest of the tag.
    if (tag == HtmlTag::H) {
        int c = PeekChar();
        if (c >= '1' && c <= '6') {
            GetChar();
            token_.level = c - '0';
        }
    }
    // A name not in the table, or the closing form of a tag without one, becomes an Unknown token;
    // its attributes are still read so that input is consumed through '>'.
    if (tag == HtmlTag::Count || (end && !HtmlTagHasEndForm(tag))) {
        token_.type = HtmlTokenType::Unknown;
        token_.tag = tag;
        ReadAttributes(false);
        return;
    }
    token_.type = end ? HtmlTokenType::EndTag : HtmlTokenType::StartTag;
    token_.tag = tag;
    // A closing heading drops its attributes; closing forms of other kept tags, such as "</table
    // ...>", keep theirs.
    ReadAttributes(KeepsAttributes(tag) && !(end && tag == HtmlTag::H));
}

// Reads NAME or NAME=value pairs until a non-letter, then drops the rest through '>'. With keep
// false, each attribute lands in scratch and is thrown away. In <a href=x "y" title=z>, the '"'
// stops the loop, so title is lost.
void CHTMLTokenizer::ReadAttributes(bool keep) {
    CHTMLAttribute scratch;
    for (;;) {
        SkipSpaceAndBreaks();
        if (!IsLetter(PeekChar())) break;
        nameBuf_.clear();
        while (IsLetter(PeekChar())) {
            int c = GetChar();
            if (nameBuf_.size() < 150) nameBuf_ += Upper(c);
        }
        // Unknown attribute codes keep their upper-cased name in name.
        CHTMLAttribute* attr = &scratch;
        if (keep) {
            attr = &attrs_.Add();
            attr->code = LookupHtmlAttr(nameBuf_);
            if (attr->code == HtmlAttr::Unknown) attr->name = nameBuf_;
        } else {
            scratch = {};
        }
        SkipSpaceAndBreaks();
        if (PeekChar() == '=') {
            GetChar();
            SkipSpaceAndBreaks();
            ReadAttributeValue(attr);
            attr->number = ClampAttributeNumber(attr->code, attr->number);
        } else if (attr->code == HtmlAttr::BORDER) {
            attr->number = 1;
        }
    }
    // Whatever follows the last attribute, up to and including ">", is dropped.
    for (int c = GetChar(); c != '>' && c != kHtmlEof; c = GetChar()) {
    }
}

// Fills attr->text and attr->number from the characters after '=' and any spaces, stopping without
// consuming a following space or '>'.
void CHTMLTokenizer::ReadAttributeValue(CHTMLAttribute* attr) {
    std::string& text = attr->text;
    text.clear();
    int c = PeekChar();
    // Quoted values run to the matching quote or the end, may contain '>' and the other quote
    // character, and have entities decoded and line breaks removed.
    if (c == '"' || c == '\'') {
        int quote = GetChar();
        for (;;) {
            c = PeekChar();
            if (c == kHtmlEof) break;
            GetChar();
            if (c == quote) break;
            if (c == '&') {
                ReadEntity(text);
                continue;
            }
            if (c == kHtmlLineBreak) continue;
            text += static_cast<char>(c);
        }
        // e.g. width=" 50% " gives text "50%" and a number parsed from "50".
        text = TrimSpaces(text);
        std::string_view digits = text;
        if (!digits.empty() && digits.back() == '%') digits.remove_suffix(1);
        attr->number = HtmlAtol(digits);
        return;
    }
    // An unquoted number stops before a space, break, '>' or '%'; a '%' is then added to text and
    // passed to HtmlAtol with it, so width=50% gives text "50%". Whatever follows the '%' is left
    // for ReadAttributes, where a letter starts a new attribute.
    if (c == '+' || c == '-' || IsDigit(c)) {
        for (c = PeekChar(); c != ' ' && c != kHtmlLineBreak && c != '>' && c != '%' && c != kHtmlEof; c = PeekChar())
            text += static_cast<char>(GetChar());
        if (c == '%') text += static_cast<char>(GetChar());
        attr->number = HtmlAtol(text);
        return;
    }
    // Other unquoted values run to the next space, break, '>' or end, taken raw with no entity
    // decoding.
    for (c = PeekChar(); c != ' ' && c != kHtmlLineBreak && c != '>' && c != kHtmlEof; c = PeekChar())
        text += static_cast<char>(GetChar());
    attr->number = !text.empty() && IsDigit(static_cast<unsigned char>(text[0])) ? HtmlAtol(text) : 0;
}

// Called after '&' is consumed; appends either the decoded byte or the literal text that was read.
void CHTMLTokenizer::ReadEntity(std::string& out) {
    if (PeekChar() == '#') {
        GetChar();
        // Zero-filled, so up to four digits always end with a terminator when appended.
        char digits[5] = {};
        int count = 0;
        int value = 0;
        while (count < 4 && IsDigit(PeekChar())) {
            int c = GetChar();
            digits[count++] = static_cast<char>(c);
            value = value * 10 + (c - '0');
        }
        if (count == 4) {
            // Four digits without a terminator are no reference.
            out += "&#";
            out += digits;
            return;
        }
        bool semicolon = PeekChar() == ';';
        if (semicolon) GetChar();
        // Only codes 9, 10 and 32 to 255 decode, tab becoming a space: "&#65;" gives "A", while
        // "&#7;" stays "&#7;" as written. "&#10;" gives a raw '\n' byte, not kHtmlLineBreak.
        if (value < 256 && (value == 9 || value == 10 || value >= 32)) {
            out += value == 9 ? ' ' : static_cast<char>(value);
            return;
        }
        out += "&#";
        out += digits;
        if (semicolon) out += ';';
        return;
    }
    // Room for seven name characters plus the terminator. Seven characters are longer than any
    // known name, so the text stays literal with no ';' consumed, and the rest of the word becomes
    // the next token: "&abcdefgh" gives "&abcdefg".
    char name[8] = {};
    int count = 0;
    while (count < 7) {
        int c = PeekChar();
        if (!IsLetter(c) && !IsDigit(c)) break;
        name[count++] = static_cast<char>(GetChar());
    }
    out += '&';
    out += name;
    if (count == 7) return;
    bool semicolon = PeekChar() == ';';
    if (semicolon) GetChar();
    // A known name replaces the "&" and name just appended, with or without a trailing ';', so
    // "&copy;" and "&copy" both give byte 169; an unknown name keeps its ';', e.g. "&foo;" stays
    // "&foo;".
    int code = LookupHtmlEntity(name);
    if (code >= 0) {
        out.resize(out.size() - static_cast<size_t>(count) - 1);
        out += static_cast<char>(code);
        return;
    }
    if (semicolon) out += ';';
}

}  // namespace tolvar
