#pragma once
// tolvar-modbuild: the module data builder. A module's data file (FEDERAL.DAT, CA.DAT, ...) is
// made from text sources under modules/<module>/: the form definitions first (they give the
// forms' page layouts and the module's description), then any number of further sources, each
// of a kind that one source file of this folder registers as a command-line option:
//
//   static SourceKindRegistrar kScripts("--script", "FILE  an interview script", &AddScript);
//
// A kind adds records to the data file and reports problems with a message; the build fails
// on the first one, and no data file is written.

#include <string>
#include <vector>

#include "file/DataFile.h"
#include "kit/FormDefs.h"

namespace modbuild {

struct BuildContext {
    std::string module;           // --module, upper case
    std::string defsPath;         // --defs
    tolvar::kit::ModuleDefs defs;  // parsed before any other source runs
    tolvar::CMemDataFile& file;   // the data file being made, in memory until the end
};

// Adds what value names (usually a file) to the data file; false with error set on a problem.
using SourceFn = bool (*)(BuildContext& context, const std::string& value, std::string& error);

struct SourceKind {
    std::string option;  // "--record"
    std::string usage;   // "KEY=FILE  a file stored as it is under KEY"
    SourceFn add;
};

struct SourceKindRegistrar {
    SourceKindRegistrar(const char* option, const char* usage, SourceFn add);
};

const std::vector<SourceKind>& SourceKinds();

// Stores bytes under key; false with error when the key cannot be stored or is taken already.
bool PutRecord(BuildContext& context, const std::string& key, const std::vector<uint8_t>& bytes, std::string& error);

// The definition records: "MODULEINFO", "FORMDEFS" and one page layout per form.
bool AddDefinitionRecords(BuildContext& context, const std::string& text, std::string& error);

}  // namespace modbuild
