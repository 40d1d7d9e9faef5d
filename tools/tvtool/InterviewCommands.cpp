// tvtool question, compile and condition: look up a script question as the program would,
// compile text scripts into a data file, and evaluate a condition line against a return.

#include <filesystem>
#include <string>
#include <vector>

#include "CalcFacts.h"
#include "Tool.h"
#include "file/TaxModule.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "interview/Condition.h"
#include "interview/ModuleSetContext.h"
#include "interview/ScriptCompiler.h"
#include "interview/ScriptLoader.h"

namespace tvtool {

namespace {

// Registers question, compile and condition. question and condition both load the module set from
// the program folder and wrap it for a ScriptLoader, so script questions are found the same way in
// each. condition also activates states, reads an optional return both into the modules and as an
// open data file, applies facts, and then evaluates one line within the IV_USInterview script.
// compile gathers text scripts into an in-memory data file, carries over the header note of an
// output file that already exists, and saves the result. Usage errors and failures are reported
// through Fail with different exit codes.
constexpr const char* kQuestionUsage =
    "  question REF                the script question a reference names (IV_USInterview_Step1),\n"
    "                              from the data folder's or program folder's .ivs file or the\n"
    "                              module data file, one field=value line per field\n";
constexpr const char* kCompileUsage =
    "  compile SRC.ivs... OUT.DAT  compile text scripts into records of a data file, each under\n"
    "                              its script's name\n";
constexpr const char* kConditionUsage =
    "  condition [--state XX]... [--return FILE] LINE [FACT...]\n"
    "                              evaluate a condition line after setting the facts (as in calc);\n"
    "                              prints value=, target= and, for a malformed line, error=\n";

// Loads the modules; on failure stores Fail's exit code in code so the caller can return it as is,
// and leaves code untouched on success.
bool LoadModules(ToolContext& context, tolvar::ModuleSet& modules, int& code) {
    std::string reason;
    if (modules.LoadModules(context.paths.ProgramDir(), &reason)) return true;
    code = Fail(context, kExitFailed, "Unable to open tax module files: " + reason);
    return false;
}

int RunQuestion(ToolContext& context, const std::vector<std::string>& args) {
    // Takes exactly one non-empty reference that is not an option.
    if (args.size() != 1 || args[0].empty() || args[0].compare(0, 2, "--") == 0)
        return Fail(context, kExitUsage, std::string("usage:\n") + kQuestionUsage);
    tolvar::ModuleSet modules;
    int code = kExitOk;
    if (!LoadModules(context, modules, code)) return code;
    tolvar::ModuleSetScriptModules scriptModules(modules);
    tolvar::ScriptLoader loader(context.paths, scriptModules);
    // A reference without "_" has no script of its own to be in.
    tolvar::QuestionRef ref = tolvar::SplitReference(args[0], {});
    auto question = loader.FindScriptQuestion(ref.script, ref.question);
    if (!question) return Fail(context, kExitFailed, "no question " + args[0]);
    // Prints one field=value line per described field, with line breaks escaped so that each field
    // stays on a single output line.
    for (const auto& [field, value] : tolvar::DescribeQuestion(*question))
        context.out << field << "=" << tvtool::EscapeLineBreaks(value) << "\n";
    return kExitOk;
}

int RunCompile(ToolContext& context, const std::vector<std::string>& args) {
    if (args.size() < 2) return Fail(context, kExitUsage, std::string("usage:\n") + kCompileUsage);
    // The last argument is always the output path and every earlier one is a source, so at least
    // one source is required.
    const std::string& outPath = args.back();
    std::vector<std::string> sources(args.begin(), args.end() - 1);

    tolvar::CMemDataFile file;
    std::error_code ec;
    // When the output already exists it must open as a data file; its header note is read, the
    // file is closed, and the note is set again so that the saved file keeps it.
    if (std::filesystem::exists(outPath, ec)) {
        if (file.Open(outPath) != tolvar::CDataFile::kOpened) {
            file.Close(true);
            return Fail(context, kExitFailed, outPath + ": not a data file that can be read");
        }
        std::string note = file.GetHeaderNote();
        file.Close(false);
        file.SetHeaderNote(note);
    }
    std::string error;
    if (!tolvar::CompileScripts(sources, file, error)) return Fail(context, kExitFailed, error);
    // Save reports success as 1; any other value is treated as a write failure.
    if (file.Save(outPath) != 1) return Fail(context, kExitFailed, outPath + ": cannot write the file");
    return kExitOk;
}

int RunCondition(ToolContext& context, const std::vector<std::string>& args) {
    std::vector<std::string> states, rest;
    std::string returnPath;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        // Both "--state XX" and "--state=XX" are accepted, and likewise for --return; the prefix
        // compare limits the = forms to arguments that begin with the option name.
        bool isState = arg == "--state" || arg.compare(0, 8, "--state=") == 0;
        bool isReturn = arg == "--return" || arg.compare(0, 9, "--return=") == 0;
        // Anything else, unknown options included, goes to rest: its first item is the condition
        // line and the remainder are facts.
        if (!isState && !isReturn) {
            rest.push_back(arg);
            continue;
        }
        size_t equals = arg.find('=');
        // A value after = is taken even when empty: "--return=" gives an empty path, so no return
        // is read.
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else {
            if (i + 1 >= args.size()) return Fail(context, kExitUsage, arg + " needs a value");
            value = args[++i];
        }
        if (isState) states.push_back(value);
        else returnPath = value;
    }
    if (rest.empty()) return Fail(context, kExitUsage, std::string("usage:\n") + kConditionUsage);
    const std::string line = rest.front();
    std::vector<std::string> facts(rest.begin() + 1, rest.end());

    tolvar::ModuleSet modules;
    int code = kExitOk;
    if (!LoadModules(context, modules, code)) return code;
    for (const std::string& state : states) {
        tolvar::TaxModule* module = modules.FindModule(state);
        if (!module || module->IsFederal()) return Fail(context, kExitFailed, "unknown state '" + state + "'");
        if (!module->SetModuleActive(true))
            return Fail(context, kExitFailed, "the " + module->GetName() + " return cannot be started");
    }
    // Declared outside the if so that it outlives the evaluation, because the modules hold a
    // pointer to it until that pointer is cleared below.
    tolvar::CMemDataFile returnFile;
    if (!returnPath.empty()) {
        std::string error;
        if (!ReadCalcReturn(modules, returnPath, error)) return Fail(context, kExitFailed, error);
        // After ReadCalcReturn has loaded the values, the same path is opened read-only shared and
        // then given to the modules as their return file.
        if (returnFile.Open(returnPath, tolvar::CDataFile::OpenMode::ReadOnlyShared) != tolvar::CDataFile::kOpened) {
            returnFile.Close(true);
            return Fail(context, kExitFailed, returnPath + ": cannot read the return");
        }
        returnFile.Close(false);
        modules.SetReturnFile(&returnFile);
    }
    std::string error;
    if (!ApplyCalcFacts(modules, facts, error)) return Fail(context, kExitFailed, error);

    tolvar::ModuleSetScriptModules scriptModules(modules);
    tolvar::ScriptLoader loader(context.paths, scriptModules);
    tolvar::ModuleSetConditionContext conditionContext(modules, &loader);
    tolvar::ScriptQuestion question;
    // An otherwise blank question placed in the IV_USInterview script is the context the line is
    // evaluated in.
    question.script = "IV_USInterview";
    tolvar::ConditionResult result = tolvar::EvaluateCondition(line, question, false, conditionContext);
    // Cleared before returnFile goes out of scope at the end of the function.
    modules.SetReturnFile(nullptr);

    context.out << "value=" << (result.value ? "true" : "false") << "\n";
    context.out << "target=" << tvtool::EscapeLineBreaks(result.target) << "\n";
    // error= appears only for a nonzero error code; value= and target= are always printed, and the
    // command returns kExitOk either way.
    if (result.errorCode != 0) context.out << "error=" << result.errorCode << " " << tvtool::EscapeLineBreaks(result.errorText) << "\n";
    return kExitOk;
}

SubcommandRegistrar questionRegistrar("question", kQuestionUsage, RunQuestion);
SubcommandRegistrar compileRegistrar("compile", kCompileUsage, RunCompile);
SubcommandRegistrar conditionRegistrar("condition", kConditionUsage, RunCondition);

}  // namespace

}  // namespace tvtool
