#pragma once
// The state modules of the open return: the "Select State..." dialog with its refusals, the
// offer of a state installed since the last start, "Reset State Data", and deleting a module's
// line item detail records. Every installed state is loaded at start; a state is part of the
// return only while it is switched on (ModuleSet::SetModuleActive).
//
// The dialogs themselves are the Qt side's (plain functions handed in), so that the rules run
// in tests and in tvtool without a window; what the views are doing (a state question on the
// interview page, the alerts running, a state form in the forms view) is asked through
// StateSwitchGuards.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

class CMemDataFile;
class ModuleSet;
class Settings;
class Ui;

struct StateRow {
    int module = 0;     // module number, 2 and up
    std::string name;   // "NY"
    std::string title;  // "New York"
    bool checked = false;
};

// What the views are doing, as far as switching a state off is concerned. Unset: nothing.
struct StateSwitchGuards {
    std::function<bool(const std::string& name)> interviewOnStateQuestion;  // the page asks about that state
    std::function<bool()> alertsRunning;
    std::function<int()> formsViewModule;  // the module number of the form the forms view shows, 0 none
};

class CStateSelection {
public:
    static constexpr const char* kCaption = "Tolvar 2003";
    static constexpr const char* kNewStateNotice =
        "We have detected that you have installed a new state. "
        "If you would like to include this state into your return "
        "place a check mark beside the state you wish to include and click on OK";
    static constexpr const char* kInQnA =
        "You can not remove the %s state module while in the QnA process.\r\n You may only remove state modules "
        "from the Forms Explorer.";
    static constexpr const char* kInAlerts =
        "You can not remove the %s state module while running the Alerts.\r\n You may only remove state modules "
        "from the Forms Explorer.";
    static constexpr const char* kFormsOpen =
        "You must close all %s state forms before removing the %s state module from your return.";
    static constexpr const char* kInstalledOffer =
        "The %s state module has been installed, would you like to include it in this return?";
    static constexpr const char* kResetFormsOpen = "You must first close all %s state forms prior to re-setting its data.";
    // Where the states seen at the last start are kept (codes joined by commas).
    static constexpr const char* kKnownSection = "Settings";
    static constexpr const char* kKnownKey = "InstalledStates";

    // The dialogs: the rows to show with their boxes (and the notice text, or empty); the rows
    // as the user left them, or nullopt when cancelled.
    using SelectDialog =
        std::function<std::optional<std::vector<StateRow>>(const std::vector<StateRow>& rows, const std::string& notice)>;
    using ResetDialog = std::function<std::optional<std::vector<StateRow>>(const std::vector<StateRow>& rows)>;

    CStateSelection(ModuleSet& modules, Ui& ui);

    void SetDialogs(SelectDialog select, ResetDialog reset) {
        select_ = std::move(select);
        reset_ = std::move(reset);
    }
    void SetGuards(StateSwitchGuards guards) { guards_ = std::move(guards); }
    // Told after every switch: the return is modified, the views follow.
    void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // Every state module, checked when it is part of the return.
    std::vector<StateRow> SelectionRows() const;
    // The states of the return.
    std::vector<StateRow> ResetRows() const;

    // The "Select State..." command: the dialog (with the notice after an installation), then
    // Apply. False when cancelled or refused.
    bool SelectStates(bool afterInstall = false);
    // The rows as the user left them: a state switched off that a view still works on is
    // refused (nothing changes at all); the detail records of the states switched off go, then
    // every state is switched as its box says. False when refused.
    bool Apply(const std::vector<StateRow>& rows);

    // A state module installed since the last start: offered for the open return unless it is
    // in it already. True when it was switched on.
    bool OfferInstalledState(int module);
    // The states loaded now that were not at the last start (none at the very first start);
    // the list seen is remembered.
    std::vector<int> NewlyInstalledStates(Settings& settings) const;

    // "Reset State Data": the dialog, then Reset.
    bool ResetStates();
    // Each checked state whose forms are closed starts over with an empty state return.
    bool Reset(const std::vector<StateRow>& rows);

    // Deletes every record of the return whose key begins with "DL_" or "DN_" and the module
    // name.
    static void DeleteModuleDetails(CMemDataFile& file, const std::string& moduleName);

private:
    bool Refuse(const std::string& text);
    void Changed();

    ModuleSet& modules_;
    Ui& ui_;
    SelectDialog select_;
    ResetDialog reset_;
    StateSwitchGuards guards_;
    std::function<void()> changed_;
};

}  // namespace tolvar
