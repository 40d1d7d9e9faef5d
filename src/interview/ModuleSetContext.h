#pragma once
// Scripts and condition lines over the program's loaded modules. The interview engine builds
// on ModuleSetConditionContext, giving it its own position and its audit probe; the tools use
// it as it is.

#include <string>
#include <vector>

#include "interview/Condition.h"
#include "interview/ScriptLoader.h"

namespace tolvar {

class ModuleSet;

class ModuleSetScriptModules final : public ScriptModules {
public:
    explicit ModuleSetScriptModules(const ModuleSet& modules) : modules_(modules) {}
    bool IsModuleLoaded(const std::string& moduleName) const override;
    const CDataFile* GetModuleDataFile(const std::string& moduleName) const override;

private:
    const ModuleSet& modules_;
};

class ModuleSetConditionContext : public ConditionContext {
public:
    // With a loader, an "AD_" term asks it for the audit question; without one it is false.
    explicit ModuleSetConditionContext(ModuleSet& modules, const ScriptLoader* loader = nullptr)
        : modules_(modules), loader_(loader) {}
    virtual ~ModuleSetConditionContext() = default;

    FormMgr* GetFormMgr(const std::string& moduleName) override;
    bool IsModuleActive(const std::string& moduleName) override;
    std::vector<std::string> GetLoadedModules() override;
    // From the return file the module set was given; 0 without one.
    uint32_t GetReturnRecordSize(const std::string& key) override;
    FormPosition GetEnginePosition() override { return position_; }
    bool ProbeAuditQuestion(const std::string& reference) override;

    void SetEnginePosition(const FormPosition& position) { position_ = position; }

protected:
    ModuleSet& modules_;
    const ScriptLoader* loader_;
    FormPosition position_;
};

}  // namespace tolvar
