// Start-up in order: the product profile, Auto-Backup, the tax modules, the first return, the
// one-time update question; and what each failure leaves behind.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "AppFixture.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

TEST_F(AppTest, StartsWithANewUntitledReturnAndWritesTheProductProfile) {
    settings_.WriteInt("DATA", "MAXHISTORY", 0);
    CommandLine commandLine;
    commandLine.programDir = ProgramDir().string() + "/";  // a trailing separator is dropped
    ASSERT_TRUE(Start(commandLine));

    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_EQ(profile_.GetString("Tolvar03", "1040Prep", ""), "0");
    EXPECT_EQ(profile_.GetString("Tolvar03", "Maindir", ""), WithoutTrailingSlash(ProgramDir().string()));
    EXPECT_EQ(profile_.GetString("Tolvar03", "Final", ""), "1");
    EXPECT_TRUE(fs::is_directory(data_.Path() / "Auto-Backup"));
    EXPECT_GE(app_->Modules().GetModuleCount(), 1);
    EXPECT_TRUE(Doc().IsUntitled());
    EXPECT_EQ(Frame().WindowTitle(), "Tolvar 2003 - Untitled");
    EXPECT_EQ(settings_.GetInt("DATA", "MAXHISTORY", -1), 200);
    EXPECT_EQ(app_->GetSettings().MaxHistory(), 200);
}

TEST_F(AppTest, AutoBackupThatCannotBeMadeStopsBeforeTheModules) {
    // A file where the folder should be: not "an existing directory".
    WriteText(data_.File("Auto-Backup"), "in the way");
    EXPECT_FALSE(Start());

    ASSERT_EQ(ui_.Records().size(), 1u);
    EXPECT_EQ(ui_.Records()[0].text, "Unable to create Auto-Backup directory.\nPlease verify you have room on your drive.");
    EXPECT_EQ(ui_.Records()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(app_->Modules().GetModuleCount(), 0);
    EXPECT_EQ(profile_.GetString("Tolvar03", "Final", ""), "1");  // written before
}

TEST_F(AppTest, AnExistingAutoBackupFolderIsFine) {
    fs::create_directories(data_.Path() / "Auto-Backup");
    EXPECT_TRUE(Start());
    EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(AppTest, MissingTaxModulesStopWithTheStopIcon) {
    TempDir emptyProgramDir;
    CommandLine commandLine;
    commandLine.programDir = emptyProgramDir.Path().string();
    EXPECT_FALSE(Start(commandLine));

    ASSERT_EQ(ui_.Records().size(), 1u);
    EXPECT_EQ(ui_.Records()[0].text,
              "Unable to open tax module files.\n\nPlease reinstall the program and all state modules.");
    EXPECT_EQ(ui_.Records()[0].icon, MsgIcon::Stop);
    EXPECT_TRUE(fs::is_directory(data_.Path() / "Auto-Backup"));  // made before
    EXPECT_EQ(Doc().GetPathName(), "");                          // no return was opened
    EXPECT_EQ(profile_.GetString("Tolvar03", "Maindir", ""), WithoutTrailingSlash(emptyProgramDir.Path().string()));
}

TEST_F(AppTest, DataDirOfTheCommandLineHoldsAutoBackupAndTheUntitledReturn) {
    TempDir other;
    CommandLine commandLine;
    commandLine.dataDir = (other.Path() / "new" / "folder").string();
    ASSERT_TRUE(Start(commandLine));
    EXPECT_TRUE(fs::is_directory(other.Path() / "new" / "folder" / "Auto-Backup"));
    EXPECT_EQ(fs::path(Doc().GetPathName()).parent_path(), other.Path() / "new" / "folder");
    EXPECT_FALSE(fs::exists(data_.Path() / "Auto-Backup"));
}

TEST_F(AppTest, WhichReturnOpensFirst) {
    const std::string named = SavedReturn("named.ta3");
    const std::string last = SavedReturn("last.ta3");
    const std::string missing = data_.File("missing.ta3");
    struct Case {
        const char* what;
        std::string commandLine;
        std::string lastFileOpened;
        std::string expectedTitle;
    } cases[] = {
        {"command line wins over the last file", named, last, "named.ta3"},
        {"the last file when none is named", "", last, "last.ta3"},
        {"new untitled when the named file is missing", missing, last, "Untitled"},
        {"new untitled when the last file is missing", "", missing, "Untitled"},
        {"new untitled when there is no last file", "", "", "Untitled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        if (!c.lastFileOpened.empty()) settings_.WriteString("DATA", "LAST FILE OPENED", c.lastFileOpened);
        CommandLine commandLine;
        commandLine.returnPath = c.commandLine;
        ASSERT_TRUE(Start(commandLine));
        EXPECT_EQ(Doc().GetTitle(), c.expectedTitle);
        EXPECT_EQ(Frame().WindowTitle(), "Tolvar 2003 - " + c.expectedTitle);
    }
}

TEST_F(AppTest, UpdateQuestionIsAskedOnceAndNeverOverANamedReturn) {
    const std::string named = SavedReturn("named.ta3");
    struct Case {
        const char* what;
        int pending;
        std::string commandLine;
        bool asked;
    } cases[] = {
        {"pending, nothing named", 1, "", true},
        {"pending, a return named", 1, named, false},
        {"not pending", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        settings_.WriteInt("DATA", "DW_ISCDVERSION", c.pending);
        CommandLine commandLine;
        commandLine.returnPath = c.commandLine;
        ASSERT_TRUE(Start(commandLine));
        ui_.QueueAnswer(MsgAnswer::No);
        app_->OnFrameShown();
        app_->OnFrameShown();
        auto messages = ui_.Messages();
        EXPECT_EQ(messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(messages[0], CTaxApp::kUpdateQuestion);
            EXPECT_EQ(settings_.GetInt("DATA", "DW_ISCDVERSION", -1), 0);
        }
    }
}

TEST_F(AppTest, UpdateQuestionAnsweredYesRunsTheUpdateCommand) {
    settings_.WriteInt("DATA", "DW_ISCDVERSION", 1);
    ASSERT_TRUE(Start());
    ui_.QueueAnswer(MsgAnswer::Yes);
    app_->OnFrameShown();
    auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // Program updates come with the online pages.
    EXPECT_EQ(messages[1], CommandRouter::NotYetMessage(cmd::kOnlineUpdates));
    EXPECT_EQ(settings_.GetInt("DATA", "DW_ISCDVERSION", -1), 0);
}

TEST(CommandLineTest, Arguments) {
    struct Case {
        std::vector<std::string> args;
        std::string returnPath, dataDir, programDir, screenshot;
        bool help;
        bool error;
    } cases[] = {
        {{}, "", "", "", "", false, false},
        {{"r.ta3"}, "r.ta3", "", "", "", false, false},
        {{"--data-dir", "/d", "r.ta3"}, "r.ta3", "/d", "", "", false, false},
        {{"r.ta3", "--program-dir=/p", "--data-dir=/d"}, "r.ta3", "/d", "/p", "", false, false},
        {{"--screenshot", "/tmp/s.png"}, "", "", "", "/tmp/s.png", false, false},
        {{"--", "-odd name.ta3"}, "-odd name.ta3", "", "", "", false, false},
        {{"--help"}, "", "", "", "", true, false},
        {{"--data-dir"}, "", "", "", "", false, true},
        {{"--data-dir="}, "", "", "", "", false, true},
        {{"--bogus"}, "", "", "", "", false, true},
        {{"a.ta3", "b.ta3"}, "a.ta3", "", "", "", false, true},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.returnPath, c.returnPath);
        EXPECT_EQ(parsed.dataDir, c.dataDir);
        EXPECT_EQ(parsed.programDir, c.programDir);
        EXPECT_EQ(parsed.screenshotPath, c.screenshot);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(!parsed.error.empty(), c.error) << parsed.error;
    }
}

TEST(CommandLineTest, DisplayAvailable) {
    EXPECT_FALSE(DisplayAvailable(nullptr, nullptr, nullptr));
    EXPECT_FALSE(DisplayAvailable("", "", ""));
    EXPECT_TRUE(DisplayAvailable(":0", nullptr, nullptr));
    EXPECT_TRUE(DisplayAvailable(nullptr, "wayland-0", nullptr));
    EXPECT_TRUE(DisplayAvailable(nullptr, nullptr, "offscreen"));
}

}  // namespace
}  // namespace tolvar::test
