#pragma once
// The interview history as a return file keeps it: the questions of the navigator's history
// ("AppF03PtrArray") and the navigation list the user sees as the history list
// ("AppFinal03History"). The document reads and writes them through HistoryStore, which the
// interview navigator implements; MemHistoryStore serves tools and tests.
//
// Integers are little-endian; a text is its single-byte characters and a zero byte.
//
// Navigation block (36 bytes), in both records:
//
//   offset  size  field
//   0       4     layout mark: 1 (a reader refuses any other)
//   4       4     treeNode: the question's entry in the navigation list, signed, -1 for none
//   8       4     done      (0 or 1)
//   12      4     keep      (0 or 1)
//   16      4     stop      (0 or 1)
//   20      4     replaced  (0 or 1)
//   24      4     compiled  (0 or 1): the question came from a compiled script record
//   28      8     formPos: module, form, copy identity, field (2 bytes each)
//
// "AppF03PtrArray": entries, then one zero byte. An entry is
//
//   "PA" and a zero byte; the navigation block; five texts: parent, script, name, advisor
//   script, form; then three lists (setFields, nextQuestions, conditions), each its texts and
//   one more zero byte. An empty line cannot be told from the end of its list and is left out.
//
// "AppFinal03History": entries, then one zero byte (where the next kind byte would be). An
// entry is
//
//   kind (1 byte, never 0); layout mark (1 byte: 1); two texts: caption, module name; then by
//   kind:
//     1  form page:    formPos (8)
//     2  question:     the navigation block (36), then four texts: parent, script, name, form
//     4  other page,
//     32 other page:   page (4, signed), parameter (4, signed)
//     64 form copy:    formPos (8), view position (4, signed)
//
// Both records end at their closing zero byte. A record that breaks these rules before it is
// refused whole: the history is then empty, and the return still opens.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/FormMgr.h"

namespace tolvar {

// One question of the interview history as a return keeps it: which question it was and the
// navigator's state at it. The navigator turns its own questions into these and back.
struct SavedQuestion {
    std::string script{};
    std::string name{};
    std::string parent = "None";
    std::string advisorScript{};
    std::string form{};
    std::vector<std::string> setFields{};
    std::vector<std::string> nextQuestions{};
    std::vector<std::string> conditions{};
    bool compiled = false;
    bool done = true;
    bool keep = false;
    bool stop = false;
    bool replaced = false;
    FormPosition formPos{};
    int32_t treeNode = -1;

    bool operator==(const SavedQuestion&) const = default;
};

// One entry of the navigation list: a page the user has seen, shown as a line of the history
// list. The fields a kind does not use stay at their defaults.
struct NavigationEntry {
    enum Kind : uint8_t { kFormPage = 1, kQuestion = 2, kPage = 4, kOtherPage = 32, kFormCopy = 64 };

    uint8_t kind = kQuestion;
    std::string caption{};
    std::string module{};  // the name of the module it belongs to ("FEDERAL", "CA", ...)
    FormPosition formPos{};  // kinds 1, 2 and 64
    int32_t page = 0;      // kinds 4 and 32: which page, and what the view needs to show it again
    int32_t pageParam = 0;
    int32_t viewPos = 0;   // kind 64: where the forms view stood in the copy

    // Kind 2: the question's navigation fields.
    std::string parent = "None";
    std::string script{};
    std::string name{};
    std::string form{};
    bool done = true;
    bool keep = false;
    bool stop = false;
    bool replaced = false;
    bool compiled = false;
    int32_t treeNode = -1;

    bool operator==(const NavigationEntry&) const = default;
};

// A question of the history read where its keeper holds it: what a save encodes of it, with
// no copy made.
struct SavedQuestionView {
    const std::string& script;
    const std::string& name;
    const std::string& parent;
    const std::string& advisorScript;
    const std::string& form;
    const std::vector<std::string>& setFields;
    const std::vector<std::string>& nextQuestions;
    const std::vector<std::string>& conditions;
    bool compiled;
    bool done;
    bool keep;
    bool stop;
    bool replaced;
    FormPosition formPos;
    int32_t treeNode;
};

SavedQuestionView ViewOf(const SavedQuestion& question);

// What the document needs of the interview history.
class HistoryStore {
public:
    virtual ~HistoryStore() = default;
    // The questions of the history, oldest first.
    virtual std::vector<SavedQuestion> HistoryQuestions() const = 0;
    // Each question of the history, oldest first, read in place. The default reads a copy
    // (HistoryQuestions); a keeper of many questions shows its own.
    virtual void VisitHistoryQuestions(const std::function<void(const SavedQuestionView&)>& visit) const;
    virtual const std::vector<NavigationEntry>& NavigationList() const = 0;
    // Empties both lists (a new or another return).
    virtual void ClearHistory() = 0;
    // Replaces the lists with those read from a return.
    virtual void RestoreQuestions(std::vector<SavedQuestion> questions) = 0;
    virtual void RestoreNavigationList(std::vector<NavigationEntry> entries) = 0;
};

// A history that is only kept: for tools, tests, and the program until the navigator owns it.
class MemHistoryStore : public HistoryStore {
public:
    std::vector<SavedQuestion> HistoryQuestions() const override { return questions_; }
    void VisitHistoryQuestions(const std::function<void(const SavedQuestionView&)>& visit) const override;
    const std::vector<NavigationEntry>& NavigationList() const override { return entries_; }
    void ClearHistory() override;
    void RestoreQuestions(std::vector<SavedQuestion> questions) override { questions_ = std::move(questions); }
    void RestoreNavigationList(std::vector<NavigationEntry> entries) override { entries_ = std::move(entries); }

    std::vector<SavedQuestion>& Questions() { return questions_; }
    std::vector<NavigationEntry>& Entries() { return entries_; }

private:
    std::vector<SavedQuestion> questions_;
    std::vector<NavigationEntry> entries_;
};

// "AppF03PtrArray" for the history a store holds, as a saved history keeps it: audit questions
// ("AD_" scripts) and glue questions (names holding "AUDIT-GLUE") are left out; of the rest,
// the first and the most recent maxHistory - 1. Written into out, whose room is used again;
// out is empty when no question is kept.
void EncodeSavedHistory(const HistoryStore& history, int maxHistory, std::vector<uint8_t>& out);

// "AppF03PtrArray" for the questions as given; empty when there are none.
std::vector<uint8_t> EncodeQuestionHistory(const std::vector<SavedQuestion>& questions);
std::optional<std::vector<SavedQuestion>> DecodeQuestionHistory(const std::vector<uint8_t>& bytes);

// "AppFinal03History"; entries of a kind without a layout are left out. Empty when no entry
// is written. The second form writes into out, whose room is used again.
std::vector<uint8_t> EncodeNavigationList(const std::vector<NavigationEntry>& entries);
void EncodeNavigationList(const std::vector<NavigationEntry>& entries, std::vector<uint8_t>& out);
std::optional<std::vector<NavigationEntry>> DecodeNavigationList(const std::vector<uint8_t>& bytes);

}  // namespace tolvar
