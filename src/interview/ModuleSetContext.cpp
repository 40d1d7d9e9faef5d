/*
 * Answers the script loader's and the condition evaluator's questions about modules by looking
 * each name up in the module set at the time of the call. A name the set does not know gives null,
 * false or 0 rather than failing. The condition context also holds the engine position its owner
 * sets, and it answers audit terms only when it was given a loader.
 */
#include "interview/ModuleSetContext.h"

#include "file/DataFile.h"
#include "file/ModuleSet.h"

namespace tolvar {

bool ModuleSetScriptModules::IsModuleLoaded(const std::string& moduleName) const {
    return modules_.FindModule(moduleName) != nullptr;
}

const CDataFile* ModuleSetScriptModules::GetModuleDataFile(const std::string& moduleName) const {
    const TaxModule* module = modules_.FindModule(moduleName);
    return module ? &module->GetDataFile() : nullptr;
}

FormMgr* ModuleSetConditionContext::GetFormMgr(const std::string& moduleName) {
    TaxModule* module = modules_.FindModule(moduleName);
    return module ? module->GetFormMgr() : nullptr;
}

bool ModuleSetConditionContext::IsModuleActive(const std::string& moduleName) {
    TaxModule* module = modules_.FindModule(moduleName);
    return module && module->IsActive();
}

std::vector<std::string> ModuleSetConditionContext::GetLoadedModules() {
    std::vector<std::string> names;
    // Module numbers run from 1 to the count inclusive, and a number with no module is skipped, so
    // the list can be shorter than the count.
    for (int number = 1; number <= modules_.GetModuleCount(); ++number)
        if (TaxModule* module = modules_.GetModule(number)) names.push_back(module->GetName());
    return names;
}

uint32_t ModuleSetConditionContext::GetReturnRecordSize(const std::string& key) {
    const CMemDataFile* file = modules_.GetReturnFile();
    return file ? file->GetRecordSize(key) : 0;
}

bool ModuleSetConditionContext::ProbeAuditQuestion(const std::string& reference) {
    if (loader_ == nullptr) return false;
    QuestionRef ref = SplitReference(reference, {});
    return loader_->FindScriptQuestion(ref.script, ref.question) != nullptr;
}

}  // namespace tolvar
