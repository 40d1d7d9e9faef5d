#pragma once
// The interview topic list: the drop-down of the main frame from which the user starts any
// topic of the interview. It is read from "IVTOPICS.TXT" in the program folder, else from the
// record of that name in the federal module's data file. One line per entry:
//
//   POSITION|LEVEL|TITLE|[TOPIC:]QUESTION[,REVIEW QUESTION[,QUESTION...]]
//
//   POSITION  the entry's position, which keys its program help topic; rising from line to
//             line (gaps are fine)
//   LEVEL     Parent, Child, GrandChild, GreatGrandChild or GreatGreatGrandChild
//   TITLE     what the list shows
//   TOPIC     the return has data for the topic when the federal named value "Have" + TOPIC
//             is not zero; the entry then starts its review question, else its first one
//   QUESTION  question references ("W2Intro" is a question of IV_USInterview); the entry
//             starts the first (or the review question), and stands for all of them when the
//             interview is on one
//
// Blank lines and lines starting with "#" are skipped.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

class CDataFile;

struct InterviewTopic {
    int position = 0;
    int level = 0;  // 0 Parent .. 4 GreatGreatGrandChild
    std::string title;
    std::string topic;                   // empty: no review question
    std::vector<std::string> questions;  // full references ("IV_USInterview_W2Intro")
    bool Parent() const { return level == 0; }
};

class InterviewTopicList {
public:
    static constexpr const char* kName = "IVTOPICS.TXT";
    static constexpr const char* kDefaultScript = "IV_USInterview";
    static constexpr int kIndentPixels = 20;

    // False, with the line and what is wrong in error, when a line cannot be read; the list is
    // then empty.
    bool Parse(std::string_view text, std::string* error = nullptr);
    // The program folder's file, else the federal data file's record (null: none).
    bool Load(const std::filesystem::path& programDir, const CDataFile* federalData, std::string* error = nullptr);

    const std::vector<InterviewTopic>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

    // The named value that tells whether the return has data for the entry; empty when none.
    std::string HaveName(size_t index) const;
    // The question the entry starts: its review question when hasData and it has one.
    std::string TargetQuestion(size_t index, bool hasData) const;
    // The entry a question belongs to (its reference, or "IV_USInterview_Name"); -1 for none.
    int EntryOfQuestion(std::string_view reference) const;
    // The entry of the latest question, walking from the newest back; -1 when none of them has one.
    int CurrentEntry(const std::vector<std::string>& newestFirst) const;
    // The program help position of an entry (-1 for none).
    int Position(int index) const;

    // The entry as a text list shows it: two spaces per level, "*" before a parent.
    std::string DisplayText(size_t index) const;

    static std::string FullReference(std::string_view question);
    static int LevelOf(std::string_view name);  // -1 for an unknown name

private:
    std::vector<InterviewTopic> entries_;
};

}  // namespace tolvar
