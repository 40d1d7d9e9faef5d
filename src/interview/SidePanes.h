#pragma once
// The interview view's side area: which of its panes shows (the form, expert help, the history
// list, the form instructions), its font size, and the history list: which pages it lists and
// whether a clicked line can still be opened.

#include <string>
#include <vector>

#include "file/HistoryRecords.h"

namespace tolvar {

class ModuleSet;

namespace sidepanes {

inline constexpr int kForm = 1;
inline constexpr int kExpertHelp = 2;
inline constexpr int kHistory = 3;
inline constexpr int kInstructions = 5;
inline constexpr const char* kSection = "DATA";
inline constexpr const char* kSelectedKey = "SELECTED HTMLWND";
// Beside the side area the page's row gets this share of the frame's height.
inline constexpr int kPagePercent = 45;
// The last lines of the history list are in view: the top line is the count less this.
inline constexpr int kHistoryLinesBelowTop = 5;

inline constexpr const char* kNoStateModule = "You no longer have the state module attached to this return.\r\n ";
inline constexpr const char* kFormGone = "The form selected from the history list no longer exists.\r\n ";

}  // namespace sidepanes

struct PaneAvailability {
    bool formEnabled = false;
    bool helpExists = false;
    bool helpEnabled = false;
    bool instructionsEnabled = false;
};

// The pane to show, from the one last chosen with a button ("SELECTED HTMLWND", 0 unset):
// 1 the form, 2 expert help, 3 the history, 5 the form instructions; 0 nothing.
int ChooseSidePane(int selected, const PaneAvailability& available);

// The side area's text size: 9 points on a screen 640 pixels wide or less, else 12.
int SidePaneFontPoints(int screenWidth);

struct HistoryLine {
    std::string caption;
    int index = 0;  // the entry's place in the navigation list
};

// The lines of the history list: the navigation list in order, without the forms explorer and
// glue pages, and without questions whose module or form copy is gone.
std::vector<HistoryLine> FillHistoryList(const std::vector<NavigationEntry>& entries, const ModuleSet& modules);
// The line shown at the top, so that the last lines are in view.
int HistoryTopLine(int lineCount);
// Why a clicked entry cannot be opened; empty when it can.
std::string HistoryEntryRefusal(const NavigationEntry& entry, const ModuleSet& modules);

// The topics a help pane showed, for its Previous and Next buttons.
class HelpTopicTrail {
public:
    void Show(const std::string& topic);
    bool CanGoBack() const { return shown_.size() > 1; }
    bool CanGoForward() const { return !steppedBack_.empty(); }
    bool Previous();
    bool Next();
    std::string Current() const { return shown_.empty() ? std::string() : shown_.back(); }

private:
    std::vector<std::string> shown_;
    std::vector<std::string> steppedBack_;
};

}  // namespace tolvar
