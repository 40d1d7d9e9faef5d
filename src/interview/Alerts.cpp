/*
 * Checks audit questions against the user's alert choices and builds, for each active module, a
 * script with one generated question per overridden or estimated field. PassesAlertFilter reads
 * the federal module's named choices again on every call, and it writes "EFAlerted" through
 * SetNamedInt only when a question passes on an e-file choice. WriteOverrideScripts calls
 * OverrideScriptText for each module with a FormMgr. That walks every copy of every form and calls
 * AppendQuestion for each flagged field, numbering the questions across the whole module.
 */
#include "interview/Alerts.h"

#include <string_view>

#include "engine/FormMgr.h"
#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "platform/DebugTrace.h"
#include "platform/PosixFile.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

// The search is a case-sensitive substring test, so callers upper-case the images first.
// "IDB_EFALERT" is not found inside "IDB_EFQUALALERT".
bool Has(const std::string& images, std::string_view id) { return images.find(id) != std::string::npos; }

// The states the filing service takes returns of.
constexpr std::string_view kEFileStates[] = {
    "AL", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
    "LA", "ME", "MA", "MD", "MI", "MN", "MS", "MO", "MT", "NE", "NJ", "NM", "NY", "NC", "ND", "OH",
    "OK", "OR", "PA", "RI", "SC", "UT", "VT", "VA", "WV", "WI"};

// One generated question. The lines are the ones the review pages have always carried, so a
// content author's copy of an old generated file reads the same.
void AppendQuestion(std::string& out, long number, bool estimate, bool efileModule, const std::string& formName,
                    const std::string& fieldName, int index, long copyNumber) {
    // Every piece written goes through this lambda and ends with its own newline, so the output
    // has exactly one line per call.
    auto line = [&](std::string_view text) {
        out += text;
        out += '\n';
    };
    line("<Question>");
    line("");
    line("<Name>");
    line("Override" + std::to_string(number));
    line("");
    line("<Text>");
    // The estimate flag picks the yellow banner, the yellow image and the clear-estimate button.
    // Otherwise the red override versions are used throughout.
    if (estimate) {
        line("<center><H4><i><img src=IDB_HTMLROUND background text=\"Yellow Alert - Estimated Field\"></i></H4></center>");
    } else {
        line("<center><H4><i><img src=IDB_HTMLROUND background text=\"Red Alert - Overridden Field\"></i></H4></center>");
    }
    line("<FONT size=3>");
    line("<DL>");
    if (estimate) {
        line("<DT><FONT SIZE=5 ><b>Y</b></FONT>ou have marked a field as an estimated value.");
        line("Instead of waiting for all your tax documents, you can enter estimated values in your return,");
        line("and set the estimated flag on each estimated field. However, before filing your actual return, be sure");
        line("to update these estimates with the actual numbers, and clear the estimated flag.");
    } else {
        line("<DT><FONT SIZE=5 ><b>Y</b></FONT>ou have overridden a calculated value! Directly overriding a calculated ");
        std::string value = "value is NOT recommended. ";
        // The sentence about electronic filing is added only for modules that IsEFileModule
        // accepts.
        if (efileModule) value += " This return will not be able to be electronically filed with an overridden field. ";
        line(value);
        line("Clearing the overridden calculation will allow the field to calculate correctly.");
    }
    // The hidden input names the field as form.field(index), for example "USFORM.AMOUNT(0)", which
    // ties the page to the flagged field.
    line("<input type=hidden size=13 field=" + formName + "." + fieldName + "(" + std::to_string(index) + ")>");
    line("");
    line("<p>");
    line(estimate ? "Do you wish to clear the estimated flag from this field?" : "Do you wish to clear the overridden value?");
    line("</dl>");
    line("<p>");
    line("<CENTER>");
    // The button name decides which flag "Yes" clears: ID_CLEAR_ESTIMATE for an estimate,
    // ID_CLEAR_OVERRIDE for an override.
    line(std::string("<INPUT  rollover disable focus  type=button name=") +
         (estimate ? "ID_CLEAR_ESTIMATE" : "ID_CLEAR_OVERRIDE") +
         " src=\"IDB_SLTBTN\" text=\"Yes\" color=#E6E4DC rocolor=#FFFFFF >");
    line("<INPUT rollover disable focus type=button name=IDC_CONTINUE src=\"IDB_SLTBTN\" text=\"No\" color=#E6E4DC rocolor=#FFFFFF >");
    line("</Center></H4>");
    line("</FONT>");
    line("</Text>");
    line("");
    line("<HelpID>");
    line("");
    line("<rhControls>");
    line("~ID_CONTINUE");
    line("");
    line("<lhImages>");
    // These left-hand images are what PassesAlertFilter reads. An override question therefore
    // passes under the e-file choices, and an estimate question passes as a yellow alert.
    line(estimate ? "IDB_YELLOWALERT" : "IDB_OVERRIDE");
    line("");
    line("<Conditions>");
    // A "TRUE" condition makes Condition::Evaluate stay on the question unconditionally.
    line("TRUE");
    line("</Conditions>");
    line("");
    line("<Windows>");
    line("ID_HTMLWND,ID_FORMWND,ID_HELPWND,ID_HISTORYWND,ID_FEDHELPWND");
    line("");
    line("<Next Audit>");
    // Each question points at the next number. The last one points at a number that was never
    // written, which ends the chain.
    line("Override" + std::to_string(number + 1));
    line("");
    line("<Form>");
    // The copy is written as its ordinal among the form's copies, not as its copy identity.
    line(formName + "," + std::to_string(copyNumber));
    line("");
    line("</Question>");
    line("");
}

}  // namespace

// A null FormMgr, an unknown name or a value the field rejects all return false before any flag is
// set or any commit is made.
bool SetNamedInt(FormMgr* formMgr, const std::string& name, long long value) {
    Field* field = formMgr ? formMgr->GetNamedField(name) : nullptr;
    if (field == nullptr || !field->SetInt(value)) return false;
    field->SetFlags(kFieldChangedByUser);
    field->Commit();
    return true;
}

// A null federal module rejects every question. The choices are read field by field on each call,
// so a change made on a page takes effect for the very next question.
bool PassesAlertFilter(FormMgr* federal, const ScriptQuestion& question) {
    if (federal == nullptr) return false;
    const std::string images = ToUpper1252(question.lhImages);
    auto pref = [&](const char* name) { return federal->GetNamedInt(name) != 0; };
    // With "EFByPass" set this records 0, otherwise 1.
    auto noteEFile = [&] { SetNamedInt(federal, "EFAlerted", pref("EFByPass") ? 0 : 1); };

    // The "all alerts" choice settles the answer on its own. When it is set, none of the later
    // per-kind checks runs, and "EFAlerted" is never written.
    if (pref("AllAlerts")) {
        // "All alerts" covers the red, yellow and green ones; an e-file alert alone waits for the
        // e-file checks.
        if (Has(images, "IDB_EFALERT"))
            return Has(images, "IDB_OVERRIDE") || Has(images, "IDB_REDALERT") || Has(images, "IDB_GREENALERT") ||
                   Has(images, "IDB_YELLOWALERT");
        return true;
    }
    // The checks run in order and the first match wins. Only the two e-file branches below record
    // "EFAlerted".
    if (Has(images, "IDB_REDALERT") && pref("RedAlerts")) return true;
    if (Has(images, "IDB_YELLOWALERT") && pref("YellowAlerts")) return true;
    if (Has(images, "IDB_GREENALERT") && pref("GreenAlerts")) return true;
    // An override question passes under either e-file choice, because IDB_OVERRIDE is tested in
    // both branches.
    if ((Has(images, "IDB_EFQUALALERT") || Has(images, "IDB_OVERRIDE")) && pref("EFQualifiesAlerts")) {
        noteEFile();
        return true;
    }
    if ((Has(images, "IDB_EFALERT") || Has(images, "IDB_OVERRIDE")) && pref("EFAlerts")) {
        noteEFile();
        return true;
    }
    return false;
}

// The comparison ignores case, so "federal" and "ca" both count.
bool IsEFileModule(const std::string& moduleName) {
    if (EqualsNoCase1252(moduleName, TaxModule::kFederalName)) return true;
    for (std::string_view code : kEFileStates)
        if (EqualsNoCase1252(code, moduleName)) return true;
    return false;
}

// The federal module maps to "US"; any other module name is used as it is.
std::string OverrideScriptName(const std::string& moduleName) {
    return "AD_" + (EqualsNoCase1252(moduleName, TaxModule::kFederalName) ? std::string("US") : moduleName) +
           "Overrides";
}

std::string OverrideScriptText(FormMgr& formMgr, bool efileModule, bool overrides, bool estimates) {
    std::string out = "<Script>// IV_USOverrides.ivs\n\n\n";
    // Numbers start at 0 and run on across all forms and copies of the module, so the first
    // question is "Override0".
    long number = 0;
    const int formCount = formMgr.GetFormCount();
    // Forms, copies and fields are all numbered from 1 here.
    for (int form = 1; form <= formCount; ++form) {
        const int copies = formMgr.GetCopyCount(form);
        if (copies <= 0) continue;
        const int fields = formMgr.GetFieldCount(form);
        const std::string formName = formMgr.GetFormName(form);
        for (int ordinal = 1; ordinal <= copies; ++ordinal) {
            FormCopy* copy = formMgr.GetForm(form, ordinal);
            if (copy == nullptr) continue;
            for (int fieldNumber = 1; fieldNumber <= fields; ++fieldNumber) {
                Field* field = copy->GetField(fieldNumber);
                if (field == nullptr) continue;
                const uint32_t flags = field->GetFlags();
                // Each flag counts only when its kind was asked for, so passing overrides=false
                // leaves overridden fields out entirely.
                const bool overridden = overrides && (flags & kFieldOverridden) != 0;
                const bool estimated = estimates && (flags & kFieldEstimated) != 0;
                if (!overridden && !estimated) continue;
                // The page opens the copy by its place among the form's copies, so that is the
                // number written.
                const std::string fieldName = formMgr.GetFieldName(form, fieldNumber);
                const int index = formMgr.GetFieldIndex(form, fieldNumber);
                // A field that is both overridden and estimated gets two consecutive questions,
                // the override first. If number was 4, they become Override4 and Override5.
                if (overridden) AppendQuestion(out, number++, false, efileModule, formName, fieldName, index, ordinal);
                if (estimated) AppendQuestion(out, number++, true, efileModule, formName, fieldName, index, ordinal);
            }
        }
    }
    out += "</Script>\n";
    return out;
}

int WriteOverrideScripts(const ModuleSet& modules, const std::filesystem::path& folder, bool overrides,
                         bool estimates) {
    // A failure to create the folder is ignored here. It surfaces as failed writes below, each of
    // which is traced and skipped.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int written = 0;
    for (TaxModule* module : modules.GetActiveModules()) {
        FormMgr* formMgr = module->GetFormMgr();
        if (formMgr == nullptr) continue;
        const std::string text = OverrideScriptText(*formMgr, IsEFileModule(module->GetName()), overrides, estimates);
        const std::filesystem::path path = folder / (OverrideScriptName(module->GetName()) + ".ivs");
        // AtomicReplaceFile replaces any earlier file of the same name as a whole, and only a true
        // return counts the file as written.
        if (AtomicReplaceFile(path.string(), text.data(), text.size())) {
            ++written;
        } else {
            DebugTrace("cannot write " + path.string());
        }
    }
    // The count covers only modules whose file was written; modules without a FormMgr are not
    // counted.
    return written;
}

}  // namespace tolvar
