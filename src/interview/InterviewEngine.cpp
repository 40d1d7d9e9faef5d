/*
 * Runs the question-and-answer interview over a history of script questions. The history owns each
 * page. current_ points at the page on show; when that page is taken out of the history,
 * detachedCurrent_ keeps it alive. JumpTo loads a question by reference through the loader, gives
 * it a parent and a navigation entry, and pushes it. WalkAuditChain follows audit scripts for the
 * loader and may push return points. Continue commits the page and runs PhaseOne on the current
 * page's conditions, then PhaseTwo, which climbs the history for next questions. It passes glue
 * pages without showing them. Back replays the navigation list, and RunStep and StartAudits start
 * fixed scripts. Conditions reach the engine through Context, which reports the walk's form
 * position and probes audit questions.
 */
#include "interview/InterviewEngine.h"

#include <algorithm>
#include <cstdlib>

#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "interview/Alerts.h"
#include "interview/Condition.h"
#include "interview/InterviewOwner.h"
#include "platform/DebugTrace.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

constexpr const char* kCaption = "Tolvar 2003";
// Shown by RunStep for any step from 2 on while the Step1Comp field of USFInterviewA copy 1 is not
// set.
constexpr const char* kStep1Question =
    "You haven't completed Step 1. Basic Information.\r\n"
    "Completing the steps in order can make completing your \r\n"
    "return faster and easier."
    " \r\n\r\n Would you like to start with Step 1 now?";
// Probes nested deeper than this are a script that keeps asking about itself.
constexpr size_t kMaxProbeDepth = 32;

// Both sides are upper-cased with the 1252 mapping before the search, so an empty part always
// matches.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    return ToUpper1252(text).find(ToUpper1252(part)) != std::string::npos;
}

// A question the walk passes through without showing.
bool IsGlue(const ScriptQuestion& q) { return ContainsNoCase(q.name, "AUDIT-GLUE-"); }

// The keyword may sit anywhere in the line, not only at its start.
bool IsNextCopyLine(const std::string& line) { return ContainsNoCase(line, "HAVENEXTCOPY"); }

// Script names arrive both as written and upper-cased (condition lines are upper case), so the
// same script must compare equal either way.
bool SameScript(std::string_view a, std::string_view b) { return EqualsNoCase1252(a, b); }

// Decides the isAudit flag that Evaluate passes to each condition.
bool IsAuditScriptName(std::string_view script) { return StartsWithNoCase1252(script, "AD_"); }

}  // namespace

// Conditions see the walk's copy and probe audit questions without touching the history.
class InterviewEngine::Context final : public ModuleSetConditionContext {
public:
    explicit Context(InterviewEngine& engine)
        : ModuleSetConditionContext(engine.modules_, &engine.loader_), engine_(engine) {}
    // formPos_ is moved by BeginCopyLine and StepToNextCopy, so a HAVENEXTCOPY condition sees the
    // copy the loop is on, not the copy on screen.
    FormPosition GetEnginePosition() override { return engine_.formPos_; }
    bool ProbeAuditQuestion(const std::string& reference) override {
        // The probe path of JumpTo ignores replaceTop and keepReplaced, pushes nothing and leaves
        // pendingParent_ alone.
        return engine_.JumpTo(reference, false, false, true);
    }

private:
    InterviewEngine& engine_;
};

// loader_ is built from the member paths_, not from the moved-from parameter, so paths_ must be
// declared ahead of loader_ for this to see a filled value.
InterviewEngine::InterviewEngine(ModuleSet& modules, AppPaths paths, Ui& ui, Settings& settings,
                                 InterviewOwner& owner)
    : modules_(modules),
      paths_(std::move(paths)),
      ui_(ui),
      settings_(settings),
      owner_(owner),
      scriptModules_(modules),
      loader_(paths_, scriptModules_),
      context_(std::make_unique<Context>(*this)),
      navigation_(&settings) {
    // The loader is handed this engine as its audit chain walker; WalkAuditChain then gets that
    // loader as its argument.
    loader_.SetAuditChainWalk(this);
}

InterviewEngine::~InterviewEngine() = default;

// ---------------------------------------------------------------------------------------------
// History bookkeeping

std::unique_ptr<ScriptQuestion> InterviewEngine::Detach(size_t index) {
    // Precondition: index is within history_. The entry is moved out before the erase so that it
    // survives the erase.
    std::unique_ptr<ScriptQuestion> q = std::move(history_[index]);
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(index));
    // The page on show must stay alive while current_ points at it, so ownership moves to
    // detachedCurrent_ and the caller gets null. Any other entry is handed back, and every caller
    // here lets it drop.
    if (q.get() == current_) {
        detachedCurrent_ = std::move(q);
        return nullptr;
    }
    return q;
}

void InterviewEngine::Push(std::unique_ptr<ScriptQuestion> q) {
    // current_ moves to the new page before detachedCurrent_ is reset, so the held old page is
    // freed only once nothing points at it.
    current_ = q.get();
    history_.push_back(std::move(q));
    detachedCurrent_.reset();
}

void InterviewEngine::AddToNavigation(ScriptQuestion& q) {
    // Adding may cut the entries after the navigator's position and may drop the oldest entry.
    NavigationHistory::AddResult added = navigation_.Add(MakeQuestionEntry(q));
    // Keep the history's entry indices pointing at the same entries.
    auto follow = [&](ScriptQuestion& h) {
        // Example: with firstCut 3, a page on entry 5 loses its entry (-1). If the oldest entry
        // was dropped as well, a page on entry 2 moves to 1 and one on entry 0 goes to -1.
        if (added.firstCut >= 0 && h.treeNode >= added.firstCut) h.treeNode = -1;
        if (added.droppedOldest && h.treeNode >= 0) --h.treeNode;
    };
    for (auto& h : history_) follow(*h);
    if (detachedCurrent_) follow(*detachedCurrent_);
    // Set after the loop so the new page's own index is not shifted.
    q.treeNode = added.index;
}

bool InterviewEngine::IsCurrent(const std::string& script, const std::string& name) const {
    return current_ && SameScript(current_->script, script) && EqualsNoCase1252(current_->name, name);
}

// Returns the engine to its starting state. An empty history counts as an interview script.
void InterviewEngine::ClearHistory() {
    history_.clear();
    current_ = nullptr;
    detachedCurrent_.reset();
    interviewScript_ = true;
    returning_ = false;
    formPos_ = {};
    viewPos_ = {};
    pendingParent_.clear();
    navigation_.Clear();
}

// The return keeps of a question where it came from and the navigator's state at it; the page
// itself comes from its script again when the return is reopened.
std::vector<SavedQuestion> InterviewEngine::HistoryQuestions() const {
    // Only history_ is saved, oldest first. A page held in detachedCurrent_ is not part of it.
    std::vector<SavedQuestion> questions;
    questions.reserve(history_.size());
    for (const auto& q : history_)
        questions.push_back(SavedQuestion{q->script, q->name, q->parent, q->advisorScript, q->form, q->setFields,
                                          q->nextQuestions, q->conditions, q->compiled, q->done, q->keep, q->stop,
                                          q->replaced, q->formPos, static_cast<int32_t>(q->treeNode)});
    return questions;
}

void InterviewEngine::VisitHistoryQuestions(const std::function<void(const SavedQuestionView&)>& visit) const {
    // The same fields, in the same order as HistoryQuestions, handed to the callback one page at a
    // time.
    for (const auto& q : history_)
        visit(SavedQuestionView{q->script, q->name, q->parent, q->advisorScript, q->form, q->setFields,
                                q->nextQuestions, q->conditions, q->compiled, q->done, q->keep, q->stop, q->replaced,
                                q->formPos, static_cast<int32_t>(q->treeNode)});
}

void InterviewEngine::RestoreNavigationList(std::vector<NavigationEntry> entries) {
    navigation_.Restore(std::move(entries));
}

// The navigation list is restored apart, by RestoreNavigationList. Each treeNode is taken as
// saved, so both must come from the same return.
void InterviewEngine::RestoreQuestions(std::vector<SavedQuestion> questions) {
    history_.clear();
    detachedCurrent_.reset();
    for (SavedQuestion& saved : questions) {
        auto q = std::make_unique<ScriptQuestion>();
        q->script = std::move(saved.script);
        q->name = std::move(saved.name);
        q->parent = std::move(saved.parent);
        q->advisorScript = std::move(saved.advisorScript);
        q->form = std::move(saved.form);
        q->setFields = std::move(saved.setFields);
        q->nextQuestions = std::move(saved.nextQuestions);
        q->conditions = std::move(saved.conditions);
        q->compiled = saved.compiled;
        q->done = saved.done;
        q->keep = saved.keep;
        q->stop = saved.stop;
        q->replaced = saved.replaced;
        q->formPos = saved.formPos;
        q->treeNode = saved.treeNode;
        history_.push_back(std::move(q));
    }
    // The last saved page becomes current. With an empty list current_ is null, interviewScript_
    // is true and formPos_ keeps its old value.
    current_ = history_.empty() ? nullptr : history_.back().get();
    interviewScript_ = current_ == nullptr || IsInterviewScript(current_->script);
    if (current_) formPos_ = current_->formPos;
}

// ---------------------------------------------------------------------------------------------
// JumpTo and the audit walk

bool InterviewEngine::JumpTo(const std::string& reference, bool replaceTop, bool keepReplaced, bool probeOnly) {
    const std::string currentScript = current_ ? current_->script : std::string();
    // A reference without a script part is resolved against the current page's script, or against
    // none when no page is current.
    const QuestionRef ref = SplitReference(Trim(reference), currentScript);
    // A reference is loadable only if it names a question and the module owning its script is
    // loaded.
    const bool loadable = !ref.question.empty() && modules_.FindModule(ModuleOfScript(ref.script)) != nullptr;

    if (probeOnly) {
        if (!loadable) return false;
        // The key is upper-cased so that one question written in two cases is caught as the same
        // probe.
        const std::string key = ToUpper1252(ref.script + "_" + ref.question);
        // A question whose condition asks about itself, directly or around a loop, is not there.
        if (probeStack_.size() >= kMaxProbeDepth ||
            std::find(probeStack_.begin(), probeStack_.end(), key) != probeStack_.end())
            return false;
        // The key stays on probeStack_ during the load, so a condition that probes the same
        // question again finds it there and gets false.
        probeStack_.push_back(key);
        const bool wasProbing = probing_;
        // Saved and restored rather than set false, so an inner probe ending does not end an outer
        // one. WalkAuditChain reads probing_ to push no return points.
        probing_ = true;
        const bool found = loader_.FindScriptQuestion(ref.script, ref.question) != nullptr;
        probing_ = wasProbing;
        probeStack_.pop_back();
        return found;
    }

    if (!loadable) {
        pendingParent_.clear();
        return false;
    }
    // The state is saved so that a failed load can be rolled back.
    const bool wasInterview = interviewScript_;
    const size_t historySize = history_.size();
    interviewScript_ = IsInterviewScript(ref.script);
    std::unique_ptr<ScriptQuestion> q = loader_.FindScriptQuestion(ref.script, ref.question);
    if (!q) {
        // The audit walk may have entered return points on its way: a failed jump leaves none.
        while (history_.size() > historySize) history_.pop_back();
        interviewScript_ = wasInterview;
        pendingParent_.clear();
        return false;
    }
    if (q->script.empty()) q->script = ref.script;
    if (q->name.empty()) q->name = ref.question;

    // Only interview-script pages get a parent and a navigation entry. Audit and other pages are
    // just pushed.
    if (interviewScript_) {
        // A page with next questions is kept, so that PhaseTwo can come back to it and evaluate
        // them.
        if (!q->nextQuestions.empty()) q->keep = true;
        // A replacing jump takes the top's place and adds no navigation entry. keepReplaced leaves
        // the old top in the history.
        if (replaceTop) {
            if (!history_.empty() && !keepReplaced) Detach(history_.size() - 1);
            q->replaced = true;
        } else {
            // Glue pages get no parent but are still added to navigation; IsValidForBack later
            // refuses them as back targets.
            if (!ContainsNoCase(q->name, "AUDIT-GLUE")) {
                ScriptQuestion* open = nullptr;
                // The nearest page that is not yet done is the one this question is answering.
                for (size_t i = history_.size(); i-- > 0;) {
                    if (!history_[i]->done) {
                        open = history_[i].get();
                        break;
                    }
                }
                // Order of rules: no open page gives "None", a parent named in advance wins, and a
                // jump into another script takes the open page's reference. A jump within the same
                // script inherits the open page's own parent.
                if (open == nullptr) q->parent = "None";
                else if (!pendingParent_.empty()) q->parent = pendingParent_;
                else if (!SameScript(open->script, q->script)) q->parent = open->Reference();
                else q->parent = open->parent;
            }
            AddToNavigation(*q);
        }
    }

    // Jumping to the page already on top replaces it instead of stacking it twice. If that top is
    // current_, Detach parks it in detachedCurrent_ until Push.
    if (!history_.empty()) {
        const ScriptQuestion& top = *history_.back();
        if (SameScript(top.script, q->script) && EqualsNoCase1252(top.name, q->name)) Detach(history_.size() - 1);
    }
    Push(std::move(q));
    pendingParent_.clear();
    return true;
}

// Follows nextAudit links from one audit question to the next, across audit scripts. It stops at
// the first question whose true line passes the alert filter and has an empty target. It also
// stops at the first true line that names an interview page, and returns null when the chain ends,
// fails to load or loops.
std::unique_ptr<ScriptQuestion> InterviewEngine::WalkAuditChain(const ScriptLoader& loader, const std::string& script,
                                                                 const std::string& question) {
    // May be null; it is only passed on to the alert filter.
    FormMgr* federal = modules_.GetFederalFormMgr();
    std::vector<std::string> visited;
    std::string currentScript = script;
    std::string wanted = question;
    while (!wanted.empty()) {
        // A chain that comes back to a question it has passed would go round for ever.
        const std::string key = ToUpper1252(currentScript + "_" + wanted);
        if (std::find(visited.begin(), visited.end(), key) != visited.end()) {
            DebugTrace("audit chain comes back to " + key);
            return nullptr;
        }
        visited.push_back(key);

        std::unique_ptr<ScriptQuestion> q = loader.LoadQuestion(currentScript, wanted);
        if (!q) return nullptr;
        if (q->script.empty()) q->script = currentScript;
        if (q->name.empty()) q->name = wanted;

        // At most one return point is pushed per audit question, however many of its lines are
        // true.
        bool entered = false;
        for (const std::string& line : q->conditions) {
            const ConditionResult result = EvaluateCondition(line, *q, true, *context_);
            // The filter may note an e-file alert, so it is asked only of lines that are true.
            if (!result.value || !tolvar::PassesAlertFilter(federal, *q)) continue;
            const std::string target = Trim(result.target);
            if (target.empty()) return q;  // the alert to show
            // The return point copies the audit question, kept and open, with the walk's position.
            // PhaseTwo can then resume the chain there after the interview pages. Probes push
            // none.
            if (!entered && !probing_) {
                auto point = std::make_unique<ScriptQuestion>(*q);
                point->keep = true;
                point->done = false;
                point->formPos = formPos_;
                history_.push_back(std::move(point));
                entered = true;
            }
            // A true target that names no interview page only enters the return point, and the
            // next line is tried.
            if (target.find("IV_") != std::string::npos) {
                const QuestionRef ref = SplitReferenceAtLast(target, currentScript);
                // JumpTo reads interviewScript_ after its load, so a page reached through an audit
                // script is filed as an interview page.
                if (!probing_) interviewScript_ = true;
                std::unique_ptr<ScriptQuestion> page = loader.LoadQuestion(ref.script, ref.question);
                if (page) {
                    if (page->script.empty()) page->script = ref.script;
                    if (page->name.empty()) page->name = ref.question;
                }
                // May be null when the page does not load; the caller sees that as not found.
                return page;
            }
        }

        // A nextAudit without "AD_" names a question in the current audit script. An empty one
        // ends the walk.
        wanted = Trim(q->nextAudit);
        if (wanted.find("AD_") != std::string::npos) {
            const QuestionRef ref = SplitReferenceAtLast(wanted, currentScript);
            currentScript = ref.script;
            wanted = ref.question;
        }
    }
    return nullptr;
}

// Walks the audit chain of one script from its Start question, with the same loop guard as
// WalkAuditChain. It collects each question that shows an e-file alert image and has any true
// condition line. Unlike WalkAuditChain, it pushes no return points and applies no alert filter.
std::vector<InterviewEngine::EFileAlert> InterviewEngine::CollectEFileAlerts(const std::string& script) {
    std::vector<EFileAlert> alerts;
    std::vector<std::string> visited;
    std::string currentScript = script;
    std::string wanted = "Start";
    while (!wanted.empty()) {
        const std::string key = ToUpper1252(currentScript + "_" + wanted);
        if (std::find(visited.begin(), visited.end(), key) != visited.end()) break;
        visited.push_back(key);
        std::unique_ptr<ScriptQuestion> q = loader_.LoadQuestion(currentScript, wanted);
        if (!q) break;
        if (q->script.empty()) q->script = currentScript;
        if (q->name.empty()) q->name = wanted;
        if (q->HasLhImage("IDB_EFALERT") || q->HasLhImage("IDB_EFQUALALERT")) {
            bool fires = false;
            for (const std::string& line : q->conditions)
                if (EvaluateCondition(line, *q, true, *context_).value) {
                    fires = true;
                    break;
                }
            if (fires) {
                EFileAlert alert;
                // The title is the page's heading: text="E-File Alert - Date of Birth for Your PIN".
                const std::string marker = "E-File Alert - ";
                const size_t at = q->text.find(marker);
                if (at != std::string::npos) {
                    const size_t start = at + marker.size();
                    // With no closing quote, find returns npos and the title runs to the end of
                    // the text.
                    alert.title = Trim(q->text.substr(start, q->text.find('"', start) - start));
                }
                if (alert.title.empty()) alert.title = q->name;
                const size_t comma = q->form.find(',');
                const std::string formName = Trim(q->form.substr(0, comma));
                // The module is picked from the first two letters of the form name, with "US"
                // meaning FEDERAL. Example: "USW2,2" looks in FEDERAL, "CA540" in the module named
                // CA.
                FormMgr* module = formName.size() >= 2 ? context_->GetFormMgr(formName.substr(0, 2) == "US" ? "FEDERAL" : formName.substr(0, 2)) : nullptr;
                const int form = module ? module->FindForm(formName) : 0;
                if (form != 0) {
                    alert.form = ToUpper1252(formName);
                    // Example: "USW2,2" asks for ordinal 2. A missing or non-numeric ordinal gives
                    // atoi 0, which max raises to the first copy.
                    const int ordinal = comma == std::string::npos ? 1 : std::max(1, std::atoi(q->form.c_str() + comma + 1));
                    // When that copy does not exist, the alert keeps its default copy.
                    if (FormCopy* copy = module->GetForm(form, ordinal)) alert.copy = copy->GetCopyNumber();
                }
                alerts.push_back(std::move(alert));
            }
        }
        wanted = Trim(q->nextAudit);
        if (wanted.find("AD_") != std::string::npos) {
            const QuestionRef ref = SplitReferenceAtLast(wanted, currentScript);
            currentScript = ref.script;
            wanted = ref.question;
        }
    }
    return alerts;
}

// ---------------------------------------------------------------------------------------------
// Continue

ConditionResult InterviewEngine::Evaluate(const std::string& line, const ScriptQuestion& q) {
    // Lines of scripts whose names start with AD_ are evaluated as audit lines.
    return EvaluateCondition(line, q, IsAuditScriptName(q.script), *context_);
}

void InterviewEngine::MarkForTarget(ScriptQuestion& q, const std::string& target) {
    // Example: target "Q5" has no underscore, so it stays in this script and the page is done. In
    // script IV_USInterview, target "IV_USW2_Start" has the prefix IV_USW2, which differs, so the
    // page stays open and kept as a return point. A same-script target with an underscore changes
    // nothing.
    const size_t last = target.rfind('_');
    if (last == std::string::npos) {
        q.done = true;
    } else if (!SameScript(std::string_view(target).substr(0, last), q.script)) {
        q.keep = true;  // the return point for the other script
        q.done = false;
    }
}

void InterviewEngine::BeginCopyLine(const std::string& line, const ScriptQuestion& q) {
    // A question without a form leaves the walk's copy alone, so that its loop still advances.
    if (!IsNextCopyLine(line) || IsGlue(q) || q.formPos.form == 0) return;
    formPos_.module = q.formPos.module;
    formPos_.form = q.formPos.form;
    formPos_.copy = q.formPos.copy;
}

// Moves the walk, the page and the view to the next copy of the looped form and opens it. When no
// next copy exists, all stay where they are.
void InterviewEngine::StepToNextCopy(const std::string& line, ScriptQuestion& q) {
    // The form looped over is the one the line names; the walk's own form stands in when the
    // line names none that is known.
    int moduleNumber = 0;
    int form = 0;
    FormMgr* mgr = nullptr;
    const std::string upper = ToUpper1252(line);
    // If the keyword is missing, every find below returns npos, close stays npos, and the walk's
    // own form is used.
    const size_t at = upper.find("HAVENEXTCOPY");
    const size_t open = upper.find('(', at);
    const size_t close = open == std::string::npos ? std::string::npos : upper.find(')', open);
    if (close != std::string::npos) {
        std::string name = Trim(std::string_view(upper).substr(open + 1, close - open - 1));
        // Quotes are removed so that HAVENEXTCOPY("USW2") and HAVENEXTCOPY(USW2) name the same
        // form.
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        moduleNumber = ModuleNumberOfForm(name);
        mgr = ModuleFormMgr(moduleNumber);
        form = mgr ? mgr->FindForm(name) : 0;
    }
    if (form <= 0) {
        moduleNumber = formPos_.module;
        form = formPos_.form;
        mgr = ModuleFormMgr(moduleNumber);
    }
    if (mgr == nullptr || form <= 0) return;
    // As the condition decided it: the copy after the walk's copy, or the first when the walk is
    // on no copy of the form.
    FormCopy* currentCopy = mgr->GetFormById(form, formPos_.copy);
    // Example: the walk on the copy with ordinal 2 goes to ordinal 3. A walk on no copy of this
    // form has ordinal 0 and goes to the first copy.
    const int ordinal = currentCopy ? currentCopy->GetCopyOrdinal() : 0;
    FormCopy* next = mgr->GetForm(form, ordinal + 1);
    if (next == nullptr) return;
    // The position's last member is zeroed for the new copy.
    formPos_ = FormPosition{static_cast<uint16_t>(moduleNumber), static_cast<uint16_t>(form),
                            static_cast<uint16_t>(next->GetCopyNumber()), 0};
    q.formPos = formPos_;
    viewPos_ = formPos_;
    owner_.OpenFormCopy(formPos_, true);
}

// Returns true when the current page stays or a jump succeeds. Returns false to let PhaseTwo climb
// the history.
bool InterviewEngine::PhaseOne(ScriptQuestion& q) {
    // A page of a non-interview script follows only its nextAudit link; its conditions are not
    // read.
    if (!interviewScript_) {
        if (Trim(q.nextAudit).empty()) return false;
        const std::string next = Trim(q.nextAudit);
        MarkForTarget(q, next);
        return JumpTo(next);
    }
    const bool glue = IsGlue(q);
    // Lines are tried in order. A true line whose jump fails does not end the search; the next
    // line is tried.
    for (size_t i = 0; i < q.conditions.size(); ++i) {
        const std::string line = q.conditions[i];
        const bool nextCopy = IsNextCopyLine(line);
        if (nextCopy) BeginCopyLine(line, q);
        const ConditionResult result = Evaluate(line, q);
        if (!result.value) continue;
        if (nextCopy && !glue) StepToNextCopy(line, q);
        const std::string target = Trim(result.target);
        // The page stays current, and Continue shows it again through Land.
        if (target.empty()) return true;  // the page stays: it is shown again
        // A page with nothing further to ask and no stop is taken out while JumpTo runs, so it is
        // not the open page that JumpTo names as the parent. On success, held frees q when this
        // scope ends, so q must not be touched after the return.
        const bool drop = q.nextQuestions.empty() && !q.stop;
        MarkForTarget(q, target);
        // Out of the history while the jump decides the new question's parent; back in when
        // the jump fails, so the next line still has its question.
        std::unique_ptr<ScriptQuestion> held;
        if (drop && !history_.empty() && history_.back().get() == &q) {
            held = std::move(history_.back());
            history_.pop_back();
        }
        if (JumpTo(target)) return true;
        if (held) history_.push_back(std::move(held));
    }
    return false;
}

bool InterviewEngine::PhaseTwo() {
    // returning_ is true only while the climb runs, and is cleared on every way out.
    returning_ = true;
    // A candidate that would not load is not tried again in this Continue: without that, an
    // entry kept in the history whose script has gone would be tried for ever.
    std::vector<std::string> failed;
    auto hasFailed = [&](const std::string& reference) {
        return std::find(failed.begin(), failed.end(), ToUpper1252(reference)) != failed.end();
    };
    for (;;) {
        std::string candidate;
        ScriptQuestion* producer = nullptr;
        // Scans from the top down. A stop entry ends the climb. Done entries and entries without
        // next questions become return candidates, with the lowest such entry winning, and are
        // closed or dropped. The first open entry with next questions is evaluated.
        for (size_t i = history_.size(); i-- > 0;) {
            ScriptQuestion* entry = history_[i].get();
            if (entry->stop) {
                returning_ = false;
                return false;
            }
            if (entry->done || entry->nextQuestions.empty()) {
                const std::string reference = entry->Reference();
                if (!hasFailed(reference)) candidate = reference;
                // Kept entries stay as return points, marked done; others leave the history.
                if (entry->keep) entry->done = true;
                else Detach(i);
                continue;
            }
            // Marked done before its lines run, so it is evaluated once. A cross-script target
            // below reopens it as a return point.
            entry->done = true;
            bool found = false;
            for (const std::string& line : entry->nextQuestions) {
                const bool nextCopy = IsNextCopyLine(line);
                if (nextCopy) BeginCopyLine(line, *entry);
                const ConditionResult result = Evaluate(line, *entry);
                if (!result.value) continue;
                if (nextCopy && !IsGlue(*entry)) StepToNextCopy(line, *entry);
                std::string target = Trim(result.target);
                // Target rules: empty means come back to this entry, and a bare question name is
                // put in the entry's script. A target with an underscore leaves the entry open to
                // return to.
                if (target.empty()) {
                    target = entry->Reference();  // stay: the entry itself
                } else if (target.find('_') == std::string::npos) {
                    target = entry->script + "_" + target;
                } else {
                    entry->done = false;
                }
                candidate = target;
                producer = entry->keep ? entry : nullptr;
                found = true;
                break;
            }
            // Unkept entries leave whether or not a line was true. With no true line the scan goes
            // on below, and the last candidate seen is used.
            if (!entry->keep) Detach(i);
            if (found) break;
        }
        // An empty candidate means nothing is left to return to, and the interview ends.
        if (candidate.empty()) {
            returning_ = false;
            return false;
        }
        if (JumpTo(candidate)) {
            returning_ = false;
            return true;
        }
        // Failed candidates are skipped in later scans. Each pass closes or drops entries, so the
        // loop ends.
        failed.push_back(ToUpper1252(candidate));
        // The lines that led nowhere are done with; the climb goes on below them.
        if (producer) producer->done = true;
    }
}

bool InterviewEngine::Advance() {
    // The current page's own lines come first; only when they lead nowhere does the history climb
    // start.
    if (current_ && PhaseOne(*current_)) return true;
    return PhaseTwo();
}

void InterviewEngine::Land() {
    // Precondition: current_ is set, as it is after any successful jump. Fields are assigned
    // before the owner shows the page.
    ScriptQuestion& q = *current_;
    ApplySetFields(q, false);
    owner_.ShowQuestion(q);
}

bool InterviewEngine::Continue() {
    // A page that does not commit keeps the user on it. That counts as going on, so the result is
    // true.
    if (!owner_.CommitPage()) return true;
    int gluePasses = 0;
    for (;;) {
        if (!Advance()) {
            owner_.InterviewEnded();
            return false;
        }
        ScriptQuestion& q = *current_;
        if (!IsGlue(q)) {
            Land();
            return true;
        }
        if (++gluePasses > kMaxGluePasses) {
            DebugTrace("glue questions go round in a circle at " + q.Reference());
            owner_.InterviewEnded();
            return false;
        }
        // A glue page is reopened and its assignments and form set up without showing it. The next
        // Advance then reads its lines and next questions. kMaxGluePasses bounds a circle of glue
        // pages.
        q.done = false;
        ApplySetFields(q, false);
        SetUpFormRec(q, false, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Going back

bool InterviewEngine::GoBackTo(const NavigationEntry& target, bool replaceTop, bool keepFlag) {
    // Only the fields the other overload reads are filled; the page itself is loaded again by the
    // jump.
    ScriptQuestion q;
    q.script = target.script;
    q.name = target.name;
    q.parent = target.parent;
    q.form = target.form;
    q.formPos = target.formPos;
    q.treeNode = target.treeNode;
    return GoBackTo(q, replaceTop, keepFlag);
}

bool InterviewEngine::GoBackTo(const ScriptQuestion& target, bool replaceTop, bool keepFlag) {
    // The target may be a history entry that the jump frees: keep what is needed of it.
    const std::string script = target.script;
    const std::string name = target.name;
    const std::string parent = target.parent;
    const FormPosition formPos = target.formPos;
    const int treeNode = target.treeNode;
    if (script.empty() || name.empty()) return false;
    // A question that no longer loads must not cost the page being left its assignments.
    if (IsInterviewScript(script) && !loader_.LoadQuestion(script, name)) return false;

    ScriptQuestion* top = history_.empty() ? nullptr : history_.back().get();
    if (replaceTop && top && !SameScript(top->script, script)) {
        if (!keepFlag && !top->setFields.empty()) ApplySetFields(*top, true);
        // The target's ancestors have their next questions to evaluate again.
        std::string sought = parent;
        // With keepFlag the top stays and is also searched; without it the top is about to be
        // replaced and is skipped.
        const size_t start = keepFlag ? history_.size() : history_.size() - 1;
        for (size_t i = start; i-- > 0;) {
            ScriptQuestion& entry = *history_[i];
            const std::string reference = entry.Reference();
            // Walks up the target's parent chain: each ancestor found is reopened and the search
            // moves on to its parent. Glue entries met on the way are closed so they are not
            // passed through again.
            if (EqualsNoCase1252(reference, sought)) {
                entry.done = false;
                sought = entry.parent;
            } else if (ContainsNoCase(reference, "AUDIT-GLUE")) {
                entry.done = true;
            }
        }
    }
    // Going back within one script with keepFlag closes the old top instead of removing it.
    if (replaceTop && keepFlag && top && SameScript(top->script, script)) top->done = true;
    // Leaving a kept page for another script without replacing it reopens it as a return point.
    if (!replaceTop && top && !SameScript(top->script, script) && top->keep) top->done = false;

    if (!JumpTo(script + "_" + name, replaceTop, keepFlag)) return false;
    if (replaceTop) {
        // The saved parent, entry index and position replace what JumpTo set, so the page sits
        // where it was in the tree.
        current_->parent = parent;
        current_->treeNode = treeNode;
        current_->formPos = formPos;
    }
    Land();
    return true;
}

bool InterviewEngine::IsValidForBack(const NavigationEntry& entry) {
    // The federal module always counts as present. A state module must be active and still carry
    // the name the entry recorded.
    auto moduleStillThere = [&](TaxModule* module) {
        if (module == nullptr) return false;
        if (module->IsFederal()) return true;
        return module->IsActive() && EqualsNoCase1252(module->GetName(), entry.module);
    };
    switch (entry.kind) {
        case NavigationEntry::kQuestion: {
            if (ContainsNoCase(entry.name, "AUDIT-GLUE")) return false;
            TaxModule* module = modules_.GetModule(entry.formPos.module);
            if (!moduleStillThere(module)) return false;
            FormMgr* mgr = module->GetFormMgr();
            // A question entry needs the exact form copy it was on; a form page needs only its
            // module. Other kinds are always valid.
            return mgr && mgr->GetFormById(entry.formPos.form, entry.formPos.copy) != nullptr;
        }
        case NavigationEntry::kFormPage:
            return moduleStillThere(modules_.GetModule(entry.formPos.module));
        default:
            return true;
    }
}

bool InterviewEngine::Back() {
    // Searches back from the entry before the current position, skipping entries whose module or
    // copy has gone.
    for (int i = navigation_.Position() - 1; i >= 0; --i) {
        const NavigationEntry* found = navigation_.Entry(i);
        if (found == nullptr || !IsValidForBack(*found)) continue;
        const NavigationEntry entry = *found;  // the list may change under the move
        // The position is moved before the move itself, so the navigator already stands on the
        // entry being opened.
        navigation_.SetPosition(i);
        if (entry.kind != NavigationEntry::kQuestion) {
            owner_.OpenNavigationEntry(entry);
            return true;
        }
        if (GoBackTo(entry, true, false)) return true;
    }
    // With no usable entry, going back lands on the home question. It returns false when that is
    // already current.
    if (IsCurrent(kHomeScript, kHomeQuestion)) return false;
    return StartScript(std::string(kHomeScript) + "_" + kHomeQuestion);
}

// ---------------------------------------------------------------------------------------------
// Steps and the review

bool InterviewEngine::StartScript(const std::string& reference) {
    if (!JumpTo(reference)) return false;
    Land();
    return true;
}

bool InterviewEngine::RunStep(int step) {
    // Only steps 1 to 7 exist; the default branch below stands for 7.
    if (step < 1 || step > 7) return false;
    FormMgr* federal = modules_.GetFederalFormMgr();
    if (federal == nullptr) return false;
    if (step >= 2) {
        const int form = federal->FindForm("USFInterviewA");
        FormCopy* copy = form > 0 ? federal->GetForm(form, 1) : nullptr;
        const int fieldNumber = form > 0 ? federal->FindField(form, "Step1Comp", 0) : 0;
        Field* done = copy && fieldNumber > 0 ? copy->GetField(fieldNumber) : nullptr;
        // A missing Step1Comp field asks again on every call. A missing form or field also leads
        // to this question.
        if (done == nullptr || !done->IsSet()) {
            if (ui_.MessageBox(kStep1Question, kCaption, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
                return StartScript("IV_USInterview_Step1");
            // Not asked again for this return.
            if (done) {
                // Answering No marks step 1 as done and commits the field, so later steps do not
                // ask again.
                done->SetChecked(1);
                done->SetFlags(kFieldChangedByUser);
                done->Commit();
            }
        }
    }
    std::string target;
    switch (step) {
        case 1: target = "IV_USInterview_Step1"; break;
        case 2: target = "IV_USInterview_Step2"; break;
        case 3: target = "IV_USInterview_Step3"; break;
        case 4:
            // With more than one module loaded, states go through the state questions page.
            if (modules_.GetModuleCount() > 1) {
                target = "IV_USInterview_StateQnA";
            } else {
                target = "IV_USInterview_Step4NoState";
                for (const std::string& code : ConditionStateCodes()) {
                    // The first state code whose LivesIn value is nonzero picks the page. Example:
                    // LivesInCA set gives IV_USINTERVIEW_Step4ca.
                    if (federal->GetNamedInt("LivesIn" + code) != 0) {
                        target = "IV_USINTERVIEW_Step4" + ToLower1252(code);
                        break;
                    }
                }
            }
            break;
        case 5: {
            const int audit = federal->FindForm("USFAudit");
            // The audit form's first copy is refreshed before step 5 is started.
            if (FormCopy* copy = audit > 0 ? federal->GetForm(audit, 1) : nullptr) copy->Refresh();
            target = "IV_USInterview_Step5";
            break;
        }
        case 6: target = "IV_USInterview_Step6"; break;
        default: target = "IV_USInterview_Step7"; break;
    }
    return StartScript(target);
}

bool InterviewEngine::PassesAlertFilter(const ScriptQuestion& question) {
    return tolvar::PassesAlertFilter(modules_.GetFederalFormMgr(), question);
}

int InterviewEngine::WriteOverrideScripts(bool overrides, bool estimates) {
    return tolvar::WriteOverrideScripts(modules_, paths_.DataDir(), overrides, estimates);
}

bool InterviewEngine::StartAudits(bool saveFirst) {
    // A failed save has told the user already; the review still runs on what is in memory.
    if (saveFirst) owner_.SaveReturn();
    // The result of writing the override scripts is not checked.
    WriteOverrideScripts(true, true);
    FormMgr* federal = modules_.GetFederalFormMgr();
    if (federal) {
        const int audit = federal->FindForm("USFAudit");
        if (FormCopy* copy = audit > 0 ? federal->GetFormById(audit, 1) : nullptr) copy->Refresh();
        // Both flags are cleared on the federal return before the review runs, when the federal
        // module is there.
        SetNamedInt(federal, "Modified", 0);
        SetNamedInt(federal, "EFAlerted", 0);
    }
    // The review starts from the current page. A page that does not commit leaves the user on it,
    // and Continue returns true without moving.
    return Continue();
}

}  // namespace tolvar
