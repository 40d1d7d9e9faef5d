// tvtool return: what a return file holds, record by record, as the program reads it: the
// header note, the modules with their versions and whether they are switched on, every form
// copy, whether a password is set (never the password), and the saved interview history.

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ReturnDocument.h"
#include "Tool.h"
#include "engine/CopyLoadProblem.h"
#include "engine/FormMgr.h"
#include "file/DataFile.h"
#include "file/DataFileCheck.h"
#include "file/ReturnRecords.h"
#include "platform/PosixFile.h"
#include "platform/Text.h"

namespace tvtool {

namespace {

constexpr const char* kUsage =
    "  return FILE                 a return's header note, modules, form copies, password (set or\n"
    "                              not) and interview history\n";

// Writes module, form, copy and field joined by commas, for example "1,3,0,12".
std::string Position(const tolvar::FormPosition& p) {
    return std::to_string(p.module) + "," + std::to_string(p.form) + "," + std::to_string(p.copy) + "," +
           std::to_string(p.field);
}

// Joins the names of the set flags with commas in a fixed order, or gives "-" when none is set.
// For example, done and stop give "done,stop".
std::string Flags(bool done, bool keep, bool stop, bool replaced, bool compiled) {
    std::string out;
    auto add = [&out](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ",";
        out += name;
    };
    add(done, "done");
    add(keep, "keep");
    add(stop, "stop");
    add(replaced, "replaced");
    add(compiled, "compiled");
    return out.empty() ? "-" : out;
}

// Writes one indented line per item, prefixed by NAME; an empty list writes nothing.
void PrintList(std::ostream& out, const char* name, const std::vector<std::string>& items) {
    for (const std::string& item : items) out << "    " << name << " " << item << "\n";
}

// A kind not listed here prints as "?".
const char* KindName(uint8_t kind) {
    switch (kind) {
        case tolvar::NavigationEntry::kFormPage: return "form";
        case tolvar::NavigationEntry::kQuestion: return "question";
        case tolvar::NavigationEntry::kPage: return "page";
        case tolvar::NavigationEntry::kOtherPage: return "other page";
        case tolvar::NavigationEntry::kFormCopy: return "copy";
        default: return "?";
    }
}

// Reports two records, the question history and the step history. Each shows as "none" when the
// record is missing, "damaged" with its byte count when it does not decode, or else as its decoded
// entries.
void PrintHistory(std::ostream& out, const tolvar::CDataFile& file) {
    namespace records = tolvar::records;
    std::vector<uint8_t> bytes;
    if (!file.ReadRecordBytes(records::kQuestionHistory, bytes)) {
        out << "history: none\n";
    } else if (auto questions = tolvar::DecodeQuestionHistory(bytes)) {
        out << "history: " << questions->size() << " question" << (questions->size() == 1 ? "" : "s") << "\n";
        int n = 0;
        for (const tolvar::SavedQuestion& q : *questions) {
            out << "  " << ++n << " " << q.script << "_" << q.name << " parent " << q.parent << " ["
                << Flags(q.done, q.keep, q.stop, q.replaced, q.compiled) << "] node " << q.treeNode << " at "
                << Position(q.formPos);
            if (!q.form.empty()) out << " form " << q.form;
            if (!q.advisorScript.empty()) out << " advisor " << q.advisorScript;
            out << "\n";
            PrintList(out, "set", q.setFields);
            PrintList(out, "next", q.nextQuestions);
            PrintList(out, "if", q.conditions);
        }
    } else {
        out << "history: damaged (" << bytes.size() << " bytes)\n";
    }

    // The same bytes buffer is filled again by this second read.
    if (!file.ReadRecordBytes(records::kStepHistory, bytes)) {
        out << "steps: none\n";
    } else if (auto entries = tolvar::DecodeNavigationList(bytes)) {
        out << "steps: " << entries->size() << "\n";
        int n = 0;
        for (const tolvar::NavigationEntry& e : *entries) {
            // Steps are numbered from 0, while the questions above are numbered from 1.
            out << "  " << n++ << " " << KindName(e.kind) << " \"" << e.caption << "\" " << e.module;
            // What follows the caption and module depends on the kind; page and other-page entries
            // print their page and parameter.
            switch (e.kind) {
                case tolvar::NavigationEntry::kQuestion:
                    out << " " << e.script << "_" << e.name << " parent " << e.parent << " ["
                        << Flags(e.done, e.keep, e.stop, e.replaced, e.compiled) << "] node " << e.treeNode << " at "
                        << Position(e.formPos);
                    if (!e.form.empty()) out << " form " << e.form;
                    break;
                case tolvar::NavigationEntry::kFormPage: out << " at " << Position(e.formPos); break;
                case tolvar::NavigationEntry::kFormCopy:
                    out << " at " << Position(e.formPos) << " view " << e.viewPos;
                    break;
                default: out << " page " << e.page << " " << e.pageParam; break;
            }
            out << "\n";
        }
    } else {
        out << "steps: damaged (" << bytes.size() << " bytes)\n";
    }
}

// Why the module would refuse one saved copy, as the program's open would; empty when it
// takes it, or when the module cannot be asked (not installed, or the copy needs converting).
std::string RefusalOf(tolvar::ModuleSet& modules, const tolvar::CDataFile& file, const std::string& module,
                      const std::string& form, const std::string& key) {
    tolvar::TaxModule* owner = modules.FindModule(module);
    tolvar::FormMgr* formMgr = owner ? owner->GetFormMgr() : nullptr;
    // The US and FED modules are never asked.
    if (!formMgr || tolvar::EqualsNoCase1252(module, "US") || tolvar::EqualsNoCase1252(module, "FED")) return {};
    auto modData = tolvar::ReadTextRecord(file, tolvar::ModuleRecordKey(tolvar::records::kModData, module),
                                          tolvar::records::kModDataBytes);
    // The first two words of the saved module data must match the module's title, or the copy is
    // not tried. A missing module-data record does not skip the copy.
    if (modData && tolvar::ExtractWord(*modData, 1) + " " + tolvar::ExtractWord(*modData, 2) != owner->GetTitle())
        return {};
    std::vector<uint8_t> bytes;
    if (!file.ReadRecordBytes(key, bytes)) return "its bytes cannot be read";
    // The return is cleared before and after the trial, so no copy from this or an earlier call
    // stays in the shared form manager.
    formMgr->ClearReturn();
    const int number = formMgr->FindForm(form);
    // FindForm gives 0 when the module has no such form.
    if (number == 0) return "the module has no form " + form;
    tolvar::FormCopy* copy = formMgr->CreateForm(number, 0, 0);
    if (!copy) return "no copy of " + form + " can be made";
    std::string why;
    if (!copy->LoadData(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        // The copy's own load problem is used when it has one, and a general reason otherwise.
        why = tolvar::LoadProblemOf(copy);
        if (why.empty()) why = "the module refuses its data";
    }
    formMgr->ClearReturn();
    return why;
}

// Opens the file read-only and shared and checks its bytes as a whole. It prints everything and
// gathers each problem along the way, failing with all of them only at the end, so the listing is
// complete even when the exit code is 1.
int RunReturn(ToolContext& context, const std::vector<std::string>& args) {
    namespace records = tolvar::records;
    if (args.size() != 1) return Fail(context, kExitUsage, std::string("usage:\n") + kUsage);
    const std::string& path = args[0];
    tolvar::CDataFile file;
    if (file.Open(path, tolvar::CDataFile::OpenMode::ReadOnlyShared) != tolvar::CDataFile::kOpened) {
        const std::string why = file.GetProblem() ? file.GetProblem().Text() : "cannot read the return";
        file.Close(true);
        return Fail(context, kExitFailed, path + ": " + why);
    }
    std::vector<std::string> problems;
    {
        std::vector<uint8_t> bytes;
        tolvar::DataFileCheckResult check;
        // This byte check is separate from the open above; its problem is recorded and the listing
        // goes on.
        if (tolvar::ReadWholeFile(path, bytes)) check = tolvar::CheckDataFileBytes(bytes);
        if (!check.ok) problems.push_back("damaged: " + check.problem);
    }
    // The modules say which copies they would refuse; without them the copies are only listed.
    tolvar::ModuleSet modules;
    std::string reason;
    // When the modules cannot load they are unloaded. FindModule then finds nothing, and RefusalOf
    // gives an empty reason for every copy.
    if (!modules.LoadModules(context.paths.ProgramDir(), &reason)) modules.UnloadModules();

    std::ostream& out = context.out;
    out << "note: " << file.GetHeaderNote() << "\n";
    auto appData = tolvar::ReadTextRecord(file, records::kAppData, records::kAppDataBytes);
    out << "appdata: " << appData.value_or("(none)") << "\n";

    // Modules in the order their records come.
    for (const tolvar::DataFileRecord& record : file.Records()) {
        // Keys are split on '_': the first word is the record kind and the second is the module
        // name.
        if (tolvar::ExtractWord(record.key, 1, '_') != records::kModData) continue;
        const std::string module = tolvar::ExtractWord(record.key, 2, '_');
        const std::string modData = tolvar::ReadTextRecord(file, record.key, records::kModDataBytes).value_or("");
        const std::string installed =
            tolvar::ReadTextRecord(file, tolvar::ModuleRecordKey(records::kModVer, module), records::kModVerBytes)
                .value_or("?");
        // A module counts as active when the third word of its data is "ACTIVE" in any case;
        // otherwise it is shown as off.
        const bool active = tolvar::EqualsNoCase1252(tolvar::ExtractWord(modData, 3), "ACTIVE");
        out << "module " << (module.empty() ? "(none)" : module) << " " << tolvar::ExtractWord(modData, 1) << " "
            << tolvar::ExtractWord(modData, 2) << (active ? " active" : " off") << ", installed " << installed << "\n";
    }
    int refused = 0;
    for (const tolvar::DataFileRecord& record : file.Records()) {
        if (tolvar::ExtractWord(record.key, 1, '_') != records::kFormData) continue;
        const std::string module = tolvar::ExtractWord(record.key, 2, '_');
        const std::string form = tolvar::FormOfCopyKey(record.key, module);
        // The copy number is the text after the key's last underscore.
        const std::string number = record.key.substr(record.key.rfind('_') + 1);
        out << "copy " << module << " " << form << " " << number << " (" << record.size << " bytes)";
        // A copy whose form cannot be read from its key is listed but not tried.
        if (!form.empty()) {
            const std::string why = RefusalOf(modules, file, module, form, record.key);
            if (!why.empty()) {
                out << " REFUSED: " << why;
                // Only the first refused copy gets its own problem entry; the total is added below
                // when more than one is refused. For example, three refusals give the first reason
                // plus "3 copies in all are refused".
                if (++refused == 1) problems.push_back(record.key + " is refused by its module: " + why);
            }
        }
        out << "\n";
    }
    // Only whether the password record exists is checked; its contents are never read.
    out << "password: " << (file.HasRecord(records::kPassword) ? "set" : "none") << "\n";
    PrintHistory(out, file);
    file.Close(true);
    if (refused > 1) problems.push_back(std::to_string(refused) + " copies in all are refused");
    if (!problems.empty()) {
        std::string all = path + ": ";
        // The problems are joined with "; " after the path into one failure message.
        for (size_t i = 0; i < problems.size(); ++i) all += (i ? "; " : "") + problems[i];
        return Fail(context, kExitFailed, all);
    }
    return kExitOk;
}

SubcommandRegistrar registrar("return", kUsage, RunReturn);

}  // namespace

}  // namespace tvtool
