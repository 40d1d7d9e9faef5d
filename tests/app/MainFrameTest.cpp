// The main frame's rules: placement on the screen, the auto-save timer and its one-time
// question, and whether the program may close.

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "AppFixture.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;

TEST(FramePlacementTest, MaximisedOnlyBelow801By601) {
    struct Case {
        int width, height;
        bool maximised;
    } cases[] = {{800, 600, true}, {1024, 768, false}, {801, 601, false}, {800, 1024, true}, {1280, 600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(CMainFrame::StartsMaximized({c.width, c.height, 96}), c.maximised);
    }
}

TEST(FramePlacementTest, DefaultRectangleAndMinimumSize) {
    struct Case {
        ScreenInfo screen;
        FrameRect rect;
    } cases[] = {
        {{1024, 768, 96}, {164, 0, 860, 768}},   // 6 * 96 + 120 = 696 wide, centred
        {{1920, 1050, 120}, {540, 0, 1380, 1050}},  // 840 wide
        {{640, 480, 96}, {0, 0, 640, 480}},       // never wider than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.fullWidth) + " at " + std::to_string(c.screen.logicalDpiX) + " dpi");
        EXPECT_EQ(CMainFrame::DefaultRect(c.screen), c.rect);
        EXPECT_EQ(CMainFrame::MinTrackSize(c.screen),
                  (FrameSize{c.rect.Width(), std::min(c.screen.fullHeight, CMainFrame::kMinFrameHeight)}));
    }
}

TEST(FramePlacementTest, SavedRectangleReplacesTheDefaultIsEnlargedToTheMinimumAndFitsTheScreen) {
    const ScreenInfo screen{1024, 768, 96};
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> saved;
        FrameRect expected;
    } cases[] = {
        {"none saved", {}, {164, 0, 860, 768}},
        {"large enough", {{"LPOS", 10}, {"TPOS", 0}, {"RPOS", 900}, {"BPOS", 700}}, {10, 0, 900, 700}},
        {"800 by 600", {{"LPOS", 10}, {"TPOS", 10}, {"RPOS", 810}, {"BPOS", 610}}, {10, 10, 810, 610}},
        {"too small", {{"LPOS", 50}, {"TPOS", 20}, {"RPOS", 350}, {"BPOS", 220}}, {50, 20, 746, 560}},
        {"taller than the screen", {{"LPOS", 10}, {"TPOS", 0}, {"RPOS", 900}, {"BPOS", 900}}, {10, 0, 900, 768}},
        {"above and left of the screen", {{"LPOS", -40}, {"TPOS", -30}, {"RPOS", 760}, {"BPOS", 670}}, {0, 0, 800, 700}},
        {"below the screen", {{"LPOS", 300}, {"TPOS", 500}, {"RPOS", 1100}, {"BPOS", 1100}}, {224, 168, 1024, 768}},
        {"one value missing", {{"LPOS", 10}, {"TPOS", 0}, {"RPOS", 900}}, {164, 0, 860, 768}},
        {"not a rectangle", {{"LPOS", 500}, {"TPOS", 0}, {"RPOS", 100}, {"BPOS", 800}}, {164, 0, 860, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemSettings settings;
        for (const auto& [key, value] : c.saved) settings.WriteInt("WINCOORDS", key, value);
        AppSettings appSettings(settings);
        ScriptedUi ui;
        CommandRouter router(ui);
        CMainFrame frame(appSettings, ui, router);
        EXPECT_EQ(frame.InitialRect(screen), c.expected);
    }
}

class AutoSaveTest : public AppTest {
protected:
    void StartFrame(bool asked, bool autoSave = true) {
        settings_.WriteInt("DATA", "AUTOSAVEDLG", asked ? 1 : 0);
        settings_.WriteInt("DATA", "AUTOSAVE", autoSave ? 1 : 0);
        ASSERT_TRUE(Start());
        Frame().OnCreate();
        ASSERT_EQ(host_.starts, std::vector<int>{180000});
        host_.starts.clear();
    }
};

TEST_F(AutoSaveTest, QuestionWaitsForTheActiveFrameRetryingEveryTenSeconds) {
    StartFrame(false);
    host_.active = false;
    Frame().OnAutoSaveTick();
    Frame().OnAutoSaveTick();
    host_.active = true;
    host_.minimized = true;
    Frame().OnAutoSaveTick();
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_EQ(host_.starts, (std::vector<int>{10000, 10000, 10000}));

    host_.minimized = false;
    host_.starts.clear();
    ui_.QueueAnswer(MsgAnswer::Yes);
    Frame().OnAutoSaveTick();
    Frame().OnAutoSaveTick();
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{CMainFrame::kAutoSaveQuestion});
    EXPECT_EQ(host_.stops, 1);
    EXPECT_EQ(host_.starts, std::vector<int>{180000});
    EXPECT_EQ(settings_.GetInt("DATA", "AUTOSAVEDLG", 0), 1);
    EXPECT_EQ(settings_.GetInt("DATA", "AUTOSAVE", 0), 1);
}

TEST_F(AutoSaveTest, QuestionAnsweredNoTurnsAutoSaveOff) {
    StartFrame(false);
    Doc().SetModified(true);
    ui_.QueueAnswer(MsgAnswer::No);
    Frame().OnAutoSaveTick();
    Frame().OnAutoSaveTick();
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{CMainFrame::kAutoSaveQuestion});
    EXPECT_EQ(settings_.GetInt("DATA", "AUTOSAVE", 1), 0);
    EXPECT_EQ(settings_.GetInt("DATA", "AUTOSAVEDLG", 0), 1);
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(AutoSaveTest, NoQuestionWhileAutoSaveIsOff) {
    StartFrame(false, false);
    Doc().SetModified(true);
    Frame().OnAutoSaveTick();
    EXPECT_TRUE(ui_.Records().empty());
    EXPECT_TRUE(host_.starts.empty());
    EXPECT_EQ(settings_.GetInt("DATA", "AUTOSAVEDLG", 0), 0);
}

TEST_F(AutoSaveTest, UntitledReturnIsExplainedThenSavedAs) {
    StartFrame(true);
    Doc().SetModified(true);
    const std::string target = data_.File("mine.ta3");
    ui_.QueueAnswer(MsgAnswer::Ok);
    ui_.QueueReply(target);
    Frame().OnAutoSaveTick();

    ASSERT_EQ(ui_.Records().size(), 2u);
    EXPECT_EQ(ui_.Records()[0].kind, ScriptedUi::Kind::Message);
    EXPECT_EQ(ui_.Records()[0].text,
              "AutoSave is turned on.\n\nHowever, the currently open return has not been given a filename. In the "
              "following dialog that appears, please specify a filename for the currently open return.\n\nNote: If "
              "you do not wish to use AutoSave, this feature can be turned off by selecting the Preferences menu.");
    EXPECT_EQ(ui_.Records()[1].kind, ScriptedUi::Kind::SaveFile);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(Doc().GetTitle(), "mine.ta3");
    EXPECT_FALSE(Doc().IsModified());
}

// The question and the untitled return's name never pop up into the user's typing: a "y" typed
// into a name would answer them. They wait for a pause, and a cancelled name is not asked again.
TEST_F(AutoSaveTest, AskingWaitsForAPauseInTheTypingAndACancelledNameIsNotAskedAgain) {
    StartFrame(false);
    struct Row {
        const char* what;
        int idle;
        bool entryOpen;
    } busy[] = {{"typing", 500, false}, {"a field holds unsaved text", 60000, true}};
    for (const Row& row : busy) {
        SCOPED_TRACE(row.what);
        host_.idle = row.idle;
        host_.entryOpen = row.entryOpen;
        host_.starts.clear();
        Frame().OnAutoSaveTick();
        EXPECT_TRUE(ui_.Records().empty());
        EXPECT_EQ(host_.starts, std::vector<int>{CMainFrame::kAutoSaveQuietMs});
    }
    host_.idle = 60000;
    host_.entryOpen = false;
    Doc().SetModified(true);
    ui_.QueueAnswer(MsgAnswer::Yes);  // the question
    ui_.QueueAnswer(MsgAnswer::Ok);   // the untitled return's message; Save As is cancelled
    Frame().OnAutoSaveTick();
    ASSERT_EQ(ui_.Records().size(), 3u);
    EXPECT_EQ(ui_.Records()[2].kind, ScriptedUi::Kind::SaveFile);
    EXPECT_TRUE(Frame().UntitledSaveDeclined());

    Frame().OnAutoSaveTick();
    EXPECT_EQ(ui_.Records().size(), 3u);
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(AutoSaveTest, NamedReturnIsSavedOnlyWhenModified) {
    StartFrame(true);
    const std::string path = data_.File("named.ta3");
    ASSERT_TRUE(Doc().DoSave(path, true));
    const auto written = fs::last_write_time(path);
    fs::last_write_time(path, written - std::chrono::hours(1));

    Frame().OnAutoSaveTick();  // unchanged: left alone
    EXPECT_EQ(fs::last_write_time(path), written - std::chrono::hours(1));

    Doc().SetModified(true);
    Frame().OnAutoSaveTick();
    EXPECT_TRUE(ui_.Records().empty());
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_NE(fs::last_write_time(path), written - std::chrono::hours(1));
}

TEST_F(AutoSaveTest, AutoSaveOffLeavesAModifiedReturnAlone) {
    StartFrame(true, false);
    Doc().SetModified(true);
    Frame().OnAutoSaveTick();
    EXPECT_TRUE(ui_.Records().empty());
    EXPECT_TRUE(Doc().IsModified());
}

// A Ui whose message box lets the timer tick again, as a nested event loop would.
class TickingUi : public ScriptedUi {
public:
    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                         int defaultButton) override {
        // Once: a frame without its guard would otherwise recurse without end.
        if (frame && !nested) {
            nested = true;
            frame->OnAutoSaveTick();
            nested = false;
        }
        return ScriptedUi::MessageBox(text, caption, buttons, icon, defaultButton);
    }
    CMainFrame* frame = nullptr;
    bool nested = false;
};

TEST(AutoSaveGuardTest, TickFromInsideTheQuestionOrACommandDoesNothing) {
    MemSettings settings;
    AppSettings appSettings(settings);
    TickingUi ui;
    CommandRouter router(ui);
    CMainFrame frame(appSettings, ui, router);
    ModuleSet modules;
    CTaxDoc doc(modules, ui, settings, {});
    FakeFrameHost host;
    frame.SetHost(&host);
    frame.SetDocument(&doc);
    frame.OnCreate();
    ui.frame = &frame;

    frame.OnAutoSaveTick();
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{CMainFrame::kAutoSaveQuestion});

    // The user's Save, whose dialog lets the timer tick: the tick must not save again.
    int saves = 0;
    router.Register(cmd::kFileSave, {[&] {
                                         ++saves;
                                         if (saves == 1) frame.OnAutoSaveTick();
                                     },
                                     {},
                                     {}});
    doc.SetPathName("/nowhere/named.ta3", false);
    doc.SetModified(true);
    router.Execute(cmd::kFileSave);
    EXPECT_EQ(saves, 1);
    frame.OnAutoSaveTick();  // outside any command it does save
    EXPECT_EQ(saves, 2);

    // No document: nothing to save.
    frame.SetDocument(nullptr);
    frame.OnAutoSaveTick();
    EXPECT_EQ(saves, 2);
}

// A view that refuses to close, or lets it.
class FakeView : public FrameView {
public:
    bool QueryClose(bool userClose) override {
        asked.push_back(userClose);
        return allow;
    }
    bool allow = true;
    std::vector<bool> asked;
};

class CloseTest : public AppTest {
protected:
    FakeView view;
};

TEST_F(CloseTest, AsksTheViewAndSavesTheRectangleWhenShownNormally) {
    ASSERT_TRUE(Start());
    Frame().SetView(&view);
    struct Case {
        const char* what;
        bool allow, visible, minimized, sessionEnding;
        bool closes, saved;
    } cases[] = {
        {"shown normally", true, true, false, false, true, true},
        {"minimised", true, true, true, false, true, false},
        {"hidden", true, false, false, false, true, false},
        {"view refuses", false, true, false, false, false, false},
        {"session ending", true, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* key : {"LPOS", "TPOS", "RPOS", "BPOS"}) settings_.Delete("WINCOORDS", key);
        view.allow = c.allow;
        view.asked.clear();
        host_.visible = c.visible;
        host_.minimized = c.minimized;
        EXPECT_EQ(Frame().QueryClose(c.sessionEnding), c.closes);
        EXPECT_EQ(view.asked, std::vector<bool>{!c.sessionEnding});
        EXPECT_EQ(app_->GetSettings().WinCoords().has_value(), c.saved);
        if (c.saved) {
            EXPECT_EQ(*app_->GetSettings().WinCoords(), host_.rect);
        }
    }
}

TEST_F(AppTest, CloseOfAModifiedReturnAsksToSaveItFirst) {
    ASSERT_TRUE(Start());
    Doc().SetModified(true);
    ui_.QueueAnswer(MsgAnswer::Cancel);
    EXPECT_FALSE(Frame().QueryClose(false));
    EXPECT_FALSE(app_->GetSettings().WinCoords().has_value());
    ui_.QueueAnswer(MsgAnswer::No);
    EXPECT_TRUE(Frame().QueryClose(false));
    EXPECT_EQ(ui_.Messages(), (std::vector<std::string>{"Save changes to Untitled?", "Save changes to Untitled?"}));
}

}  // namespace
}  // namespace tolvar::test
