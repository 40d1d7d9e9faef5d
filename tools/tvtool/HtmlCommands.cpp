// tvtool parse and expand: the HTML engine's reading of a page, and the template preprocessor's
// expansion of it against the loaded modules.

#include <cstdint>
#include <string>
#include <vector>

#include "CalcFacts.h"
#include "Tool.h"
#include "engine/FormMgr.h"
#include "file/ModuleSet.h"
#include "html/HTMLDump.h"
#include "html/HTMLParser.h"
#include "html/PageTemplate.h"
#include "platform/PosixFile.h"
#include "platform/Settings.h"

namespace tvtool {

namespace {

// Registers parse and expand. parse runs the HTML parser on a page file, either as HTML or as
// plain text, and prints the dump of the resulting document even when parsing fails, so a partial
// result shows next to the error. expand reads a page's bytes, loads the tax modules, activates
// named states, reads an optional return and applies facts, then runs the template preprocessor
// through ToolTemplateContext and prints its output. That context is the only link between the
// preprocessor and the loaded modules; it hands out default settings and no product profile.
constexpr const char* kParseUsage = "  parse [--plain] PAGE         the blocks, runs, tables and controls a page parses into\n";
constexpr const char* kExpandUsage =
    "  expand [--state XX]... [--return FILE] PAGE [FACT...]\n"
    "                              a page's text after the template preprocessor\n";

// The modules as a template sees them; settings are the defaults (the user profile is not read).
class ToolTemplateContext final : public tolvar::TemplateContext {
public:
    // Keeps a non-owning pointer to the module set; null means no modules, and the module queries
    // then answer with an empty list or false.
    explicit ToolTemplateContext(tolvar::ModuleSet* modules) : modules_(modules) {}
    // Collects the form manager of each active module, in the order GetActiveModules returns them;
    // the list is empty when no module set is held.
    std::vector<tolvar::FormMgr*> GetModules() override {
        std::vector<tolvar::FormMgr*> out;
        if (modules_)
            for (tolvar::TaxModule* m : modules_->GetActiveModules()) out.push_back(m->GetFormMgr());
        return out;
    }
    // A module count above one is taken as a state module being loaded alongside another.
    bool StateModuleLoaded() override { return modules_ && modules_->GetModuleCount() > 1; }
    const tolvar::Settings* GetSettings() override { return &settings_; }
    // No product profile, and a version of 0 for every library whatever the argument.
    const tolvar::Settings* GetProductProfile() override { return nullptr; }
    uint64_t GetFileVersion(Library) override { return 0; }

private:
    tolvar::ModuleSet* modules_;
    // A copy of ToolSettings kept as a member, so the pointer GetSettings returns stays valid for
    // the object's lifetime.
    tolvar::MemSettings settings_ = tvtool::ToolSettings();
};

int RunParse(ToolContext& context, const std::vector<std::string>& args) {
    bool plain = false;
    std::string page;
    for (const std::string& arg : args) {
        // Only one page is accepted: a second non-option argument or any other option falls
        // through to the usage error.
        if (arg == "--plain") plain = true;
        else if (page.empty() && arg.compare(0, 2, "--") != 0) page = arg;
        else return Fail(context, kExitUsage, std::string("usage:\n") + kParseUsage);
    }
    if (page.empty()) return Fail(context, kExitUsage, std::string("usage:\n") + kParseUsage);
    tolvar::CHTMLDocument document;
    tolvar::CHTMLParser parser;
    // --plain selects ParsePlainFile instead of ParseFile; both fill the same document.
    bool ok = plain ? parser.ParsePlainFile(page, document) : parser.ParseFile(page, document);
    // The dump is printed before the result is checked, so a failed parse still shows what was
    // read before the error.
    context.out << tolvar::DumpHTMLDocument(document);
    if (!ok) return Fail(context, kExitFailed, page + ": " + parser.LastError());
    return kExitOk;
}

int RunExpand(ToolContext& context, const std::vector<std::string>& args) {
    std::vector<std::string> states, facts;
    std::string returnPath, page;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--state" || arg == "--return") {
            if (i + 1 >= args.size()) return Fail(context, kExitUsage, arg + " needs a value");
            (arg == "--state" ? states.emplace_back() : returnPath) = args[++i];
        } else if (arg.compare(0, 2, "--") == 0) {
            return Fail(context, kExitUsage, "expand: unexpected '" + arg + "'\nusage:\n" + kExpandUsage);
        } else if (page.empty()) {
            page = arg;
        } else {
            facts.push_back(arg);
        }
    }
    if (page.empty()) return Fail(context, kExitUsage, std::string("usage:\n") + kExpandUsage);
    std::vector<uint8_t> bytes;
    if (!tolvar::ReadWholeFile(page, bytes)) return Fail(context, kExitFailed, page + ": cannot open the file");

    // Without a return, states or facts the modules are a convenience: a page expands without them.
    bool needModules = !returnPath.empty() || !states.empty() || !facts.empty();
    tolvar::ModuleSet modules;
    std::string reason;
    // Loading is always attempted; its failure is fatal only when a return, a state or a fact
    // needs the modules.
    bool loaded = modules.LoadModules(context.paths.ProgramDir(), &reason);
    if (!loaded && needModules) return Fail(context, kExitFailed, "Unable to open tax module files: " + reason);
    for (const std::string& state : states) {
        tolvar::TaxModule* module = modules.FindModule(state);
        // An unknown code or the federal module's code is rejected; only state modules can be
        // activated here.
        if (!module || module->IsFederal()) return Fail(context, kExitFailed, "unknown state '" + state + "'");
        if (!module->SetModuleActive(true))
            return Fail(context, kExitFailed, "the " + module->GetName() + " return cannot be started");
    }
    std::string error;
    if (!returnPath.empty() && !ReadCalcReturn(modules, returnPath, error)) return Fail(context, kExitFailed, error);
    // Facts are applied after the return is read, so they act on the values the return loaded.
    if (!facts.empty() && !ApplyCalcFacts(modules, facts, error)) return Fail(context, kExitFailed, error);

    // Passes null when loading failed, so the template sees no modules rather than a partly loaded
    // set.
    ToolTemplateContext templateContext(loaded ? &modules : nullptr);
    tolvar::CPageTemplate expander(&templateContext);
    // The file's bytes are viewed as text without a copy; the view is used only within this call,
    // while bytes is alive.
    context.out << expander.Expand(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return kExitOk;
}

SubcommandRegistrar parseRegistrar("parse", kParseUsage, RunParse);
SubcommandRegistrar expandRegistrar("expand", kExpandUsage, RunExpand);

}  // namespace

}  // namespace tvtool
