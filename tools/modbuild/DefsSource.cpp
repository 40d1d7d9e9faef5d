// The records that come from the form definitions: the module's description, the definition
// text itself, and a generated page layout for every form.

#include "ModBuild.h"
#include "kit/FormLayout.h"
#include "platform/Text.h"

namespace modbuild {

bool AddDefinitionRecords(BuildContext& context, const std::string& text, std::string& error) {
    const tolvar::kit::ModuleDefs& defs = context.defs;
    if (!tolvar::EqualsNoCase1252(defs.name, context.module)) {
        error = context.defsPath + ": the definitions are of module " + defs.name + ", not " + context.module;
        return false;
    }
    std::vector<uint8_t> info;
    for (const std::string* part : {&defs.name, &defs.description, &defs.dataVersion}) {
        info.insert(info.end(), part->begin(), part->end());
        info.push_back(0);
    }
    if (!PutRecord(context, "MODULEINFO", info, error)) return false;
    if (!PutRecord(context, "FORMDEFS", std::vector<uint8_t>(text.begin(), text.end()), error)) return false;
    for (const tolvar::kit::FormDef& form : defs.forms) {
        if (!PutRecord(context, form.name, tolvar::kit::BuildFormLayout(form, defs.name, defs.description), error)) return false;
    }
    return true;
}

}  // namespace modbuild
