#pragma once
// Web pages and the browser that shows them. Every web address the program opens goes through
// CWebBrowser::OpenWebPage, which starts the browser the user chose in the "Select Browser"
// dialog: the desktop's default (xdg-open), one of the browsers installed here (found through
// their desktop entries), or another command line in which "%URL" stands for the address.
//
// Settings, section "Settings": "Browser" (0 not chosen yet, 1 the system default, 101 other,
// 201 an installed browser), "BrowserOther" (the other command line) and "BrowserEntry" (the
// desktop entry of the installed browser, "firefox-esr.desktop").
//
// Command lines are split into arguments here and run without a shell: an address is always
// one argument, whatever characters it holds.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolvar {

class Settings;
class Shell;

struct InstalledBrowser {
    std::string entry;  // the desktop entry's file name, its identity
    std::string name;   // "Firefox ESR"
    std::string exec;   // the entry's Exec line
    bool operator==(const InstalledBrowser&) const = default;
};

// The folders of desktop entries, most important first: $XDG_DATA_HOME/applications, then
// each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share) with "applications".
std::vector<std::filesystem::path> DesktopEntryDirs();
// The web browsers among the desktop entries of dirs (category "WebBrowser", or a handler of
// http addresses), each entry once (the first folder's wins), hidden ones left out, by name.
std::vector<InstalledBrowser> FindInstalledBrowsers(const std::vector<std::filesystem::path>& dirs);

// Splits a command line into arguments: blanks separate, double and single quotes group,
// a backslash takes the next character as it is (outside single quotes).
std::vector<std::string> SplitCommandLine(const std::string& line);
// An Exec line with its field codes: %u %U %f %F become the address (one argument), %i %c %k
// go, "%%" is "%"; without any of the first four the address is added at the end.
std::vector<std::string> DesktopEntryArguments(const std::string& exec, const std::string& url);
// An "other" command line: "%URL" in any argument becomes the address; a line without it runs
// unchanged.
std::vector<std::string> OtherBrowserArguments(const std::string& commandLine, const std::string& url);
// A program name looked up in PATH (as given when it holds a "/"); empty when not found.
std::string FindProgram(const std::string& name);

// The "Select Browser" dialog's state and rules; the Qt dialog shows it.
class CSelectBrowserDlg {
public:
    static constexpr int kSystemDefault = 1;
    static constexpr int kOther = 101;
    static constexpr int kInstalled = 201;

    struct Option {
        std::string text;   // with its mnemonic: "System &Default"
        int value = 0;      // Browser setting
        std::string entry;  // of an installed browser
        bool enabled = true;
    };

    CSelectBrowserDlg(Settings& settings, std::vector<InstalledBrowser> installed);

    const std::vector<Option>& Options() const { return options_; }
    int Checked() const { return checked_; }  // index into Options
    void Check(int index);
    const std::string& OtherText() const { return otherText_; }
    void SetOtherText(std::string text) { otherText_ = std::move(text); }
    // The edit field and "&Browse..." work only while "O&ther" is checked.
    bool OtherEnabled() const;
    // The folder the file dialog starts in: that of the program the edit field names first.
    std::string BrowseStartDir() const;
    // A program chosen with "&Browse...": its path (quoted when it holds blanks) and " %URL".
    void Browsed(const std::string& path);
    // "&OK": the checked option and the edit field go into the settings.
    void OnOK();

private:
    Settings& settings_;
    std::vector<Option> options_;
    int checked_ = 0;
    std::string otherText_;
};

// The dialog's window; true when the user pressed OK (the dialog has stored the choice).
class BrowserDialog {
public:
    virtual ~BrowserDialog() = default;
    virtual bool Run(CSelectBrowserDlg& dialog) = 0;
};

class CWebBrowser {
public:
    using Finder = std::function<std::vector<InstalledBrowser>()>;

    // finder: the installed browsers, looked up afresh before each use; by default from the
    // desktop entries of DesktopEntryDirs(). dialog may be null (no window: nothing to choose).
    CWebBrowser(Settings& settings, Shell& shell, BrowserDialog* dialog = nullptr, Finder finder = {});

    // Starts the chosen browser on the address; false when nothing could be started.
    bool OpenWebPage(const std::string& url);
    // The "Select Browser" dialog; true when the user chose.
    bool SelectBrowser();

private:
    std::vector<InstalledBrowser> Installed() const;
    bool RunCommand(const std::vector<std::string>& argv);

    Settings& settings_;
    Shell& shell_;
    BrowserDialog* dialog_;
    Finder finder_;
};

}  // namespace tolvar
