#pragma once
// The name a screen reader gives a page control: the words a sighted user reads as its label.

#include <string>

namespace tolvar {

class CHTMLControlTag;
class CHTMLDocument;

// The control's ALT text; else the words before it in its own paragraph (back to the control
// before it); else the nearest words before it on the page, such as the table cell to its left;
// else the words after it. A check box or radio button, whose caption usually follows it, looks
// after it first. Spaces are squeezed; an empty text when the page has no words near it.
std::string ControlLabel(const CHTMLDocument& document, const CHTMLControlTag& control, bool captionFollows);

}  // namespace tolvar
