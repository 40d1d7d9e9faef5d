#pragma once
// A text picture of a parsed page: blocks with their runs, fonts and styles, inline items,
// tables, forms with their controls, maps, anchors and link stops. Tests compare it with
// expected files, and "tvtool parse" prints it. Printable ASCII is shown as it is; quotes and
// backslashes are escaped and every other byte is written \xNN, so that the dump is plain text
// whatever the page's code page; item markers show as {img N} and {ctl N}.

#include <string>

#include "html/HTMLDocument.h"

namespace tolvar {

std::string DumpHTMLDocument(const CHTMLDocument& document);

// "#RRGGBB" of a colour reference, or "none".
std::string HtmlColorText(HtmlColor color);

}  // namespace tolvar
