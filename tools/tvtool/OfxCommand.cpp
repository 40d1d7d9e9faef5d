// tvtool ofx: the brokerage import of the menu, without windows. The log-in comes from standard
// input, the pick from the command line.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "ReturnDocument.h"
#include "Tool.h"
#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "platform/Transfer.h"
#include "reports/OfxImport.h"

namespace tvtool {
namespace {

// Registers ofx, which imports security sales from a brokerage service into a return without any
// window. Run loads the modules, opens the return, counts its USDCAPGAIN copies, and then drives
// COfxImport through console versions of its interfaces: PrintingUi echoes each message box to the
// error stream, and ConsoleDialogs reads the log-in from standard input, prints every sale and
// narrows the list to the --pick rows. The copies counted past the first count are printed as the
// import's result. The return is saved only when --save is given and at least one copy was added.
constexpr const char* kUsage =
    "  ofx --return R [--save F] [--pick N,N,...]\n"
    "                              imports the year's sales of securities from the brokerage\n"
    "                              service (settings Online/LotLedgerHost, LotLedgerPort) into R:\n"
    "                              reads the user identifier and the password from standard input\n"
    "                              (two lines; a refused log-in reads two more), prints each sale\n"
    "                              as Name|Acquired|Sold|Basis|Proceeds|Wash Sale, imports the\n"
    "                              picked ones (rows from 1; all without --pick), prints the copies\n"
    "                              made and saves the return to F when given\n";

// Message boxes go to the error stream as they come.
class PrintingUi final : public tolvar::ScriptedUi {
public:
    explicit PrintingUi(std::ostream& out) : out_(out) {}
    // Echoes the text, then answers as ScriptedUi does, so the import goes on as it would with the
    // scripted answers.
    tolvar::MsgAnswer MessageBox(const std::string& text, const std::string& caption, tolvar::MsgButtons buttons,
                                 tolvar::MsgIcon icon, int defaultButton = 0) override {
        out_ << "message: " << text << "\n";
        return ScriptedUi::MessageBox(text, caption, buttons, icon, defaultButton);
    }

private:
    std::ostream& out_;
};

class ConsoleDialogs final : public tolvar::OfxImportDialogs {
public:
    ConsoleDialogs(std::ostream& out, std::vector<size_t> pick) : out_(out), pick_(std::move(pick)) {}

    // Reads two lines, the user identifier and then the password; running out of input returns
    // nothing. A refused log-in calls this again and so reads two more lines.
    std::optional<tolvar::OfxCredentials> LogIn() override {
        tolvar::OfxCredentials credentials;
        if (!std::getline(std::cin, credentials.userId)) return std::nullopt;
        if (!std::getline(std::cin, credentials.password)) return std::nullopt;
        // Strips one trailing carriage return from each line, so input with CRLF line ends gives
        // the same credentials.
        for (std::string* text : {&credentials.userId, &credentials.password})
            if (!text->empty() && text->back() == '\r') text->pop_back();
        return credentials;
    }

    // Prints every offered sale first, so the rows on screen, counted from 1, are the ones --pick
    // refers to.
    bool Select(std::vector<tolvar::OfxTransaction>& sales) override {
        for (const tolvar::OfxTransaction& sale : sales) {
            const std::vector<std::string> row = tolvar::OfxSelectionRow(sale);
            for (size_t i = 0; i < row.size(); ++i) out_ << (i ? "|" : "") << row[i];
            out_ << "\n";
        }
        // Without --pick every sale is kept.
        if (pick_.empty()) return true;
        std::vector<tolvar::OfxTransaction> kept;
        // Rows are kept in the order given and may repeat: --pick 2,2 keeps the second sale twice.
        for (size_t row : pick_) {
            // A row outside 1 to the number of sales flags badPick_ and rejects the selection with
            // sales unchanged; with three sales, --pick 4 fails.
            if (row < 1 || row > sales.size()) {
                badPick_ = true;
                return false;
            }
            kept.push_back(sales[row - 1]);
        }
        sales = std::move(kept);
        return true;
    }
    bool BadPick() const { return badPick_; }

private:
    std::ostream& out_;
    std::vector<size_t> pick_;
    bool badPick_ = false;
};

// Appends comma-separated nonzero decimal numbers to pick: "1,3" gives 1 and 3, while "1,,3"
// (empty item), "2x" (trailing text) and "0" fail.
bool ParsePick(const std::string& text, std::vector<size_t>& pick) {
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(item.c_str(), &end, 10);
        if (item.empty() || *end != 0 || value == 0) return false;
        pick.push_back(value);
    }
    // Text with no items yields an empty pick, which also counts as failure.
    return !pick.empty();
}

int Run(ToolContext& context, const std::vector<std::string>& args) {
    std::string returnPath;
    std::string savePath;
    std::vector<size_t> pick;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given as the last argument, with no value after it, falls to the final else
        // and is reported as not taken; a second --pick adds its rows to the first one's.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--return" && hasValue) returnPath = args[++i];
        else if (args[i] == "--save" && hasValue) savePath = args[++i];
        else if (args[i] == "--pick" && hasValue) {
            if (!ParsePick(args[++i], pick)) return Fail(context, kExitUsage, "--pick needs row numbers: N,N,...");
        } else return Fail(context, kExitUsage, "ofx does not take '" + args[i] + "'");
    }
    if (returnPath.empty()) return Fail(context, kExitUsage, "ofx needs --return R");

    tolvar::ModuleSet modules;
    std::string reason;
    if (!modules.LoadModules(context.paths.ProgramDir(), &reason))
        return Fail(context, kExitFailed, "Unable to open tax module files: " + reason);
    ToolReturn file(modules, context.paths);
    std::string error;
    if (!file.Open(returnPath, error)) return Fail(context, kExitFailed, error);
    tolvar::FormMgr* federal = modules.GetFederalFormMgr();
    if (!federal) return Fail(context, kExitFailed, "no federal module");
    const int form = federal->FindForm("USDCAPGAIN");
    // A form number of 0 means the federal module has no such form; both counts are then 0 and no
    // copies are listed.
    const int before = form ? federal->GetCopyCount(form) : 0;

    tolvar::CurlHttp http;
    tolvar::DirectTransferMonitor monitor;
    PrintingUi ui(context.err);
    ConsoleDialogs dialogs(context.out, pick);
    tolvar::COfxImport import(http, monitor, ui, ToolSettings());
    import.onReply = [&context](const tolvar::OfxReply& reply) {
        if (reply.result != tolvar::OfxReply::Result::Read) context.err << "reply: " << reply.problem << "\n";
    };
    const bool imported = import.ImportFromMenu(*federal, dialogs);
    // A bad pick overrides the import's result and is reported as a usage error.
    if (dialogs.BadPick()) return Fail(context, kExitUsage, "--pick names a row the reply does not have");

    const int after = form ? federal->GetCopyCount(form) : 0;
    // Ordinals above the earlier count are taken as the copies the import created; with 2 copies
    // before and 5 after, copies 3, 4 and 5 are printed.
    for (int ordinal = before + 1; ordinal <= after; ++ordinal) {
        tolvar::FormCopy* copy = federal->GetForm(form, ordinal);
        auto text = [&](const char* name) {
            const int field = federal->FindField(form, name, 0);
            tolvar::Field* f = field ? copy->GetField(field) : nullptr;
            return f ? f->GetText() : std::string();
        };
        context.out << "USDCAPGAIN " << ordinal << ": " << text("PROPERTY") << "|" << text("ACQUIRED") << "|"
                    << text("SOLD") << "|" << text("BASIS") << "|" << text("SALES") << "|"
                    << (text("WASHSALE").empty() || text("WASHSALE") == "0" ? "" : "wash sale") << "\n";
    }
    if (imported) context.out << tolvar::COfxImport::kSucceeded << "\n";
    // Saves only when --save was given and at least one copy was added; the save error is appended
    // to the message.
    if (!savePath.empty() && after > before && !file.Save(savePath, error))
        return Fail(context, kExitFailed, "cannot save " + savePath + ": " + error);
    return imported ? kExitOk : kExitFailed;
}

SubcommandRegistrar registrar("ofx", kUsage, Run);

}  // namespace
}  // namespace tvtool
