#pragma once
// Reads a page and builds its blocks in a CHTMLDocument in one streaming pass: there is no
// element tree; each tag acts on the parser's state (paragraph, font stack, styles, alignment,
// link, form) and on the block list being filled.
//
// A parse that fails (input ending inside a comment, a file that cannot be read) shows its
// message to the user through the Ui and answers false; the blocks made so far stay in the
// document. Malformed markup never fails.

#include <istream>
#include <string>
#include <vector>

#include "html/HTMLDocument.h"

namespace tolvar {

class Settings;
class Ui;

class CHTMLParser {
public:
    // How deeply tables, lists, CENTER and DIV may nest; deeper ones are read as if their
    // tags were not there, so that no page can exhaust the stack.
    static constexpr int kMaxNesting = 48;
    // Fonts above the base font.
    static constexpr int kMaxFontLevels = 25;

    // ui shows parse errors (none: they are only reported by the result); settings supply link
    // targets named by REG (section "Online").
    explicit CHTMLParser(Ui* ui = nullptr, const Settings* settings = nullptr);
    ~CHTMLParser();
    CHTMLParser(const CHTMLParser&) = delete;
    CHTMLParser& operator=(const CHTMLParser&) = delete;

    bool ParseMemory(const char* data, size_t size, CHTMLDocument& document, CHTMLWnd* owner = nullptr);
    bool ParseText(const std::string& text, CHTMLDocument& document, CHTMLWnd* owner = nullptr) {
        return ParseMemory(text.data(), text.size(), document, owner);
    }
    bool ParseFile(const std::string& path, CHTMLDocument& document, CHTMLWnd* owner = nullptr);
    bool ParseLines(const std::vector<std::string>& lines, CHTMLDocument& document, CHTMLWnd* owner = nullptr);
    bool ParseStream(std::istream& stream, CHTMLDocument& document, CHTMLWnd* owner = nullptr);

    // Plain text: every line becomes a preformatted block in the fixed face at 10 points.
    bool ParsePlainFile(const std::string& path, CHTMLDocument& document, CHTMLWnd* owner = nullptr);
    bool ParsePlainLines(const std::vector<std::string>& lines, CHTMLDocument& document,
                         CHTMLWnd* owner = nullptr);

    // The message of the last failed parse; empty after a good one.
    const std::string& LastError() const { return lastError_; }

private:
    class Run;
    template <typename Setup>
    bool Parse(CHTMLDocument& document, CHTMLWnd* owner, bool plain, Setup setup);
    bool ReadFile(const std::string& path, std::vector<char>& bytes);
    void Report(const std::string& message);

    Ui* ui_;
    const Settings* settings_;
    std::string lastError_;
};

}  // namespace tolvar
