// The modules' side of a return file: each module's records in and out of its form manager,
// and the records that describe the whole return.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/CopyLoadProblem.h"
#include "file/TaxModule.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "file/ReturnRecords.h"
#include "platform/DebugTrace.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// The marker a state's module data record carries as its third word when the state is switched on;
// SaveModuleData writes it after the two-word title, and LoadModuleData compares it with case
// ignored.
constexpr const char* kActive = "ACTIVE";
// The first word of "APPDATA": StoreReturnData writes it first, and LoadReturnData refuses a file
// whose first word differs.
constexpr const char* kYear = "2003";

// True only when WriteRecord reports 1; the size is narrowed to 32 bits.
bool WriteBytes(CMemDataFile& file, const std::string& key, const std::vector<uint8_t>& bytes) {
    return file.WriteRecord(key, bytes.data(), static_cast<uint32_t>(bytes.size())) == 1;
}

// The form manager gives the size first; when it is zero nothing is written and the record is
// empty.
std::vector<uint8_t> ModuleMapOf(FormMgr& formMgr) {
    std::vector<uint8_t> map(formMgr.GetModuleMapSize());
    if (!map.empty()) formMgr.WriteModuleMap(map.data());
    return map;
}

// "major.minor" as two 16-bit numbers; anything that does not read as one is 0.0.
std::string VersionPair(std::string_view text) {
    // When sscanf reads fewer than one field, both parts are 0. For example, "7" reads only the
    // major part, so minor stays 0 and the result is "7.0"; "3.2.7" gives "3.2". The view is
    // copied first because sscanf needs a zero-ended string.
    unsigned major = 0, minor = 0;
    std::string copy(text);
    if (std::sscanf(copy.c_str(), "%u.%u", &major, &minor) < 1) major = minor = 0;
    char out[16];
    // Each part is cast to unsigned short before printing, so a number above 65535 keeps only its
    // low 16 bits.
    std::snprintf(out, sizeof out, "%hu.%hu", static_cast<unsigned short>(major), static_cast<unsigned short>(minor));
    return out;
}

// The explorer remembers a selection that a converted or new return no longer has.
void ForgetExplorerSelection(Settings* settings) {
    // A null settings object is allowed, and then nothing is forgotten.
    if (!settings) return;
    for (const char* key : {"ExpMod", "ExpCat", "ExpForm", "ExpCopy", "ExpField"}) settings->Delete("DATA", key);
}

bool IsModuleRecordKind(std::string_view kind) {
    return kind == records::kModData || kind == records::kFormData || kind == records::kModMap ||
           kind == records::kFormMap;
}

// The module records of the loaded modules, which hold that data while the return is open. A
// state that is not installed here keeps its records as they were read, so that a save does not
// lose its return.
// Whether key is a record of module data ("MODDATA", "FORMDATA", "MODMAP", "FORMMAP") of a
// loaded module.
bool IsLoadedModuleRecord(const std::string& key, const ModuleSet& modules) {
    // The first '_'-separated word must be one of the four module record kinds, and the second
    // must equal a loaded module's name exactly; the name match is case-sensitive.
    if (!IsModuleRecordKind(ExtractWord(key, 1, '_'))) return false;
    const std::string module = ExtractWord(key, 2, '_');
    for (int number = 1; number <= modules.GetModuleCount(); ++number)
        if (modules.GetModule(number)->GetName() == module) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TaxModule

bool TaxModule::LoadModuleData(CMemDataFile& file, bool* converted, std::string* problem) {
    // This is cleared first, so every early return reports no conversion.
    if (converted) *converted = false;
    if (!formMgr_) return false;
    FormMgr& formMgr = *formMgr_;
    // fail clears whatever was loaded so far and puts the module name before the reason, so the
    // module is left empty rather than half loaded.
    auto fail = [&](std::string why) {
        formMgr.ClearReturn();
        if (problem) *problem = name_ + ": " + why;
        return false;
    };

    // A state is switched off and cleared before it reads anything; only a complete load attaches
    // it again (AttachLoadedState).
    if (!IsFederal()) SetModuleActive(false);
    formMgr.ClearReturn();

    auto modData = ReadTextRecord(file, ModuleRecordKey(records::kModData, name_), records::kModDataBytes);
    if (!modData) {
        // Without a module data record, the federal module starts a new return and fails only if
        // NewReturn returns 0.
        if (IsFederal()) return formMgr.NewReturn() != 0 || fail("cannot start an empty return");
        return true;  // a state the return never had stays out
    }

    const std::string savedVersion = ExtractWord(*modData, 1);
    // The record begins with the saving title's two words. When they differ from title_, every
    // form is converted instead of loaded, and conversion needs the saved module map. A state also
    // needs the federal map.
    const bool convert = savedVersion + " " + ExtractWord(*modData, 2) != title_;
    std::vector<uint8_t> moduleMap, federalMap;
    if (convert) {
        if (!file.ReadRecordBytes(ModuleRecordKey(records::kModMap, name_), moduleMap))
            return fail("saved by data version " + savedVersion + " without its module map");
        if (!IsFederal() && !file.ReadRecordBytes(ModuleRecordKey(records::kModMap, kFederalName), federalMap))
            return fail("saved by data version " + savedVersion + " without the federal module map");
    }

    // The federal module is always active. An inactive state returns true with its manager cleared
    // and stays switched off.
    const bool active = IsFederal() || EqualsNoCase1252(ExtractWord(*modData, 3), kActive);
    if (!active) return true;

    // FormOfCopyKey gives a form name only for this module's copy records, so every other record
    // of the file is skipped.
    for (const DataFileRecord& record : file.Records()) {
        const std::string form = FormOfCopyKey(record.key, name_);
        if (form.empty()) continue;
        if (convert) {
            std::vector<uint8_t> formMap;
            // Each converted copy needs its form's map, which SaveModuleData writes for every form
            // that has copies.
            if (!file.ReadRecordBytes(ModuleRecordKey(records::kFormMap, name_, form), formMap))
                return fail(record.key + " has no form map");
            if (!formMgr.ConvertFormData(form, savedVersion, moduleMap, federalMap, formMap, record.bytes))
                return fail(record.key + " does not convert from data version " + savedVersion);
            continue;
        }
        // FindForm returns 0 for a form this module does not have.
        int formNumber = formMgr.FindForm(form);
        if (formNumber == 0) return fail(record.key + " does not load: the module has no form " + form);
        FormCopy* copy = formMgr.CreateForm(formNumber, 0, 0);
        if (!copy) return fail(record.key + " does not load: no copy of " + form + " can be made");
        if (!copy->LoadData(record.bytes.data(), static_cast<uint32_t>(record.bytes.size()))) {
            // The module's own reason is added in parentheses only when it is not empty.
            const std::string why = LoadProblemOf(copy);
            return fail(record.key + " does not load: the module refuses its data" + (why.empty() ? "" : " (" + why + ")"));
        }
    }

    // Only after conversion, any form flagged kFormAlwaysHasCopy that has no copy gets one made; a
    // form whose copy cannot be made fails the whole load.
    if (convert) {
        // A converted return still needs the forms every return has.
        for (int form = 1; form <= formMgr.GetFormCount(); ++form) {
            if (formMgr.FormHasFlag(form, kFormAlwaysHasCopy) && formMgr.GetCopyCount(form) == 0 &&
                !formMgr.CreateForm(form, 1, 0))
                return fail("no copy of " + formMgr.GetFormName(form) + " can be made");
        }
    }

    // Empty copies and their detail records are dropped before recalculating, and a state is
    // attached only after that.
    RemoveEmptyCopies(&file);
    formMgr.RecalculateAll();
    if (!IsFederal()) AttachLoadedState();
    if (converted) *converted = convert;
    return true;
}

bool TaxModule::SaveModuleData(CMemDataFile& file, const std::string& installedVersion) {
    if (!formMgr_) return false;
    FormMgr& formMgr = *formMgr_;
    // The module data record is the title, plus " ACTIVE" when the module is on; these are the
    // three words LoadModuleData reads.
    std::string modData = title_;
    if (IsActive()) modData += std::string(" ") + kActive;
    // The first failed write ends the save, and the records written before it stay in the file.
    if (!WriteTextRecord(file, ModuleRecordKey(records::kModData, name_), modData)) return false;
    if (!WriteTextRecord(file, ModuleRecordKey(records::kModVer, name_), installedVersion)) return false;
    if (!WriteBytes(file, ModuleRecordKey(records::kModMap, name_), ModuleMapOf(formMgr))) return false;

    // bytes and key are reused for every form and copy, so their storage is kept between records.
    std::vector<uint8_t> bytes;
    std::string key;
    for (int form = 1; form <= formMgr.GetFormCount(); ++form) {
        const int copies = formMgr.GetCopyCount(form);
        // A form without copies writes neither its map nor any data.
        if (copies == 0) continue;
        const std::string formName = formMgr.GetFormName(form);
        bytes.assign(formMgr.GetFormMapSize(form), 0);
        if (!bytes.empty()) formMgr.WriteFormMap(form, bytes.data());
        if (!WriteBytes(file, ModuleRecordKey(records::kFormMap, name_, formName), bytes)) return false;
        // Every copy's key is the form's, then "_" and its number.
        const std::string copyKeys = ModuleRecordKey(records::kFormData, name_, formName) + "_";
        for (int ordinal = 1; ordinal <= copies; ++ordinal) {
            FormCopy* copy = formMgr.GetForm(form, ordinal);
            if (!copy) continue;
            bytes.assign(copy->GetDataSize(), 0);
            if (!bytes.empty()) copy->WriteData(bytes.data());
            key.assign(copyKeys);
            // The suffix is the copy's own number, not its ordinal: a form holding copies 1 and 3
            // writes keys ending in "_1" and "_3".
            key += std::to_string(copy->GetCopyNumber());
            if (!WriteBytes(file, key, bytes)) return false;
        }
    }
    return true;
}

void TaxModule::DeleteCopy(FormCopy* copy, CMemDataFile* file) {
    if (!copy || !formMgr_) return;
    if (file) {
        char number[16];
        // The number is padded to three digits, so copy 7 becomes "007".
        std::snprintf(number, sizeof number, "%03d", copy->GetCopyNumber());
        const std::string form = formMgr_->GetFormName(copy->GetFormIndex());
        // The "_" after the number keeps copy 100's details apart from copy 1000's.
        const std::string own = ToUpper1252(name_ + "_" + form + "_" + number + "_");
        file->DeleteRecordsIf([&own](const std::string& key) {
            return (key.compare(0, 3, "DL_") == 0 || key.compare(0, 3, "DN_") == 0) && key.compare(3, own.size(), own) == 0;
        });
    }
    // The detail records go first, while the copy's number and form can still be read.
    formMgr_->DeleteForm(copy);
}

void TaxModule::RemoveEmptyCopies(CMemDataFile* file) {
    if (!formMgr_) return;
    FormMgr& formMgr = *formMgr_;
    for (int form = 1; form <= formMgr.GetFormCount(); ++form) {
        // Only child-only forms and forms the module creates are swept; empty copies of other
        // forms stay.
        if (!formMgr.IsChildOnlyForm(form) && !formMgr.IsCreatedByModule(form)) continue;
        // The count is read again on each pass, because a deletion moves later copies down into
        // the same ordinal.
        for (int ordinal = 1; ordinal <= formMgr.GetCopyCount(form);) {
            FormCopy* copy = formMgr.GetForm(form, ordinal);
            if (!copy || copy->HasData()) {
                ++ordinal;
                continue;
            }
            // The count before deleting shows whether DeleteCopy removed the copy; if it did, the
            // copy now at this ordinal is checked next.
            const int before = formMgr.GetCopyCount(form);
            DeleteCopy(copy, file);
            // A copy the module keeps (a required one) must not hold the loop at its place.
            if (formMgr.GetCopyCount(form) >= before && formMgr.GetForm(form, ordinal) == copy) ++ordinal;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ModuleSet

void ModuleSet::ResetModules() {
    Settle();
    for (auto& module : modules_) {
        // The federal module keeps its state, states are switched off, and every manager is
        // cleared.
        if (!module->IsFederal()) module->SetModuleActive(false);
        if (FormMgr* formMgr = module->GetFormMgr()) formMgr->ClearReturn();
    }
}

bool ModuleSet::CreateEmptyReturn() {
    Settle();
    ResetModules();
    TaxModule* federal = GetFederalModule();
    if (!federal || !federal->GetFormMgr()) return false;
    // If NewReturn gives 0, the result is false, and the states have already been switched off by
    // ResetModules.
    if (federal->GetFormMgr()->NewReturn() == 0) return false;
    federal->GetFormMgr()->RecalculateAll();
    return true;
}

bool ModuleSet::LoadReturnData(LoadInfo* info) {
    Settle();
    LoadInfo local;
    // info is optional; local takes the results otherwise, and the reset clears any flags from a
    // caller's earlier use.
    LoadInfo& result = info ? *info : local;
    result = LoadInfo{};
    if (!returnFile_ || modules_.empty()) return false;
    CMemDataFile& file = *returnFile_;

    // A file without "APPDATA" still loads; only a present record with another first word is
    // refused.
    if (auto appData = ReadTextRecord(file, records::kAppData, records::kAppDataBytes)) {
        if (ExtractWord(*appData, 1) != kYear) {
            // The user is told only when a Ui was given in the return environment.
            if (returnEnvironment_.ui)
                returnEnvironment_.ui->MessageBox(
                    "Unable to load return data.\n\nThe file was not created by Tolvar 2003.  An empty return will be "
                    "created.",
                    "Tolvar 2003", MsgButtons::Ok, MsgIcon::Stop);
            result.otherYear = true;
            return CreateEmptyReturn();
        }
    }

    // Reset happens before any module reads, so no state stays attached from the return opened
    // before.
    ResetModules();
    for (auto& module : modules_) {
        bool converted = false;
        std::string problem;
        // A failing module does not stop the others. Its reason is recorded, the federal module
        // restarts with a new return, and a state is switched off and cleared. The whole load
        // fails only without a form manager or when the federal NewReturn fails.
        if (module->LoadModuleData(file, &converted, &problem)) {
            if (module->IsFederal()) result.federalConverted = converted;
            continue;
        }
        DebugTrace("return data not loaded, the module starts empty: " + problem);
        result.problems.push_back(problem);
        FormMgr* formMgr = module->GetFormMgr();
        if (!formMgr) return false;
        if (module->IsFederal()) {
            if (formMgr->NewReturn() == 0) return false;
        } else {
            module->SetModuleActive(false);
            formMgr->ClearReturn();
        }
    }
    // Only a federal conversion drops the saved history and the explorer selection; a converted
    // state does not.
    if (result.federalConverted) {
        // The saved interview history points at forms and copies of the old data version.
        file.DeleteRecord(records::kStepHistory);
        file.DeleteRecord(records::kQuestionHistory);
        ForgetExplorerSelection(returnEnvironment_.settings);
    }

    // The records are dropped only after every module has read its own, because LoadModuleData
    // reads them from this file.
    file.DeleteRecordsIf([this](const std::string& key) { return IsLoadedModuleRecord(key, *this); });
    return true;
}

bool ModuleSet::StoreReturnData() {
    Settle();
    if (!returnFile_ || modules_.empty()) return false;
    CMemDataFile& file = *returnFile_;
    // Old records are deleted first, so a copy removed since the load leaves no record behind;
    // records of states that are not loaded stay.
    file.DeleteRecordsIf([this](const std::string& key) { return IsLoadedModuleRecord(key, *this); });

    TaxModule* federal = GetFederalModule();
    FormMgr* federalFormMgr = federal->GetFormMgr();
    // The modules' program version stands for both of the federal libraries.
    const std::string federalVersion = VersionPair(ExtractWord(federal->GetTitle(), 2));
    // The print version repeats the federal version when a print manager exists, and is "0.0"
    // otherwise.
    const std::string printVersion = federal->GetPrintManager() ? federalVersion : "0.0";
    // For example, with program version "1.0" and a federal title whose second word is "3.2":
    // "2003 Tolvar FINAL 1.0 3.2 3.2 0.0 0.0" when printing is present.
    const std::string appData = std::string(kYear) + " Tolvar FINAL " + VersionPair(returnEnvironment_.programVersion) +
                                " " + federalVersion + " " + printVersion + " 0.0 0.0";
    if (!WriteTextRecord(file, records::kAppData, appData)) return false;
    if (Settings* settings = returnEnvironment_.settings) {
        const std::string code = settings->GetString("DATA", "SOURCE_CODE", "");
        // The product code is written only when the setting is not empty.
        if (!code.empty() && !WriteTextRecord(file, records::kProductCode, code)) return false;
    }

    for (auto& module : modules_) {
        // The profile key is "1040" for the federal module and the module name followed by "1040"
        // for a state, for example "CA1040".
        const std::string key = module->IsFederal() ? "1040" : module->GetName() + "1040";
        std::string installed = returnEnvironment_.productProfile.empty()
                                    ? "0.0"
                                    : ReadProfileString(returnEnvironment_.productProfile, "VersionInfo", key, "0.0");
        // A longer version text is cut to kModVerBytes - 1 characters.
        if (installed.size() >= records::kModVerBytes) installed.resize(records::kModVerBytes - 1);
        if (!module->SaveModuleData(file, installed)) return false;
    }

    // The note names the taxpayer, so that a file can be told by its first bytes.
    std::string note;
    bool first = true;
    // Five fields are joined by commas, each cut to 255 characters; without a federal form manager
    // the note is ",,,,".
    for (const char* name : {"TaxpayerLName", "TaxpayerFName", "TaxpayerMName", "TaxpayerSSN", "ClientEmail"}) {
        if (!first) note += ",";
        first = false;
        if (federalFormMgr) note += federalFormMgr->GetNamedText(name).substr(0, 255);
    }
    file.SetHeaderNote(note);
    return true;
}

}  // namespace tolvar
