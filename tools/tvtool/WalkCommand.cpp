// tvtool walk: drives the interview without its window, so that a content author can try a
// flow from the command line. Each question the walk lands on prints as
//
//   at IV_USInterview_W2Review form=USDW2,2
//
// (the form copy the page works on, by its place among the form's copies, or "none"), each
// message the program would show as "message: TEXT" (line breaks written \r and \n), and the
// end of the interview as "end".
//
// "type FIELD=VALUE" types VALUE into the page's input bound to FIELD as a user does: the
// keystrokes through the field's masked edit, then the page takes its entries (a check box or a
// radio button is clicked when VALUE asks for it, a list takes the item of that text). A page
// without such an input, or an entry the page refuses, says "refused: WHY". Each page is built
// as the program shows it, so that the copies its inputs need are made when it is shown.
//
// "press BUTTON" clicks a button of the page shown, named by its text or its NAME, as the
// interview view's page command table would: Continue, the review, Back, and the buttons that
// jump to a question (a "New" button beside a copy list makes that form's new copy first).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CalcFacts.h"
#include "ReturnDocument.h"
#include "Tool.h"
#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "html/FormControls.h"
#include "html/HTMLDocument.h"
#include "html/HTMLParser.h"
#include "html/HTMLWnd.h"
#include "html/PageControls.h"
#include "html/PageTemplate.h"
#include "html/RecordingControls.h"
#include "interview/SidePanes.h"
#include "interview/InterviewEngine.h"
#include "interview/InterviewOwner.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tvtool {

namespace {

constexpr const char* kUsage =
    "  walk [--state XX]... [--return FILE] [--save FILE] START STEP...\n"
    "                              walk the interview without its window from the question START\n"
    "                              (IV_USInterview_HomePage) over the return (or an empty one); each\n"
    "                              STEP is continue, back, set FACT (as in calc: a direct write),\n"
    "                              type FIELD=VALUE (typed into the page's input of FIELD as a user\n"
    "                              does; 'refused: ...' when the page has none or refuses it), step N,\n"
    "                              audits, history (the history list's lines as 'history: CAPTION'), press BUTTON (a page button by its text or name), or\n"
    "                              answer yes|no\n"
    "                              (for the next question the program asks); prints\n"
    "                              'at SCRIPT_NAME form=FORM,COPY' per question and 'message: TEXT';\n"
    "                              --save writes the return and the walk's history at the end\n";

// Answers as the script of steps says, and prints every message where it falls in the walk.
class WalkUi final : public tolvar::ScriptedUi {
public:
    explicit WalkUi(std::ostream& out) : out_(out) {}
    tolvar::MsgAnswer MessageBox(const std::string& text, const std::string& caption, tolvar::MsgButtons buttons,
                                 tolvar::MsgIcon icon, int defaultButton = 0) override {
        out_ << "message: " << tvtool::EscapeLineBreaks(text) << "\n";
        lastMessage = text;
        return ScriptedUi::MessageBox(text, caption, buttons, icon, defaultButton);
    }
    std::string lastMessage;

private:
    std::ostream& out_;
};

// The modules as the page's template sees them, with the tool's default settings.
class WalkTemplateContext final : public tolvar::TemplateContext {
public:
    explicit WalkTemplateContext(tolvar::ModuleSet& modules) : modules_(modules) {}
    std::vector<tolvar::FormMgr*> GetModules() override {
        std::vector<tolvar::FormMgr*> out;
        for (tolvar::TaxModule* m : modules_.GetActiveModules()) out.push_back(m->GetFormMgr());
        return out;
    }
    bool StateModuleLoaded() override { return modules_.GetModuleCount() > 1; }
    const tolvar::Settings* GetSettings() override { return &settings_; }
    const tolvar::Settings* GetProductProfile() override { return nullptr; }
    uint64_t GetFileVersion(Library) override { return 0; }

private:
    tolvar::ModuleSet& modules_;
    tolvar::MemSettings settings_ = tvtool::ToolSettings();
};

// The window's part: set up each page's form copy, as the view does, build the page with its
// controls (which makes the copies its inputs need), and say where it landed.
class WalkOwner final : public tolvar::InterviewOwner, public tolvar::PageOwner {
public:
    WalkOwner(std::ostream& out, tolvar::ModuleSet& modules, tolvar::Ui& ui)
        : out_(out), modules_(modules), templateContext_(modules) {
        page_.SetUi(&ui);
        page_.SetTemplateContext(&templateContext_);
        page_.SetControlFactory(&controls_, this);
    }
    ~WalkOwner() { page_.Clear(); }
    void SetEngine(tolvar::InterviewEngine* engine) { engine_ = engine; }

    // InterviewOwner
    bool CommitPage() override {
        tolvar::CPageControls* controls = page_.Document().Controls();
        return controls == nullptr || controls->ValidatePage();
    }
    void OpenFormCopy(const tolvar::FormPosition&, bool) override {}
    void ShowQuestion(tolvar::ScriptQuestion& question) override {
        if (engine_) engine_->SetUpFormRec(question, true, true);
        out_ << "at " << question.Reference() << " form=" << FormText() << "\n";
        LoadPage(question);
    }
    void InterviewEnded() override {
        page_.Clear();
        out_ << "end\n";
    }
    void OpenNavigationEntry(const tolvar::NavigationEntry& entry) override {
        out_ << "at page " << entry.caption << "\n";
    }
    // There is no document to save; the return file given is only read.
    bool SaveReturn() override { return true; }

    // PageOwner
    tolvar::FormCopy* MakeFirstCopy(tolvar::FormMgr& formMgr, int form) override {
        for (int i = 1; engine_ && i <= modules_.GetModuleCount(); ++i) {
            tolvar::TaxModule* module = modules_.GetModule(i);
            if (module && module->GetFormMgr() == &formMgr) return engine_->CreateRootForm(i, form);
        }
        return nullptr;
    }

    // The input of the page shown that is bound to the field named by reference; null when none.
    tolvar::CFormControl* ControlOf(const std::string& reference) {
        tolvar::CPageControls* controls = page_.Document().Controls();
        if (controls == nullptr) return nullptr;
        const std::string form = tolvar::ToUpper1252(tolvar::Trim(reference.substr(0, reference.find('.'))));
        tolvar::TaxModule* module = modules_.FindModule(form.substr(0, 2) == "US" ? "FEDERAL" : form.substr(0, 2));
        tolvar::FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
        if (mgr == nullptr) return nullptr;
        const tolvar::FormPosition& at = engine_->ViewPosition();
        tolvar::FormCopy* current = at.form > 0 ? mgr->GetFormById(at.form, at.copy) : nullptr;
        const tolvar::FieldBinding bound = tolvar::ResolveFieldReference(*mgr, current, reference);
        if (bound.field == nullptr) return nullptr;
        for (const auto& control : controls->Controls())
            if (control->GetField() == bound.field && control->Window()) return control.get();
        return nullptr;
    }
    tolvar::CPageControls* Controls() { return page_.Document().Controls(); }

private:
    void LoadPage(const tolvar::ScriptQuestion& question) {
        const tolvar::FormPosition& at = engine_ ? engine_->ViewPosition() : tolvar::FormPosition{};
        // A page without a form of its own binds its fields in the module of its script.
        int number = at.module;
        if (number == 0) number = modules_.GetModuleNumber(modules_.FindModule(tolvar::ModuleOfScript(question.script)));
        if (number == 0) number = 1;
        tolvar::TaxModule* module = modules_.GetModule(number);
        tolvar::FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
        tolvar::FormCopy* copy = mgr && at.module == number && at.form > 0 ? mgr->GetFormById(at.form, at.copy) : nullptr;
        page_.SetCurrentForm(mgr, copy);
        page_.ShowText(question.text);
    }

    std::string FormText() const {
        if (!engine_) return "none";
        const tolvar::FormPosition& at = engine_->ViewPosition();
        tolvar::TaxModule* module = modules_.GetModule(at.module);
        tolvar::FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
        tolvar::FormCopy* copy = mgr ? mgr->GetFormById(at.form, at.copy) : nullptr;
        if (!copy) return "none";
        return mgr->GetFormName(at.form) + "," + std::to_string(copy->GetCopyOrdinal());
    }

    std::ostream& out_;
    tolvar::ModuleSet& modules_;
    WalkTemplateContext templateContext_;
    tolvar::RecordingControlFactory controls_;
    tolvar::CHTMLWnd page_;
    tolvar::InterviewEngine* engine_ = nullptr;
};

struct PageButton {
    std::string name;  // upper-cased
    std::string script;
    std::string text;
};

// The buttons the current page shows (its template expanded, then parsed as the window does),
// and the form of its copy list, if it has one.
struct PageControls {
    std::vector<PageButton> buttons;
    std::string copyListForm;
};

PageControls ReadPageControls(tolvar::InterviewEngine& engine, const tolvar::ScriptQuestion& question) {
    WalkTemplateContext context(engine.Modules());
    tolvar::CPageTemplate expander(&context);
    const tolvar::FormPosition& at = engine.ViewPosition();
    if (tolvar::TaxModule* module = engine.Modules().GetModule(at.module)) {
        tolvar::FormMgr* mgr = module->GetFormMgr();
        expander.SetCurrent(mgr, mgr ? mgr->GetFormById(at.form, at.copy) : nullptr);
    }
    tolvar::CHTMLDocument document;
    tolvar::CHTMLParser parser;
    parser.ParseText(expander.Expand(question.text), document);
    PageControls page;
    for (const auto& form : document.Forms()) {
        for (const auto& control : form->controls) {
            if (control->tag != tolvar::HtmlTag::INPUT) continue;
            const tolvar::CHTMLAttributeList& attributes = control->attributes;
            if (control->type == "button") {
                page.buttons.push_back({tolvar::ToUpper1252(attributes.Text(tolvar::HtmlAttr::NAME)),
                                        attributes.Text(tolvar::HtmlAttr::SCRIPT),
                                        attributes.Text(tolvar::HtmlAttr::TEXT)});
            } else if (control->type == "copylist" && page.copyListForm.empty()) {
                page.copyListForm = tolvar::ToUpper1252(attributes.Text(tolvar::HtmlAttr::FORM));
            }
        }
    }
    return page;
}

// Clicks a button of the current page; false, with the reason, when the page has no such
// button or the walk cannot do what it asks for.
bool PressButton(tolvar::InterviewEngine& engine, const std::string& label, std::string& error) {
    tolvar::ScriptQuestion* question = engine.Current();
    if (question == nullptr) {
        error = "press: no page is shown";
        return false;
    }
    const std::string where = question->Reference();
    const PageControls page = ReadPageControls(engine, *question);
    std::optional<PageButton> pressed;
    for (const PageButton& button : page.buttons) {
        if (tolvar::EqualsNoCase1252(button.text, label) || tolvar::EqualsNoCase1252(button.name, label)) {
            pressed = button;
            break;
        }
    }
    if (!pressed) {
        error = "press: no button '" + label + "' on " + where;
        return false;
    }
    // Where the interview goes from here is the walk's output; a move that ends it says "end".
    const std::string& name = pressed->name;
    if (name == "IDC_CONTINUE") {
        engine.Continue();
        return true;
    }
    if (name == "IDC_STARTAUDITS" || name == "IDC_STARTEFAUDITS") {
        engine.StartAudits(name == "IDC_STARTEFAUDITS");
        return true;
    }
    if (name == "IDC_STARTSTATEQNA") {
        // The filing step asks for the state Q&A until this is set.
        tolvar::FormMgr* federal = engine.Modules().GetFederalFormMgr();
        tolvar::Field* started = federal ? federal->GetNamedField("STATEQNAY") : nullptr;
        if (started && started->SetInt(1)) {
            started->SetFlags(tolvar::kFieldChangedByUser);
            started->Commit();
        }
        engine.Continue();
        return true;
    }
    if (name == "ID_BACK") {
        engine.Back();
        return true;
    }
    if (name == "ID_HOMEPAGE") {
        engine.StartScript("IV_USInterview_HomePage");
        return true;
    }
    if (name != "RUNSCRIPT" && name != "NEWFORM" && name != "REVIEWFORM" && name != "REVIEWFORMFROMFORM") {
        error = "press: the walk does not carry out " + name + " ('" + label + "' on " + where + ")";
        return false;
    }
    const tolvar::QuestionRef target = tolvar::SplitReferenceAtLast(pressed->script, question->script);
    if (name == "NEWFORM" && !page.copyListForm.empty()) {
        // The copy list makes the new copy and the walk moves onto it, so that the page the
        // button opens works on it rather than on the copy the walk was on.
        tolvar::ModuleSet& modules = engine.Modules();
        tolvar::TaxModule* module = modules.FindModule(page.copyListForm.substr(0, 2));
        tolvar::FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
        const int form = mgr ? mgr->FindForm(page.copyListForm) : 0;
        const int number = module ? modules.GetModuleNumber(module) : 0;
        tolvar::FormCopy* copy = form > 0 ? engine.CreateRootForm(number, form) : nullptr;
        if (copy == nullptr) {
            error = "press: no new copy of " + page.copyListForm + " ('" + label + "' on " + where + ")";
            return false;
        }
        tolvar::ScriptQuestion onCopy;
        onCopy.formPos = {static_cast<uint16_t>(number), static_cast<uint16_t>(form),
                          static_cast<uint16_t>(copy->GetCopyNumber()), 0};
        engine.SetUpFormRec(onCopy, false, true);
    }
    if (!engine.StartScript(target.script + "_" + target.question)) {
        error = "press: no question " + target.script + "_" + target.question + " ('" + label + "' on " + where + ")";
        return false;
    }
    return true;
}

// Types VALUE into the page's input bound to FIELD, then has the page take its entries, as a
// user's Continue would before it moves. False, with the reason, when the page has no such
// input or refuses what was typed.
bool TypeIntoPage(WalkOwner& owner, WalkUi& ui, const std::string& fact, std::string& reason) {
    const size_t equals = fact.find('=');
    const std::string reference = tolvar::Trim(fact.substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : fact.substr(equals + 1);
    tolvar::CFormControl* control = owner.ControlOf(reference);
    auto* window = control ? tolvar::RecordingControlFactory::Of(control->Window()) : nullptr;
    if (window == nullptr || !window->Enabled()) {
        reason = "no input for " + reference + " on this page";
        return false;
    }
    const tolvar::ControlKind kind = window->Spec().kind;
    const bool on = !value.empty() && value != "0";
    if (kind == tolvar::ControlKind::TaxEdit || window->TaxRules()) {
        window->Focus();
        tolvar::CTaxEdit* rules = window->TaxRules();
        // The whole text is selected when the field is entered: what is typed replaces it.
        rules->SetSelection(0, static_cast<int>(rules->Text().size()));
        if (value.empty()) rules->Type('\x7f');
        else rules->Type(value);
    } else if (kind == tolvar::ControlKind::TaxCheckBox || kind == tolvar::ControlKind::CheckBox) {
        if (window->IsChecked() != on) window->Click();
    } else if (kind == tolvar::ControlKind::TaxRadioButton || kind == tolvar::ControlKind::RadioButton) {
        if (on && !window->IsChecked()) window->Click();
    } else if (kind == tolvar::ControlKind::TaxComboBox || kind == tolvar::ControlKind::DropDownList) {
        const std::vector<std::string>& items = window->Items();
        size_t i = 0;
        while (i < items.size() && !tolvar::EqualsNoCase1252(tolvar::Trim(items[i]), tolvar::Trim(value))) ++i;
        if (i == items.size()) {
            reason = "no item '" + value + "' in the list of " + reference;
            return false;
        }
        window->Focus();
        window->Select(static_cast<int>(i));
    } else {
        window->Focus();
        window->Type(value);
    }
    ui.lastMessage.clear();
    tolvar::CPageControls* controls = owner.Controls();
    if (controls && !controls->ValidatePage()) {
        reason = ui.lastMessage.empty() ? "the page kept " + reference + " open" : tvtool::EscapeLineBreaks(ui.lastMessage);
        return false;
    }
    return true;
}

struct Step {
    std::string verb;
    std::string argument;
};

int RunWalk(ToolContext& context, const std::vector<std::string>& args) {
    std::vector<std::string> states, rest;
    std::string returnPath, savePath;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool isState = arg == "--state" || arg.compare(0, 8, "--state=") == 0;
        const bool isReturn = arg == "--return" || arg.compare(0, 9, "--return=") == 0;
        const bool isSave = arg == "--save" || arg.compare(0, 7, "--save=") == 0;
        if (!isState && !isReturn && !isSave) {
            rest.push_back(arg);
            continue;
        }
        std::string value;
        if (size_t equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else {
            if (i + 1 >= args.size()) return Fail(context, kExitUsage, arg + " needs a value");
            value = args[++i];
        }
        if (isState) states.push_back(value);
        else if (isReturn) returnPath = value;
        else savePath = value;
    }
    if (rest.empty() || rest.front().compare(0, 2, "--") == 0)
        return Fail(context, kExitUsage, std::string("usage:\n") + kUsage);
    const std::string start = rest.front();

    std::vector<Step> steps;
    for (size_t i = 1; i < rest.size(); ++i) {
        const std::string& verb = rest[i];
        if (verb == "continue" || verb == "back" || verb == "audits" || verb == "history") {
            steps.push_back({verb, {}});
        } else if (verb == "set" || verb == "type" || verb == "step" || verb == "answer" || verb == "press") {
            if (i + 1 >= rest.size()) return Fail(context, kExitUsage, verb + " needs a value\nusage:\n" + kUsage);
            const std::string& value = rest[++i];
            if (verb == "step" && (value.size() != 1 || value[0] < '1' || value[0] > '7'))
                return Fail(context, kExitUsage, "step takes 1 to 7, not '" + value + "'");
            if ((verb == "set" || verb == "type") && value.find('=') == std::string::npos)
                return Fail(context, kExitUsage, verb + " takes FIELD=VALUE, not '" + value + "'");
            if (verb == "answer" && value != "yes" && value != "no")
                return Fail(context, kExitUsage, "answer takes yes or no, not '" + value + "'");
            steps.push_back({verb, value});
        } else {
            return Fail(context, kExitUsage, "walk: unexpected '" + verb + "'\nusage:\n" + kUsage);
        }
    }

    tolvar::ModuleSet modules;
    std::string reason;
    if (!modules.LoadModules(context.paths.ProgramDir(), &reason))
        return Fail(context, kExitFailed, "Unable to open tax module files: " + reason);
    for (const std::string& state : states) {
        tolvar::TaxModule* module = modules.FindModule(state);
        if (!module || module->IsFederal()) return Fail(context, kExitFailed, "unknown state '" + state + "'");
        if (!module->SetModuleActive(true))
            return Fail(context, kExitFailed, "the " + module->GetName() + " return cannot be started");
    }
    if (!returnPath.empty()) {
        std::string error;
        if (!ReadCalcReturn(modules, returnPath, error)) return Fail(context, kExitFailed, error);
    }

    WalkUi ui(context.out);
    tolvar::MemSettings settings = tvtool::ToolSettings();  // the user's own settings are not the walk's to change
    WalkOwner owner(context.out, modules, ui);
    tolvar::InterviewEngine engine(modules, context.paths, ui, settings, owner);
    owner.SetEngine(&engine);

    if (!engine.StartScript(start)) return Fail(context, kExitFailed, "no question " + start);
    for (const Step& step : steps) {
        if (step.verb == "continue") {
            engine.Continue();
        } else if (step.verb == "back") {
            engine.Back();
        } else if (step.verb == "history") {
            for (const tolvar::HistoryLine& line : tolvar::FillHistoryList(engine.Navigation().Entries(), modules))
                context.out << "history: " << line.caption << "\n";
        } else if (step.verb == "audits") {
            engine.StartAudits(false);
        } else if (step.verb == "step") {
            engine.RunStep(step.argument[0] - '0');
        } else if (step.verb == "press") {
            std::string error;
            if (!PressButton(engine, step.argument, error)) return Fail(context, kExitFailed, error);
        } else if (step.verb == "type") {
            std::string reason;
            if (!TypeIntoPage(owner, ui, step.argument, reason)) {
                context.out << "refused: " << reason << "\n";
                return kExitFailed;
            }
        } else if (step.verb == "answer") {
            ui.QueueAnswer(step.argument == "yes" ? tolvar::MsgAnswer::Yes : tolvar::MsgAnswer::No);
        } else {  // set
            std::string error;
            if (!ApplyCalcFacts(modules, {step.argument}, error)) return Fail(context, kExitFailed, error);
        }
    }
    if (!savePath.empty()) {
        ToolReturn document(modules, context.paths, &engine);
        std::string error;
        if (!document.Save(savePath, error)) return Fail(context, kExitFailed, error);
    }
    return kExitOk;
}

SubcommandRegistrar registrar("walk", kUsage, RunWalk);

}  // namespace

}  // namespace tvtool
