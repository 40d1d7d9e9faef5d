/*
 * Builds navigation entries from questions and keeps the bounded list of them with its current
 * position. MakeQuestionEntry copies a question's fields and takes its caption from
 * NavigationCaption. Add, SetPosition, Clear and Restore each end by writing the position to the
 * settings, so the saved value follows each of those changes.
 */
#include "interview/NavigationHistory.h"

#include <algorithm>

#include "interview/ScriptQuestion.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // Searching resumes after the inserted text, so a replacement that itself contains the tag is
    // not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string NavigationCaption(std::string_view text, std::string_view questionName) {
    static constexpr std::string_view kMarker = "BACKGROUND TEXT=";
    // The marker is looked for in an upper-cased copy so any case matches, and its position is
    // then used on the original text. Example: for BACKGROUND TEXT="About You" the quote after the
    // marker is skipped and the caption is About You; with no closing quote the caption runs to
    // the end of the text.
    const std::string upper = ToUpper1252(text);
    const size_t at = upper.find(kMarker);
    std::string caption;
    if (at != std::string::npos) {
        size_t start = at + kMarker.size();
        // Pages write text="About You": the quote that opens the value is not where it ends.
        if (start < text.size() && text[start] == '"') ++start;
        const size_t end = text.find('"', start);
        caption = std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        ReplaceAll(caption, "<!LASTYEAR>", "2002");
        ReplaceAll(caption, "<!YEAR>", "2003");
        ReplaceAll(caption, "<!NEXTYEAR>", "2004");
        ReplaceAll(caption, "<!NEXT2YEAR>", "2005");
    }
    // An empty value after the marker, or no marker at all, falls back to the question's name.
    if (caption.empty()) caption = std::string(questionName);
    return caption;
}

NavigationEntry MakeQuestionEntry(const ScriptQuestion& question) {
    NavigationEntry entry;
    entry.kind = NavigationEntry::kQuestion;
    entry.caption = NavigationCaption(question.text, question.name);
    entry.module = ModuleOfScript(question.script);
    entry.formPos = question.formPos;
    entry.parent = question.parent;
    entry.script = question.script;
    entry.name = question.name;
    entry.form = question.form;
    entry.done = question.done;
    entry.keep = question.keep;
    entry.stop = question.stop;
    entry.replaced = question.replaced;
    entry.compiled = question.compiled;
    // treeNode is copied here, but Add overwrites it with the entry's index.
    entry.treeNode = question.treeNode;
    return entry;
}

NavigationHistory::AddResult NavigationHistory::Add(NavigationEntry entry) {
    AddResult result;
    // Cut the pages ahead first, then make room: the other order would drop the very page the
    // user is on when the position sits at the oldest entry of a full list.
    const size_t keep = static_cast<size_t>(position_ + 1);
    if (keep < entries_.size()) {
        result.firstCut = position_ + 1;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(keep), entries_.end());
    }
    // Example: with 100 entries and the position at the last one, nothing is cut. The oldest entry
    // is then dropped, every remaining treeNode at 0 or above moves down by one, and the new entry
    // takes index 99.
    if (entries_.size() >= kMaxEntries) {
        entries_.erase(entries_.begin());
        result.droppedOldest = true;
        for (NavigationEntry& e : entries_)
            if (e.treeNode >= 0) --e.treeNode;
    }
    entries_.push_back(std::move(entry));
    position_ = static_cast<int>(entries_.size()) - 1;
    // Tying treeNode to the index is what the decrement above follows when the oldest entry goes.
    entries_.back().treeNode = position_;
    result.index = position_;
    SavePosition();
    return result;
}

NavigationEntry* NavigationHistory::Entry(int index) {
    if (index < 0 || index >= Size()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

void NavigationHistory::SetPosition(int index) {
    // Example: with 10 entries, 15 becomes 9 and -3 becomes 0; an empty list keeps -1.
    position_ = entries_.empty() ? -1 : std::clamp(index, 0, Size() - 1);
    SavePosition();
}

void NavigationHistory::Clear() {
    entries_.clear();
    position_ = -1;
    SavePosition();
}

void NavigationHistory::Restore(std::vector<NavigationEntry> entries) {
    entries_ = std::move(entries);
    if (entries_.size() > kMaxEntries)
        entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
    position_ = Size() - 1;
    SavePosition();
}

void NavigationHistory::SavePosition() {
    // An empty list's -1 is written as 0.
    if (settings_) settings_->WriteInt(kSection, kPositionKey, position_ < 0 ? 0 : position_);
}

}  // namespace tolvar
