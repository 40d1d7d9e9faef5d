#include "reports/TaxSummary.h"

#include "file/TaxModule.h"
#include "file/ModuleSet.h"

namespace tolvar {

void CTaxSummary::Build(ModuleSet& modules, int openedFor) {
    entries_.clear();
    selected_ = -1;
    for (int number = 1; number <= modules.GetModuleCount(); ++number) {
        TaxModule* module = modules.GetModule(number);
        FormMgr* mgr = module && module->IsActive() ? module->GetFormMgr() : nullptr;
        if (!mgr) continue;
        const int form = mgr->FindForm(mgr->GetModuleName() + "Summary");
        if (form == 0) continue;
        if (!mgr->GetForm(form, 1) && !mgr->CreateForm(form, 1, 0)) continue;
        mgr->RecalculateAll();
        std::string title = mgr->GetModuleDescription();
        if (title.empty()) title = mgr->GetModuleName();
        entries_.push_back({number, form, mgr->GetCopyCount(form), title + " Return"});
    }
    if (entries_.empty()) return;
    selected_ = (openedFor <= 1 || entries_.size() < 2) ? 0 : 1;
}

void CTaxSummary::Select(int index) {
    if (index >= 0 && index < static_cast<int>(entries_.size())) selected_ = index;
}

FormCopy* CTaxSummary::CopyOf(ModuleSet& modules, int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
    const TaxSummaryEntry& entry = entries_[static_cast<size_t>(index)];
    TaxModule* module = modules.GetModule(entry.module);
    FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
    return mgr ? mgr->GetForm(entry.form, 1) : nullptr;
}

}  // namespace tolvar
