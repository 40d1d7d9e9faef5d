// Feeds arbitrary text as an interview script source to the script compiler, and what it
// compiles back through the compiled reader: both encodings must agree.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "interview/ScriptCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each question is looked up again in the whole text: keep inputs small enough to stay quick.
    if (size > 8192) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::vector<uint8_t> record;
    std::string error;
    const bool compiled = tolvar::CompileScriptText(in, "IV_USFuzz", record, error);
    if (!compiled && error.empty()) std::abort();  // a refusal says why
    if (compiled) {
        std::istringstream again(text);
        if (!tolvar::CompareScriptEncodings(again, "IV_USFuzz").empty()) std::abort();
    }
    return 0;
}
