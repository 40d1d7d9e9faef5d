// --record KEY=FILE: any file stored as it is, for sources that need no translating.

#include "ModBuild.h"
#include "platform/PosixFile.h"

namespace modbuild {

namespace {

bool AddRecord(BuildContext& context, const std::string& value, std::string& error) {
    size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
        error = "--record needs KEY=FILE, not \"" + value + "\"";
        return false;
    }
    std::string path = value.substr(eq + 1);
    std::vector<uint8_t> bytes;
    if (!tolvar::ReadWholeFile(path, bytes)) {
        error = path + ": cannot read the file";
        return false;
    }
    return PutRecord(context, value.substr(0, eq), bytes, error);
}

const SourceKindRegistrar kRecord("--record", "KEY=FILE  store a file as it is under KEY", &AddRecord);

}  // namespace

}  // namespace modbuild
