#include "interview/ScriptText.h"

#include <unordered_set>

#include "platform/Text.h"

namespace tolvar {

namespace {

// A line at a time, from a stream or from lines already read; a CR before the line feed is
// dropped so that scripts written on either system read alike.
class LineSource {
public:
    explicit LineSource(std::istream& in) : in_(&in) {}
    LineSource(const std::vector<std::string>& lines, size_t start) : lines_(&lines), next_(start) {}

    bool Next(std::string& line) {
        if (in_) {
            if (!std::getline(*in_, line)) return false;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (next_ >= lines_->size()) return false;
        line = (*lines_)[next_++];
        return true;
    }

private:
    std::istream* in_ = nullptr;
    const std::vector<std::string>* lines_ = nullptr;
    size_t next_ = 0;
};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string UpperTrim(std::string_view line) { return ToUpper1252(Trim(line)); }

// <NEXT QUESTION> and <CONDITIONS>: lines up to the closing tag or "</QUESTION>". Returns
// true when the question ended with the block. Blank lines are left out as well as comments:
// an empty line can never be true, and the compiled encoding has no way to hold one.
bool ReadConditionLines(LineSource& src, std::string_view closing, std::vector<std::string>& out) {
    std::string line;
    while (src.Next(line)) {
        std::string upper = UpperTrim(line);
        if (upper == closing) return false;
        if (upper == "</QUESTION>") return true;
        if (upper.empty() || Contains(upper, "//")) continue;
        out.push_back(std::move(upper));
    }
    return true;
}

// <XPTHELPID> and <SETFIELD>: lines up to the first blank one. A "</QUESTION>" met first ends
// the question too, rather than joining the list and swallowing the next question.
bool ReadListUntilBlank(LineSource& src, std::vector<std::string>& out) {
    std::string line;
    while (src.Next(line)) {
        std::string upper = UpperTrim(line);
        if (upper.empty()) return false;
        if (Contains(upper, "</QUESTION>")) return true;
        out.push_back(std::move(upper));
    }
    return true;
}

bool ReadText(LineSource& src, std::string& text) {
    std::string line;
    while (src.Next(line)) {
        std::string upper = ToUpper1252(line);
        if (Contains(upper, "</TEXT>")) return false;
        if (Contains(upper, "</QUESTION>")) return true;
        text += line;
    }
    return true;
}

// Replaces every two-character "\n" with CR LF. Done once over the whole text, so that no "\n"
// is left for the compiled encoding's reader to turn into spaces.
std::string ExpandLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct ValueTag {
    const char* tag;
    std::string ScriptQuestion::*field;
};

const ValueTag kValueTags[] = {
    {"<NEXT AUDIT>", &ScriptQuestion::nextAudit},   {"<ADVISOR SCRIPT>", &ScriptQuestion::advisorScript},
    {"<HELPID>", &ScriptQuestion::helpId},          {"<TAXTIP>", &ScriptQuestion::taxTip},
    {"<LHIMAGES>", &ScriptQuestion::lhImages},      {"<HPIMAGES>", &ScriptQuestion::hpImages},
    {"<WINDOWS>", &ScriptQuestion::windows},        {"<RHCONTROLS>", &ScriptQuestion::rhControls},
    {"<INPUT>", &ScriptQuestion::input},            {"<FORM>", &ScriptQuestion::form},
};

// Reads the body of a question, from the line after its name to "</QUESTION>".
void ParseQuestion(LineSource& src, ScriptQuestion& q) {
    std::string line;
    bool ended = false;
    while (!ended && src.Next(line)) {
        std::string upper = UpperTrim(line);
        if (Contains(upper, "</QUESTION>")) break;
        if (Contains(upper, "<NEXT QUESTION>")) {
            ended = ReadConditionLines(src, "</NEXT QUESTION>", q.nextQuestions);
            continue;
        }
        bool matched = false;
        for (const ValueTag& tag : kValueTags) {
            if (!Contains(upper, tag.tag)) continue;
            matched = true;
            std::string value;
            if (!src.Next(value)) {
                ended = true;
                break;
            }
            value = Trim(value);
            // A question that closes where its value should be has no value and ends there.
            if (Contains(ToUpper1252(value), "</QUESTION>")) {
                ended = true;
                break;
            }
            q.*tag.field = tag.field == &ScriptQuestion::taxTip ? ToUpper1252(value) : value;
            break;
        }
        if (matched) continue;
        if (Contains(upper, "<TEXT>")) {
            ended = ReadText(src, q.text);
        } else if (Contains(upper, "<XPTHELPID>")) {
            ended = ReadListUntilBlank(src, q.expertHelpIds);
        } else if (Contains(upper, "<SETFIELD>")) {
            ended = ReadListUntilBlank(src, q.setFields);
        } else if (Contains(upper, "<CONDITIONS>")) {
            ended = ReadConditionLines(src, "</CONDITIONS>", q.conditions);
        }
    }
    q.text = ExpandLineBreaks(q.text);
}

}  // namespace

std::unique_ptr<ScriptQuestion> FindQuestionInText(std::istream& in, std::string_view scriptName,
                                                   std::string_view questionName) {
    if (questionName.empty()) return nullptr;
    LineSource src(in);
    std::string line;
    while (src.Next(line)) {
        std::string upper = UpperTrim(line);
        if (upper == "</SCRIPT>") return nullptr;
        if (!Contains(upper, "<NAME>")) continue;
        std::string nameLine;
        if (!src.Next(nameLine)) return nullptr;
        std::string name = Trim(nameLine);
        if (!EqualsNoCase1252(name, questionName)) continue;
        auto q = std::make_unique<ScriptQuestion>();
        q->script = std::string(scriptName);
        q->name = std::move(name);
        ParseQuestion(src, *q);
        return q;
    }
    return nullptr;
}

std::vector<ScriptQuestion> ReadQuestionsFromText(std::istream& in, std::string_view scriptName) {
    std::vector<std::string> lines;
    {
        LineSource src(in);
        std::string line;
        while (src.Next(line)) lines.push_back(line);
    }
    std::vector<ScriptQuestion> questions;
    std::unordered_set<std::string> seen;
    // The same scan as a lookup: a name line follows each <NAME> line, up to "</SCRIPT>".
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string upper = UpperTrim(lines[i]);
        if (upper == "</SCRIPT>") break;
        if (!Contains(upper, "<NAME>") || i + 1 >= lines.size()) continue;
        std::string name = Trim(lines[++i]);
        if (name.empty() || !seen.insert(ToUpper1252(name)).second) continue;
        ScriptQuestion q;
        q.script = std::string(scriptName);
        q.name = std::move(name);
        LineSource body(lines, i + 1);
        ParseQuestion(body, q);
        questions.push_back(std::move(q));
    }
    return questions;
}

}  // namespace tolvar
