/*
 * Turns a help page's HTML into plain text in one pass over its bytes. Each tag updates a little
 * state (skipping script and style, inside the title, inside the first heading) and leaves a word
 * break behind. Character references are decoded by Reference. Every other character goes through
 * put, which squeezes white space into the body and also into the title or heading being
 * collected. At the end all three are trimmed, and the heading stands in for a missing title.
 */
#include "help/HelpText.h"

#include <cctype>
#include <cstdlib>

#include "platform/Text.h"

namespace tolvar {

namespace {

// Case-insensitive prefix test followed by a boundary check, so "title", "TITLE lang=x" and
// "title/" match "title" but "titles" does not.
bool NameIs(std::string_view tag, std::string_view name) {
    if (tag.size() < name.size() || !StartsWithNoCase1252(tag, name)) return false;
    if (tag.size() == name.size()) return true;
    const unsigned char next = static_cast<unsigned char>(tag[name.size()]);
    return std::isspace(next) || next == '>' || next == '/';
}

// A character reference at text[at] ("&amp;", "&#39;"): the character and the length taken,
// or length 0 when it is none.
std::pair<char, size_t> Reference(std::string_view text, size_t at) {
    // The semicolon must come within 8 bytes of the '&'. This keeps a stray '&' in running text
    // from reaching a far-off semicolon; "&nbsp;" has its semicolon 5 bytes on.
    size_t semi = text.find(';', at);
    if (semi == std::string_view::npos || semi - at > 8) return {0, 0};
    std::string_view name = text.substr(at + 1, semi - at - 1);
    if (name.empty()) return {0, 0};
    if (name[0] == '#') {
        // A numeric reference is decimal, or hexadecimal after an 'x' or 'X'.
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string digits(name.substr(hex ? 2 : 1));
        if (digits.empty()) return {0, 0};
        char* end = nullptr;
        const long value = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
        // strtol must use up every digit and give a positive value, so "&#12a;" and "&#0;" are not
        // references.
        if (*end != '\0' || value <= 0) return {0, 0};
        // Code points above 255 become '?'. The length covers '&' through ';', for example 5 for
        // "&#39;".
        return {value < 256 ? static_cast<char>(value) : '?', semi - at + 1};
    }
    // Names are compared without regard to case. An unknown name is not a reference, so its '&' is
    // kept as text.
    static constexpr std::pair<std::string_view, char> kNames[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"nbsp", ' '}, {"apos", '\''}, {"copy", '\xA9'}};
    for (const auto& [n, c] : kNames)
        if (EqualsNoCase1252(n, name)) return {c, semi - at + 1};
    return {0, 0};
}

// Never writes a leading space and never two spaces in a row.
void AppendSpace(std::string& out) {
    if (!out.empty() && out.back() != ' ') out += ' ';
}

}  // namespace

HelpPageText ExtractHelpPageText(std::string_view html) {
    HelpPageText page;
    std::string& out = page.text;
    out.reserve(html.size() / 2);
    std::string heading;
    int inTitle = 0;    // 1 inside <title>
    int inHeading = 0;  // 1 inside the first <hN>
    bool headingDone = false;
    bool skipping = false;  // inside <script> or <style>
    size_t i = 0;
    // Every character that is not skipped reaches the body. Characters inside <title> also reach
    // the title, and those inside the first heading reach the heading, so title words appear in
    // the body too.
    auto put = [&](char c) {
        if (skipping) return;
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (space) AppendSpace(out);
        else out += c;
        // Inside both a title and a heading, the title wins.
        std::string* extra = inTitle ? &page.title : inHeading ? &heading : nullptr;
        if (extra) {
            if (space) AppendSpace(*extra);
            else *extra += c;
        }
    };
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            // A comment runs to just past its "-->". An unclosed comment swallows the rest of the
            // page.
            if (html.substr(i, 4) == "<!--") {
                size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            size_t end = html.find('>', i + 1);
            if (end == std::string_view::npos) break;  // a tag never closed ends the text
            std::string_view tag = html.substr(i + 1, end - i - 1);
            // The scan moves past the tag before the tag is looked at, so every branch below can
            // simply continue.
            i = end + 1;
            if (tag.empty()) continue;
            if (tag[0] == '!') continue;  // template tags: their values are not the page's words
            const bool closing = tag[0] == '/';
            std::string_view name = closing ? tag.substr(1) : tag;
            // An opening <script> or <style> starts skipping and the matching closing tag ends it.
            // The tags are not nested or counted.
            if (NameIs(name, "script") || NameIs(name, "style")) skipping = !closing;
            else if (NameIs(name, "title")) inTitle = closing ? 0 : 1;
            else if (name.size() >= 2 && (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6' &&
                     (name.size() == 2 || std::isspace(static_cast<unsigned char>(name[2])))) {
                // Only the first heading is collected: headingDone is set when it closes.
                if (!closing && !headingDone) inHeading = 1;
                if (closing && inHeading) {
                    inHeading = 0;
                    headingDone = true;
                }
            }
            // Every tag parts words: "<td>a</td><td>b</td>" reads "a b".
            if (!skipping) AppendSpace(out);
            if (inHeading) AppendSpace(heading);
            continue;
        }
        if (c == '&') {
            // When the text at '&' is not a reference, the '&' falls through to put and is kept as
            // a character.
            auto [ref, length] = Reference(html, i);
            if (length > 0) {
                put(ref);
                i += length;
                continue;
            }
        }
        put(c);
        ++i;
    }
    auto trim = [](std::string& s) { s = Trim(s); };
    trim(out);
    trim(page.title);
    trim(heading);
    // The first heading is used only when <title> is missing or blank.
    if (page.title.empty()) page.title = heading;
    return page;
}

}  // namespace tolvar
