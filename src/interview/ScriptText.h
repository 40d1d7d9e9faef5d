#pragma once
// The text encoding of a script (".ivs"): tagged blocks of lines.
//
//   <Script>                       // the rest of a tag's line is free for a comment
//   <Question>
//   <Name>
//   Step1
//   <Text>
//   page template lines, kept as written; \n becomes a line break
//   </Text>
//   <Conditions>
//   IF HAVESTATES() GOTO Step2
//   </Conditions>
//   </Question>
//   </Script>
//
// Tags may stand anywhere in a line and in any case. A lookup reads from the start, takes the
// line after each <NAME> as a question's name, and reads the question that follows the name it
// wants up to </QUESTION>. Single-value tags take the next line; <TEXT> runs to </TEXT>;
// <XPTHELPID> and <SETFIELD> run to the first blank line; <NEXT QUESTION> and <CONDITIONS>
// run to their closing tag and skip lines with "//". List lines are kept trimmed and upper
// case. Lines may end in CR LF.

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interview/ScriptQuestion.h"

namespace tolvar {

// The named question of a text script, or null when the script has none by that name (or the
// name is empty). The question's script is scriptName; its name is as written in the file.
std::unique_ptr<ScriptQuestion> FindQuestionInText(std::istream& in, std::string_view scriptName,
                                                   std::string_view questionName);

// Every question a lookup by name can reach, in file order: for names written more than once
// (compared without case) the first, as a lookup finds it; a question without a name is left
// out, since no lookup finds it.
std::vector<ScriptQuestion> ReadQuestionsFromText(std::istream& in, std::string_view scriptName);

}  // namespace tolvar
