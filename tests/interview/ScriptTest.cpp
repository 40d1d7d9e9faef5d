// Scripts in both encodings: how the text encoding reads its tags, the compiled record's exact
// layout and its reader, the writer's refusals, damaged input, and the lookup through the
// program's folders and the modules' data files.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "file/DataFile.h"
#include "interview/ScriptCompiler.h"
#include "interview/ScriptLoader.h"
#include "interview/ScriptRecord.h"
#include "interview/ScriptText.h"
#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

std::string FixturePath(const std::string& name) {
    return (SourceDir() / "tests" / "interview" / "fixtures" / name).string();
}

// Binary mode keeps the file's CR LF line ends byte for byte, so the text reader sees them as they
// are. A fixture that cannot be opened gives an empty string, and the lookups that follow then
// fail.
std::string FixtureText(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The default script name is the one the results' script field is checked against. The reader is
// asked for a single question by name.
std::unique_ptr<ScriptQuestion> FromText(const std::string& text, const std::string& name,
                                         const std::string& script = "IV_USTest") {
    std::istringstream in(text);
    return FindQuestionInText(in, script, name);
}

// A compile failure is reported with the compiler's message, but whatever record it left is still
// returned, so the calling check goes on and fails on its own lookup.
std::vector<uint8_t> Compile(const std::string& text, const std::string& script = "IV_USTest") {
    std::istringstream in(text);
    std::vector<uint8_t> record;
    std::string error;
    EXPECT_TRUE(CompileScriptText(in, script, record, error)) << error;
    return record;
}

// Every record lookup here is made under the script name IV_USTest, whatever name the record was
// compiled from.
std::unique_ptr<ScriptQuestion> FromRecord(const std::vector<uint8_t>& record, const std::string& name) {
    return FindQuestionInRecord(record.data(), record.size(), "IV_USTest", name);
}

using Lines = std::vector<std::string>;

// Asked for "start", the reader finds the question written as START. Each tag fills its field by
// its own rule: single values, joined text, or lists.
TEST(ScriptText, ReadsEveryTagByItsOwnRule) {
    auto q = FromText(FixtureText("IV_USTest.ivs"), "start");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->script, "IV_USTest");
    // The name keeps the spelling written in the file, not the spelling asked for.
    EXPECT_EQ(q->name, "START");
    EXPECT_EQ(q->parent, "None");
    // Lines joined with nothing between, leading spaces kept, "\n" made a line break.
    EXPECT_EQ(q->text,
              "<center><H4>Welcome</H4></center>  <p>Two spaces lead this line.\r\n"
              "<input type=hidden field=USF1040.WAGES(0)>");
    EXPECT_EQ(q->helpId, "intro_help");  // not the <HelpID> before the question's name
    EXPECT_EQ(q->taxTip, "TIP_WAGES");
    EXPECT_EQ(q->lhImages, "IDB_INTERVIEW");
    EXPECT_EQ(q->hpImages, "IDB_HOME");
    EXPECT_EQ(q->windows, "ID_HTMLWND,ID_FORMWND,ID_HELPWND");
    EXPECT_EQ(q->rhControls, "~ID_CONTINUE");
    EXPECT_EQ(q->input, "USF1040.WAGES");
    EXPECT_EQ(q->form, "USF1040,1");
    EXPECT_EQ(q->advisorScript, "IV_USAdvisor_Wages");
    EXPECT_EQ(q->expertHelpIds, (Lines{"XPT_WAGES", "XPT_OTHER"}));
    // Ends at the line of spaces: the assignment after it is not part of the list.
    EXPECT_EQ(q->setFields, (Lines{"USF1040.BLIND,1,1", "USF1040.JOINT , CURRENTCOPY , 0"}));
    // List lines come back upper-cased; the CR LF row below shows "true" read as "TRUE".
    EXPECT_EQ(q->nextQuestions, (Lines{"IF HAVECOPY(USDW2) GOTO W2LOOP", "GOTO DEDUCTIONS"}));
    EXPECT_EQ(q->conditions, (Lines{"IF HAVESTATES() && HAVECOPY(USDW2) GOTO IV_USINTERVIEW_STATES", "TRUE GOTO IGNORED"}));
    // A question read from text is not marked compiled. It starts with done set and keep, stop and
    // replaced clear.
    EXPECT_FALSE(q->compiled);
    EXPECT_TRUE(q->done);
    EXPECT_FALSE(q->keep || q->stop || q->replaced);
}

// Two questions share the name W2LOOP in different case; the first one in the file is returned.
TEST(ScriptText, FindsNamesWithoutCaseAndTheFirstOfTwo) {
    const std::string text = FixtureText("IV_USTest.ivs");
    auto q = FromText(text, "W2LOOP");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->name, "w2loop");
    EXPECT_EQ(q->text, "One line.\r\nTwo lines.");
    EXPECT_EQ(q->conditions, (Lines{"IF HAVENEXTCOPY(USDW2) GOTO W2LOOP", "TRUE"}));
    EXPECT_EQ(q->form, "USDW2,CURRENTCOPY");
    // A name must match whole. An empty name, a prefix and a name with a trailing space all find
    // nothing. So does a name that appears only before the question's own name tag.
    for (const char* missing : {"", "NOT_READ_BEFORE_THE_NAME", "W2", "START "}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(FromText(text, missing));
    }
}

TEST(ScriptText, MissingClosingTagsRunToTheQuestionsOrTheFilesEnd) {
    const std::string text = FixtureText("IV_USTest.ivs");
    auto deductions = FromText(text, "Deductions");
    ASSERT_TRUE(deductions);
    // The joined lines get no separator, as the "missing,up" join shows.
    EXPECT_EQ(deductions->text, "The text runs on when its closing tag is missing,up to the end of the question.");
    auto unclosed = FromText(text, "Unclosed");
    ASSERT_TRUE(unclosed);
    EXPECT_EQ(unclosed->helpId, "unclosed_help");
    // With no closing tag, the conditions list runs to the end of the file and even takes the
    // </SCRIPT> line as an item.
    EXPECT_EQ(unclosed->conditions, (Lines{"GOTO START", "</SCRIPT>"}));
}

// Each row holds a small script, the name asked for, whether it should be found, and an optional
// check on the result.
TEST(ScriptText, SmallScriptsShowEachRule) {
    struct Row {
        const char* what;
        std::string text;
        const char* wanted;
        bool found;
        std::function<void(const ScriptQuestion&)> check;
    };
    const Row rows[] = {
        {"empty file", "", "A", false, nullptr},
        {"name tag at the end", "<Question>\n<Name>", "A", false, nullptr},
        {"search stops at </SCRIPT>", "<Script>\n</Script>\n<Question>\n<Name>\nA\n</Question>\n", "A", false, nullptr},
        {"a </SCRIPT> with spaces is still the end", "   </script>   \n<Name>\nA\n", "A", false, nullptr},
        {"tags anywhere in a line, any case, comments after",
         "<Name> // the name\nA\n  x <hElPiD> topic comes next\nTopic\n", "a", true,
         [](const ScriptQuestion& q) { EXPECT_EQ(q.helpId, "Topic"); }},
        {"CR LF line ends", "<Name>\r\nA\r\n<Text>\r\nOne\r\nTwo\r\n</Text>\r\n<Conditions>\r\ntrue\r\n</Conditions>\r\n",
         "A", true,
         [](const ScriptQuestion& q) {
             // A CR LF line end is dropped like a LF, so the lines join without a break. Only a
             // written \n mark makes a break.
             EXPECT_EQ(q.text, "OneTwo");
             EXPECT_EQ(q.conditions, (Lines{"TRUE"}));
         }},
        {"the first matching tag of the line wins",
         "<Name>\nA\n<Next Question> <Conditions>\nGOTO B\n</Next Question>\n", "A", true,
         [](const ScriptQuestion& q) {
             // <Next Question> comes first on its line, so GOTO B goes to the next questions and
             // the later <Conditions> on that line is ignored.
             EXPECT_EQ(q.nextQuestions, (Lines{"GOTO B"}));
             EXPECT_TRUE(q.conditions.empty());
         }},
        {"a list closed by the question's end ends the question",
         "<Name>\nA\n<SetField>\nX.Y,1,1\n</Question>\n<HelpID>\nlater\n", "A", true,
         [](const ScriptQuestion& q) {
             // The </Question> that closes the list also ends the question, so the HelpID after it
             // is never read.
             EXPECT_EQ(q.setFields, (Lines{"X.Y,1,1"}));
             EXPECT_EQ(q.helpId, "");
         }},
        {"a value line that closes the question gives no value",
         "<Name>\nA\n<Form>\n</Question>\n<Input>\nlater\n", "A", true,
         [](const ScriptQuestion& q) {
             // The form's value line was the question's end, so neither the form nor the later
             // input gets a value.
             EXPECT_EQ(q.form, "");
             EXPECT_EQ(q.input, "");
         }},
        {"a value tag at the end of the file", "<Name>\nA\n<Windows>", "A", true,
         [](const ScriptQuestion& q) { EXPECT_EQ(q.windows, ""); }},
        {"conditions close at the question's end", "<Name>\nA\n<Conditions>\nTRUE\n</Question>\n<HelpID>\nx\n", "A", true,
         [](const ScriptQuestion& q) {
             EXPECT_EQ(q.conditions, (Lines{"TRUE"}));
             EXPECT_EQ(q.helpId, "");
         }},
        {"a text line that closes the question", "<Name>\nA\n<Text>\nbody\nend</Question>\n<HelpID>\nx\n", "A", true,
         [](const ScriptQuestion& q) {
             // On a line that also holds </Question>, the text before the tag is not kept.
             EXPECT_EQ(q.text, "body");
             EXPECT_EQ(q.helpId, "");
         }},
        {"a \\n split over two lines still breaks the line", "<Name>\nA\n<Text>\nend\\\nnext\n</Text>\n", "A", true,
         [](const ScriptQuestion& q) { EXPECT_EQ(q.text, "end\r\next"); }},
        {"two texts join", "<Name>\nA\n<Text>\none\n</Text>\n<Text>\ntwo\n</Text>\n", "A", true,
         [](const ScriptQuestion& q) { EXPECT_EQ(q.text, "onetwo"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto q = FromText(row.text, row.wanted);
        ASSERT_EQ(q != nullptr, row.found);
        // When a row expects a question and it is found, the row's check runs on it; rows without
        // a check only test the found flag.
        if (q && row.check) row.check(*q);
        // Whatever the text reads, the compiled record gives back the same.
        std::istringstream in(row.text);
        // Every row, found or not, is also compiled and read back, and any field that differs
        // between the two encodings is reported.
        for (const std::string& d : CompareScriptEncodings(in, "IV_USTest")) ADD_FAILURE() << d;
    }
}

TEST(ScriptEncodings, EveryFixtureReadsAlikeFromTextAndRecord) {
    for (const char* name : {"IV_USTest.ivs", "AD_USChecks.ivs", "IV_CAState.ivs"}) {
        SCOPED_TRACE(name);
        // The comparison reads each fixture from its path in both encodings and returns one line
        // per difference.
        std::vector<std::string> differences = CompareScriptEncodings(FixturePath(name));
        for (const std::string& d : differences) ADD_FAILURE() << d;
    }
}

// QuestionDifferences names each field that differs. List items are named with their index, so an
// extra item is reported at its new index.
TEST(ScriptEncodings, TheComparisonSeesADifferenceInAnyField) {
    ScriptQuestion a;
    a.script = "IV_USTest";
    a.name = "A";
    a.conditions = {"TRUE"};
    struct Row {
        const char* field;
        std::function<void(ScriptQuestion&)> change;
    };
    const Row rows[] = {
        {"text", [](ScriptQuestion& q) { q.text = "x"; }},
        {"taxTip", [](ScriptQuestion& q) { q.taxTip = "X"; }},
        {"conditions[0]", [](ScriptQuestion& q) { q.conditions[0] = "FALSE"; }},
        {"conditions[1]", [](ScriptQuestion& q) { q.conditions.push_back("FALSE"); }},
        {"setFields[0]", [](ScriptQuestion& q) { q.setFields.push_back("X"); }},
        {"navigation state", [](ScriptQuestion& q) { q.done = false; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        ScriptQuestion b = a;
        row.change(b);
        // Exactly one change per row must give exactly that field's name; a change to done is
        // reported as "navigation state".
        EXPECT_EQ(QuestionDifferences(a, b), (Lines{row.field}));
    }
    ScriptQuestion compiled = a;
    compiled.compiled = true;
    // The compiled flag is left out of the comparison, since it only tells which encoding a
    // question came from.
    EXPECT_TRUE(QuestionDifferences(a, compiled).empty());
}

// The record is built here byte by byte from the documented layout, not from the writer.
TEST(ScriptRecord, WritesTheDocumentedLayout) {
    ScriptQuestion q;
    q.script = "IV_USTest";
    q.name = "Q";
    q.nextAudit = "NA";
    q.advisorScript = "ADV";
    q.helpId = "H";
    q.taxTip = "TIP";
    q.lhImages = "L";
    q.hpImages = "HP";
    q.windows = "W";
    q.input = "I";
    q.form = "F,1";
    q.rhControls = "R";
    q.text = "T\r\n";
    q.expertHelpIds = {"X"};
    q.setFields = {"S1", "S2"};
    q.conditions = {"C"};

    // The header is 304 bytes. It holds a two-byte entry length at offset 0, fixed NUL-padded
    // slots for name (2), nextAudit (34), advisorScript (66), helpId (98) and taxTip (194), and
    // seven two-byte lengths from offset 290. Bytes 130 to 193 stay zero here.
    std::vector<uint8_t> expected(304, 0);
    auto put = [&](size_t at, const std::string& s) { std::copy(s.begin(), s.end(), expected.begin() + at); };
    put(2, "Q");
    put(34, "NA");
    put(66, "ADV");
    put(98, "H");
    put(194, "TIP");
    // The length slots run lh, hp, windows, input, form, rh, text. In the tail that follows, the
    // text bytes come first and then the other six strings.
    const uint8_t lengths[] = {1, 2, 1, 1, 3, 1, 3};  // lh, hp, windows, input, form, rh, text
    for (int i = 0; i < 7; ++i) expected[290 + 2 * i] = lengths[i];
    // Each list item ends with a NUL and an extra NUL ends the list. The lists come in this order:
    // expertHelpIds, setFields, nextQuestions (empty here, so a lone NUL), conditions.
    const std::string tail = std::string("T\r\nLHPWIF,1R") + "X" + '\0' + '\0' + "S1" + '\0' + "S2" + '\0' + '\0' + '\0' +
                             "C" + '\0' + '\0';
    expected.insert(expected.end(), tail.begin(), tail.end());
    // The entry length counts the header: 304 + 26 tail bytes = 330, stored low byte first as
    // 0x4A, 0x01.
    expected[0] = static_cast<uint8_t>(expected.size() & 0xFF);
    expected[1] = static_cast<uint8_t>(expected.size() >> 8);

    std::vector<uint8_t> record;
    std::string error;
    // Two questions give two entries back to back, each with its own length, so the record is 660
    // bytes.
    ASSERT_TRUE(EncodeScriptRecord({q, q}, record, error)) << error;
    std::vector<uint8_t> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(record, twice);

    // The lookup by "q" finds Q without regard to case. The read-back question is marked compiled,
    // and every field matches, nextAudit and advisorScript included.
    auto back = FromRecord(record, "q");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->compiled);
    EXPECT_TRUE(QuestionDifferences(q, *back).empty());
}

TEST(ScriptRecord, ReaderTurnsLineBreakMarksIntoSpacesAndSkipsComments) {
    // A record written by another tool may hold what ours never writes.
    std::vector<uint8_t> record(304, 0);
    record[2] = 'A';
    const std::string text = "one\\ntwo";
    // The text's length goes in the seventh length slot, 12 bytes past the first.
    record[290 + 12] = static_cast<uint8_t>(text.size());
    record.insert(record.end(), text.begin(), text.end());
    // The first two empty lists are expertHelpIds and setFields. Next questions hold a
    // commented-out item, and conditions hold an item with a comment after its code.
    const std::string lists = std::string("\0\0", 2) + "GOTO B" + '\0' + "// GOTO C" + '\0' + '\0' + "IF X // Y" + '\0' +
                              "TRUE" + '\0' + '\0';
    record.insert(record.end(), lists.begin(), lists.end());
    record[0] = static_cast<uint8_t>(record.size());
    record[1] = static_cast<uint8_t>(record.size() >> 8);
    auto q = FromRecord(record, "a");
    ASSERT_TRUE(q);
    // The two-character \n mark becomes two spaces, so the text keeps its length of 8.
    EXPECT_EQ(q->text, "one  two");
    EXPECT_EQ(q->nextQuestions, (Lines{"GOTO B"}));
    // An item holding // is dropped whole, not cut at the mark, so only TRUE remains.
    EXPECT_EQ(q->conditions, (Lines{"TRUE"}));
}

// Each row breaks one limit. The error must name the script, the question and the limit or field
// involved.
TEST(ScriptRecord, WriterRefusesWhatCannotBeReadBack) {
    struct Row {
        const char* what;
        std::function<void(ScriptQuestion&)> change;
        const char* mentions;
    };
    const Row rows[] = {
        {"name of 32", [](ScriptQuestion& q) { q.name = std::string(32, 'N'); }, "name"},
        {"empty name", [](ScriptQuestion& q) { q.name.clear(); }, "name"},
        {"helpId of 32", [](ScriptQuestion& q) { q.helpId = std::string(32, 'h'); }, "helpId"},
        {"nextAudit of 32", [](ScriptQuestion& q) { q.nextAudit = std::string(32, 'a'); }, "nextAudit"},
        {"advisorScript of 32", [](ScriptQuestion& q) { q.advisorScript = std::string(32, 'a'); }, "advisorScript"},
        {"taxTip of 96", [](ScriptQuestion& q) { q.taxTip = std::string(96, 'T'); }, "taxTip"},
        {"lower-case taxTip", [](ScriptQuestion& q) { q.taxTip = "tip"; }, "taxTip"},
        {"text of 30000", [](ScriptQuestion& q) { q.text = std::string(30000, 't'); }, "30000"},
        {"windows of 30000", [](ScriptQuestion& q) { q.windows = std::string(30000, 'w'); }, "windows"},
        {"entry over 65535",
         [](ScriptQuestion& q) {
             q.text = std::string(29999, 't');
             q.form = std::string(29999, 'f');
             q.input = std::string(6000, 'i');
         },
         "65535"},
        {"empty list item", [](ScriptQuestion& q) { q.setFields = {"A", ""}; }, "setFields item 1"},
        {"comment in conditions", [](ScriptQuestion& q) { q.conditions = {"GOTO A // why"}; }, "conditions item 0"},
        {"NUL in a list item", [](ScriptQuestion& q) { q.expertHelpIds = {std::string("A\0B", 3)}; }, "expertHelpIds"},
        {"NUL in the name", [](ScriptQuestion& q) { q.name = std::string("A\0B", 3); }, "name"},
        {"line break mark in the text", [](ScriptQuestion& q) { q.text = "a\\nb"; }, "\\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptQuestion q;
        q.script = "IV_USTest";
        q.name = "Fits";
        row.change(q);
        // The buffer starts with other bytes, and they must be all it holds afterwards: a refused
        // question appends nothing.
        std::vector<uint8_t> out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(AppendQuestionEntry(q, out, error));
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_NE(error.find("IV_USTest"), std::string::npos) << error;
        EXPECT_NE(error.find("question " + q.name), std::string::npos) << error;
        EXPECT_NE(error.find(row.mentions), std::string::npos) << error;
    }
    // The largest of everything still fits and comes back whole.
    ScriptQuestion q;
    q.script = "IV_USTest";
    // These are the largest sizes allowed: name and helpId 31, taxTip 95, strings 29999. Together
    // they make 304 + 29999 * 2 + 4 list NULs = 60306 bytes, under the limit.
    q.name = std::string(31, 'N');
    q.helpId = std::string(31, 'h');
    q.taxTip = std::string(95, 'T');
    q.text = std::string(29999, 't');
    q.windows = std::string(29999, 'w');
    std::vector<uint8_t> record;
    std::string error;
    ASSERT_TRUE(EncodeScriptRecord({q}, record, error)) << error;
    auto back = FromRecord(record, q.name);
    ASSERT_TRUE(back);
    EXPECT_TRUE(QuestionDifferences(q, *back).empty());
}

TEST(ScriptRecord, DamagedRecordsGiveNoQuestion) {
    const std::vector<uint8_t> whole = Compile(FixtureText("IV_USTest.ivs"));
    ASSERT_TRUE(FromRecord(whole, "Unclosed"));
    // The first entry's length is read little-endian from the first two bytes. That is where the
    // START question's entry ends.
    const size_t firstLength = whole[0] | (whole[1] << 8);
    // Cut anywhere: the last question only with the whole record, the first once it fits.
    for (size_t size = 0; size < whole.size(); ++size) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        // Unclosed is the last question, so only the full record reaches it.
        ASSERT_FALSE(FindQuestionInRecord(cut.data(), cut.size(), "IV_USTest", "Unclosed")) << size;
        // START is found exactly when the cut keeps all of its entry.
        ASSERT_EQ(FindQuestionInRecord(cut.data(), cut.size(), "IV_USTest", "START") != nullptr, size >= firstLength)
            << size;
    }

    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Writes a two-byte value low byte first, the way the record stores lengths.
    auto setU16 = [](std::vector<uint8_t>& r, size_t at, unsigned value) {
        r[at] = static_cast<uint8_t>(value);
        r[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    // The damaged fields are, in order: the entry length, one string length against the entry's
    // end and against the 30000 limit, the fixed helpId and taxTip slots with every byte filled,
    // and the entry cut one byte short.
    const Row rows[] = {
        {"entry length 0", [&](std::vector<uint8_t>& r) { setU16(r, 0, 0); }},
        {"entry length below the header", [&](std::vector<uint8_t>& r) { setU16(r, 0, 303); }},
        {"entry length past the record", [&](std::vector<uint8_t>& r) { setU16(r, 0, 0xFFFF); }},
        {"text length past the entry", [&](std::vector<uint8_t>& r) { setU16(r, 290 + 12, 29999); }},
        {"string of 30000", [&](std::vector<uint8_t>& r) { setU16(r, 290, 30000); }},
        {"helpId without its NUL", [](std::vector<uint8_t>& r) { std::fill(r.begin() + 98, r.begin() + 130, 'h'); }},
        {"taxTip without its NUL", [](std::vector<uint8_t>& r) { std::fill(r.begin() + 194, r.begin() + 290, 'T'); }},
        {"lists without their ends", [&](std::vector<uint8_t>& r) {
             // The first entry ends just before its last list's closing NUL.
             size_t length = r[0] | (r[1] << 8);
             setU16(r, 0, static_cast<unsigned>(length - 1));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> damaged = whole;
        row.damage(damaged);
        // Each damage hits the first entry, which holds START, so the lookup meets the damage
        // before anything else.
        EXPECT_FALSE(FromRecord(damaged, "START"));
    }
}

// A module counts as loaded when its name is in the map, even if its data file is null.
class FakeScriptModules final : public ScriptModules {
public:
    bool IsModuleLoaded(const std::string& name) const override { return modules.count(name) != 0; }
    const CDataFile* GetModuleDataFile(const std::string& name) const override {
        auto it = modules.find(name);
        return it == modules.end() ? nullptr : it->second;
    }
    std::map<std::string, const CDataFile*> modules;
};

class ScriptLookup : public ::testing::Test {
protected:
    // Both folders start empty, and the two fixtures are compiled into an in-memory data file
    // given as the FEDERAL module's. Until a test writes a text file, lookups come from the
    // compiled record.
    void SetUp() override {
        std::filesystem::create_directories(programDir());
        std::filesystem::create_directories(dataDir());
        std::string error;
        ASSERT_TRUE(CompileScripts({FixturePath("IV_USTest.ivs"), FixturePath("AD_USChecks.ivs")}, federalData, error))
            << error;
        modules.modules["FEDERAL"] = &federalData;
    }
    std::filesystem::path programDir() const { return dir.Path() / "program"; }
    std::filesystem::path dataDir() const { return dir.Path() / "data"; }
    // Each call builds a new loader over the same folders and the same module map, so changes to
    // the map are seen.
    ScriptLoader Loader() const { return ScriptLoader(AppPaths(programDir(), dataDir()), modules); }

    TempDir dir;
    CMemDataFile federalData;
    FakeScriptModules modules;
};

// Neither folder holds a script file, so the question comes from the record and is marked
// compiled.
TEST_F(ScriptLookup, CompiledRecordWhenThereIsNoFile) {
    auto q = Loader().FindScriptQuestion("IV_USTest", "w2loop");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->compiled);
    EXPECT_EQ(q->script, "IV_USTest");
    EXPECT_EQ(q->form, "USDW2,CURRENTCOPY");
    EXPECT_FALSE(Loader().FindScriptQuestion("IV_USTest", "Nowhere"));
    // A script with no record of its own gives nothing, even in a loaded module.
    EXPECT_FALSE(Loader().FindScriptQuestion("IV_USOther", "START"));
}

TEST_F(ScriptLookup, TextFileWinsDataFolderFirstAnyCase) {
    WriteText((programDir() / "IV_USTest.ivs").string(), "<Name>\nSTART\n<HelpID>\nfrom program\n");
    auto q = Loader().FindScriptQuestion("IV_USTest", "START");
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->compiled);
    EXPECT_EQ(q->helpId, "from program");
    // The file is searched alone: a question it lacks is not taken from the record.
    EXPECT_FALSE(Loader().FindScriptQuestion("IV_USTest", "w2loop"));

    // A file in the data folder wins over the one in the program folder, and the file name matches
    // in any case.
    WriteText((dataDir() / "iv_ustest.IVS").string(), "<Name>\nSTART\n<HelpID>\nfrom data\n");
    q = Loader().FindScriptQuestion("IV_USTEST", "START");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->helpId, "from data");
    // The question's script field keeps the spelling asked for, not the file's.
    EXPECT_EQ(q->script, "IV_USTEST");
}

// One loader over a session: a script file of any case that comes or goes in a folder is
// seen at the next lookup.
TEST_F(ScriptLookup, ScriptFilesAddedOrRemovedLaterAreSeen) {
    const ScriptLoader loader = Loader();
    auto q = loader.FindScriptQuestion("IV_USTest", "START");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->compiled);
    const std::string file = (dataDir() / "Iv_UsTest.Ivs").string();
    WriteText(file, "<Name>\nSTART\n<HelpID>\nadded\n");
    q = loader.FindScriptQuestion("IV_USTest", "START");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->helpId, "added");
    // Once the file is gone, the same loader falls back to the compiled record.
    std::filesystem::remove(file);
    q = loader.FindScriptQuestion("IV_USTest", "START");
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->compiled);
}

// The module is taken from the script's name, so the CA script is refused while CA is not loaded,
// even with its file present.
TEST_F(ScriptLookup, NothingFromAModuleThatIsNotLoaded) {
    WriteText((programDir() / "IV_CAState.ivs").string(), FixtureText("IV_CAState.ivs"));
    EXPECT_FALSE(Loader().FindScriptQuestion("IV_CAState", "Start"));
    modules.modules["CA"] = nullptr;  // loaded, without a data file
    auto q = Loader().FindScriptQuestion("IV_CAState", "Start");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->form, "CAF540,1");
    // CA is loaded but has no data file, so a script with no text file finds nothing.
    EXPECT_FALSE(Loader().FindScriptQuestion("IV_CAOther", "Start"));
    // With FEDERAL gone from the map, its compiled record is no longer searched.
    modules.modules.erase("FEDERAL");
    EXPECT_FALSE(Loader().FindScriptQuestion("IV_USTest", "START"));
    // "IV" names no module, so the lookup finds nothing.
    EXPECT_FALSE(Loader().FindScriptQuestion("IV", "START"));
}

TEST_F(ScriptLookup, AuditScriptsGoThroughTheAuditWalk) {
    // This walk loads the question asked for and returns the one its nextAudit names, recording
    // each call.
    struct Walk final : AuditChainWalk {
        std::unique_ptr<ScriptQuestion> WalkAuditChain(const ScriptLoader& loader, const std::string& script,
                                                       const std::string& question) override {
            calls.push_back(script + "_" + question);
            auto first = loader.LoadQuestion(script, question);
            return first ? loader.LoadQuestion(script, first->nextAudit) : nullptr;
        }
        std::vector<std::string> calls;
    } walk;
    ScriptLoader loader = Loader();
    // Before a walk is set, an AD_ script's question comes back directly.
    EXPECT_EQ(loader.FindScriptQuestion("AD_USChecks", "Check1")->name, "Check1");  // no walk set
    loader.SetAuditChainWalk(&walk);
    auto q = loader.FindScriptQuestion("AD_USChecks", "Check1");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->name, "Check2");
    EXPECT_EQ(q->lhImages, "IDB_YELLOWALERT IDB_EFALERT");
    // IV_ scripts do not go through the walk, so it records only the one audit lookup.
    EXPECT_EQ(loader.FindScriptQuestion("IV_USTest", "START")->name, "START");
    EXPECT_EQ(walk.calls, (Lines{"AD_USChecks_Check1"}));
}

TEST(ScriptCompile, AllOrNothingWithTheReason) {
    TempDir dir;
    const std::string bad = dir.File("IV_USBad.ivs");
    // The second question's name is 40 characters, over the 31 a record slot takes, so the whole
    // compile fails.
    WriteText(bad, "<Name>\nGood\n</Question>\n<Name>\n" + std::string(40, 'L') + "\n");
    CMemDataFile out;
    // The record written beforehand shows a failed compile leaves the output as it was: the count
    // stays at 1.
    out.WriteRecord("KEEP", "x", 1);
    std::string error;
    EXPECT_FALSE(CompileScripts({FixturePath("IV_CAState.ivs"), bad}, out, error));
    EXPECT_NE(error.find("IV_USBad.ivs"), std::string::npos) << error;
    EXPECT_NE(error.find("question " + std::string(40, 'L')), std::string::npos) << error;
    EXPECT_EQ(out.GetRecordCount(), 1);
    EXPECT_FALSE(CompileScripts({dir.File("IV_USMissing.ivs")}, out, error));
    EXPECT_NE(error.find("IV_USMissing.ivs"), std::string::npos);
    // The same script given twice is refused as well, and nothing is written.
    EXPECT_FALSE(CompileScripts({FixturePath("IV_CAState.ivs"), FixturePath("IV_CAState.ivs")}, out, error));
    EXPECT_EQ(out.GetRecordCount(), 1);

    ASSERT_TRUE(CompileScripts({FixturePath("IV_CAState.ivs")}, out, error)) << error;
    // The record's key is the script name upper-cased.
    EXPECT_TRUE(out.HasRecord("IV_CASTATE"));
    // An empty script compiles to an empty record, and finds nothing.
    WriteText(dir.File("IV_USEmpty.ivs"), "");
    ASSERT_TRUE(CompileScripts({dir.File("IV_USEmpty.ivs")}, out, error)) << error;
    EXPECT_EQ(out.GetRecordSize("IV_USEMPTY"), 0u);
}

TEST(ScriptReferences, ThreeFormsAndTheLastUnderscoreSplit) {
    struct Row {
        const char* reference;
        const char* script;
        const char* question;
        const char* scriptAtLast;
        const char* questionAtLast;
    };
    // Rows pair the two splits. IV_USInterview_Step1 splits after USInterview in both.
    // AD_USChecks_Check_2 gives question Check_2 with the first split and 2 with the last. Text
    // before an IV_ is dropped by the first split only. A reference with no underscore uses the
    // current script.
    const Row rows[] = {
        {"IV_USInterview_Step1", "IV_USInterview", "Step1", "IV_USInterview", "Step1"},
        {"AD_USChecks_Check_2", "AD_USChecks", "Check_2", "AD_USChecks_Check", "2"},
        {"XX IV_USInterview_Step1", "IV_USInterview", "Step1", "XX IV_USInterview", "Step1"},
        {"Glue_Start_Here", "Glue", "Start_Here", "Glue_Start", "Here"},
        {"Step1", "IV_USCurrent", "Step1", "IV_USCurrent", "Step1"},
        {"IV_USInterview", "IV_USInterview", "", "IV", "USInterview"},
        {"AD_CAX_Q IV_USY_Z", "AD_CAX", "Q IV_USY_Z", "AD_CAX_Q IV_USY", "Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reference);
        QuestionRef first = SplitReference(row.reference, "IV_USCurrent");
        EXPECT_EQ(first.script, row.script);
        EXPECT_EQ(first.question, row.question);
        QuestionRef last = SplitReferenceAtLast(row.reference, "IV_USCurrent");
        EXPECT_EQ(last.script, row.scriptAtLast);
        EXPECT_EQ(last.question, row.questionAtLast);
    }
    // Module names come from the script's prefix in any case ("ad_caChecks" gives CA). A name too
    // short to hold one gives an empty string.
    EXPECT_EQ(ModuleOfScript("IV_USInterview"), "FEDERAL");
    EXPECT_EQ(ModuleOfScript("ad_caChecks"), "CA");
    EXPECT_EQ(ModuleOfScript("IV_U"), "");
    // The IV_ check is case-sensitive and need not be at the start of the name.
    EXPECT_TRUE(IsInterviewScript("XIV_US"));
    EXPECT_FALSE(IsInterviewScript("iv_US"));
}

TEST(ScriptQuestionHelpers, PlainSubstringTests) {
    ScriptQuestion q;
    q.rhControls = "~ID_CONTINUE,~ID_FIXIT";
    q.windows = "ID_HTMLWND,ID_FORMWND";
    q.lhImages = "IDB_YELLOWALERT";
    EXPECT_TRUE(q.HasRhControl("ID_FIXIT"));
    EXPECT_FALSE(q.HasRhControl("ID_BACK"));
    EXPECT_TRUE(q.HasWindow("ID_FORMWND"));
    EXPECT_FALSE(q.HasWindow("ID_HELPWND"));
    EXPECT_TRUE(q.HasLhImage("IDB_YELLOWALERT"));
    // These checks are plain substring tests, so "ALERT" matches IDB_YELLOWALERT.
    EXPECT_TRUE(q.HasLhImage("ALERT"));
    EXPECT_FALSE(q.HasLhImage("IDB_REDALERT"));
    // Expert help is present exactly when its list holds an item.
    EXPECT_FALSE(q.HasExpertHelp());
    q.expertHelpIds = {"X"};
    EXPECT_TRUE(q.HasExpertHelp());
}

}  // namespace
}  // namespace tolvar::test
