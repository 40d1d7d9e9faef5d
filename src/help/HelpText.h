#pragma once
// The words of a help page as a reader sees them: the page's HTML without its tags, template
// tags and comments, character references decoded, runs of white space made one space. The
// title is the page's <title>, else its first heading.

#include <string>
#include <string_view>

namespace tolvar {

struct HelpPageText {
    std::string title;
    std::string text;
};

HelpPageText ExtractHelpPageText(std::string_view html);

}  // namespace tolvar
