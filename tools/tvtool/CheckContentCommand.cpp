// tvtool check-content: checks the program's content as the program will use it. It walks the
// interview from the home page (and the step buttons) through every condition, next question,
// next audit and page button, loads each question both from its text script and from the
// compiled record in its module's data file, and checks what the questions and the help books
// refer to: forms and fields of the loaded modules, help books and their topics and pages,
// page commands, and IDB_ bitmaps. Every problem is one line; the exit code is 1 if there is any.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Tool.h"
#include "engine/FormMgr.h"
#include "file/TaxModule.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "help/HelpContext.h"
#include "html/PageTemplate.h"
#include "interview/ChildForms.h"
#include "interview/Condition.h"
#include "interview/ModuleSetContext.h"
#include "interview/ScriptCompiler.h"
#include "interview/ScriptQuestion.h"
#include "interview/ScriptRecord.h"
#include "interview/ScriptText.h"
#include "platform/Text.h"

namespace tvtool {

namespace {

namespace fs = std::filesystem;
using tolvar::ToUpper1252;

constexpr const char* kUsage =
    "  check-content --scripts DIR... [--bitmaps DIR]\n"
    "                              walk the interview from its home page and check every question\n"
    "                              (text in DIR against the compiled records of the module data\n"
    "                              files), the help books of the program folder, and the forms,\n"
    "                              fields, topics, page commands and bitmaps they name\n";

// Commands the interview view carries out when a page button names them, and the three the
// copy list acts on. A button with any other name does nothing, which is always a typo.
const std::set<std::string>& PageCommands() {
    static const std::set<std::string> commands = {
        "IDC_CONTINUE", "IDC_COMPARE", "IDC_CANCELPIGGYBACK", "IDC_STATEEFDLL", "IDC_DELETEFORM",
        "IDC_IMPORTOFX", "IDC_ASPUPLOAD", "IDC_CREATETRANSEFFILE", "IDC_CREATEEFFILE", "IDC_TRANSEFFILELATER",
        "IDC_ENTEREFIN", "IDC_VIEWNYDEPR", "IDC_VIEWSTATEDEPR", "IDC_VIEWDEPRSUM", "IDC_VIEWDISPSUM",
        "IDC_VIEWSTCAPGAINS", "IDC_VIEWLTCAPGAINS", "IDC_VIEWPARTNERLIST", "IDC_VIEWPARTNERDETAILS",
        "IDC_VIEWLOANCALC", "IDC_VIEWSAVINGSCALC", "IDC_UPDATES", "IDC_SAVERETURN", "IDC_STEP6", "ID_BACK",
        "IDC_BACKUP", "IDC_CAEF", "IDC_PRINT8453", "IDC_PRINTUSWRALAPP", "IDC_PRINTEFINST", "IDC_PRINTROZARIVU",
        "IDC_EFQUALIFY", "IDC_PRINTSTATERETURN", "IDC_EFPRINTSTATERETURN", "IDC_PRINTW4", "IDC_PRINTFORM",
        "IDC_NATIONALAVERAGE", "IDC_PRIORYRCOMP", "IDC_JTVSSEP", "IDC_PRINTPRIORYRCOMP", "IDC_PRINTJTVSSEP",
        "IDC_PRINTTAXCALC", "IDC_PRINTFILINGINST", "IDC_PRINTEFFILINGINST", "IDC_PRINTNYAMENDED", "ID_BACKOUTOFIV",
        "IDC_CHECKEFSTATES", "IDC_EFOPTIONS", "IDC_STARTEFAUDITS", "IDC_STARTAUDITS", "IDC_STARTSTATEQNA",
        "IDC_FILESTATE", "IDC_FORMS", "IDC_LOTLEDGER", "IDC_INSTALLSTATE", "RUNSCRIPT", "NEWFORM", "REVIEWFORM",
        "REVIEWFORMFROMFORM", "DELETEFORM", "ID_HOMEPAGE", "IDC_EXIT", "IDC_NEW", "IDC_OPEN", "IDC_PRINTRETURN",
        "IDC_PRINTPIGGYBACKRETURN", "IDC_EFPRINTRETURN", "IDC_SSPIAGREE", "IDC_SSPINYES", "IDC_SSPINNO",
        "IDC_SIGAUTH", "ID_CLEAR_OVERRIDE", "ID_CLEAR_ESTIMATE", "ID_OVERRIDE_FIELD"};
    return commands;
}

// Buttons whose SCRIPT names the question they lead to.
bool ButtonJumps(const std::string& name) {
    return name == "RUNSCRIPT" || name == "NEWFORM" || name == "REVIEWFORM" || name == "REVIEWFORMFROMFORM" ||
           name == "DELETEFORM";
}

// Pages the program opens by path: reports, print pages and the stored e-file instructions.
// A state's book adds its own (see CheckRequiredHelp).
const std::vector<std::pair<std::string, std::string>>& RequiredPages() {
    static const std::vector<std::pair<std::string, std::string>> pages = {
        {"TAX GUIDE", "prepletter.htm"}, {"TAX GUIDE", "prepcover.htm"},   {"TAX GUIDE", "prepsigconsent.htm"},
        {"TAX GUIDE", "efinstructions.htm"}, {"TAX GUIDE", "ROZARIVU.htm"}, {"TAX GUIDE", "pycomp.htm"},
        {"TAX GUIDE", "jtvssep.htm"},        {"TAX GUIDE", "average.htm"},  {"TAX GUIDE", "USWEFFilingInst.htm"},
        {"TAX GUIDE", "USWFilingInst.htm"},  {"PROGRAM HELP", "compchart.htm"}};
    return pages;
}

const std::set<std::string>& KnownWindows() {
    static const std::set<std::string> windows = {"ID_HTMLWND", "ID_FORMWND", "ID_HELPWND", "ID_HISTORYWND",
                                                  "ID_FEDHELPWND"};
    return windows;
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, separator)) items.push_back(tolvar::Trim(item));
    if (!text.empty() && text.back() == separator) items.push_back("");
    return items;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "PAGE.htm#anchor" or "Page%20name.htm": the record key the program reads the page from.
std::string PageKey(std::string page) {
    page = page.substr(0, page.find('#'));
    for (size_t at; (at = page.find("%20")) != std::string::npos;) page.replace(at, 3, " ");
    return "FILE_" + ToUpper1252(page.substr(0, page.find('.')));
}

struct HelpBook {
    std::vector<std::pair<std::string, std::string>> topics;  // key, page
    std::set<std::string> pageKeys;                            // "FILE_..."
    std::map<std::string, std::string> pages;                  // key, text
};

class ContentChecker {
public:
    ContentChecker(ToolContext& context, tolvar::ModuleSet& modules, std::vector<fs::path> scriptDirs,
                   fs::path bitmapDir)
        : context_(context), modules_(modules), scriptDirs_(std::move(scriptDirs)), bitmapDir_(std::move(bitmapDir)) {}

    int Run() {
        LoadBooks();
        WalkInterview();
        ReportUnreachedQuestions();
        CheckBooks();
        CheckRequiredHelp();
        context_.out << questionsChecked_ << " questions, " << books_.size() << " help books, " << pagesChecked_
                     << " help pages checked; " << problems_ << " problem" << (problems_ == 1 ? "" : "s") << "\n";
        return problems_ == 0 ? kExitOk : kExitFailed;
    }

private:
    void Problem(const std::string& where, const std::string& what) {
        ++problems_;
        context_.out << where << ": " << what << "\n";
    }

    // --- Modules --------------------------------------------------------------------------------

    tolvar::FormMgr* ManagerForForm(const std::string& form) {
        std::string code = ToUpper1252(form.substr(0, 2));
        tolvar::TaxModule* module = modules_.FindModule(code == "US" ? "FEDERAL" : code);
        return module ? module->GetFormMgr() : nullptr;
    }

    bool CheckForm(const std::string& where, const std::string& form) {
        tolvar::FormMgr* mgr = ManagerForForm(form);
        if (!mgr) {
            Problem(where, "form " + form + " belongs to no loaded module");
            return false;
        }
        if (mgr->FindForm(ToUpper1252(form)) <= 0) {
            Problem(where, "no form " + form);
            return false;
        }
        return true;
    }

    // FORM.FIELD(INDEX) with an optional ",COPY" after it.
    void CheckFieldReference(const std::string& where, const std::string& reference) {
        std::string ref = tolvar::Trim(reference.substr(0, reference.find(',')));
        size_t dot = ref.find('.');
        if (dot == std::string::npos || dot == 0) {
            Problem(where, "\"" + reference + "\" is not FORM.FIELD");
            return;
        }
        std::string form = ref.substr(0, dot);
        std::string field = ref.substr(dot + 1);
        int index = 0;
        size_t open = field.find('(');
        if (open != std::string::npos) {
            size_t close = field.find(')', open);
            std::string digits = field.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            if (close == std::string::npos || !AllDigits(digits)) {
                Problem(where, "\"" + reference + "\" has a bad index");
                return;
            }
            index = std::stoi(digits);
            field = field.substr(0, open);
        }
        if (!CheckForm(where, form)) return;
        tolvar::FormMgr* mgr = ManagerForForm(form);
        if (mgr->FindField(mgr->FindForm(ToUpper1252(form)), tolvar::Trim(field), index) <= 0)
            Problem(where, "no field " + tolvar::Trim(field) + (index ? "(" + std::to_string(index) + ")" : "") +
                               " on form " + form);
    }

    // What is typed into a page's input must have a copy to go to: the page's own form, set up
    // when it is shown, or a form whose first copy the page makes when it binds the input. A
    // form made only under a parent copy, or a later copy of another form, has none.
    void CheckInputCopy(const std::string& where, const std::string& reference) {
        if (pageForm_.empty()) return;  // a help page binds nothing
        const std::string form = ToUpper1252(tolvar::Trim(reference.substr(0, reference.find('.'))));
        if (form == pageForm_) return;
        const size_t comma = reference.find(',');
        const std::string copy = comma == std::string::npos ? "" : tolvar::Trim(reference.substr(comma + 1));
        if (!copy.empty() && copy != "0" && copy != "1")
            Problem(where, "input " + reference + ": the page does not set up copy " + copy + " of " + form);
        else if (tolvar::IsInterviewChildForm(form))
            Problem(where, "input " + reference + ": " + form + " is made only under a parent copy, which the page does not set up");
    }

    void CheckBitmap(const std::string& where, std::string name) {
        name = ToUpper1252(tolvar::Trim(name));
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".BMP") == 0) name.resize(name.size() - 4);
        // The page preprocessor shows the sage book on white.
        if (name == "IDB_SAGEBOOK") name = "IDB_SAGEBOOK_WHITE";
        if (bitmapDir_.empty()) return;
        std::error_code ec;
        if (!fs::is_regular_file(bitmapDir_ / (name + ".png"), ec)) Problem(where, "no bitmap " + name);
    }

    // --- Help books ------------------------------------------------------------------------------

    void LoadBooks() {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(context_.paths.ProgramDir(), ec)) {
            if (ToUpper1252(entry.path().extension().string()) != ".DAT") continue;
            tolvar::CDataFile file;
            if (file.Open(entry.path().string()) != tolvar::CDataFile::kOpened) continue;
            std::vector<uint8_t> topics;
            if (!file.HasRecord("TITLE") || !file.ReadRecordBytes("TOPICS", topics)) continue;
            HelpBook book;
            size_t at = 0;
            auto next = [&](std::string& text) {
                size_t end = at;
                while (end < topics.size() && topics[end] != 0) ++end;
                text.assign(topics.begin() + static_cast<long>(at), topics.begin() + static_cast<long>(end));
                at = end + 1;
                return end < topics.size();
            };
            std::string key, page;
            while (next(key) && !key.empty() && next(page)) book.topics.emplace_back(key, page);
            for (int i = 0; i < file.GetRecordCount(); ++i) {
                std::string recordKey;
                if (!file.GetKey(i, recordKey) || ToUpper1252(recordKey).rfind("FILE_", 0) != 0) continue;
                std::vector<uint8_t> bytes;
                file.ReadRecordBytes(recordKey, bytes);
                book.pageKeys.insert(ToUpper1252(recordKey));
                book.pages[ToUpper1252(recordKey)] = std::string(bytes.begin(), bytes.end());
            }
            books_[ToUpper1252(entry.path().stem().string())] = std::move(book);
        }
    }

    const HelpBook* FindBook(const std::string& name) {
        auto it = books_.find(ToUpper1252(name));
        return it == books_.end() ? nullptr : &it->second;
    }

    // BOOK/TOPIC as pages and the help pane name them.
    void CheckTopic(const std::string& where, const std::string& book, const std::string& topic) {
        const HelpBook* found = FindBook(book);
        if (!found) {
            Problem(where, "no help book \"" + book + "\"");
            return;
        }
        std::string wanted = topic.empty() ? "default" : topic;
        for (const auto& [key, page] : found->topics) {
            if (tolvar::EqualsNoCase1252(key, wanted)) return;
        }
        Problem(where, "no topic \"" + wanted + "\" in " + book);
    }

    void CheckBookPage(const std::string& where, const std::string& book, const std::string& page) {
        const HelpBook* found = FindBook(book);
        if (!found) Problem(where, "no help book \"" + book + "\"");
        else if (!found->pageKeys.count(PageKey(page))) Problem(where, "no page " + page + " in " + book);
    }

    // A link of a help page or a page, as the link handler reads it.
    void CheckLink(const std::string& where, const std::string& target, const std::string& currentBook) {
        std::string upper = ToUpper1252(target);
        for (const char* scheme : {"HTTP:", "HTTPS:", "MAILTO:", "IRSPUB:", "UPDATE:", "FILE:", "STRING:", "#"}) {
            if (upper.rfind(scheme, 0) == 0) return;
        }
        if (upper.rfind("TAXFORM:", 0) == 0) {
            CheckForm(where, tolvar::Trim(target.substr(8, target.find(',') - 8)));
            return;
        }
        if (upper.rfind("TOPIC:", 0) == 0) {
            std::string rest = target.substr(6);
            size_t slash = rest.find_first_of("/\\");
            if (slash == std::string::npos) Problem(where, "topic link \"" + target + "\" names no book");
            else CheckTopic(where, rest.substr(0, slash), rest.substr(slash + 1));
            return;
        }
        size_t slash = target.find_first_of("/\\");
        if (slash != std::string::npos) CheckBookPage(where, target.substr(0, slash), target.substr(slash + 1));
        else if (currentBook.empty()) Problem(where, "link \"" + target + "\" names no book");
        else CheckBookPage(where, currentBook, target);
    }

    void CheckBooks() {
        for (const auto& [name, book] : books_) {
            for (const auto& [key, page] : book.topics) {
                if (!book.pageKeys.count(PageKey(page)))
                    Problem(name + " topic \"" + key + "\"", "no page " + page);
            }
            for (const auto& [key, text] : book.pages) {
                ++pagesChecked_;
                ScanPage(name + "/" + key.substr(5), text, name, "");
            }
        }
    }

    void CheckRequiredHelp() {
        for (const std::string& topic : tolvar::ProgramHelpTopics()) CheckTopic("program help", "PROGRAM HELP", topic);
        for (const auto& [book, page] : RequiredPages()) CheckBookPage("program pages", book, page);
        for (const char* book : {"FEDERAL INSTRUCTIONS", "EXPERT HELP", "TAX GUIDE"}) CheckTopic("help", book, "default");
        // Form instructions open at the form's name: every form of every module has its page.
        for (int number = 1; number <= modules_.GetModuleCount(); ++number) {
            tolvar::TaxModule* module = modules_.GetModule(number);
            tolvar::FormMgr* mgr = module->GetFormMgr();
            std::string book = number == 1 ? std::string("FEDERAL INSTRUCTIONS") : module->GetName() + " INSTRUCTIONS";
            for (int form = 1; form <= mgr->GetFormCount(); ++form)
                CheckTopic("form instructions", book, mgr->GetFormName(form));
            if (number == 1) continue;
            std::string code = module->GetName();
            CheckTopic("state instructions", book, "default");
            for (const std::string& page : {std::string("prepletter.htm"), code + "WEFFilingInst.htm", code + "FilingInst.htm"})
                CheckBookPage("state pages", book, page);
        }
    }

    // --- Pages -----------------------------------------------------------------------------------

    // The tags of a page that name something: template tags, controls, images and links. An
    // interview page (script given) also has its buttons' commands and jumps checked.
    void ScanPage(const std::string& where, const std::string& text, const std::string& book,
                  const std::string& script) {
        for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
            if (text.compare(at, 4, "<!--") == 0) {
                size_t end = text.find("-->", at);
                if (end == std::string::npos) {
                    Problem(where, "comment never closed");
                    return;
                }
                at = end;
                continue;
            }
            size_t end = at + 1;
            bool quoted = false;
            for (; end < text.size() && (quoted || text[end] != '>'); ++end) {
                if (text[end] == '"') quoted = !quoted;
            }
            if (end >= text.size()) {
                Problem(where, "tag never closed: " + text.substr(at, 40));
                return;
            }
            std::string tag = text.substr(at, end - at + 1);
            std::string upper = ToUpper1252(tag);
            size_t nameEnd = upper.find_first_of(" \t\r\n>", 1);
            std::string name = upper.substr(1, nameEnd - 1);
            ScanTag(where, tag, name, book, script);
            at = end;
        }
    }

    // The attributes of an HTML tag as the parser reads them: a name of letters, then "=" and a
    // value, quoted or up to a space or ">". Upper-case names.
    static std::map<std::string, std::string> TagAttributes(const std::string& tag) {
        std::map<std::string, std::string> attributes;
        size_t at = tag.find_first_of(" \t\r\n");
        auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        while (at != std::string::npos && at < tag.size()) {
            while (at < tag.size() && !isLetter(tag[at]) && tag[at] != '>') ++at;
            if (at >= tag.size() || tag[at] == '>') break;
            size_t start = at;
            while (at < tag.size() && isLetter(tag[at])) ++at;
            std::string name = ToUpper1252(tag.substr(start, at - start));
            while (at < tag.size() && (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '\r' || tag[at] == '\n')) ++at;
            std::string value;
            if (at < tag.size() && tag[at] == '=') {
                ++at;
                while (at < tag.size() && (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '\r' || tag[at] == '\n')) ++at;
                if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
                    char quote = tag[at++];
                    size_t end = tag.find(quote, at);
                    if (end == std::string::npos) end = tag.size();
                    value = tolvar::Trim(tag.substr(at, end - at));
                    at = end + 1;
                } else {
                    size_t end = tag.find_first_of(" \t\r\n>", at);
                    if (end == std::string::npos) end = tag.size();
                    value = tag.substr(at, end - at);
                    at = end;
                }
            }
            attributes.emplace(name, value);  // the first of a name wins, as in the parser
        }
        return attributes;
    }

    void ScanTag(const std::string& where, const std::string& tag, const std::string& name, const std::string& book,
                 const std::string& script) {
        std::string value;
        std::map<std::string, std::string> attributes;
        if (!name.empty() && name[0] != '!') attributes = TagAttributes(tag);
        // Template tags are read by the preprocessor's rule; HTML tags by the parser's.
        auto has = [&](const char* attribute) {
            if (!name.empty() && name[0] == '!') return tolvar::CPageTemplate::FindTagAttribute(tag, attribute, &value);
            auto it = attributes.find(attribute);
            if (it == attributes.end()) return false;
            value = it->second;
            return true;
        };
        if (name == "!FORMFIELD") {
            if (has("FIELD")) CheckFieldReference(where, value);
            else Problem(where, "FORMFIELD without FIELD");
        } else if (name == "!IF") {
            if (has("FIELD")) CheckFieldReference(where, value);
            else if (has("FORM")) CheckForm(where, tolvar::Trim(value.substr(0, value.find(','))));
            else if (!has("MODULE")) Problem(where, "IF without FIELD, FORM or MODULE");
        } else if (name == "INPUT") {
            std::string type = has("TYPE") ? ToUpper1252(value) : "";
            if (has("FIELD")) {
                CheckFieldReference(where, value);
                CheckInputCopy(where, value);
            }
            if (has("FORM")) CheckForm(where, tolvar::Trim(value.substr(0, value.find(','))));
            if (has("CHILDFORM")) CheckForm(where, value);
            if (has("SRC")) CheckBitmap(where, value);
            if (type == "BUTTON") {
                std::string command = has("NAME") ? ToUpper1252(value) : "";
                if (!PageCommands().count(command)) Problem(where, "button command \"" + command + "\" is no page command");
                if (!script.empty() && ButtonJumps(command)) {
                    if (!has("SCRIPT") || value.empty()) Problem(where, command + " button without SCRIPT");
                    else Enqueue(where, tolvar::SplitReferenceAtLast(value, script));
                }
            }
        } else if (name == "IMG") {
            if (has("SRC") && ToUpper1252(value).rfind("IDB_", 0) == 0) CheckBitmap(where, value);
        } else if (name == "A") {
            if (has("HREF") && !value.empty()) CheckLink(where, value, book);
        }
    }

    // --- Scripts ---------------------------------------------------------------------------------

    struct Loaded {
        std::unique_ptr<tolvar::ScriptQuestion> text;
        std::unique_ptr<tolvar::ScriptQuestion> compiled;
    };

    fs::path FindScriptFile(const std::string& script) {
        std::error_code ec;
        for (const fs::path& dir : scriptDirs_) {
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                if (tolvar::EqualsNoCase1252(entry.path().filename().string(), script + ".ivs")) return entry.path();
            }
        }
        return {};
    }

    // Scripts the review writes before the audits start; they exist only at run time.
    static bool IsGeneratedScript(const std::string& script) {
        std::string upper = ToUpper1252(script);
        return upper.rfind("AD_", 0) == 0 && upper.size() == 14 && upper.compare(5, 9, "OVERRIDES") == 0;
    }

    void Enqueue(const std::string& where, const tolvar::QuestionRef& ref) {
        if (ref.script.empty() || ref.question.empty()) {
            Problem(where, "reference names no script and question");
            return;
        }
        if (IsGeneratedScript(ref.script)) return;
        std::string key = ToUpper1252(ref.script + "_" + ref.question);
        if (!seen_.insert(key).second) return;
        pending_.push_back({ref, where});
    }

    void WalkInterview() {
        const std::string interview = "IV_USInterview";
        // The home page, and the questions the step buttons start wherever the user is.
        for (const char* root : {"HomePage", "Step1", "Step2", "Step3", "StateQnA", "Step4NoState", "Step5", "Step6",
                                 "Step7"})
            Enqueue("step buttons", {interview, root});
        for (int number = 2; number <= modules_.GetModuleCount(); ++number)
            Enqueue("step buttons", {interview, "Step4" + tolvar::ToLower1252(modules_.GetModule(number)->GetName())});
        // The brokerage import's selection page, where the page's log-in leads.
        Enqueue("brokerage log-in", {interview, "BrokerageSelect"});
        while (!pending_.empty()) {
            auto [ref, from] = pending_.front();
            pending_.erase(pending_.begin());
            CheckQuestion(ref, from);
        }
    }

    void CheckQuestion(const tolvar::QuestionRef& ref, const std::string& from) {
        std::string where = ref.script + "_" + ref.question;
        std::string module = tolvar::ModuleOfScript(ref.script);
        tolvar::TaxModule* taxModule = modules_.FindModule(module);
        if (!taxModule) {
            Problem(from, where + ": module " + module + " is not loaded");
            return;
        }
        Loaded loaded;
        fs::path file = FindScriptFile(ref.script);
        if (file.empty()) {
            Problem(from, where + ": no text script " + ref.script + ".ivs");
        } else {
            std::ifstream in(file, std::ios::binary);
            loaded.text = tolvar::FindQuestionInText(in, file.stem().string(), ref.question);
            if (!loaded.text) Problem(from, where + ": not in " + file.filename().string());
        }
        std::vector<uint8_t> record;
        if (!taxModule->GetDataFile().ReadRecordBytes(ref.script, record)) {
            Problem(from, where + ": no compiled script " + ToUpper1252(ref.script) + " in " + module + ".DAT");
        } else {
            loaded.compiled = tolvar::FindQuestionInRecord(record.data(), record.size(), ref.script, ref.question);
            if (!loaded.compiled) Problem(from, where + ": not in the compiled script of " + module + ".DAT");
        }
        // From here on the question goes by its name as written, not as a reference spelled it.
        if (loaded.text) where = loaded.text->script + "_" + loaded.text->name;
        if (loaded.text && loaded.compiled) {
            // The compiled copy is found under the name as asked; compare the rest.
            tolvar::ScriptQuestion compiled = *loaded.compiled;
            compiled.script = loaded.text->script;
            for (const std::string& difference : tolvar::QuestionDifferences(*loaded.text, compiled))
                Problem(where, "the two encodings differ in " + difference);
        }
        const tolvar::ScriptQuestion* question = loaded.text ? loaded.text.get() : loaded.compiled.get();
        if (!question) return;
        ++questionsChecked_;
        reached_.insert(ToUpper1252(question->script + "_" + question->name));
        CheckQuestionContent(*question, where);
    }

    void CheckQuestionContent(const tolvar::ScriptQuestion& q, const std::string& where) {
        bool audit = !tolvar::IsInterviewScript(q.script);
        bool glue = q.name.find("AUDIT-GLUE-") != std::string::npos;
        // The form the page works on; a page without one binds in its module's forms.
        pageForm_ = ToUpper1252(tolvar::Trim(q.form.substr(0, q.form.find(','))));
        if (pageForm_.empty()) pageForm_ = "-";
        if (!glue) ScanPage(where, q.text, "", q.script);
        pageForm_.clear();
        if (!glue && q.text.empty()) Problem(where, "a page without text");

        // Pictures: item 1 the header icon, item 5 the logo (shown as _L or _S), the rest step
        // buttons or alert kinds.
        std::vector<std::string> images = SplitList(q.lhImages, ',');
        for (size_t i = 0; i < images.size(); ++i) {
            const std::string& image = images[i];
            if (image.empty() || ToUpper1252(image).find("NULL") != std::string::npos) continue;
            if (i == 4) {
                CheckBitmap(where, image + "_L");
                CheckBitmap(where, image + "_S");
            } else {
                CheckBitmap(where, image);
            }
        }
        if (audit) {
            std::string kinds = ToUpper1252(q.lhImages);
            bool kind = false;
            for (const char* k : {"IDB_REDALERT", "IDB_YELLOWALERT", "IDB_GREENALERT", "IDB_EFALERT", "IDB_EFQUALALERT",
                                  "IDB_OVERRIDE"})
                kind = kind || kinds.find(k) != std::string::npos;
            if (!kind) Problem(where, "an audit question without an alert kind");
        }
        for (const std::string& window : SplitList(q.windows, ',')) {
            std::string name = window.empty() || window[0] != '!' ? window : window.substr(1);
            if (!name.empty() && !KnownWindows().count(ToUpper1252(name))) Problem(where, "unknown window " + window);
        }
        for (const std::string& control : SplitList(q.rhControls, ',')) {
            if (!control.empty() && ToUpper1252(control) != "ID_CONTINUE" && ToUpper1252(control) != "~ID_CONTINUE")
                Problem(where, "unknown right-hand control " + control);
        }

        if (!q.form.empty()) {
            std::vector<std::string> parts = SplitList(q.form, ',');
            CheckForm(where, parts[0]);
            std::string copy = parts.size() > 1 ? ToUpper1252(parts[1]) : "";
            static const std::set<std::string> selectors = {"", "CURRENTCOPY", "NEWCOPY", "FIRSTCOPY", "REVIEWCOPY"};
            if (parts.size() > 2 || (!selectors.count(copy) && !AllDigits(copy)))
                Problem(where, "form \"" + q.form + "\" has no copy selector the interview knows");
        }

        for (const std::string& line : q.setFields) {
            std::vector<std::string> parts = SplitList(line, ',');
            if (parts.size() != 3 || !(parts[1] == "CURRENTCOPY" || parts[1] == "NEWCOPY" || parts[1] == "ALLCOPIES" ||
                                       AllDigits(parts[1])) ||
                !(AllDigits(parts[2]) || (parts[2].size() > 1 && parts[2][0] == '-' && AllDigits(parts[2].substr(1))))) {
                Problem(where, "setField \"" + line + "\" is not FIELD,COPY,VALUE");
                continue;
            }
            CheckFieldReference(where, parts[0]);
        }

        auto lines = [&](const std::vector<std::string>& list, const char* what) {
            for (const std::string& line : list) CheckConditionLine(q, where + " " + what, line, audit);
        };
        lines(q.conditions, "condition");
        lines(q.nextQuestions, "next question");
        if (audit && !q.nextAudit.empty()) Enqueue(where + " next audit", tolvar::SplitReferenceAtLast(q.nextAudit, q.script));

        auto topic = [&](const std::string& id, const char* what) {
            size_t slash = id.find_first_of("/\\");
            if (slash == std::string::npos) CheckTopic(where + " " + what, "FEDERAL INSTRUCTIONS", id);
            else CheckTopic(where + " " + what, id.substr(0, slash), id.substr(slash + 1));
        };
        if (!q.helpId.empty()) topic(q.helpId, "help");
        for (const std::string& id : q.expertHelpIds) CheckTopic(where + " expert help", "EXPERT HELP", id);
        if (!q.taxTip.empty()) CheckTopic(where + " tax tip", "EXPERT HELP", q.taxTip);
    }

    // A condition or next-question line: its syntax as the program reads it, the forms and fields
    // it tests, and where it goes.
    void CheckConditionLine(const tolvar::ScriptQuestion& q, const std::string& where, const std::string& line,
                            bool audit) {
        tolvar::ModuleSetConditionContext conditionContext(modules_);
        tolvar::ConditionResult result = tolvar::EvaluateCondition(line, q, audit, conditionContext);
        if (result.errorCode != 0) Problem(where, "\"" + line + "\":" + tolvar::Trim(result.errorText));

        std::string text = ToUpper1252(line);
        for (size_t at; (at = text.find(" AND ")) != std::string::npos;) text.replace(at, 5, " && ");
        for (size_t at; (at = text.find(" OR ")) != std::string::npos;) text.replace(at, 4, " || ");
        size_t gotoAt = text.find("GOTO");
        std::string expression = text.substr(0, gotoAt);
        std::string target = gotoAt == std::string::npos ? "" : tolvar::Trim(text.substr(gotoAt + 4));
        if (expression.rfind("IF", 0) == 0) {
            static const std::regex field(R"(([A-Z][A-Z0-9]*)\.([A-Z][A-Z0-9_]*)(\(\d+\))?)");
            for (std::sregex_iterator it(expression.begin(), expression.end(), field), end; it != end; ++it)
                CheckFieldReference(where, it->str());
            static const std::regex formArg(R"((HAVECOPY|HAVENEXTCOPY|HAVEUSERMODIFIEDFORM)\s*\(\s*([A-Z0-9_]+)\s*\))");
            for (std::sregex_iterator it(expression.begin(), expression.end(), formArg), end; it != end; ++it)
                CheckForm(where, (*it)[2].str());
            static const std::regex auditTerm(R"((AD_[A-Z0-9_\-]+))");
            for (std::sregex_iterator it(expression.begin(), expression.end(), auditTerm), end; it != end; ++it)
                Enqueue(where, tolvar::SplitReferenceAtLast((*it)[1].str(), q.script));
        }
        if (target.empty()) return;
        if (text.rfind("TRUE", 0) == 0 || text.rfind("FALSE", 0) == 0 || text.rfind("//", 0) == 0) return;
        // A "??" stands for the state the keyword found; any loaded state may be it.
        std::vector<std::string> targets;
        if (target.find("??") != std::string::npos) {
            for (int number = 2; number <= modules_.GetModuleCount(); ++number) {
                std::string t = target;
                t.replace(t.find("??"), 2, modules_.GetModule(number)->GetName());
                targets.push_back(t);
            }
        } else {
            targets.push_back(target);
        }
        for (const std::string& t : targets)
            Enqueue(where, audit ? tolvar::SplitReferenceAtLast(t, q.script) : tolvar::SplitReference(t, q.script));
    }

    // Every question of the text scripts must be reachable: a page nobody can get to is a
    // mistake in the links.
    void ReportUnreachedQuestions() {
        std::error_code ec;
        for (const fs::path& dir : scriptDirs_) {
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                if (ToUpper1252(entry.path().extension().string()) != ".IVS") continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::string script = entry.path().stem().string();
                for (const tolvar::ScriptQuestion& q : tolvar::ReadQuestionsFromText(in, script)) {
                    if (!reached_.count(ToUpper1252(script + "_" + q.name)))
                        Problem(script + "_" + q.name, "never reached from the home page");
                }
            }
            if (ec) Problem(dir.string(), "cannot list the folder");
        }
    }

    ToolContext& context_;
    tolvar::ModuleSet& modules_;
    std::vector<fs::path> scriptDirs_;
    fs::path bitmapDir_;
    std::map<std::string, HelpBook> books_;
    std::vector<std::pair<tolvar::QuestionRef, std::string>> pending_;
    std::set<std::string> seen_;
    std::set<std::string> reached_;
    int problems_ = 0;
    std::string pageForm_;  // the form of the question whose page is being scanned
    int questionsChecked_ = 0;
    int pagesChecked_ = 0;
};

int RunCheckContent(ToolContext& context, const std::vector<std::string>& args) {
    std::vector<fs::path> scriptDirs;
    fs::path bitmapDir;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i + 1 < args.size() && args[i] == "--scripts") scriptDirs.emplace_back(args[++i]);
        else if (i + 1 < args.size() && args[i] == "--bitmaps") bitmapDir = args[++i];
        else return Fail(context, kExitUsage, std::string("usage:\n") + kUsage);
    }
    if (scriptDirs.empty()) return Fail(context, kExitUsage, std::string("usage:\n") + kUsage);
    std::error_code ec;
    if (bitmapDir.empty()) bitmapDir = context.paths.ProgramDir() / "bitmaps";
    if (!fs::is_directory(bitmapDir, ec)) return Fail(context, kExitUsage, bitmapDir.string() + ": no bitmap folder");
    tolvar::ModuleSet modules;
    std::string reason;
    if (!modules.LoadModules(context.paths.ProgramDir(), &reason))
        return Fail(context, kExitFailed, "Unable to open tax module files: " + reason);
    ContentChecker checker(context, modules, scriptDirs, bitmapDir);
    return checker.Run();
}

SubcommandRegistrar registrar("check-content", kUsage, RunCheckContent);

}  // namespace

}  // namespace tvtool
