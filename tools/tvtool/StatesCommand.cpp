// tvtool states: the state modules of a return, switched on and off and reset as the Select
// State and Reset State Data dialogs do, printing every message and then the modules of the
// return.

#include <ostream>
#include <string>
#include <vector>

#include "FormSession.h"
#include "Tool.h"
#include "app/StateSelection.h"
#include "file/ModuleSet.h"
#include "file/TaxModule.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tvtool {

namespace {

constexpr const char* kUsage =
    "  states --return R [--on XX]... [--off XX]... [--reset XX]... [--save F]\n"
    "                              switches states on and off (their detail records go with them) and\n"
    "                              starts states over as the state dialogs do, prints every message,\n"
    "                              then the modules of the return, one per line: NAME and its title\n";

// Writes each message box text to the output on one line, with \r and \n shown as escapes. The
// answer is then left to ScriptedUi as it would give it.
class PrintingUi final : public tolvar::ScriptedUi {
public:
    explicit PrintingUi(std::ostream& out) : out_(out) {}
    tolvar::MsgAnswer MessageBox(const std::string& text, const std::string& caption, tolvar::MsgButtons buttons,
                                 tolvar::MsgIcon icon, int defaultButton = 0) override {
        std::string line;
        for (char c : text) line += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        out_ << "message: " << line << "\n";
        return ScriptedUi::MessageBox(text, caption, buttons, icon, defaultButton);
    }

private:
    std::ostream& out_;
};

// Names match case-insensitively through ToUpper1252, and every matching row is set. One name that
// matches no row fails the whole call, with "in the return" added when switching off.
bool SetRows(std::vector<tolvar::StateRow>& rows, const std::vector<std::string>& names, bool checked,
             std::string& error) {
    for (const std::string& name : names) {
        bool found = false;
        for (tolvar::StateRow& row : rows)
            if (tolvar::ToUpper1252(row.name) == tolvar::ToUpper1252(name)) {
                row.checked = checked;
                found = true;
            }
        if (!found) {
            error = "no state module " + name + (checked ? "" : " in the return");
            return false;
        }
    }
    return true;
}

int RunStates(ToolContext& context, const std::vector<std::string>& args) {
    std::string returnPath, savePath;
    std::vector<std::string> on, off, reset;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every argument takes a value, so they come in pairs; an odd one left at the end fails as
        // usage.
        if (i + 1 >= args.size()) return Fail(context, kExitUsage, arg + " needs a value\nusage:\n" + kUsage);
        const std::string& value = args[++i];
        if (arg == "--return") returnPath = value;
        else if (arg == "--save") savePath = value;
        else if (arg == "--on") on.push_back(value);
        else if (arg == "--off") off.push_back(value);
        else if (arg == "--reset") reset.push_back(value);
        else return Fail(context, kExitUsage, "unknown argument " + arg + "\nusage:\n" + kUsage);
    }
    if (returnPath.empty()) return Fail(context, kExitUsage, "states needs --return\nusage:\n" + std::string(kUsage));

    FormSession session(context.paths);
    std::string error;
    // The session opens the return; the empty first argument asks for nothing else.
    if (!session.Start({}, returnPath, error)) return Fail(context, kExitFailed, error);
    PrintingUi ui(context.out);
    tolvar::CStateSelection states(session.Modules(), ui);
    bool ok = true;
    // --on and --off are applied together in one Apply over the selection rows. Resets run only if
    // that Apply succeeded.
    if (!on.empty() || !off.empty()) {
        std::vector<tolvar::StateRow> rows = states.SelectionRows();
        // All names are checked before Apply runs, so one bad name leaves the modules unchanged.
        if (!SetRows(rows, on, true, error) || !SetRows(rows, off, false, error)) return Fail(context, kExitFailed, error);
        ok = states.Apply(rows);
    }
    if (ok && !reset.empty()) {
        std::vector<tolvar::StateRow> rows = states.ResetRows();
        if (!SetRows(rows, reset, true, error)) return Fail(context, kExitFailed, error);
        ok = states.Reset(rows);
    }
    // The active modules are printed even after a failed Apply or Reset.
    for (tolvar::TaxModule* module : session.Modules().GetActiveModules())
        context.out << module->GetName() << " " << module->GetFormMgr()->GetModuleDescription() << "\n";
    // The return is saved only when every step succeeded; a failed step gives kExitFailed with no
    // save.
    if (ok && !savePath.empty() && !session.Save(savePath, error)) return Fail(context, kExitFailed, error);
    return ok ? kExitOk : kExitFailed;
}

const SubcommandRegistrar kStates("states", kUsage, RunStates);

}  // namespace

}  // namespace tvtool
