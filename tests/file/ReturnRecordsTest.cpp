// The pieces the return's records are read with: word splitting, the history records' framing
// under damage, and the product profile.

#include <gtest/gtest.h>

#include "file/HistoryRecords.h"
#include "file/ReturnRecords.h"
#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

// Each row gives a text, a word number counted from 1, a separator and the expected word.
TEST(ReturnRecords, ExtractWordSplitsQuotedRunsAndKeys) {
    const struct {
        const char* text;
        int n;
        char separator;
        const char* word;
    } cases[] = {
        {"2003 Tolvar FINAL 1.0", 1, ' ', "2003"},
        {"2003 Tolvar FINAL 1.0", 3, ' ', "FINAL"},
        {"2003 Tolvar FINAL 1.0", 5, ' ', ""},
        {"  2003.1   1.0  ACTIVE", 3, ' ', "ACTIVE"},
        {"\"Tolvar Deluxe\" FINAL", 1, ' ', "Tolvar Deluxe"},
        {"a\"b c\"d e", 2, ' ', "e"},
        {"FORMDATA_FEDERAL_USW2_3", 3, '_', "USW2"},
        {"A__B", 2, '_', ""},
        {"A__B", 3, '_', "B"},
        {"A_B", 3, '_', ""},
        {"A_", 2, '_', ""},
        {"\"A_B\"_C", 1, '_', "A_B"},
        {"", 1, ' ', ""},
        {"word", 0, ' ', ""},
    };
    // The rows show these rules. Runs of spaces count as one break, but two "_" in a row leave an
    // empty word between them ("A__B": word 2 is empty, word 3 is "B"). A quoted run is one word
    // with its quotes removed. A number of 0, or one past the last word, gives "".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.n));
        EXPECT_EQ(ExtractWord(c.text, c.n, c.separator), c.word);
    }
    // Form names may hold "_": the copy number is after the last one.
    EXPECT_EQ(FormOfCopyKey("FORMDATA_FEDERAL_US_W2_12", "FEDERAL"), "US_W2");
    // The module name must match as a whole word: FEDERALX is not FEDERAL.
    EXPECT_EQ(FormOfCopyKey("FORMDATA_FEDERALX_USW2_1", "FEDERAL"), "");
    // Only FORMDATA keys name a copy, so a FORMMAP key gives no form.
    EXPECT_EQ(FormOfCopyKey("FORMMAP_FEDERAL_USW2", "FEDERAL"), "");
}

TEST(ReturnRecords, HistoryRecordsCutShortAnywhereAreRefusedWhole) {
    SavedQuestion q;
    q.script = "IV_USInterview";
    q.name = "Step1";
    q.setFields = {"USF1040.PECTP,CURRENTCOPY,1"};
    q.conditions = {"TRUE Step2"};
    const std::vector<uint8_t> questions = EncodeQuestionHistory({q, q});
    NavigationEntry question{.kind = NavigationEntry::kQuestion, .caption = "Step 1", .module = "FEDERAL"};
    NavigationEntry copy{.kind = NavigationEntry::kFormCopy, .caption = "W-2", .module = "FEDERAL", .viewPos = 3};
    const std::vector<uint8_t> steps = EncodeNavigationList({question, copy});

    // Both full encodings decode to two items, so every refusal below comes from the cut alone.
    ASSERT_EQ(DecodeQuestionHistory(questions)->size(), 2u);
    ASSERT_EQ(DecodeNavigationList(steps)->size(), 2u);
    // Every shorter prefix, including the empty one, must be refused as a whole rather than
    // decoded into fewer items.
    for (size_t size = 0; size < questions.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> cut(questions.begin(), questions.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(DecodeQuestionHistory(cut));
    }
    for (size_t size = 0; size < steps.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> cut(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(DecodeNavigationList(cut));
    }
    // A kind without a layout cannot be stepped over.
    std::vector<uint8_t> unknown = steps;
    // Byte 0 is set to 8. The comment above treats it as the first entry's kind, one the decoder
    // has no layout for. Since the entry's length can't be known, the whole list is refused.
    unknown[0] = 8;
    EXPECT_FALSE(DecodeNavigationList(unknown));
    // Nothing to keep writes nothing.
    EXPECT_TRUE(EncodeQuestionHistory({}).empty());
    // An entry of kind 16 encodes to nothing, so the list writes no bytes.
    EXPECT_TRUE(EncodeNavigationList({NavigationEntry{.kind = 16}}).empty());
}

TEST(ReturnRecords, SavedHistoryIsTheFirstAndMostRecentQuestionsWithoutAuditOrGlue) {
    // Ten questions: 3 comes from an audit script and 6 is a glue question.
    MemHistoryStore store;
    // Of the ten questions, index 3 comes from an audit script and index 6 is a glue question,
    // which leaves eight that can be saved: 0, 1, 2, 4, 5, 7, 8 and 9.
    for (int i = 0; i < 10; ++i) {
        SavedQuestion q;
        q.script = i == 3 ? "AD_USChecks" : "IV_USInterview";
        q.name = i == 6 ? "Q6-AUDIT-GLUE" : "Q" + std::to_string(i);
        q.setFields = {"USF1040.PECTP,CURRENTCOPY," + std::to_string(i)};
        q.conditions = {"TRUE Q" + std::to_string(i + 1)};
        q.treeNode = i;
        store.Questions().push_back(q);
    }
    // The first question that can be saved is always kept, and the rest of the limit goes to the
    // most recent ones. With 4, that is 0, then 7, 8 and 9. With 0 or 1, only question 0 is kept.
    // With 8 or more, all eight are kept.
    const struct {
        int maxHistory;
        std::vector<int> kept;
    } cases[] = {
        {0, {0}}, {1, {0}}, {2, {0, 9}}, {4, {0, 7, 8, 9}}, {8, {0, 1, 2, 4, 5, 7, 8, 9}}, {50, {0, 1, 2, 4, 5, 7, 8, 9}},
    };
    // One buffer is reused across cases, so EncodeSavedHistory must replace its contents; if it
    // appended, the second case would fail.
    std::vector<uint8_t> saved;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxHistory);
        std::vector<SavedQuestion> kept;
        for (int i : c.kept) kept.push_back(store.Questions()[static_cast<size_t>(i)]);
        EncodeSavedHistory(store, c.maxHistory, saved);
        // The bytes are compared with a plain encoding of the expected list, so the questions kept
        // must stay in their original order.
        EXPECT_EQ(saved, EncodeQuestionHistory(kept));
    }
    // Nothing but audit and glue questions: nothing to write.
    store.Questions() = {store.Questions()[3], store.Questions()[6]};
    // The buffer still holds the last case's bytes, so an empty result shows the call cleared it.
    EncodeSavedHistory(store, 200, saved);
    EXPECT_TRUE(saved.empty());
}

TEST(ReturnRecords, ProfileValuesAreFoundBySectionAndKeyInAnyCase) {
    TempDir dir;
    const std::string path = dir.File("Tolvar03.ini");
    // The profile has 1040 under another section, a lower-case section name, CRLF line ends, a
    // line starting with ";" and spaces around "=".
    WriteText(path, "[Tolvar03]\n1040=wrong section\n\n[versioninfo]\r\n ; a note\n1040 = 2003.1.7\r\nCA1040=2003.2\n");
    // The value is found although the section's case differs and the line has spaces around "=",
    // which are not kept.
    EXPECT_EQ(ReadProfileString(path, "VersionInfo", "1040", "0.0"), "2003.1.7");
    EXPECT_EQ(ReadProfileString(path, "VersionInfo", "ca1040", "0.0"), "2003.2");
    // A key that is absent, or a profile file that is missing, gives the default value.
    EXPECT_EQ(ReadProfileString(path, "VersionInfo", "NY1040", "0.0"), "0.0");
    EXPECT_EQ(ReadProfileString(dir.File("missing.ini"), "VersionInfo", "1040", "0.0"), "0.0");
}

}  // namespace
}  // namespace tolvar::test
