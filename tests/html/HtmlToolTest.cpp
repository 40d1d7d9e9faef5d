// tvtool parse and expand, run as a user would.

#include <gtest/gtest.h>

#include <filesystem>

#include "html/HTMLDump.h"
#include "html/HTMLParser.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

// The parse command's standard output must equal, byte for byte, the dump of an in-process parse
// of the same fixture, so the tool and the library cannot drift apart.
TEST(HtmlTool, ParsePrintsTheDump) {
    std::string page = (test::SourceDir() / "tests/html/fixtures/lists.htm").string();
    CHTMLDocument doc;
    CHTMLParser parser;
    // ASSERT rather than EXPECT, so a fixture that fails to parse stops here instead of comparing
    // the tool against an empty document.
    ASSERT_TRUE(parser.ParseFile(page, doc));
    test::ToolRun run = test::RunTool({"parse", page});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(DumpHTMLDocument(doc), run.out);

    test::TempDir dir;
    test::WriteText(dir.File("plain.txt"), "a <b>\nb");
    // With --plain the file is taken as preformatted text: "a <b>" stays literal in the fixed text
    // and is not read as a bold tag.
    run = test::RunTool({"parse", "--plain", dir.File("plain.txt")});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("[2] CPreformated"));
    EXPECT_NE(std::string::npos, run.out.find("fixed \"a <b>\""));
}

// Exit code 1 means the input could not be read or parsed; exit code 2 is kept for a command line
// with no file argument.
TEST(HtmlTool, ParseFailuresExitWithOne) {
    test::TempDir dir;
    test::WriteText(dir.File("open.htm"), "<hr>kept<!-- open");
    test::ToolRun run = test::RunTool({"parse", dir.File("open.htm")});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("Open Comment at End of HTML File"));
    EXPECT_NE(std::string::npos, run.out.find("CHorzLine"));  // what was read is still shown

    run = test::RunTool({"parse", dir.File("absent.htm")});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("was not found"));
    EXPECT_EQ(2, test::RunTool({"parse"}).exitCode);
}

// FORMFIELD tags are filled from NAME=VALUE arguments: "Jo&Al" comes out escaped as "Jo&amp;Al",
// and 1234.56 comes out as "$1,234", with a thousands separator and no cents. MODULE=US and the
// SINGLE flag pick the first branch of each IF, and <!YEAR> gives 2003.
TEST(HtmlTool, ExpandAgainstTheFederalModule) {
    test::TempDir dir;
    test::WriteText(dir.File("page.htm"),
                    "<!FORMFIELD FIELD=USF1040.FNAME>|<!FORMFIELD FIELD=USF1040.ALIMONY>|"
                    "<!IF MODULE=US>us<!ENDIF>|<!IF FIELD=USF1040.SINGLE>single<!ELSE>other<!ENDIF>|<!YEAR>");
    test::ToolRun run = test::RunTool({"expand", dir.File("page.htm"), "USF1040.FNAME=Jo&Al", "USF1040.ALIMONY=1234.56",
                                       "USF1040.SINGLE=1"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("Jo&amp;Al|$1,234|us|single|2003", run.out);

    // A --return file that does not exist fails the whole expansion with exit 1, and the message
    // names the missing path.
    run = test::RunTool({"expand", dir.File("page.htm"), "--return", dir.File("absent.ta3")});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("absent.ta3"));
    EXPECT_EQ(1, test::RunTool({"expand", dir.File("absent.htm")}).exitCode);
}

}  // namespace
}  // namespace tolvar
