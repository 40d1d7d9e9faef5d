/*
 * Decides which state modules belong to the open return and keeps their line item detail records
 * in step. SelectionRows lists every non-federal module from number 2 up. The select and reset
 * dialogs edit copies of those rows, and Apply or Reset carry the result out through
 * ModuleSet::SetModuleActive. StateSwitchGuards are consulted before a state is switched off, and
 * any switch ends with the changed callback so the document and views follow. NewlyInstalledStates
 * compares the loaded state codes with a comma-joined list kept in the settings, and rewrites that
 * list on every call.
 */
#include "app/StateSelection.h"

#include <algorithm>

#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "file/TaxModule.h"
#include "forms/FormLifecycle.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// The form manager's module description, or the module name when there is no manager or the
// description is empty.
std::string Title(TaxModule& module) {
    FormMgr* mgr = module.GetFormMgr();
    const std::string title = mgr ? mgr->GetModuleDescription() : std::string();
    return title.empty() ? module.GetName() : title;
}

}  // namespace

CStateSelection::CStateSelection(ModuleSet& modules, Ui& ui) : modules_(modules), ui_(ui) {}

std::vector<StateRow> CStateSelection::SelectionRows() const {
    std::vector<StateRow> rows;
    // Module 1 is never listed, and federal modules are skipped wherever they sit. A row's box
    // mirrors IsActive.
    for (int number = 2; number <= modules_.GetModuleCount(); ++number)
        if (TaxModule* module = modules_.GetModule(number); module && !module->IsFederal())
            rows.push_back({number, module->GetName(), Title(*module), module->IsActive()});
    return rows;
}

std::vector<StateRow> CStateSelection::ResetRows() const {
    std::vector<StateRow> rows = SelectionRows();
    // Only active states are offered for a reset, and their boxes are cleared so the user opts in
    // to each one.
    std::erase_if(rows, [](const StateRow& row) { return !row.checked; });
    for (StateRow& row : rows) row.checked = false;
    return rows;
}

bool CStateSelection::Refuse(const std::string& text) {
    ui_.MessageBox(text, kCaption, MsgButtons::Ok, MsgIcon::Warning);
    // Always false, so callers can return the refusal directly.
    return false;
}

void CStateSelection::Changed() {
    if (changed_) changed_();
}

bool CStateSelection::SelectStates(bool afterInstall) {
    if (!select_) return false;
    // The notice is shown only after an installation. A cancelled dialog (nullopt) returns false
    // without calling Apply.
    std::optional<std::vector<StateRow>> rows = select_(SelectionRows(), afterInstall ? kNewStateNotice : "");
    return rows && Apply(*rows);
}

bool CStateSelection::Apply(const std::vector<StateRow>& rows) {
    // Every removal is checked before anything changes: one refusal cancels the whole dialog.
    std::vector<TaxModule*> removed;
    for (const StateRow& row : rows) {
        TaxModule* module = modules_.GetModule(row.module);
        // The first pass looks only at rows that switch an active state off. Any refusal returns
        // before a record is deleted or a module is switched.
        if (module == nullptr || module->IsFederal() || !module->IsActive() || row.checked) continue;
        const std::string& name = module->GetName();
        if (guards_.interviewOnStateQuestion && guards_.interviewOnStateQuestion(name))
            return Refuse(FormatMessage(kInQnA, name));
        if (guards_.alertsRunning && guards_.alertsRunning()) return Refuse(FormatMessage(kInAlerts, name));
        if (guards_.formsViewModule && guards_.formsViewModule() == row.module)
            return Refuse(FormatMessage(kFormsOpen, name));
        removed.push_back(module);
    }
    // Detail records go before the modules are switched off. With no return file they stay, and
    // the switching still happens.
    if (CMemDataFile* file = modules_.GetReturnFile())
        for (TaxModule* module : removed) DeleteModuleDetails(*file, module->GetName());
    bool changed = !removed.empty();
    for (const StateRow& row : rows) {
        TaxModule* module = modules_.GetModule(row.module);
        // Rows whose box already matches the module's state are skipped, so untouched rows count
        // as no change.
        if (module == nullptr || module->IsFederal() || module->IsActive() == row.checked) continue;
        // A state that fails to switch still counts as a change, and Apply still returns true.
        if (!modules_.SetModuleActive(module->GetName(), row.checked))
            ui_.MessageBox("The " + Title(*module) + " return could not be started.", kCaption, MsgButtons::Ok,
                           MsgIcon::Warning);
        changed = true;
    }
    if (changed) Changed();
    return true;
}

bool CStateSelection::OfferInstalledState(int number) {
    TaxModule* module = modules_.GetModule(number);
    // False for an unknown, federal or already active module, when the user declines, or when
    // switching on fails.
    if (module == nullptr || module->IsFederal() || module->IsActive()) return false;
    if (ui_.MessageBox(FormatMessage(kInstalledOffer, Title(*module)), kCaption, MsgButtons::YesNo,
                       MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    if (!modules_.SetModuleActive(module->GetName(), true)) return false;
    Changed();
    return true;
}

std::vector<int> CStateSelection::NewlyInstalledStates(Settings& settings) const {
    // On the very first start the key is absent: nothing is reported as new, but the list is still
    // written.
    const bool firstStart = !settings.Has(kKnownSection, kKnownKey);
    // Commas on both ends make whole codes match case-insensitively. For example, a stored "ny,ca"
    // becomes ",NY,CA,", where "CA" is found as ",CA," but "C" would not be.
    const std::string known = "," + ToUpper1252(settings.GetString(kKnownSection, kKnownKey, "")) + ",";
    std::vector<int> fresh;
    std::string now;
    for (const StateRow& row : SelectionRows()) {
        if (!firstStart && known.find("," + ToUpper1252(row.name) + ",") == std::string::npos) fresh.push_back(row.module);
        // Every listed state is recorded, active or not, in module order.
        now += (now.empty() ? "" : ",") + row.name;
    }
    settings.WriteString(kKnownSection, kKnownKey, now);
    return fresh;
}

bool CStateSelection::ResetStates() {
    // Without a reset dialog nothing is reset and false is returned.
    if (!reset_) return false;
    std::optional<std::vector<StateRow>> rows = reset_(ResetRows());
    return rows && Reset(*rows);
}

bool CStateSelection::Reset(const std::vector<StateRow>& rows) {
    bool any = false;
    for (const StateRow& row : rows) {
        TaxModule* module = modules_.GetModule(row.module);
        // Only checked, active, non-federal states are reset.
        if (!row.checked || module == nullptr || module->IsFederal() || !module->IsActive()) continue;
        // Unlike Apply, a refused state is skipped and the others still go ahead.
        if (guards_.formsViewModule && guards_.formsViewModule() == row.module) {
            Refuse(FormatMessage(kResetFormsOpen, Title(*module)));
            continue;
        }
        const std::string name = module->GetName();
        // Switching off, deleting the detail records and switching on again makes the state start
        // over. The results of SetModuleActive are not checked.
        modules_.SetModuleActive(name, false);
        if (CMemDataFile* file = modules_.GetReturnFile()) DeleteModuleDetails(*file, name);
        modules_.SetModuleActive(name, true);
        any = true;
    }
    if (any) Changed();
    return any;
}

void CStateSelection::DeleteModuleDetails(CMemDataFile& file, const std::string& moduleName) {
    const std::string name = ToUpper1252(moduleName);
    file.DeleteRecordsIf([&name](const std::string& key) {
        // A key must hold the three-letter prefix plus the whole name. For example, with name
        // "NY", the key "dl_nyW2" gives head "DL_" and "NY", so it is deleted.
        if (key.size() < 3 + name.size()) return false;
        const std::string head = ToUpper1252(key.substr(0, 3));
        return (head == "DL_" || head == "DN_") && ToUpper1252(key.substr(3, name.size())) == name;
    });
}

}  // namespace tolvar
