#pragma once
// The page reader below the parser: bytes from one of four sources, normalised line breaks,
// comments and declarations removed, then tokens (tags with attributes, text runs, entities,
// stray characters).
//
// End of input is the character 26 (Ctrl-Z), whether the source ran out or held that byte;
// once seen, every further read gives it again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "html/HTMLAttributes.h"

namespace tolvar {

constexpr int kHtmlEof = 26;
constexpr int kHtmlLineBreak = '\r';

// The tags the engine knows. The first group has start and end forms, the second start forms
// only; their end tags read as unknown tags.
enum class HtmlTag : uint8_t {
    HTML, TITLE, BODY, HEAD, B, I, H, EM, STRONG, U, CITE, VAR, TT, CODE, KBD, SAMP, OL, UL, DIR, MENU,
    DL, A, ADDRESS, BLOCKQUOTE, PRE, CENTER, TABLE, TD, TH, CAPTION, FORM, TEXTAREA, SELECT, OPTION,
    FONT, SUB, SUP, BIG, SMALL, P, MAP, FRAMESET, NOFRAMES, SCRIPT, DIV, S, STRIKE, TR,
    // start only
    LI, BR, HR, DD, DT, IMG, BASE, BUTTON, INPUT, SELECTED, BASEFONT, AREA, FRAME, PAGE,
    Count
};
constexpr int kHtmlTagCount = static_cast<int>(HtmlTag::Count);
const char* HtmlTagName(HtmlTag tag);
bool HtmlTagHasEndForm(HtmlTag tag);

enum class HtmlTokenType : uint8_t { StartTag, EndTag, Unknown, Text, Stray, LineBreak, End };

struct CHTMLToken {
    HtmlTokenType type = HtmlTokenType::End;
    HtmlTag tag = HtmlTag::Count;  // for start and end tags
    int level = 0;                 // heading level of H (0 to 6)
    std::string text;              // text run (entities decoded), or the stray character
    bool IsStart(HtmlTag t) const { return type == HtmlTokenType::StartTag && tag == t; }
    bool IsEnd(HtmlTag t) const { return type == HtmlTokenType::EndTag && tag == t; }
    bool IsTag(HtmlTag t) const { return tag == t && (type == HtmlTokenType::StartTag || type == HtmlTokenType::EndTag); }
};

// One counter per token kind: every tag's start and end form, then the other kinds.
constexpr int kHtmlTokenKinds = kHtmlTagCount * 2 + 5;
int HtmlTokenKind(const CHTMLToken& token);
constexpr int HtmlStartKind(HtmlTag t) { return static_cast<int>(t) * 2; }
constexpr int HtmlEndKind(HtmlTag t) { return static_cast<int>(t) * 2 + 1; }

// The character the entity name stands for (amp, lt, gt, quot, trade and the ISO Latin-1 set
// nbsp .. yuml), or -1; names are case-sensitive.
int LookupHtmlEntity(std::string_view name);

class CHTMLTokenizer {
public:
    CHTMLTokenizer();
    CHTMLTokenizer(const CHTMLTokenizer&) = delete;
    CHTMLTokenizer& operator=(const CHTMLTokenizer&) = delete;

    // Sources. The memory must stay valid while reading; the lines and the stream too.
    void SetMemory(const char* data, size_t size);
    void SetLines(const std::vector<std::string>* lines);
    void SetStream(std::istream* stream);

    // Reads the next token. Attributes of tags that keep them are in Attributes() until the
    // next token. Throws CHTMLException when input ends inside a comment.
    const CHTMLToken& Next();
    const CHTMLToken& Current() const { return token_; }
    const CHTMLAttributeList& Attributes() const { return attrs_; }

    // Character level, for the elements that read their content raw (PRE, TEXTAREA, SCRIPT):
    // the next character after comment removal (or without it while script mode is on).
    int GetChar() {
        int c = PeekChar();
        qHead_ = (qHead_ + 1) & 7;
        --qCount_;
        peekReady_ = false;
        return c;
    }
    int PeekChar() { return peekReady_ ? queue_[static_cast<size_t>(qHead_)] : PeekSlow(); }
    void SetScriptMode(bool on) {
        scriptMode_ = on;
        peekReady_ = false;
    }

private:
    void Reset();
    // Raw bytes from the source; kHtmlEof at the end.
    int PeekSlow();
    int RawByte() {
        if (pos_ < size_ && !eof_) {
            int c = data_[pos_++];
            if (c == 26) eof_ = true;
            return c;
        }
        return eof_ ? 26 : Refill();
    }
    int Refill();
    // Line breaks and tabs normalised, with a small look-ahead queue.
    int NormRead();
    int NormPeek(int ahead);
    void NormDrop(int count);
    void SkipComments();

    void ReadTag();
    void ReadAttributes(bool keep);
    void ReadAttributeValue(CHTMLAttribute* attr);
    void ReadText();
    // Decodes one entity after "&" has been consumed, appending the result to out.
    void ReadEntity(std::string& out);
    void SkipSpaceAndBreaks();

    enum class Source { None, Memory, Lines, Stream };
    Source source_ = Source::None;
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    const std::vector<std::string>* lines_ = nullptr;
    size_t line_ = 0;
    bool lineBreakDue_ = false;
    std::istream* stream_ = nullptr;
    std::array<char, 250> block_{};
    bool lastBlockShort_ = false;
    bool eof_ = false;
    int rawAhead_ = -1;  // one byte of look-ahead for CR LF pairs

    std::array<int, 8> queue_{};
    int qHead_ = 0;
    int qCount_ = 0;

    bool scriptMode_ = false;
    bool peekReady_ = false;  // the queue's first character is checked for comments
    CHTMLToken token_;
    CHTMLAttributeList attrs_;
    std::string nameBuf_;
};

}  // namespace tolvar
