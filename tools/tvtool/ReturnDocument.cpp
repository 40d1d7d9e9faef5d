// The return document as the tools use it (ReturnDocument.h).

#include "ReturnDocument.h"

#include "file/ReturnRecords.h"

namespace tvtool {

ToolReturn::ToolReturn(tolvar::ModuleSet& modules, const tolvar::AppPaths& paths, tolvar::HistoryStore* history)
    : modules_(modules), doc_(modules, ui_, settings_, [&paths, history, this] {
          tolvar::TaxDocOptions options;
          options.paths = paths;
          options.productProfile = tolvar::DefaultProductProfilePath();
          options.history = history ? history : &history_;
          return options;
      }()) {
    // A tool run starts after a finished save, as the program does after its last exit, and
    // leaves no backup copies in the user's folders.
    settings_.WriteInt("DATA", "CLOSED", 1);
    settings_.WriteInt("DATA", "AUTOBACKUP", 0);
}

bool ToolReturn::Open(const std::string& path, std::string& error) {
    std::vector<std::string> switchedOn;
    for (tolvar::TaxModule* module : modules_.GetActiveModules())
        if (!module->IsFederal()) switchedOn.push_back(module->GetName());
    if (!doc_.OnOpenDocument(path)) {
        error = path + ": cannot read the return";
        return false;
    }
    const tolvar::ModuleSet::LoadInfo& info = doc_.GetLastLoadInfo();
    if (info.otherYear) {
        error = path + ": not a 2003 return";
        return false;
    }
    if (!info.problems.empty()) {
        error = path + ": " + info.problems.front();
        return false;
    }
    for (const std::string& state : switchedOn) {
        tolvar::TaxModule* module = modules_.FindModule(state);
        if (module && !module->IsActive() && !module->SetModuleActive(true)) {
            error = "the " + state + " return cannot be started";
            return false;
        }
    }
    return true;
}

bool ToolReturn::Save(const std::string& path, std::string& error) {
    if (doc_.DoSave(path, true)) return true;
    std::vector<std::string> messages = ui_.Messages();
    error = messages.empty() ? "Unable to save " + path : messages.back();
    return false;
}

}  // namespace tvtool
