// "tvtool report": a report of a return as HTML, as the report view shows it.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CalcFacts.h"
#include "Tool.h"
#include "engine/FormMgr.h"
#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "reports/ReportGenerators.h"

namespace tvtool {

namespace {

constexpr const char* kUsage =
    "  report N [--sort K] [--state XX]... RETURN\n"
    "                              print report N of the return as HTML (1, 2, 18 depreciation, 5, 6 partners, 7 disposals,\n"
    "                              16, 17 short- and long-term capital gains), sorted by kind K (1 the first sort button)\n";

// Reads the options, checks the report number, loads the modules and switches on the asked states.
// It then reads the return, recalculates it and writes the report HTML to standard output.
int RunReport(ToolContext& context, const std::vector<std::string>& args) {
    const std::string usage = std::string("usage:\n") + kUsage;
    std::vector<std::string> positional, states;
    int sortKind = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Both options need a value. --state may be repeated, and each one adds a state to switch
        // on.
        if (arg == "--sort" || arg == "--state") {
            if (i + 1 >= args.size()) return Fail(context, kExitUsage, "report: " + arg + " needs a value\n" + usage);
            const std::string& value = args[++i];
            if (arg == "--state") {
                states.push_back(value);
            } else {
                if (value != "1" && value != "2" && value != "3")
                    return Fail(context, kExitUsage, "report: the sort kind is 1, 2 or 3, not '" + value + "'");
                // The value is already known to be "1", "2" or "3", so its first character minus
                // '0' gives 1 to 3.
                sortKind = value[0] - '0';
            }
        } else if (arg.compare(0, 2, "--") == 0) {
            return Fail(context, kExitUsage, "report: unknown option '" + arg + "'\n" + usage);
        } else {
            positional.push_back(arg);
        }
    }
    // The two positionals are the report number and the return path, in that order.
    if (positional.size() != 2) return Fail(context, kExitUsage, "report: wrong number of arguments\n" + usage);
    const std::string& number = positional[0];
    // The number is matched as text before std::stoi, so stoi only ever sees a listed number, and
    // "01" is refused.
    const std::vector<std::string> available = {"1", "2", "5", "6", "7", "16", "17", "18"};
    if (std::find(available.begin(), available.end(), number) == available.end())
        return Fail(context, kExitFailed, "report: report '" + number + "' is not available");
    const int report = std::stoi(number);

    tolvar::ModuleSet modules;
    std::string reason;
    if (!modules.LoadModules(context.paths.ProgramDir(), &reason))
        return Fail(context, kExitFailed, "Unable to open tax module files: " + reason);
    // States are switched on before the return is read. A federal or unknown name fails the run.
    for (const std::string& state : states) {
        tolvar::TaxModule* module = modules.FindModule(state);
        if (!module || module->IsFederal()) return Fail(context, kExitFailed, "unknown state '" + state + "'");
        if (!module->SetModuleActive(true)) return Fail(context, kExitFailed, "the " + module->GetName() + " return cannot be started");
    }
    std::string error;
    if (!ReadCalcReturn(modules, positional[1], error)) return Fail(context, kExitFailed, error);
    // Module 1 is taken as the federal one, and the report is built from its form manager.
    tolvar::TaxModule* federal = modules.GetModule(1);
    tolvar::FormMgr* mgr = federal ? federal->GetFormMgr() : nullptr;
    if (!mgr) return Fail(context, kExitFailed, "the federal module is not loaded");
    // Everything is recalculated first, so the report shows calculated values rather than only the
    // saved ones.
    mgr->RecalculateAll();
    context.out << tolvar::GenerateReport(*mgr, report, sortKind);
    return kExitOk;
}

SubcommandRegistrar registrar("report", kUsage, RunReport);

}  // namespace

}  // namespace tvtool
