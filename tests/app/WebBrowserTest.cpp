// Web pages open in the browser the user chose; command lines become arguments without a shell.

#include <gtest/gtest.h>

#include "app/WebBrowser.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

using Args = std::vector<std::string>;

TEST(WebBrowser, CommandLinesSplitIntoArguments) {
    struct Row {
        const char* line;
        Args args;
    };
    const Row rows[] = {
        {"firefox %URL", {"firefox", "%URL"}},
        {"  \"/opt/My Browser/run\"  --new-tab   %URL ", {"/opt/My Browser/run", "--new-tab", "%URL"}},
        {"a 'b c' d\\ e \"f\\\"g\"", {"a", "b c", "d e", "f\"g"}},
        {"x \"\" y", {"x", "", "y"}},
        {"", {}},
    };
    for (const Row& row : rows) {
        // The failing line is named in each failure message, so one bad row is easy to find.
        SCOPED_TRACE(row.line);
        EXPECT_EQ(SplitCommandLine(row.line), row.args);
    }
    // The address is one argument whatever it holds: no shell ever reads it.
    const std::string hostile = "http://x.example/?a=1;rm -rf ~ & $(reboot) 'q\"";
    // %URL is replaced inside its own argument. A command without %URL gets no address at all, as
    // the next line shows.
    EXPECT_EQ(OtherBrowserArguments("browser --url=%URL", hostile), (Args{"browser", "--url=" + hostile}));
    EXPECT_EQ(OtherBrowserArguments("browser --private", hostile), (Args{"browser", "--private"}));
    // In a desktop entry's Exec, %u and %U stand for the address, %i is dropped entirely, and %%
    // becomes %. A command with no field code gets the address appended at the end.
    EXPECT_EQ(DesktopEntryArguments("firefox-esr %u", hostile), (Args{"firefox-esr", hostile}));
    EXPECT_EQ(DesktopEntryArguments("chromium %U --incognito %i", hostile), (Args{"chromium", hostile, "--incognito"}));
    EXPECT_EQ(DesktopEntryArguments("links2 -g", hostile), (Args{"links2", "-g", hostile}));
    EXPECT_EQ(DesktopEntryArguments("b --x=100%%", hostile), (Args{"b", "--x=100%", hostile}));
}

// A file is kept when it lists WebBrowser in Categories or handles http in MimeType. It is dropped
// when its Exec program does not exist, when NoDisplay=true, or when it lists neither, as with
// editor.desktop.
TEST(WebBrowser, InstalledBrowsersFromDesktopEntries) {
    test::TempDir home;
    test::TempDir system;
    auto entry = [](const test::TempDir& dir, const std::string& name, const std::string& body) {
        test::WriteText(dir.File(name), "[Desktop Entry]\nType=Application\n" + body);
    };
    entry(system, "web.desktop", "Name=Web\nExec=/bin/echo web %u\nCategories=Network;WebBrowser;\n");
    entry(system, "handler.desktop", "Name=Handler\nExec=/bin/true %U\nMimeType=text/html;x-scheme-handler/http;\n");
    entry(system, "editor.desktop", "Name=Editor\nExec=/bin/true %F\nCategories=Utility;\n");
    entry(system, "gone.desktop", "Name=Gone\nExec=/no/such/browser %u\nCategories=WebBrowser;\n");
    entry(system, "hidden.desktop", "Name=Hidden\nExec=/bin/true %u\nNoDisplay=true\nCategories=WebBrowser;\n");
    // The user's own entry of the same name wins.
    entry(home, "web.desktop", "Name=My Web\nExec=/bin/echo mine %u\nCategories=WebBrowser;\n");
    // Folders are given in priority order. Home comes first, so its web.desktop replaces the
    // system one of the same file name.
    const std::vector<InstalledBrowser> found = FindInstalledBrowsers({home.Path(), system.Path()});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (InstalledBrowser{"handler.desktop", "Handler", "/bin/true %U"}));
    EXPECT_EQ(found[1], (InstalledBrowser{"web.desktop", "My Web", "/bin/echo mine %u"}));
}

// The Browser value chooses the path. 201 opens the entry named by BrowserEntry, 101 opens the
// BrowserOther command line, and any other value opens the system default as a Url call.
TEST(WebBrowser, OpensPagesInTheChosenBrowser) {
    MemSettings settings;
    RecordingShell shell;
    std::vector<InstalledBrowser> installed{{"web.desktop", "Web", "/bin/echo --tab %u"}};
    // The lambda captures installed by reference, so clearing it later changes what the next
    // OpenWebPage sees.
    CWebBrowser browser(settings, shell, nullptr, [&installed] { return installed; });
    const std::string url = "https://www.harrowbrook.example/a b";

    // Not chosen yet: the desktop's own, without a question.
    EXPECT_TRUE(browser.OpenWebPage(url));
    EXPECT_EQ(shell.Calls().back(), (RecordingShell::Call{RecordingShell::Call::Url, url, {}}));

    settings.WriteInt("Settings", "Browser", 201);
    settings.WriteString("Settings", "BrowserEntry", "web.desktop");
    EXPECT_TRUE(browser.OpenWebPage(url));
    // The program becomes the target, and only the remaining words, with %u replaced, become args.
    EXPECT_EQ(shell.Calls().back(), (RecordingShell::Call{RecordingShell::Call::Program, "/bin/echo", {"--tab", url}}));

    // A browser that has since been removed: the desktop's own again.
    installed.clear();
    EXPECT_TRUE(browser.OpenWebPage(url));
    EXPECT_EQ(shell.Calls().back().kind, RecordingShell::Call::Url);

    settings.WriteInt("Settings", "Browser", 101);
    settings.WriteString("Settings", "BrowserOther", "echo \"%URL\"");
    // The quotes around %URL are removed by splitting. The program name is then resolved through
    // PATH.
    EXPECT_TRUE(browser.OpenWebPage(url));
    ASSERT_EQ(shell.Calls().back().kind, RecordingShell::Call::Program);
    EXPECT_TRUE(shell.Calls().back().target.ends_with("/echo"));  // found in PATH
    EXPECT_EQ(shell.Calls().back().args, (Args{url}));
    settings.WriteString("Settings", "BrowserOther", "/no/such/program %URL");
    // A program that cannot be found falls back to the default rather than failing.
    EXPECT_TRUE(browser.OpenWebPage(url));
    EXPECT_EQ(shell.Calls().back().kind, RecordingShell::Call::Url);
    // Old choices of other systems mean the default.
    settings.WriteInt("Settings", "Browser", 3);
    EXPECT_TRUE(browser.OpenWebPage(url));
    EXPECT_EQ(shell.Calls().back().kind, RecordingShell::Call::Url);
}

// The options are the default, then one per installed browser in the given order, then O&ther
// last.
TEST(WebBrowser, SelectBrowserDialogRules) {
    MemSettings settings;
    CSelectBrowserDlg dialog(settings, {{"web.desktop", "Web", "/bin/echo %u"}});
    ASSERT_EQ(dialog.Options().size(), 3u);
    EXPECT_EQ(dialog.Options()[0].text, "System &Default");
    EXPECT_EQ(dialog.Options()[1].text, "Web");
    EXPECT_EQ(dialog.Options()[2].text, "O&ther");
    EXPECT_EQ(dialog.Checked(), 0);  // 0 counts as the default
    EXPECT_FALSE(dialog.OtherEnabled());
    dialog.Check(2);
    EXPECT_TRUE(dialog.OtherEnabled());
    // A browsed path is quoted and followed by %URL, so that splitting it gives the path back
    // whole.
    dialog.Browsed("/opt/My Browser/run");
    EXPECT_EQ(dialog.OtherText(), "\"/opt/My Browser/run\" %URL");
    EXPECT_EQ(SplitCommandLine(dialog.OtherText()), (Args{"/opt/My Browser/run", "%URL"}));
    // Choosing the last option stores 101 together with the command text.
    dialog.OnOK();
    EXPECT_EQ(settings.GetInt("Settings", "Browser", 0), 101);
    EXPECT_EQ(settings.GetString("Settings", "BrowserOther", ""), "\"/opt/My Browser/run\" %URL");

    dialog.Check(1);
    dialog.OnOK();
    CSelectBrowserDlg again(settings, {{"web.desktop", "Web", "/bin/echo %u"}});
    EXPECT_EQ(again.Checked(), 1);
    // A saved entry that is no longer installed is shown as the default again.
    CSelectBrowserDlg removed(settings, {});
    EXPECT_EQ(removed.Checked(), 0);
}

}  // namespace
}  // namespace tolvar
