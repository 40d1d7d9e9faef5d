#pragma once
// Turning text scripts into compiled records, and checking that both encodings of a script
// give the same questions. The module data builder compiles a module's ".ivs" sources with
// CompileScripts; the checks here are what a build or a test runs over any set of scripts.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "interview/ScriptQuestion.h"

namespace tolvar {

class CMemDataFile;

// The script name a ".ivs" path stands for: its file name without the extension.
std::string ScriptNameOfPath(const std::string& ivsPath);

// Compiles one text script into its record. False, with a message naming the script and
// question, when a question does not fit the compiled encoding.
bool CompileScriptText(std::istream& in, const std::string& scriptName, std::vector<uint8_t>& record,
                       std::string& error);

// Compiles every script and writes each record under its script name into out, replacing a
// record of the same name. All or nothing: when any script cannot be read or does not fit,
// out is unchanged and error says which script, which question and why.
bool CompileScripts(const std::vector<std::string>& ivsPaths, CMemDataFile& out, std::string& error);

// The fields in which two questions differ ("text", "conditions[2]", ...); "compiled" is not
// compared. Empty when they are equal.
std::vector<std::string> QuestionDifferences(const ScriptQuestion& a, const ScriptQuestion& b);

// Loads every question of a text script both from the text and from its compiled record, and
// lists each difference as "question: field" (or why the script could not be compiled or a
// question could not be found again). Empty when the two encodings agree.
std::vector<std::string> CompareScriptEncodings(const std::string& ivsPath);
std::vector<std::string> CompareScriptEncodings(std::istream& in, const std::string& scriptName);

}  // namespace tolvar
