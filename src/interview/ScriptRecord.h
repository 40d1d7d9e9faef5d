#pragma once
// The compiled encoding of a script: one record in the module data file, keyed by the script's
// name, holding its questions back to back. Integers are little-endian and unsigned; strings
// are single-byte text.
//
//   offset  size  content
//   0       2     entry length in bytes, this header included
//   2       32    name, NUL-terminated
//   34      32    nextAudit, NUL-terminated
//   66      32    advisorScript, NUL-terminated
//   98      32    helpId, NUL-terminated
//   130     64    unused (written as zeros, never read)
//   194     96    taxTip, NUL-terminated
//   290     2*7   lengths of lhImages, hpImages, windows, input, form, rhControls, text
//   304     ...   text, lhImages, hpImages, windows, input, form, rhControls: each exactly its
//                 length, not terminated; every length below 30,000
//   then    ...   four lists: expertHelpIds, setFields, nextQuestions, conditions; each a run
//                 of NUL-terminated strings closed by an empty string
//
// A lookup walks the entries by their lengths and compares names without case. The reader
// turns "\n" in the text into two spaces and skips list items with "//" in nextQuestions and
// conditions. An entry that runs past the record, whose parts run past the entry, or whose
// fixed field lacks its NUL is damaged: a lookup that reaches it finds nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interview/ScriptQuestion.h"

namespace tolvar {

struct ScriptRecordLayout {
    static constexpr size_t kNameAt = 2;
    static constexpr size_t kNextAuditAt = 34;
    static constexpr size_t kAdvisorAt = 66;
    static constexpr size_t kHelpIdAt = 98;
    static constexpr size_t kUnusedAt = 130;
    static constexpr size_t kTaxTipAt = 194;
    static constexpr size_t kLengthsAt = 290;
    static constexpr size_t kHeaderBytes = 304;
    static constexpr size_t kShortField = 32;   // name, nextAudit, advisorScript, helpId
    static constexpr size_t kTaxTipField = 96;
    static constexpr size_t kMaxStringBytes = 30000;  // a variable string is shorter than this
    static constexpr size_t kMaxEntryBytes = 0xFFFF;
};

// The named question of a compiled record, or null when it is not there, the name is empty or
// the walk meets a damaged entry first.
std::unique_ptr<ScriptQuestion> FindQuestionInRecord(const uint8_t* record, size_t size, std::string_view scriptName,
                                                     std::string_view questionName);

// Appends one question's entry. Refuses, with a message naming the script and question, what
// the reader could not give back unchanged: a name or short field longer than its field, a
// variable string of 30,000 bytes or more, an entry over 65,535 bytes, an empty list item, a
// NUL in a string, a "//" item in nextQuestions or conditions, or a "\n" left in the text.
// On refusal out is unchanged.
bool AppendQuestionEntry(const ScriptQuestion& question, std::vector<uint8_t>& out, std::string& error);

// A whole script's record, its questions in order; on refusal out is left empty.
bool EncodeScriptRecord(const std::vector<ScriptQuestion>& questions, std::vector<uint8_t>& out, std::string& error);

}  // namespace tolvar
