/*
 * Reads the interview topic list from its text form and answers lookups on it. Parse checks each
 * line in turn and builds the entries, or leaves the list empty on the first bad line. Load takes
 * the text from the program folder's file, else from the federal data file's record. Every other
 * method reads entries_, mapping an entry to its "Have" value name, the question to start, its
 * help position and its display text, or a question reference back to its entry.
 */
#include "help/InterviewTopics.h"

#include <system_error>

#include "file/DataFile.h"
#include "platform/PosixFile.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

// Keeps empty parts: "a||b" gives three parts, a trailing separator gives an empty last part, and
// an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t at = 0;
    for (;;) {
        size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

}  // namespace

// The result is the level's index in kLevels, matched after trimming and without regard to case,
// for example 2 for " grandchild ".
int InterviewTopicList::LevelOf(std::string_view name) {
    static constexpr std::string_view kLevels[] = {"Parent", "Child", "GrandChild", "GreatGrandChild",
                                                   "GreatGreatGrandChild"};
    for (int i = 0; i < 5; ++i)
        if (EqualsNoCase1252(Trim(name), kLevels[i])) return i;
    return -1;
}

// A name without an underscore is taken as a question of the default script: "W2Intro" becomes
// "IV_USInterview_W2Intro". A name with one is kept as written.
std::string InterviewTopicList::FullReference(std::string_view question) {
    std::string name = Trim(question);
    if (name.empty()) return name;
    if (name.find('_') == std::string::npos) name = std::string(kDefaultScript) + "_" + name;
    return name;
}

bool InterviewTopicList::Parse(std::string_view text, std::string* error) {
    entries_.clear();
    // Every failure clears the entries already read, so a failed Parse never leaves a partial
    // list.
    auto fail = [&](int line, const std::string& what) {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        entries_.clear();
        return false;
    };
    int lineNumber = 0;
    for (std::string_view line : Split(text, '\n')) {
        ++lineNumber;
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::vector<std::string_view> fields = Split(trimmed, '|');
        if (fields.size() != 4) return fail(lineNumber, "four fields separated by \"|\" are wanted");
        InterviewTopic entry;
        const std::string position = Trim(fields[0]);
        // At most six digits, so std::stoi below cannot overflow.
        if (position.empty() || position.size() > 6 || position.find_first_not_of("0123456789") != std::string::npos)
            return fail(lineNumber, "\"" + position + "\" is not a position");
        entry.position = std::stoi(position);
        // Positions must rise strictly from line to line; a repeated position fails.
        if (!entries_.empty() && entry.position <= entries_.back().position)
            return fail(lineNumber, "position " + position + " does not follow " + std::to_string(entries_.back().position));
        entry.level = LevelOf(fields[1]);
        if (entry.level < 0) return fail(lineNumber, "\"" + Trim(fields[1]) + "\" is not a level");
        entry.title = Trim(fields[2]);
        if (entry.title.empty()) return fail(lineNumber, "the title is empty");
        std::string_view targets = fields[3];
        // The topic is optional. Example: "12|Child|Wages|W2:W2Intro,W2Review" gives topic "W2"
        // and questions "IV_USInterview_W2Intro" and "IV_USInterview_W2Review".
        if (size_t colon = targets.find(':'); colon != std::string_view::npos) {
            entry.topic = Trim(targets.substr(0, colon));
            targets = targets.substr(colon + 1);
        }
        // Split always yields at least one part and an empty part fails, so every parsed entry has
        // at least one question and front() is safe on it.
        for (std::string_view q : Split(targets, ',')) {
            std::string reference = FullReference(q);
            if (reference.empty()) return fail(lineNumber, "a question is empty");
            entry.questions.push_back(std::move(reference));
        }
        // An entry with a topic needs a second question, because TargetQuestion starts
        // questions[1] when the return has data.
        if (!entry.topic.empty() && entry.questions.size() < 2)
            return fail(lineNumber, "the topic " + entry.topic + " has no review question");
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool InterviewTopicList::Load(const std::filesystem::path& programDir, const CDataFile* federalData, std::string* error) {
    std::vector<uint8_t> bytes;
    const std::filesystem::path file = programDir / kName;
    std::error_code ec;
    // A file that exists and reads is parsed and its result returned. A malformed file does not
    // fall back to the data file's record.
    if (std::filesystem::is_regular_file(file, ec) && ReadWholeFile(file.string(), bytes))
        return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (federalData && federalData->ReadRecordBytes(kName, bytes))
        return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    entries_.clear();
    if (error) *error = std::string("no ") + kName;
    return false;
}

std::string InterviewTopicList::HaveName(size_t index) const {
    if (index >= entries_.size() || entries_[index].topic.empty()) return {};
    // For topic "W2" the name is "HaveW2".
    return "Have" + entries_[index].topic;
}

std::string InterviewTopicList::TargetQuestion(size_t index, bool hasData) const {
    if (index >= entries_.size()) return {};
    const InterviewTopic& entry = entries_[index];
    // With data, an entry with a topic starts its second question. Without data, or with no topic,
    // it starts its first.
    if (hasData && !entry.topic.empty() && entry.questions.size() > 1) return entry.questions[1];
    return entry.questions.front();
}

int InterviewTopicList::EntryOfQuestion(std::string_view reference) const {
    // The reference is widened the same way as in Parse, then compared without regard to case. The
    // first entry that lists the question wins.
    const std::string want = FullReference(reference);
    for (size_t i = 0; i < entries_.size(); ++i)
        for (const std::string& q : entries_[i].questions)
            if (EqualsNoCase1252(q, want)) return static_cast<int>(i);
    return -1;
}

int InterviewTopicList::CurrentEntry(const std::vector<std::string>& newestFirst) const {
    for (const std::string& reference : newestFirst)
        if (int entry = EntryOfQuestion(reference); entry >= 0) return entry;
    return -1;
}

int InterviewTopicList::Position(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return -1;
    return entries_[static_cast<size_t>(index)].position;
}

std::string InterviewTopicList::DisplayText(size_t index) const {
    if (index >= entries_.size()) return {};
    const InterviewTopic& entry = entries_[index];
    // Example: a GrandChild titled "Interest" gives four spaces then "Interest"; a Parent gets "*
    // " before its title.
    return std::string(static_cast<size_t>(entry.level) * 2, ' ') + (entry.Parent() ? "* " : "") + entry.title;
}

}  // namespace tolvar
