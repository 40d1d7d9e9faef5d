// The program's content as shipped: the interview and audit scripts of the modules, the help
// books and the bitmaps, checked by tvtool check-content against the built program folder; and
// the same check failing, with the right message, on copies with one reference broken.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;

const char* const kModules[] = {"federal", "ca", "ny"};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program folder and content sources of our own, so a test can break one piece: the built
// modules, data files and help books are linked in, the scripts and help sources copied.
class ContentCopy {
public:
    ContentCopy() {
        fs::create_directories(bin());
        for (const auto& entry : fs::directory_iterator(ProgramDir())) {
            std::string ext = entry.path().extension().string();
            if (ext == ".so" || ext == ".DAT") fs::create_symlink(entry.path(), bin() / entry.path().filename());
        }
        fs::create_directories(dir_.Path() / "scripts");
        for (const char* module : kModules)
            fs::copy(SourceDir() / "modules" / module / "scripts", scripts(module), fs::copy_options::recursive);
        fs::copy(SourceDir() / "res" / "help", dir_.Path() / "help", fs::copy_options::recursive);
    }

    fs::path bin() const { return dir_.Path() / "bin"; }
    fs::path scripts(const std::string& module) const { return dir_.Path() / "scripts" / module; }
    fs::path help(const std::string& folder) const { return dir_.Path() / "help" / folder; }

    // Replaces the first occurrence of from in the file; false when it is not there.
    static bool Replace(const fs::path& file, const std::string& from, const std::string& to) {
        std::string text = ReadText(file);
        size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
        WriteText(file.string(), text);
        return true;
    }

    // Builds a help book from its (changed) source folder into our program folder.
    ToolRun BuildBook(const std::string& folder, const std::string& bookName) const {
        fs::path out = bin() / (bookName + ".DAT");
        fs::remove(out);
        return RunProgram((ProgramDir() / "tolvar-modbuild").string(), {"book", help(folder).string(), out.string()});
    }

    ToolRun Check() const {
        std::vector<std::string> args = {"--program-dir", bin().string(), "check-content"};
        for (const char* module : kModules) {
            args.push_back("--scripts");
            args.push_back(scripts(module).string());
        }
        args.push_back("--bitmaps");
        args.push_back((SourceDir() / "res" / "bitmaps").string());
        return RunTool(args);
    }

private:
    TempDir dir_;
};

TEST(ContentTest, ShippedContentPassesTheCheck) {
    std::vector<std::string> args = {"--program-dir", ProgramDir().string(), "check-content"};
    for (const char* module : kModules) {
        args.push_back("--scripts");
        args.push_back((SourceDir() / "modules" / module / "scripts").string());
    }
    args.push_back("--bitmaps");
    args.push_back((SourceDir() / "res" / "bitmaps").string());
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("; 0 problems"), std::string::npos) << run.out;
    // The walk really went through the interview, the audits and both states.
    EXPECT_EQ(run.out.find(" 0 questions"), std::string::npos) << run.out;
}

struct BrokenScript {
    const char* name;
    const char* module;
    const char* file;
    const char* from;
    const char* to;
    const char* expected;  // part of the problem line check-content must print
};

class BrokenScriptTest : public ::testing::TestWithParam<BrokenScript> {};

TEST_P(BrokenScriptTest, CheckNamesTheBrokenReference) {
    const BrokenScript& c = GetParam();
    ContentCopy copy;
    ASSERT_TRUE(ContentCopy::Replace(copy.scripts(c.module) / c.file, c.from, c.to)) << c.from;
    ToolRun run = copy.Check();
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Content, BrokenScriptTest,
    ::testing::Values(
        // A condition that goes nowhere.
        BrokenScript{"TargetMissing", "federal", "IV_USInterview.ivs", "GOTO Names", "GOTO Namez", "IV_USInterview_NAMEZ: not in IV_USInterview.ivs"},
        // A page control bound to a field the module does not have.
        BrokenScript{"PageFieldMissing", "federal", "IV_USInterview.ivs", "FIELD=USF1040.FNAME SIZE=20 SETFOCUS",
                     "FIELD=USF1040.FNAMEX SIZE=20 SETFOCUS", "no field FNAMEX on form USF1040"},
        // A page input whose form the page neither shows nor can make: what is typed would be lost.
        BrokenScript{"PageInputWithoutCopy", "federal", "IV_USInterview.ivs", "<INPUT FIELD=USW1040SUPP.TPDOB>",
                     "<INPUT FIELD=USF8829.AREABUS>",
                     "input USF8829.AREABUS: USF8829 is made only under a parent copy, which the page does not set up"},
        // A condition testing a field that does not exist.
        BrokenScript{"ConditionFieldMissing", "federal", "IV_USInterview.ivs", "IF USF1040.QW,1 GOTO Widow", "IF USF1040.QX,1 GOTO Widow",
                     "no field QX on form USF1040"},
        // A field assignment to a field that does not exist.
        BrokenScript{"SetFieldMissing", "federal", "IV_USInterview.ivs", "USFINTERVIEWA.STEP1COMP,1,1", "USFINTERVIEWA.STEP1DONE,1,1",
                     "no field STEP1DONE on form USFINTERVIEWA"},
        // A help topic missing from its book.
        BrokenScript{"HelpTopicMissing", "federal", "IV_USInterview.ivs", "TAX GUIDE/filingstatus", "TAX GUIDE/filingstatuz",
                     "no topic \"filingstatuz\" in TAX GUIDE"},
        // An expert help identifier with no topic.
        BrokenScript{"ExpertTopicMissing", "federal", "IV_USInterview.ivs", "\nNAMECHANGE\n", "\nNAMECHANGES\n",
                     "no topic \"NAMECHANGES\" in EXPERT HELP"},
        // A picture that was never drawn.
        BrokenScript{"BitmapMissing", "federal", "IV_USInterview.ivs", "<img src=IDB_REDALERT>", "<img src=IDB_REDALERTS>",
                     "no bitmap IDB_REDALERTS"},
        // A button whose command the interview view does not know.
        BrokenScript{"UnknownCommand", "federal", "IV_USInterview.ivs", "name=IDC_PRINTW4", "name=IDC_PRINTW5",
                     "button command \"IDC_PRINTW5\" is no page command"},
        // A button that jumps to a question that is not there.
        BrokenScript{"ButtonTargetMissing", "federal", "IV_USInterview.ivs", "script=\"IV_USInterview_EFIntro\"",
                     "script=\"IV_USInterview_EFIntra\"", "IV_USInterview_EFIntra: not in IV_USInterview.ivs"},
        // The audit chain broken in the middle.
        BrokenScript{"AuditChainBroken", "federal", "AD_USAudit.ivs", "<Next Audit>\nMissingName", "<Next Audit>\nMissingNames",
                     "AD_USAudit_MissingNames: not in AD_USAudit.ivs"},
        // The text changed after the module data file was built: the encodings disagree.
        BrokenScript{"EncodingsDiffer", "ca", "IV_CAInterview.ivs", "California starts from", "California begins with",
                     "IV_CAInterview_Start: the two encodings differ in text"},
        // A state page testing a field of another form.
        BrokenScript{"StateFieldMissing", "ny", "IV_NYInterview.ivs", "FIELD=NYFIT201.SPOUSEAGI", "FIELD=NYFIT201.SPOUSEAGX",
                     "no field SPOUSEAGX on form NYFIT201"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenHelp {
    const char* name;
    const char* folder;
    const char* book;
    const char* file;
    const char* from;
    const char* to;
    const char* expected;
};

class BrokenHelpTest : public ::testing::TestWithParam<BrokenHelp> {};

TEST_P(BrokenHelpTest, CheckNamesTheBrokenReference) {
    const BrokenHelp& c = GetParam();
    ContentCopy copy;
    ASSERT_TRUE(ContentCopy::Replace(copy.help(c.folder) / c.file, c.from, c.to)) << c.from;
    ToolRun built = copy.BuildBook(c.folder, c.book);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    ToolRun run = copy.Check();
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Content, BrokenHelpTest,
    ::testing::Values(
        // A link to a page the book does not have.
        BrokenHelp{"LinkToMissingPage", "program-help", "PROGRAM HELP", "contents.htm", "HREF=\"step1.htm\"", "HREF=\"step9.htm\"",
                   "no page step9.htm in PROGRAM HELP"},
        // A topic the program opens by name, renamed away.
        BrokenHelp{"ProgramTopicMissing", "program-help", "PROGRAM HELP", "book.txt", "topic: Contact Us =", "topic: Contact =",
                   "no topic \"Contact Us\" in PROGRAM HELP"},
        // A report page that reads a field the module does not have.
        BrokenHelp{"ReportFieldMissing", "tax-guide", "TAX GUIDE", "pycomp.htm", "USWPRIORYR.PYWAGES", "USWPRIORYR.PYWAGE",
                   "no field PYWAGE on form USWPRIORYR"},
        // A link into another book's topic that does not exist.
        BrokenHelp{"CrossBookTopicMissing", "tax-guide", "TAX GUIDE", "filingstatus.htm", "topic:EXPERT HELP/HEADOFHOUSEHOLD",
                   "topic:EXPERT HELP/HEADOFHOUSE", "no topic \"HEADOFHOUSE\" in EXPERT HELP"},
        // A form of the module whose instructions page is gone from the index.
        BrokenHelp{"FormInstructionsMissing", "federal-instructions", "FEDERAL INSTRUCTIONS", "book.txt", "topic: USDW4 = usdw4.htm",
                   "topic: USDW4X = usdw4.htm", "no topic \"USDW4\" in FEDERAL INSTRUCTIONS"}),
    [](const auto& info) { return std::string(info.param.name); });

// tolvar-modbuild book refuses a book the viewer could not use, and writes what it reads.
struct BookSource {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* error;  // empty: the book builds
};

class HelpBookBuildTest : public ::testing::TestWithParam<BookSource> {};

TEST_P(HelpBookBuildTest, BuildsOrNamesTheProblem) {
    const BookSource& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.Path() / "book");
    for (const auto& [name, text] : c.files) WriteText((dir.Path() / "book" / name).string(), text);
    std::string out = dir.File("BOOK.DAT");
    ToolRun run = RunProgram((ProgramDir() / "tolvar-modbuild").string(), {"book", (dir.Path() / "book").string(), out});
    if (std::string(c.error).empty()) {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ToolRun topics = RunTool({"data", "get", out, "TOPICS"});
        EXPECT_EQ(topics.out, std::string("default\0a.htm\0Two Words\0b.htm\0\0", 31));
        ToolRun page = RunTool({"data", "get", out, "FILE_B"});
        EXPECT_EQ(page.out, "<P>B</P>");
        ToolRun title = RunTool({"data", "get", out, "TITLE"});
        EXPECT_EQ(title.out, std::string("A Book\0", 7));
    } else {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Content, HelpBookBuildTest,
    ::testing::Values(
        BookSource{"good",
                   {{"book.txt", "# a book\nname: A BOOK\ntitle: A Book\ntopic: default = a.htm\ntopic: Two Words = b.htm\n"},
                    {"a.htm", "<P>A</P>"},
                    {"b.htm", "<P>B</P>"}},
                   ""},
        BookSource{"missing page",
                   {{"book.txt", "name: A\ntitle: A\ntopic: default = a.htm\ntopic: Gone = gone.htm\n"}, {"a.htm", "x"}},
                   "gone.htm, which is not a page here"},
        BookSource{"no default",
                   {{"book.txt", "name: A\ntitle: A\ntopic: First = a.htm\n"}, {"a.htm", "x"}},
                   "no topic \"default\""},
        BookSource{"same key twice",
                   {{"book.txt", "name: A\ntitle: A\ntopic: default = a.htm\n"}, {"a.htm", "x"}, {"A.htm", "y"}},
                   "a second page named FILE_A"},
        BookSource{"topic twice",
                   {{"book.txt", "name: A\ntitle: A\ntopic: default = a.htm\ntopic: DEFAULT = a.htm\n"}, {"a.htm", "x"}},
                   "given twice"},
        BookSource{"bad line",
                   {{"book.txt", "name: A\ntitle: A\ntopic: default = a.htm\npage: a.htm\n"}, {"a.htm", "x"}},
                   "book.txt:4: expected name:, title: or topic:"}),
    [](const ::testing::TestParamInfo<BookSource>& info) {
        std::string name = info.param.name;
        for (char& ch : name) ch = (ch == ' ') ? '_' : ch;
        return name;
    });

}  // namespace
}  // namespace tolvar::test
