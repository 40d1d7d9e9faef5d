#pragma once
// The return document as the tools use it: the program's own open and save, with settings in
// memory (the user's profile is never touched), no one to answer questions, and the interview
// history kept as it was read.

#include <string>

#include "file/HistoryRecords.h"
#include "file/ModuleSet.h"
#include "file/TaxDoc.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "Tool.h"

namespace tvtool {

class ToolReturn {
public:
    // history: the interview history saved with the return; by default one of its own.
    ToolReturn(tolvar::ModuleSet& modules, const tolvar::AppPaths& paths, tolvar::HistoryStore* history = nullptr);

    // Reads a return into the modules. States switched on before stay on, with an empty
    // return when the file has none for them. A module record that does not load fails the
    // read here, where the program would start that module empty.
    bool Open(const std::string& path, std::string& error);
    // Saves through the document's Save command, history and all.
    bool Save(const std::string& path, std::string& error);

    tolvar::CTaxDoc& Doc() { return doc_; }
    tolvar::ScriptedUi& Questions() { return ui_; }
    tolvar::Settings& RunSettings() { return settings_; }

private:
    tolvar::ModuleSet& modules_;
    tolvar::MemSettings settings_ = tvtool::ToolSettings();
    tolvar::ScriptedUi ui_;
    tolvar::MemHistoryStore history_;
    tolvar::CTaxDoc doc_;
};

}  // namespace tvtool
