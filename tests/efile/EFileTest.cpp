// The e-file's coders against the plain published ones, and e-files made from real returns:
// their name, the records filing stamps into the return, what the e-file holds, and the
// filing step's commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "../../bench/ReferenceCoder.h"
#include "efile/EFile.h"
#include "efile/EFileCoder.h"
#include "file/DataFile.h"
#include "file/ReturnFixture.h"
#include "platform/Clock.h"
#include "platform/HostInfo.h"
#include "platform/Text.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Random(size_t size, uint32_t seed, int alphabet) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random() % static_cast<uint32_t>(alphabet));
    return out;
}

// Inputs that reach the coder's corners: nothing, one byte, a match at the window's wrap, runs
// longer than the look-ahead, text, noise.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Inputs() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"zeros (match the zero window)", std::vector<uint8_t>(100, 0)},
        {"long run", std::vector<uint8_t>(300000, 'a')},
        {"text", Bytes("Form 1040 U.S. Individual Income Tax Return 2003, Form 1040 U.S. Individual")},
        {"few symbols", Random(70000, 7, 3)},
        {"noise", Random(50000, 11, 256)},
    };
    std::vector<uint8_t> pattern;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "FORMDATA_FEDERAL_USDW2_" + std::to_string(i % 37) + " wages " + std::to_string(i * 13);
        pattern.insert(pattern.end(), line.begin(), line.end());
    }
    inputs.push_back({"repetitive records", pattern});
    return inputs;
}

TEST(EFileCoder, MatchesThePublishedCodersAndRoundTrips) {
    for (const auto& [name, input] : Inputs()) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> packed = LzssCompress(input);
        EXPECT_EQ(packed, reference::Lzss().Compress(input));
        std::vector<uint8_t> back;
        EXPECT_EQ(LzssExpand(packed, back, input.size() + 1), LzssResult::Ok);
        EXPECT_EQ(back, input);

        std::vector<uint8_t> enciphered = packed;
        Pc1Cipher("tolvar2003").Encrypt(enciphered);
        std::vector<uint8_t> expected = packed;
        reference::Pc1("tolvar2003").Encrypt(expected);
        EXPECT_EQ(enciphered, expected);

        std::string error;
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(DecodeEFile(EncodeEFile(input, "tolvar2003"), "tolvar2003", decoded, error)) << error;
        EXPECT_EQ(decoded, input);
    }
    // Nothing in is the end code alone: bit 0 and twelve zero bits, the last byte filled out.
    EXPECT_EQ(LzssCompress({}), (std::vector<uint8_t>{0x00, 0x00}));
    // A long run costs 17 bits per 17 bytes.
    EXPECT_LT(LzssCompress(std::vector<uint8_t>(300000, 'a')).size(), 300000u / 7);
}

TEST(EFileCoder, DamagedOrForeignInputIsAnErrorNotACrash) {
    const std::vector<uint8_t> input = Inputs().back().second;
    const std::vector<uint8_t> efile = EncodeEFile(input, "tolvar2003");
    std::string error;
    std::vector<uint8_t> out;

    std::vector<uint8_t> cut(efile.begin(), efile.begin() + static_cast<long>(efile.size() / 2));
    EXPECT_FALSE(DecodeEFile(cut, "tolvar2003", out, error));
    EXPECT_NE(error.find("ends before"), std::string::npos);
    EXPECT_TRUE(out.empty());

    // Another key reads noise: it ends, or it grows past the bound, but it never runs away.
    std::vector<uint8_t> bounded;
    const bool decoded = DecodeEFile(efile, "otherkey00", bounded, error, input.size() * 2);
    EXPECT_TRUE(!decoded || bounded != input);
    EXPECT_LE(bounded.size(), input.size() * 2);

    // All ones: literals without end.
    std::vector<uint8_t> expanded;
    EXPECT_EQ(LzssExpand(std::vector<uint8_t>(1000, 0xFF), expanded, 1 << 20), LzssResult::Truncated);
    // Matches of 17 bytes as far as the bound allows.
    expanded.clear();
    EXPECT_EQ(LzssExpand(std::vector<uint8_t>(100000, 0x0F), expanded, 5000), LzssResult::TooLong);
    EXPECT_LE(expanded.size(), 5000u);
}

class EFileCreationTest : public test::ReturnDocTest {
protected:
    EFileCreationTest() : clock_(LocalDateTime{2004, 2, 9, 15, 7, 0}), host_("maple", "192.0.2.15") {}

    CEFile MakeEFile() {
        EFileServices services;
        services.modules = &modules_;
        services.doc = doc_.get();
        services.settings = &settings_;
        services.ui = &ui_;
        services.paths = AppPaths(test::ReturnProgramDir(), data_.Path());
        services.host = &host_;
        services.clock = &clock_;
        return CEFile(std::move(services));
    }

    // A saved return with an interview history, and the e-file worksheet's federal box set.
    void ReturnWithHistory() {
        FillReturn();
        test::FieldAt(Federal(), "USWEFWksht", 1, "FEDONLY")->SetChecked(1);
        history_.RestoreQuestions({test::Question("IV_USInterview", "Names"), test::Question("IV_USInterview", "W2")});
        NavigationEntry entry;
        entry.caption = "Names";
        entry.module = "FEDERAL";
        history_.RestoreNavigationList({entry});
        SaveAs(File("Ada.ta3"));
        ui_.Clear();
    }

    void SetSsn(const std::string& ssn) {
        EXPECT_TRUE(test::FieldAt(Federal(), "USF1040", 1, "SSN")->SetText(ssn));
        Federal()->RecalculateAll();
    }

    FixedClock clock_;
    FixedHostInfo host_;
};

TEST_F(EFileCreationTest, NameFromTheDashedSsnAndTheStateSuffix) {
    ModulesReady();
    SetSsn("123456789");
    EXPECT_EQ(Federal()->GetNamedText("TPSSN"), "123-45-6789");
    EXPECT_EQ(MakeEFile().EFileName(), "12345678.9ef");

    // A state filed alone names its suffix; without "StateEFOnly" the worksheet is not read.
    struct Row {
        const char* field;
        const char* suffix;
    };
    const Row rows[] = {{"SOny", "ny"}, {"Onlyca", "ca"}, {"Onlyalp", "ap"}, {"Onlyararp", "ap"}, {"SOazX", "ax"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        Field* box = test::FieldAt(Federal(), "USWEFWksht", 1, ToUpper1252(row.field));
        ASSERT_NE(box, nullptr);
        box->SetChecked(1);
        test::FieldAt(Federal(), "USWEFWksht", 1, "STATEEFONLY")->SetChecked(0);
        EXPECT_EQ(MakeEFile().EFileName(), "12345678.9ef");
        test::FieldAt(Federal(), "USWEFWksht", 1, "STATEEFONLY")->SetChecked(1);
        EXPECT_EQ(MakeEFile().EFileName(), std::string("12345678.9") + row.suffix);
        box->SetChecked(0);
    }
    SetSsn("");
    EXPECT_EQ(MakeEFile().EFileName(), "");
}

// The e-file reads back into the saved return without its two history records, byte for
// byte; the return keeps the records filing stamped into it; no work file is left.
TEST_F(EFileCreationTest, EFileHoldsTheReturnWithoutItsHistory) {
    ReturnWithHistory();
    {
        CDataFile saved;
        ASSERT_EQ(saved.Open(File("Ada.ta3")), CDataFile::kOpened);
        ASSERT_TRUE(saved.HasRecord(CEFile::kHistoryPointers));
        ASSERT_TRUE(saved.HasRecord(CEFile::kHistory));
    }
    CEFile efile = MakeEFile();
    ASSERT_TRUE(efile.RecordIPAddress());
    std::string path;
    std::string error;
    ASSERT_TRUE(efile.Create(path, &error)) << error;
    EXPECT_EQ(path, (data_.Path() / "EFiles" / "12345678.9ef").string());
    EXPECT_EQ(fs::directory_iterator(data_.Path() / "EFiles")->path().filename(), "12345678.9ef");
    EXPECT_EQ(std::distance(fs::directory_iterator(data_.Path() / "EFiles"), fs::directory_iterator()), 1);

    // What the e-file must hold: the saved return, history records taken out.
    const std::string expected = File("expected.ta3");
    fs::copy_file(File("Ada.ta3"), expected);
    {
        CMemDataFile copy;
        ASSERT_EQ(copy.Open(expected), CDataFile::kOpened);
        EXPECT_EQ(copy.GetRecordSize("IP_ADDRESS"), std::string("192.0.2.15").size());
        const std::string stamp = "02/09/2004 03:07 PM";
        EXPECT_EQ(copy.GetRecordSize("MODEFILE_FEDERAL"), stamp.size() + 1);
        EXPECT_FALSE(copy.HasRecord("MODEFILE_ZZ"));
        copy.DeleteRecord(CEFile::kHistoryPointers);
        copy.DeleteRecord(CEFile::kHistory);
        ASSERT_EQ(copy.Save(), 1);
    }
    const std::string opened = File("opened.ta3");
    ASSERT_TRUE(OpenEFile(path, "tolvar2003", opened, error)) << error;
    EXPECT_EQ(test::ReadBytes(opened), test::ReadBytes(expected));
    EXPECT_TRUE(efile.WasEFiled("FEDERAL"));
    EXPECT_FALSE(efile.WasEFiled("ZZ"));

    // The key is a setting: another key makes another file, which the default does not read.
    settings_.WriteString("Online", "EFileKey", "other12345");
    ASSERT_TRUE(efile.Create(path, &error)) << error;
    EXPECT_FALSE(OpenEFile(path, "tolvar2003", opened, error) && test::ReadBytes(opened) == test::ReadBytes(expected));
    ASSERT_TRUE(OpenEFile(path, "other12345", opened, error)) << error;

    // tvtool reads it back the same way.
    const test::ToolRun run = test::RunTool({"--set", "Online/EFileKey=other12345", "efile", "open", path,
                                             File("tool.ta3")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::ReadBytes(File("tool.ta3")), test::ReadBytes(opened));
}

TEST_F(EFileCreationTest, SendLaterCopiesToSendAndSetsTheOutcome) {
    ReturnWithHistory();
    EXPECT_TRUE(MakeEFile().SubmitLater());
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0], CEFile::kSendCopied);
    EXPECT_EQ(test::ReadBytes((data_.Path() / "SEND" / "12345678.9ef").string()),
              test::ReadBytes((data_.Path() / "EFiles" / "12345678.9ef").string()));
    EXPECT_EQ(Federal()->GetNamedInt("EFileFTPOK"), 1);

    // Alerts that were not set aside stop filing before anything is made.
    ui_.Clear();
    fs::remove_all(data_.Path() / "SEND");
    test::FieldAt(Federal(), "USWEFWksht", 1, "EFALERTED")->SetChecked(1);
    EXPECT_TRUE(MakeEFile().SubmitNow());
    EXPECT_TRUE(MakeEFile().SubmitLater());
    EXPECT_EQ(Federal()->GetNamedInt("Otherma"), 1);
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_FALSE(fs::exists(data_.Path() / "SEND"));

    // Set aside, the e-file is made; with nobody to send it, sending fails and filing goes on.
    test::FieldAt(Federal(), "USWEFWksht", 1, "EFBYPASS")->SetChecked(1);
    EXPECT_TRUE(MakeEFile().SubmitNow());
    EXPECT_EQ(Federal()->GetNamedInt("EFileFTPOK"), 0);
}

TEST_F(EFileCreationTest, CreationFailureSaysWhatToCheck) {
    ReturnWithHistory();
    // The data folder's EFiles is a file: nothing can be made there.
    test::WriteText((data_.Path() / "EFiles").string(), "in the way");
    EXPECT_FALSE(MakeEFile().SubmitLater());
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_EQ(ui_.Messages()[0], CEFile::kCreateFailed);
    EXPECT_EQ(Federal()->GetNamedInt("EFileFTPOK"), 0);
}

TEST_F(EFileCreationTest, WebUploadAddressCarriesTheEFilePath) {
    ModulesReady();
    EXPECT_EQ(MakeEFile().WebUploadAddress(),
              "https://www.harrowbrook.example/tax_redirect.asp?link=ASPUPLOAD_FINAL_03");
    SetSsn("123-45-6789");
    settings_.WriteString("Online", "ASPUpload_Final", "https://example.test/up?x=1");
    const std::string address = MakeEFile().WebUploadAddress();
    EXPECT_EQ(address.rfind("https://example.test/up?x=1&path=", 0), 0u);
    EXPECT_NE(address.find("/EFiles/12345678.9ef"), std::string::npos);
    EXPECT_EQ(address.find(' '), std::string::npos);
}

}  // namespace
}  // namespace tolvar
