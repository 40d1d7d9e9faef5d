#pragma once
// A text picture of a laid-out page: every block with its page box, every line with its box,
// baseline and text, every item and table cell with its box. Coordinates are page pixels.
// Layout tests compare it with expected files and "tvtool layout" prints it.

#include <string>

#include "html/HTMLDocument.h"

namespace tolvar {

// extent: the page's scrolling extent as LayoutHTMLPage gave it.
std::string DumpHTMLLayout(const CHTMLDocument& document, HtmlPoint extent);

}  // namespace tolvar
