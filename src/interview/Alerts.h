#pragma once
// Alerts: which audit questions the user has asked to see, and the generated audit script of
// every overridden and every estimated field.
//
// An audit question's kind is in its left-hand images ("IDB_REDALERT", "IDB_YELLOWALERT",
// "IDB_GREENALERT", "IDB_EFALERT", "IDB_EFQUALALERT", "IDB_OVERRIDE"); the user's choices are
// named values of the federal module ("AllAlerts", "RedAlerts", ...), read afresh for every
// question so that a choice made on a page counts at once.
//
// The generated script, "AD_USOverrides.ivs" for the federal module and "AD_<CODE>Overrides.ivs"
// for a state, is written to the data folder before each review, where script lookups look
// first. Each field with the overridden mark (0x10000) gives a red "Override<n>" question, each
// with the estimated mark (0x40000) a yellow one; their conditions are "TRUE" and each names the
// next number as its next audit, so the chain ends at the number that was never written.

#include <filesystem>
#include <string>

#include "interview/ScriptQuestion.h"

namespace tolvar {

class FormMgr;
class ModuleSet;

// Whether the question may be shown as an alert under the user's choices. An e-file question
// that passes also records in "EFAlerted" whether the e-file is held up by it (1) or the user
// bypasses the e-file checks ("EFByPass", then 0). Without a federal module nothing passes.
bool PassesAlertFilter(FormMgr* federal, const ScriptQuestion& question);

// Sets a named value as the user would: the field's integer, the changed-by-user flags, Commit.
bool SetNamedInt(FormMgr* formMgr, const std::string& name, long long value);

// Whether a module's return can be filed electronically: the federal return and the states the
// filing service takes.
bool IsEFileModule(const std::string& moduleName);

// "AD_USOverrides" for FEDERAL, "AD_CAOverrides" for CA.
std::string OverrideScriptName(const std::string& moduleName);

// The text of one module's generated script.
std::string OverrideScriptText(FormMgr& formMgr, bool efileModule, bool overrides, bool estimates);

// Writes the generated script of every active module into folder, in module order. A file that
// cannot be written is skipped; returns how many were written.
int WriteOverrideScripts(const ModuleSet& modules, const std::filesystem::path& folder, bool overrides,
                         bool estimates);

}  // namespace tolvar
