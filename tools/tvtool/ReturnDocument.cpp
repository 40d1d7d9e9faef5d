// The return document as the tools use it (ReturnDocument.h).

#include "ReturnDocument.h"

#include "file/DataFile.h"
#include "file/ReturnRecords.h"

namespace tvtool {

ToolReturn::ToolReturn(tolvar::ModuleSet& modules, const tolvar::AppPaths& paths, tolvar::HistoryStore* history)
    : modules_(modules), doc_(modules, ui_, settings_, [&paths, history, this] {
          tolvar::TaxDocOptions options;
          options.paths = paths;
          options.productProfile = tolvar::DefaultProductProfilePath();
          options.history = history ? history : &history_;
          options.lockOnOpen = false;  // reading needs no lock; a save takes it
          options.offerBackup = false;
          return options;
      }()) {
    // A tool run starts after a finished save, as the program does after its last exit, and
    // leaves no backup copies in the user's folders.
    settings_.WriteInt("DATA", "CLOSED", 1);
    settings_.WriteInt("DATA", "AUTOBACKUP", 0);
}

namespace {
// A message box's text as one line of standard error.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

bool ToolReturn::Open(const std::string& path, std::string& error) {
    std::vector<std::string> switchedOn;
    for (tolvar::TaxModule* module : modules_.GetActiveModules())
        if (!module->IsFederal()) switchedOn.push_back(module->GetName());
    {
        // The reason, told the way a tool tells it, before the document's own open.
        tolvar::CMemDataFile probe;
        const int code = probe.Open(path);
        std::string why;
        if (code == tolvar::CDataFile::kCannotOpen) why = probe.GetProblem().Text();
        else if (code != tolvar::CDataFile::kOpened) why = "the file is damaged: " + probe.GetProblem().Text();
        else if (probe.HasRecord(tolvar::records::kPassword)) why = "it is protected by a password";
        probe.Close(true);
        if (!why.empty()) {
            error = path + ": cannot read the return: " + why;
            return false;
        }
    }
    if (!doc_.OnOpenDocument(path)) {
        // The document has told why (damaged, where; missing; password).
        std::vector<std::string> messages = ui_.Messages();
        error = messages.empty() ? path + ": cannot read the return" : OneLine(messages.back());
        return false;
    }
    const tolvar::ModuleSet::LoadInfo& info = doc_.GetLastLoadInfo();
    if (info.otherYear) {
        error = path + ": not a 2003 return";
        return false;
    }
    if (!info.problems.empty()) {
        error = path + ": part of the return cannot be read: ";
        for (size_t i = 0; i < info.problems.size(); ++i) error += (i ? "; " : "") + info.problems[i];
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
    error = messages.empty() ? "Unable to save " + path : OneLine(messages.back());
    return false;
}

}  // namespace tvtool
