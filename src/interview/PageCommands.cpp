// CTaxView: the commands of an interview page's buttons, the e-file choices they set, and the
// copy list buttons beside a list of a form's copies.

#include <algorithm>
#include <array>
#include <string_view>

#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "forms/FormLifecycle.h"
#include "html/HTMLWnd.h"
#include "html/PageControls.h"
#include "interview/Alerts.h"
#include "interview/TaxView.h"
#include "interview/TaxViewHost.h"
#include "platform/DebugTrace.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// The brokerage service's own page, when the settings name none.
constexpr const char* kLotLedgerHome = "https://www.lotledger.example/";

// Checks a list of two-letter codes, each followed by one separator, by stepping three characters
// at a time; at + 2 <= size lets the last code match without a trailing separator. Example: CA in
// "AL AZ CA" is tried against AL, then AZ, and matches at 6. The match is exact and
// case-sensitive, so callers pass upper-cased codes.
bool IsOneOf(std::string_view code, std::string_view list) {
    for (size_t at = 0; at + 2 <= list.size(); at += 3)
        if (list.substr(at, 2) == code) return true;
    return false;
}

// States whose returns the filing service takes; those that go with the federal e-file; those
// filed on their own.
constexpr std::string_view kEFileStates =
    "AL AZ AR CA CO CT DE DC GA HI ID IL IN IA KS KY LA ME MA MD MI MN MS MO MT NE NJ NM NY NC ND OH OK OR PA RI SC UT "
    "VT VA WV WI";
// This list and kStandAloneStates share no code, so a state matches at most one of them in
// EFileOptionWord.
constexpr std::string_view kPiggybackStates =
    "AL AZ AR CO CT DE DC GA HI ID IN IA KS KY LA MI MD MO MS MT NE NJ NM NC ND OH OK OR PA RI SC UT VT VA WV WI";
constexpr std::string_view kStandAloneStates = "CA IL MN NY ME MA";

// The federal flags of the piggyback rule, in the order they are tested.
constexpr std::array<const char*, 42> kPiggybackFlags = {
    "PiggyBackAL", "PiggyBackAZ", "PiggyBackAR", "PiggyBackCO", "PiggyBackCT", "PiggyBackDE", "PiggyBackDC",
    "PiggyBackGA", "PiggyBackHI", "PiggyBackID", "PiggyBackIA", "PiggyBackIN", "PiggyBackKS", "PiggyBackKY",
    "PiggyBackLA", "PiggyBackMI", "PiggyBackMD", "PiggyBackMS", "PiggyBackMO", "PiggyBackMT", "PiggyBackNE",
    "PiggyBackNJ", "PiggyBackNM", "PiggyBackNC", "PiggyBackND", "PiggyBackOH", "PiggyBackOK", "PiggyBackOR",
    "PiggyBackPA", "PiggyBackRI", "PiggyBackSC", "PiggyBackUT", "PiggyBackVT", "PiggyBackVA", "PiggyBackWV",
    "PiggyBackWI", "StandAloneCA", "StandAloneIL", "StandAloneME", "StandAloneMA", "StandAloneMN", "StandAloneNY"};

using Action = void (*)(CTaxView& view, const std::string& script);

// A button name and the function it runs; names are compared ignoring case.
struct PageCommandEntry {
    const char* name;
    Action action;
};

}  // namespace

// The table, in its order. Each entry names the subsystem that does the work; those not in this
// build answer through the host's "comes later" message.
void CTaxView::RunPageCommand(const std::string& name, const std::string& script) {
    // The table lives in a function-local static that is built on the first command and reused
    // after that. RunPageCommand scans it in order.
    struct Table {
        static const std::vector<PageCommandEntry>& Entries() {
            static const std::vector<PageCommandEntry> entries = {
                {"IDC_CONTINUE", [](CTaxView& v, const std::string&) { v.Continue(); }},
                {"IDC_COMPARE", [](CTaxView& v, const std::string&) {
                     v.host_.ShowHelpTopic("program help/compchart.htm");
                 }},
                {"IDC_CANCELPIGGYBACK", [](CTaxView& v, const std::string&) {
                     // The value is set before Continue, so it is already in the return when the
                     // walk moves on.
                     v.SetFederalInt("fedef", 1);
                     v.Continue();
                 }},
                {"IDC_STATEEFDLL", [](CTaxView& v, const std::string&) { v.Continue(); }},
                {"IDC_DELETEFORM", [](CTaxView& v, const std::string&) { v.DeleteFormCommand(); }},
                {"IDC_IMPORTOFX", [](CTaxView& v, const std::string&) {
                     v.host_.ImportBrokerage();
                     v.Continue();
                 }},
                {"IDC_ASPUPLOAD", [](CTaxView& v, const std::string&) {
                     // Continue runs only when the host's call returns true; on false the page
                     // stays where it is.
                     if (v.host_.OpenEFileUpload()) v.Continue();
                 }},
                {"IDC_CREATETRANSEFFILE", [](CTaxView& v, const std::string&) {
                     if (v.host_.CreateEFiles(true)) v.Continue();
                 }},
                {"IDC_CREATEEFFILE", [](CTaxView& v, const std::string&) {
                     if (v.host_.CreateEFiles(true)) v.Continue();
                 }},
                {"IDC_TRANSEFFILELATER", [](CTaxView& v, const std::string&) {
                     // CreateEFiles gets false here and true for the two create buttons above; in
                     // each case the walk moves on only when it returns true.
                     if (v.host_.CreateEFiles(false)) v.Continue();
                 }},
                {"IDC_ENTEREFIN", [](CTaxView& v, const std::string&) {
                     v.ClearNamedTexts({"EFIN"});
                     v.Continue();
                 }},
                {"IDC_VIEWNYDEPR", [](CTaxView& v, const std::string&) { v.host_.ShowReport(2); }},
                {"IDC_VIEWSTATEDEPR", [](CTaxView& v, const std::string&) { v.host_.ShowReport(18); }},
                {"IDC_VIEWDEPRSUM", [](CTaxView& v, const std::string&) { v.host_.ShowReport(1); }},
                {"IDC_VIEWDISPSUM", [](CTaxView& v, const std::string&) { v.host_.ShowReport(7); }},
                {"IDC_VIEWSTCAPGAINS", [](CTaxView& v, const std::string&) { v.host_.ShowReport(16); }},
                {"IDC_VIEWLTCAPGAINS", [](CTaxView& v, const std::string&) { v.host_.ShowReport(17); }},
                {"IDC_VIEWPARTNERLIST", [](CTaxView& v, const std::string&) { v.host_.ShowReport(5); }},
                {"IDC_VIEWPARTNERDETAILS", [](CTaxView& v, const std::string&) { v.host_.ShowReport(6); }},
                {"IDC_VIEWLOANCALC", [](CTaxView& v, const std::string&) { v.host_.ShowLoanCalculator(); }},
                {"IDC_VIEWSAVINGSCALC", [](CTaxView& v, const std::string&) { v.host_.ShowSavingsCalculator(); }},
                {"IDC_UPDATES", [](CTaxView& v, const std::string&) { v.host_.RunFrameCommand(FrameRequest::OnlineUpdates); }},
                {"IDC_SAVERETURN", [](CTaxView& v, const std::string&) {
                     // Continue follows without checking the outcome of the save.
                     v.host_.RunFrameCommand(FrameRequest::SaveReturn);
                     v.Continue();
                 }},
                {"IDC_STEP6", [](CTaxView& v, const std::string&) { v.RunStep(6); }},
                {"ID_BACK", [](CTaxView& v, const std::string&) { v.Back(); }},
                {"IDC_BACKUP", [](CTaxView& v, const std::string&) { v.host_.RunFrameCommand(FrameRequest::Backup); }},
                {"IDC_CAEF", [](CTaxView& v, const std::string&) {
                     v.SetFederalInt("StandAloneCA", 1);
                     v.Continue();
                 }},
                {"IDC_PRINT8453", [](CTaxView& v, const std::string&) {
                     v.host_.PrintSet(v.CurrentModuleNumber(), "PrintEFileForms", "Print Electronic Filing Forms");
                     v.Continue();
                 }},
                {"IDC_PRINTUSWRALAPP", [](CTaxView& v, const std::string&) {
                     v.PrintFederalCopy("USWRALAPP", 1);
                     v.Continue();
                 }},
                {"IDC_PRINTEFINST", [](CTaxView& v, const std::string&) { v.host_.ShowReportTopic(1, v.CurrentModuleNumber()); }},
                {"IDC_PRINTROZARIVU", [](CTaxView& v, const std::string&) { v.host_.ShowReportTopic(6, v.CurrentModuleNumber()); }},
                {"IDC_EFQUALIFY", [](CTaxView& v, const std::string&) {
                     v.EFileQualify();
                     v.Continue();
                 }},
                {"IDC_PRINTSTATERETURN", [](CTaxView& v, const std::string&) {
                     v.host_.PrintReturn(v.CurrentModuleNumber(), false, true);
                 }},
                {"IDC_EFPRINTSTATERETURN", [](CTaxView& v, const std::string&) {
                     v.host_.PrintReturn(v.CurrentModuleNumber(), true, false);
                 }},
                {"IDC_PRINTW4", [](CTaxView& v, const std::string&) { v.PrintFederalCopy("USDW4", 0); }},
                {"IDC_PRINTFORM", [](CTaxView& v, const std::string&) {
                     // When a field has focus, its copy is printed; otherwise the copy at the
                     // view's current position is printed. Field 0 makes the position name the
                     // copy rather than one field.
                     std::optional<FormPosition> at = v.FocusedField();
                     FormPosition copy = at ? *at : v.CurrentFormPosition();
                     copy.field = 0;
                     v.host_.PrintFormCopy(copy, 0);
                 }},
                {"IDC_NATIONALAVERAGE", [](CTaxView& v, const std::string&) { v.host_.ShowReportTopic(12, v.CurrentModuleNumber()); }},
                {"IDC_PRIORYRCOMP", [](CTaxView& v, const std::string&) { v.host_.ShowReportTopic(10, v.CurrentModuleNumber()); }},
                {"IDC_JTVSSEP", [](CTaxView& v, const std::string&) { v.host_.ShowReportTopic(11, v.CurrentModuleNumber()); }},
                {"IDC_PRINTPRIORYRCOMP", [](CTaxView& v, const std::string&) { v.PrintFederalCopy("USWPriorYr", 0); }},
                {"IDC_PRINTJTVSSEP", [](CTaxView& v, const std::string&) { v.PrintFederalCopy("USWJtVsSep", 0); }},
                {"IDC_PRINTTAXCALC", [](CTaxView& v, const std::string&) { v.PrintFederalCopy("USWTaxCalc", 0); }},
                {"IDC_PRINTFILINGINST", [](CTaxView& v, const std::string&) { v.host_.ShowReportTopic(178, v.CurrentModuleNumber()); }},
                {"IDC_PRINTEFFILINGINST", [](CTaxView& v, const std::string&) { v.host_.ShowReportTopic(177, v.CurrentModuleNumber()); }},
                {"IDC_PRINTNYAMENDED", [](CTaxView& v, const std::string&) {
                     v.host_.PrintSet(v.CurrentModuleNumber(), "PrintAmendForms",
                                      "Print New York Amended Income Tax Return");
                     v.Continue();
                 }},
                {"ID_BACKOUTOFIV", [](CTaxView& v, const std::string&) { v.host_.LeaveInterview(); }},
                {"IDC_CHECKEFSTATES", [](CTaxView& v, const std::string&) { v.Continue(); }},
                {"IDC_EFOPTIONS", [](CTaxView& v, const std::string&) {
                     v.EFileOptions();
                     v.Continue();
                 }},
                {"IDC_STARTEFAUDITS", [](CTaxView& v, const std::string&) {
                     // The wait cursor is held for the whole of StartAudits and goes when the
                     // lambda returns; the e-file button passes true and the plain one false.
                     WaitCursor wait(v.ui_);
                     v.engine_->StartAudits(true);
                 }},
                {"IDC_STARTAUDITS", [](CTaxView& v, const std::string&) {
                     WaitCursor wait(v.ui_);
                     v.engine_->StartAudits(false);
                 }},
                {"IDC_STARTSTATEQNA", [](CTaxView& v, const std::string&) {
                     v.SetFederalInt("STATEQNAY", 1);
                     v.Continue();
                 }},
                {"IDC_FILESTATE", [](CTaxView& v, const std::string&) { v.FileStateCommand(); }},
                {"IDC_FORMS", [](CTaxView& v, const std::string&) { v.host_.ShowFormsExplorer(); }},
                {"IDC_LOTLEDGER", [](CTaxView& v, const std::string&) {
                     // The address comes from the Online settings section, with the constant above
                     // as the fallback.
                     v.host_.OpenWebPage(v.settings_.GetString("Online", "LotLedger", kLotLedgerHome));
                 }},
                {"IDC_INSTALLSTATE", [](CTaxView& v, const std::string&) {
                     v.host_.RunFrameCommand(FrameRequest::InstallState);
                 }},
                {"RunScript", [](CTaxView& v, const std::string& s) { v.JumpToQuestion(s); }},
                {"NewForm", [](CTaxView& v, const std::string& s) { v.JumpToQuestion(s); }},
                {"ReviewForm", [](CTaxView& v, const std::string& s) { v.JumpToQuestion(s); }},
                {"ReviewFormFromForm", [](CTaxView& v, const std::string& s) {
                     // The flag is set before the jump, so it is already set while the jump runs.
                     // It is put back only if the jump fails; after a successful jump it stays
                     // set.
                     v.fromFormSide_ = true;
                     if (!v.JumpToQuestion(s)) v.fromFormSide_ = false;
                 }},
                {"ID_HOMEPAGE", [](CTaxView& v, const std::string&) {
                     // Builds the same script_question text that JumpToQuestion produces, from the
                     // engine's home constants.
                     v.StartScript(std::string(InterviewEngine::kHomeScript) + "_" + InterviewEngine::kHomeQuestion);
                 }},
                {"IDC_EXIT", [](CTaxView& v, const std::string&) { v.host_.RunFrameCommand(FrameRequest::Exit); }},
                {"IDC_NEW", [](CTaxView& v, const std::string&) { v.host_.RunFrameCommand(FrameRequest::NewReturn); }},
                {"IDC_OPEN", [](CTaxView& v, const std::string&) { v.host_.RunFrameCommand(FrameRequest::OpenReturn); }},
                {"IDC_PRINTRETURN", [](CTaxView& v, const std::string&) {
                     v.host_.PrintReturn(v.CurrentModuleNumber(), false, true);
                 }},
                {"IDC_PRINTPIGGYBACKRETURN", [](CTaxView& v, const std::string&) {
                     v.PrintPiggybackReturn();
                     v.Continue();
                 }},
                {"IDC_EFPRINTRETURN", [](CTaxView& v, const std::string&) {
                     v.host_.PrintReturn(v.CurrentModuleNumber(), true, false);
                 }},
                {"IDC_SSPIAGREE", [](CTaxView& v, const std::string&) {
                     v.ClearNamedTexts({"eftpsspin", "efspsspin", "eftpbdate", "efspbdate", "efdate"});
                     v.Continue();
                 }},
                {"IDC_SSPINYES", [](CTaxView& v, const std::string&) {
                     v.ClearNamedTexts({"efefopin", "eftpsspin", "efspsspin", "eftpbdate", "efspbdate", "efdate"});
                     v.Continue();
                 }},
                {"IDC_SSPINNO", [](CTaxView& v, const std::string&) {
                     v.ClearNamedTexts({"efefopin", "eftpsspin", "efspsspin", "eftpbdate", "efspbdate", "efdate"});
                     v.Continue();
                 }},
                {"IDC_SIGAUTH", [](CTaxView& v, const std::string&) { v.host_.PrintSignatureAuthorization(); }},
                {"ID_CLEAR_OVERRIDE", [](CTaxView& v, const std::string&) {
                     v.ClearFieldFlag(kFieldOverridden);
                     v.Continue();
                 }},
                {"ID_CLEAR_ESTIMATE", [](CTaxView& v, const std::string&) {
                     v.ClearFieldFlag(kFieldEstimated);
                     v.Continue();
                 }},
                {"ID_OVERRIDE_FIELD", [](CTaxView& v, const std::string&) { v.Continue(); }},
            };
            return entries;
        }
    };
    // Only the first matching entry runs and the scan stops there, so a later entry with the same
    // name would never run.
    for (const PageCommandEntry& entry : Table::Entries()) {
        if (!EqualsNoCase1252(name, entry.name)) continue;
        entry.action(*this, script);
        return;
    }
    // A button whose name no command knows does nothing.
}

bool CTaxView::JumpToQuestion(const std::string& scriptText) {
    // Blank text, or a reference that leaves its script or question empty, returns false without a
    // move; otherwise the result is StartScript's. The current question's script, or an empty one
    // when there is no current question, is handed to the split.
    const std::string text = Trim(scriptText);
    if (text.empty()) return false;
    const std::string currentScript = engine_->Current() ? engine_->Current()->script : std::string();
    const QuestionRef ref = SplitReferenceAtLast(text, currentScript);
    if (ref.script.empty() || ref.question.empty()) return false;
    return StartScript(ref.script + "_" + ref.question);
}

void CTaxView::DeleteFormCommand() {
    // Anything but Yes leaves the return untouched.
    if (ui_.MessageBox(kDeleteQuestion, kCaption, MsgButtons::YesNo, MsgIcon::Question, 1) != MsgAnswer::Yes) return;
    const ScriptQuestion* current = engine_->Current();
    // The current question's own form is used when it has one (form above 0), else the engine's
    // view position. Field 0 makes it name the copy.
    FormPosition copy = current && current->formPos.form > 0 ? current->formPos : engine_->ViewPosition();
    copy.field = 0;
    // Nothing is deleted here: the copy is recorded in pendingDeletion_, and Continue moves the
    // walk on.
    pendingDeletion_ = copy;
    Continue();
}

void CTaxView::FileStateCommand() {
    FormMgr* federal = Federal();
    // When STATEQNAY is already set (IDC_STARTSTATEQNA sets it), the question is not asked again
    // and the walk just continues. Otherwise Yes runs step 4 and No continues.
    if (federal && federal->GetNamedInt("STATEQNAY") != 0) {
        Continue();
        return;
    }
    if (ui_.MessageBox(kStateQnAQuestion, kCaption, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
        RunStep(4);
    else
        Continue();
}

std::string CTaxView::EFileOptionWord() const {
    FormMgr* federal = Federal();
    if (federal == nullptr) return {};
    std::vector<std::string> states;
    // Collects, in the set's order, the upper-cased names of the active modules that are not
    // federal.
    for (TaxModule* module : modules_.GetActiveModules())
        if (!module->IsFederal()) states.push_back(ToUpper1252(module->GetName()));
    // With two e-file states in the return the user chooses on the e-file worksheet itself.
    const auto efileStates = std::count_if(states.begin(), states.end(),
                                           [](const std::string& code) { return IsOneOf(code, kEFileStates); });
    if (efileStates > 1) return {};
    const bool together = federal->GetNamedInt("FedStateEF") != 0;
    const bool stateOnly = federal->GetNamedInt("StateEFOnly") != 0;
    // With neither FedStateEF nor StateEFOnly set there is no choice to make, so there is no word.
    if (!together && !stateOnly) return {};
    // The first state found in either list decides, and the states after it are not looked at.
    // Example: one active module va with FedStateEF set gives piggybackVA, and with StateEFOnly
    // set it gives an empty word; ny gives onlyNY either way. A state in neither list, such as TX,
    // is passed over.
    for (const std::string& code : states) {
        // When both flags are set, stateOnly wins here and a piggyback state gives no word.
        if (IsOneOf(code, kPiggybackStates)) return stateOnly ? std::string() : "piggyback" + code;
        if (IsOneOf(code, kStandAloneStates)) return "only" + code;
    }
    return {};
}

void CTaxView::EFileOptions() {
    const std::string word = EFileOptionWord();
    FormMgr* federal = Federal();
    if (word.empty() || federal == nullptr) return;
    // The box to check is the field named by the upper-cased word on the first copy of USWEFWksht,
    // e.g. ONLYNY. A missing form, copy or field is traced and nothing changes.
    const int form = federal->FindForm("USWEFWksht");
    FormCopy* copy = form > 0 ? federal->GetForm(form, 1) : nullptr;
    const int number = copy ? federal->FindField(form, ToUpper1252(word), 0) : 0;
    Field* box = number > 0 ? copy->GetField(number) : nullptr;
    if (box == nullptr) {
        DebugTrace("e-file options: no box " + word + " on the e-file worksheet");
        return;
    }
    // Only the check and the commit are done here; no user-changed flag is set and SetModified is
    // not called.
    box->SetChecked(1);
    box->Commit();
}

std::string CTaxView::PiggybackState() const {
    FormMgr* federal = Federal();
    if (federal == nullptr) return {};
    // Flags are tested in kPiggybackFlags order and the first non-zero one wins. Its last two
    // characters are the state code, so StandAloneNY gives NY just as PiggyBackVA gives VA.
    for (const char* flag : kPiggybackFlags) {
        if (federal->GetNamedInt(flag) == 0) continue;
        const std::string_view name(flag);
        return std::string(name.substr(name.size() - 2));
    }
    return {};
}

void CTaxView::PrintPiggybackReturn() {
    const std::string code = PiggybackState();
    if (code.empty()) return;
    const int number = modules_.GetModuleNumber(modules_.FindModule(code));
    // The state's return is printed with the same arguments as the e-file print buttons. A code
    // with no module number above 0 prints nothing.
    if (number > 0) host_.PrintReturn(number, true, false);
}

void CTaxView::PrintFederalCopy(const std::string& formName, int option) {
    FormMgr* federal = Federal();
    const int form = federal ? federal->FindForm(formName) : 0;
    FormCopy* copy = form > 0 ? federal->GetForm(form, 1) : nullptr;
    // The position always names module number 1. When the form or its first copy is missing, the
    // form and copy numbers go as 0 and the host still gets the call.
    host_.PrintFormCopy(FormPosition{1, static_cast<uint16_t>(form),
                                     static_cast<uint16_t>(copy ? copy->GetCopyNumber() : 0), 0},
                        option);
}

void CTaxView::EFileQualify() {
    FormMgr* federal = Federal();
    if (federal == nullptr) return;
    bool overridden = false;
    // Each field of each copy of each federal form is checked, and all three loops stop at the
    // first overridden field.
    for (int form = 1; form <= federal->GetFormCount() && !overridden; ++form) {
        // The form's field count is read once and used for each of its copies.
        const int fields = federal->GetFieldCount(form);
        for (int ordinal = 1; ordinal <= federal->GetCopyCount(form) && !overridden; ++ordinal) {
            FormCopy* copy = federal->GetForm(form, ordinal);
            for (int number = 1; copy && number <= fields && !overridden; ++number) {
                Field* field = copy->GetField(number);
                overridden = field && field->HasFlag(kFieldOverridden);
            }
        }
    }
    // 0 is written when nothing is overridden, so an earlier 1 does not linger.
    SetFederalInt("Overridden", overridden ? 1 : 0);
}

void CTaxView::ClearFieldFlag(uint32_t flag) {
    const std::optional<FormPosition> at = FocusedField();
    if (!at) return;
    FormMgr* mgr = ModuleFormMgr(at->module);
    FormCopy* copy = mgr ? mgr->GetFormById(at->form, at->copy) : nullptr;
    Field* field = copy ? copy->GetField(at->field) : nullptr;
    if (field == nullptr) return;
    // The user-changed flag is cleared along with the chosen flag. The commit and SetModified
    // follow only when the focused field was found.
    field->ClearFlags(flag);
    field->ClearFlags(kFieldChangedByUser);
    field->Commit();
    host_.SetModified();
}

void CTaxView::SetFederalInt(const std::string& name, long long value) {
    // A false from SetNamedInt is only traced, and the caller carries on.
    if (!SetNamedInt(Federal(), name, value)) DebugTrace("interview view: no named value " + name);
}

void CTaxView::SetNamedText(const std::string& name, const std::string& text) {
    FormMgr* federal = Federal();
    Field* field = federal ? federal->GetNamedField(name) : nullptr;
    if (field == nullptr) {
        DebugTrace("interview view: no named value " + name);
        return;
    }
    // A refused text leaves the field as it was, with no flag, commit or SetModified.
    if (!field->SetText(text)) {
        DebugTrace("interview view: named value " + name + " refused \"" + text + "\"");
        return;
    }
    field->SetFlags(kFieldChangedByUser);
    field->Commit();
    host_.SetModified();
}

void CTaxView::ClearNamedTexts(std::initializer_list<const char*> names) {
    // Each name is emptied separately through SetNamedText, so a missing or refusing one is traced
    // and the rest are still cleared.
    for (const char* name : names) SetNamedText(name, {});
}

// ---------------------------------------------------------------------------------------------
// Copy list buttons. The button's page command follows (NEWFORM and REVIEWFORM jump to their
// SCRIPT); this only decides the copy the next page works on, or deletes one.

void CTaxView::ReviewCopy(FormCopy* copy) {
    if (copy == nullptr) return;
    FormMgr* mgr = copy->GetFormMgr();
    // The module number is the first whose form manager is the copy's; with no match,
    // chosenPosition_ keeps its old value.
    for (int i = 1; i <= modules_.GetModuleCount(); ++i) {
        if (ModuleFormMgr(i) != mgr) continue;
        chosenPosition_ = FormPosition{static_cast<uint16_t>(i), static_cast<uint16_t>(copy->GetFormIndex()),
                                       static_cast<uint16_t>(copy->GetCopyNumber()), 0};
        return;
    }
}

void CTaxView::CopyList(const CopyListAction& action) {
    if (action.formMgr == nullptr || action.formIndex <= 0) return;
    FormMgr& mgr = *action.formMgr;
    int moduleNumber = 0;
    // The loop runs to the end and keeps the last matching module number; no match ends the
    // action.
    for (int i = 1; i <= modules_.GetModuleCount(); ++i)
        if (ModuleFormMgr(i) == &mgr) moduleNumber = i;
    if (moduleNumber == 0) return;
    // The script is copied so the posted delete can use it after the action is gone.
    const std::string script = action.script;

    switch (action.command) {
        case CopyListCommand::ReviewForm:
            // A selected copy is reviewed. With no selection, only the new-copy row falls through
            // to making a copy, and anything else does nothing.
            if (action.selected) {
                FormCopy* selected = action.selected;
                Post([this, selected] { ReviewCopy(selected); });
                return;
            }
            if (!action.newCopySelected) return;
            [[fallthrough]];
        case CopyListCommand::NewForm: {
            const int form = action.formIndex;
            FormCopy* parent = action.parent;
            // The work is handed to Post rather than done inline; mgr is captured by reference and
            // the rest by value.
            Post([this, &mgr, moduleNumber, form, parent] {
                // A root form that only other forms create is not made here; ShowCreatingForms is
                // shown instead.
                if (parent == nullptr && IsMadeOnlyByOtherForms(mgr, form)) {
                    ShowCreatingForms(mgr, form, ui_);
                    return;
                }
                // A child form is limited per parent and a root form overall. At the limit, the
                // first existing copy is reviewed instead.
                const bool full = parent ? AtMaximumChildren(mgr, *parent, form) : AtMaximumCopies(mgr, form);
                if (full) {
                    ShowMaximumCopies(ui_);
                    ReviewCopy(parent ? mgr.GetChild(parent, form, 1) : mgr.GetForm(form, 1));
                    return;
                }
                FormCopy* made = parent ? engine_->CreateChildForm(moduleNumber, parent, form)
                                        : engine_->CreateRootForm(moduleNumber, form);
                if (made == nullptr) return;
                // A new copy is marked as changed by the user, and the return as modified, before
                // it becomes the chosen copy.
                made->SetCopyFlags(kCopyChangedByUser);
                host_.SetModified();
                ReviewCopy(made);
            });
            return;
        }
        case CopyListCommand::DeleteForm: {
            FormCopy* selected = action.selected;
            if (selected == nullptr) return;
            Post([this, moduleNumber, selected, script] {
                // The module is looked up again by number when the posted work runs, and a missing
                // one ends it.
                TaxModule* module = modules_.GetModule(moduleNumber);
                if (module == nullptr) return;
                const DeleteOutcome outcome = DeleteCopyAsAsked(*module, *selected, modules_.GetReturnFile(), ui_);
                // A refused or cancelled deletion changes nothing; any other outcome marks the
                // return modified.
                if (outcome == DeleteOutcome::Refused || outcome == DeleteOutcome::Cancelled) return;
                host_.SetModified();
                // The list page shows the copies that are left.
                JumpToQuestion(script);
            });
            return;
        }
    }
}

}  // namespace tolvar
