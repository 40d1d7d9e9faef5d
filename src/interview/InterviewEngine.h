#pragma once
// The interview navigator: it loads the question to show, keeps the path the user took as a
// history of questions, decides the next question on Continue, climbs back up the history when
// a branch is finished, loops over the copies of a form, applies the field assignments of
// questions, goes back, and walks the audit scripts of the review.
//
// The history (oldest first) owns its questions; its top is normally the current question. A
// question is kept in it while it still has work to do: one with next-question lines (a branch
// point), or one that jumped into another script (the return point for that script). Other
// questions are dropped once the walk leaves them. When no condition line of the current
// question is true, the walk climbs down the history, evaluating the next-question lines of the
// first branch point not yet done; with none left it reloads the lowest entry it visited.
//
//   Continue, phase one: the current question's condition lines, in order, until a jump works
//   Continue, phase two: the climb, repeated until a jump works or the history is used up
//   A glue question ("AUDIT-GLUE-" in its name) is passed through, never shown.
//
// Audit scripts are walked inside the question lookup: from the question asked for, along the
// <NEXT AUDIT> chain, until a question's condition fires and passes the user's alert choices.
//
// Every move ends in a call on the owner (InterviewOwner): show this question, open this copy,
// the interview has ended. No operation throws.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/FormMgr.h"
#include "interview/ModuleSetContext.h"
#include "file/HistoryRecords.h"
#include "interview/NavigationHistory.h"
#include "interview/ScriptLoader.h"
#include "interview/ScriptQuestion.h"
#include "platform/AppPaths.h"

namespace tolvar {

class InterviewOwner;
class ModuleSet;
class Settings;
class TaxModule;
class Ui;

class InterviewEngine final : public HistoryStore, private AuditChainWalk {
public:
    static constexpr const char* kHomeScript = "IV_USInterview";
    static constexpr const char* kHomeQuestion = "HomePage";
    // A Continue passes at most this many glue questions before it gives up on a cycle of them.
    static constexpr int kMaxGluePasses = 10000;

    InterviewEngine(ModuleSet& modules, AppPaths paths, Ui& ui, Settings& settings, InterviewOwner& owner);
    ~InterviewEngine() override;
    InterviewEngine(const InterviewEngine&) = delete;
    InterviewEngine& operator=(const InterviewEngine&) = delete;

    // --- Moves the view asks for; each ends in a call on the owner. ---

    // Jumps to a question reference and shows it (the view's "start script" and page jumps).
    bool StartScript(const std::string& reference);
    // Finds the next question and shows it; false, after telling the owner, when the interview
    // walk has ended. A page that refuses to commit keeps everything as it is (result true).
    bool Continue();
    // Returns to an earlier question (a history entry, or one rebuilt from the navigation list).
    bool GoBackTo(const ScriptQuestion& target, bool replaceTop, bool keepFlag);
    bool GoBackTo(const NavigationEntry& target, bool replaceTop, bool keepFlag);
    // The Back command: the nearest earlier navigation entry that is still valid, else the
    // home page. False when nothing could be opened.
    bool Back();
    // Steps 1 to 7 of the interview.
    bool RunStep(int step);
    // The review: save first (IDC_STARTEFAUDITS) or not (IDC_STARTAUDITS), write the generated
    // scripts, refresh the review form, clear "Modified" and "EFAlerted", continue.
    bool StartAudits(bool saveFirst);

    // --- The navigator's own operations. ---

    // Loads a question and makes it current, without showing it. With replaceTop the top entry
    // gives way to it (and is kept below it with keepReplaced). With probeOnly the question is
    // only looked up: nothing changes and the answer is whether one was found. A failed jump
    // changes nothing.
    bool JumpTo(const std::string& reference, bool replaceTop = false, bool keepReplaced = false,
                bool probeOnly = false);

    // Applies the question's field assignments ("FORM.FIELD(i),COPY,VALUE"), or undoes them
    // (each value replaced by its logical negation).
    void ApplySetFields(const ScriptQuestion& question, bool undo);

    // Decides the form copy a page works on, makes it the view's form position and tells the
    // owner to open it. recordInNavigation: the question's navigation entry records it;
    // updateWalk: the walk, the history entries of that page and the current question take it.
    // False when the question names a form copy that cannot be made (the user was told).
    bool SetUpFormRec(ScriptQuestion& question, bool recordInNavigation, bool updateWalk);

    // A new copy of a form the interview may make as a root copy; null when refused or failed.
    FormCopy* CreateRootForm(int moduleNumber, int form);
    // A new child copy under parent, for a pair the child table allows; null otherwise.
    FormCopy* CreateChildForm(int moduleNumber, FormCopy* parent, int form);

    // An e-file alert that holds the return up: the alert's title and the form copy its page
    // works on (form empty and copy 0 when it names none; copy is the copy's identity).
    struct EFileAlert {
        std::string title;
        std::string form;
        int copy = 0;
    };
    // Every e-file alert (IDB_EFALERT, IDB_EFQUALALERT) of the audit chain from the script's
    // first question whose condition is true now, in chain order. Nothing is shown, the history
    // and the user's alert choices are left as they are.
    std::vector<EFileAlert> CollectEFileAlerts(const std::string& script);

    // Whether an audit question may be shown under the user's alert choices.
    bool PassesAlertFilter(const ScriptQuestion& question);
    // Writes the generated override and estimate scripts into the data folder.
    int WriteOverrideScripts(bool overrides, bool estimates);

    // --- State. ---

    ScriptQuestion* Current() { return current_; }
    const ScriptQuestion* Current() const { return current_; }
    const std::vector<std::unique_ptr<ScriptQuestion>>& History() const { return history_; }
    NavigationHistory& Navigation() { return navigation_; }
    const NavigationHistory& Navigation() const { return navigation_; }
    bool InInterviewScript() const { return interviewScript_; }
    bool IsReturning() const { return returning_; }

    // The copy the walk is on, and the copy the view's page and form pane work on.
    const FormPosition& WalkPosition() const { return formPos_; }
    const FormPosition& ViewPosition() const { return viewPos_; }
    void SetViewPosition(const FormPosition& position) { viewPos_ = position; }

    // The parent the next jump's question takes, when it hangs under another script's question.
    void SetPendingParent(std::string reference) { pendingParent_ = std::move(reference); }

    // HistoryStore, for the document: a new or opened return starts with an empty history (and
    // navigation list); an opened one then gets its saved lists back, the last question current.
    std::vector<SavedQuestion> HistoryQuestions() const override;
    void VisitHistoryQuestions(const std::function<void(const SavedQuestionView&)>& visit) const override;
    const std::vector<NavigationEntry>& NavigationList() const override { return navigation_.Entries(); }
    void ClearHistory() override;
    void RestoreQuestions(std::vector<SavedQuestion> questions) override;
    void RestoreNavigationList(std::vector<NavigationEntry> entries) override;

    ModuleSet& Modules() { return modules_; }
    const ScriptLoader& Loader() const { return loader_; }

private:
    class Context;

    std::unique_ptr<ScriptQuestion> WalkAuditChain(const ScriptLoader& loader, const std::string& script,
                                                   const std::string& question) override;

    // Continue's two phases; true when a jump worked.
    bool Advance();
    bool PhaseOne(ScriptQuestion& q);
    bool PhaseTwo();
    // HAVENEXTCOPY: the walk takes the question's copy before the line is evaluated...
    void BeginCopyLine(const std::string& line, const ScriptQuestion& q);
    // ...and steps to the next copy when the line is true.
    void StepToNextCopy(const std::string& line, ScriptQuestion& q);
    ConditionResult Evaluate(const std::string& line, const ScriptQuestion& q);
    // Marks q as the target's return point or as done (Continue's rule for a true line).
    static void MarkForTarget(ScriptQuestion& q, const std::string& target);

    // The engine has landed on its current question: its assignments apply, the owner shows it.
    void Land();
    // Takes an entry out of the history; the current question stays alive while it is shown.
    std::unique_ptr<ScriptQuestion> Detach(size_t index);
    void Push(std::unique_ptr<ScriptQuestion> q);
    void AddToNavigation(ScriptQuestion& q);
    bool IsValidForBack(const NavigationEntry& entry);
    bool IsCurrent(const std::string& script, const std::string& name) const;

    // Form set-up helpers.
    FormCopy* ChooseChildCopy(int moduleNumber, FormMgr& mgr, FormCopy* parent, int form, const std::string& selector,
                              bool& failed);
    FormCopy* ChooseRootCopy(int moduleNumber, FormMgr& mgr, int form, const std::string& selector, bool& failed);
    void MaximumCopiesMessage();
    void CannotCreateMessage(FormMgr& mgr, int form);
    FormMgr* ModuleFormMgr(int moduleNumber) const;
    int ModuleNumberOfForm(const std::string& formName) const;

    ModuleSet& modules_;
    AppPaths paths_;
    Ui& ui_;
    Settings& settings_;
    InterviewOwner& owner_;
    ModuleSetScriptModules scriptModules_;
    ScriptLoader loader_;
    std::unique_ptr<Context> context_;
    NavigationHistory navigation_;

    std::vector<std::unique_ptr<ScriptQuestion>> history_;
    ScriptQuestion* current_ = nullptr;
    // The current question when the walk has taken it out of the history; it stays alive until
    // the next question is current, since the view is still showing it.
    std::unique_ptr<ScriptQuestion> detachedCurrent_;
    bool interviewScript_ = true;
    bool returning_ = false;
    FormPosition formPos_;  // the copy the walk is on
    FormPosition viewPos_;  // the view's form position
    std::string pendingParent_;

    // The walk of one lookup: probing looks only, and references being probed are not probed
    // again from inside their own walk.
    bool probing_ = false;
    std::vector<std::string> probeStack_;
};

}  // namespace tolvar
