#pragma once
// The "Tax Summary" dialog's list: one entry per active module that has a summary form (the
// module name followed by "Summary": "FEDERALSummary", "CASummary", ...). Building the list
// makes the summary's first copy when there is none and recalculates the module, so the form
// window shows current figures.

#include <string>
#include <vector>

#include "engine/FormMgr.h"

namespace tolvar {

class ModuleSet;

struct TaxSummaryEntry {
    int module = 0;      // module number in the set
    int form = 0;        // the summary form
    int copies = 0;      // its copy count when the list was built
    std::string title;   // "Federal Return"
};

class CTaxSummary {
public:
    static constexpr const char* kCaption = "Tax Summary";

    // openedFor: the module the user was working in (1 the federal module).
    void Build(ModuleSet& modules, int openedFor);
    const std::vector<TaxSummaryEntry>& Entries() const { return entries_; }
    int Selected() const { return selected_; }  // -1 without entries
    void Select(int index);
    // The summary copy of an entry (its first copy).
    FormCopy* CopyOf(ModuleSet& modules, int index) const;

private:
    std::vector<TaxSummaryEntry> entries_;
    int selected_ = -1;
};

}  // namespace tolvar
