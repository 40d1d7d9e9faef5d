// --script FILE.ivs: an interview or audit script, compiled into the record named after it
// ("IV_USInterview.ivs" gives the record "IV_USINTERVIEW"). The program reads the compiled
// record whenever no text script of that name sits in the data or program folder.

#include <fstream>

#include "ModBuild.h"
#include "interview/ScriptCompiler.h"

namespace modbuild {

namespace {

bool AddScript(BuildContext& context, const std::string& path, std::string& error) {
    std::string script = tolvar::ScriptNameOfPath(path);
    std::ifstream in(path, std::ios::binary);
    if (script.empty() || !in) {
        error = path + ": cannot read the script";
        return false;
    }
    std::vector<uint8_t> record;
    if (!tolvar::CompileScriptText(in, script, record, error)) {
        error = path + ": " + error;
        return false;
    }
    return PutRecord(context, script, record, error);
}

const SourceKindRegistrar kScript("--script", "FILE.ivs  a script, compiled into the record of its name", &AddScript);

}  // namespace

}  // namespace modbuild
