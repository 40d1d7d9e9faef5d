#pragma once
// The template context of a page about the open return that has no window of its own (the
// e-file's filing instructions): the return's active modules and the given settings.

#include <vector>

#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "html/PageTemplate.h"

namespace tolvar {

class ReturnTemplateContext final : public TemplateContext {
public:
    ReturnTemplateContext(ModuleSet& modules, const Settings& settings) : modules_(modules), settings_(settings) {}
    std::vector<FormMgr*> GetModules() override {
        std::vector<FormMgr*> out;
        for (TaxModule* module : modules_.GetActiveModules())
            if (FormMgr* mgr = module->GetFormMgr()) out.push_back(mgr);
        return out;
    }
    bool StateModuleLoaded() override { return modules_.GetModuleCount() > 1; }
    const Settings* GetSettings() override { return &settings_; }
    const Settings* GetProductProfile() override { return nullptr; }
    uint64_t GetFileVersion(Library) override { return 0; }

    // A page's text expanded against the return, with module as the current module.
    static std::string Expand(ModuleSet& modules, const Settings& settings, FormMgr& module, const std::string& page) {
        ReturnTemplateContext context(modules, settings);
        CPageTemplate expander(&context);
        expander.SetCurrent(&module, nullptr);
        return expander.Expand(page);
    }

private:
    ModuleSet& modules_;
    const Settings& settings_;
};

}  // namespace tolvar
