#pragma once
// What the interview engine tells the window that shows it (the interview view, or a tool that
// walks an interview without one). Every move the engine makes ends in one of these calls; the
// engine never draws anything itself.
//
// The calls come on the program's one thread, from inside the engine operation that caused
// them. An owner may read the engine and call SetUpFormRec from ShowQuestion; it must not start
// another move (Continue, Back, a step, a jump) from inside a call.

#include "engine/FormMgr.h"

namespace tolvar {

struct NavigationEntry;
struct ScriptQuestion;

class InterviewOwner {
public:
    // The page commits its entries into the fields before the walk moves on; false keeps the
    // page (a control refused its text) and Continue then does nothing.
    virtual bool CommitPage() { return true; }

    // The form window should open this copy. nextCopy is true when the walk stepped to the next
    // copy of a form it loops over, false when a page's form was set up.
    virtual void OpenFormCopy(const FormPosition& position, bool nextCopy) = 0;

    // The engine has landed on a question to show (never a glue question). The owner shows it,
    // normally after SetUpFormRec(question, true, true). The question is the engine's current
    // question and stays valid until the next move.
    virtual void ShowQuestion(ScriptQuestion& question) = 0;

    // Continue found nothing more to ask: the interview walk has ended.
    virtual void InterviewEnded() = 0;

    // Back reached an entry of the navigation list that is not a question (a form page, a
    // report page): the view that added it opens it.
    virtual void OpenNavigationEntry(const NavigationEntry& /*entry*/) {}

    // Saves the open return as the main window's Save command does (the review saves first).
    // True when it was saved.
    virtual bool SaveReturn() = 0;

protected:
    ~InterviewOwner() = default;
};

}  // namespace tolvar
