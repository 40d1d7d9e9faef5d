// Feeds arbitrary bytes to both script readers: as a compiled record and as a text script.
// Besides not crashing, what either reader gives back must survive the writer unchanged, and
// the compiler's list of a text script's questions must agree with single lookups.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "interview/ScriptCompiler.h"
#include "interview/ScriptRecord.h"
#include "interview/ScriptText.h"

namespace {

using namespace tolvar;

const char kScript[] = "IV_USFuzz";

// Writes the question alone and reads it back; the two must be equal field by field.
void ExpectRoundTrip(const ScriptQuestion& q, bool mustFit) {
    std::vector<uint8_t> entry;
    std::string error;
    if (!AppendQuestionEntry(q, entry, error)) {
        if (mustFit) std::abort();  // the reader gave what the writer cannot write
        return;
    }
    auto back = FindQuestionInRecord(entry.data(), entry.size(), kScript, q.name);
    if (!back || !QuestionDifferences(q, *back).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As a compiled record: the first entry's own name, and two common ones.
    std::vector<std::string> names = {"START", "A"};
    if (size >= 34) {
        const char* first = reinterpret_cast<const char*>(data + 2);
        names.emplace_back(first, strnlen(first, 32));
    }
    for (const std::string& name : names) {
        if (auto q = FindQuestionInRecord(data, size, kScript, name)) ExpectRoundTrip(*q, true);
    }

    // As a text script.
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(text);
        FindQuestionInText(in, kScript, "A");
    }
    // Listing every question rereads the rest of the file from each name; keep it to inputs
    // small enough that a file of names without closing tags stays quick.
    if (size > 4096) return 0;
    std::istringstream all(text);
    for (const ScriptQuestion& q : ReadQuestionsFromText(all, kScript)) {
        std::istringstream one(text);
        auto found = FindQuestionInText(one, kScript, q.name);
        if (!found || !QuestionDifferences(q, *found).empty()) std::abort();
        ExpectRoundTrip(q, false);
    }
    return 0;
}
