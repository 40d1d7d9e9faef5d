#pragma once
// The fact handling of "tvtool calc", shared with the other subcommands that take facts.

#include <string>
#include <vector>

namespace tolvar {
class ModuleSet;
}

namespace tvtool {

// Reads a return file's form copies into the loaded modules (see "calc --return").
bool ReadCalcReturn(tolvar::ModuleSet& modules, const std::string& path, std::string& error);

// Sets each FORM[,COPY].FIELD[(INDEX)]=VALUE as the user would, then recalculates the active
// modules. False, with the fact and the reason in error, at the first fact that does not apply.
bool ApplyCalcFacts(tolvar::ModuleSet& modules, const std::vector<std::string>& facts, std::string& error);

}  // namespace tvtool
