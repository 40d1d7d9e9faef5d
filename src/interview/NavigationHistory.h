#pragma once
// The navigation list: the pages the user has seen, oldest first, shown as the history list
// and walked by Back. It is not the interview history (InterviewEngine keeps that): a question
// dropped from the history stays here, so the user can still go back to its page.
//
// The list holds at most 100 entries (NavigationEntry, file/HistoryRecords.h, which the return
// file stores as "AppFinal03History"). Adding an entry cuts everything after the current
// position, as a browser forgets the pages ahead when you go somewhere new, then drops the
// oldest entry when the list is full; the new entry becomes the current position, which is
// kept in the setting "HISTORY INDEX" of section "DATA".

#include <string>
#include <string_view>
#include <vector>

#include "file/HistoryRecords.h"
#include "interview/ScriptQuestion.h"

namespace tolvar {

class Settings;

// The entry the interview adds for a question it lands on.
NavigationEntry MakeQuestionEntry(const ScriptQuestion& question);

// A question's caption: the page text after "BACKGROUND TEXT=" (any case, an opening quote
// skipped) up to the next double quote, with the year tags filled in; the question's name when
// the text has none.
std::string NavigationCaption(std::string_view text, std::string_view questionName);

class NavigationHistory {
public:
    static constexpr size_t kMaxEntries = 100;
    static constexpr const char* kSection = "DATA";
    static constexpr const char* kPositionKey = "HISTORY INDEX";

    // Without settings the position is simply not saved.
    explicit NavigationHistory(Settings* settings = nullptr) : settings_(settings) {}

    // What an Add did to the indices of the entries already there, so that whoever keeps
    // indices (the history's treeNode) can follow.
    struct AddResult {
        int index = -1;              // the new entry's index
        int firstCut = -1;           // entries from this index on (old numbering) were cut
        bool droppedOldest = false;  // then every remaining index moved down by one
    };
    AddResult Add(NavigationEntry entry);

    const std::vector<NavigationEntry>& Entries() const { return entries_; }
    NavigationEntry* Entry(int index);
    int Size() const { return static_cast<int>(entries_.size()); }

    // The current position; -1 when the list is empty.
    int Position() const { return position_; }
    void SetPosition(int index);  // clamped to the list; saved

    void Clear();  // empty; the position saved as 0
    // A return's saved list; the position is its last entry, so that the next page is added
    // after everything seen rather than cutting it.
    void Restore(std::vector<NavigationEntry> entries);

private:
    void SavePosition();

    std::vector<NavigationEntry> entries_;
    int position_ = -1;
    Settings* settings_;
};

}  // namespace tolvar
