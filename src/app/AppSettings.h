#pragma once
// The program's settings in one place: every section and key name, every default, and typed
// accessors over the Settings seam. Other parts may read the keys through the seam directly;
// these names and defaults are the ones they must agree with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

class Settings;

namespace keys {

// Sections of the user profile.
inline constexpr const char* kData = "DATA";
inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kWinCoords = "WINCOORDS";
inline constexpr const char* kPrint = "Print";
inline constexpr const char* kOnline = "Online";
inline constexpr const char* kIrsPubs = "IRS Pubs";
inline constexpr const char* kRecentFiles = "Recent File List";

// Section "DATA".
inline constexpr const char* kAutoSave = "AUTOSAVE";
inline constexpr const char* kAutoSaveAsked = "AUTOSAVEDLG";
inline constexpr const char* kAutoBackup = "AUTOBACKUP";
inline constexpr const char* kCalendar = "CALENDAR";
inline constexpr const char* kBackgroundImages = "BGIMAGES";
inline constexpr const char* kFormBgColor = "FORMBGCOLOR";
inline constexpr const char* kLastFileOpened = "LAST FILE OPENED";
inline constexpr const char* kLastViewOpened = "LAST VIEW OPENED";
inline constexpr const char* kClosed = "CLOSED";
inline constexpr const char* kLoadHistory = "LOADHISTORY";
inline constexpr const char* kMaxHistory = "MAXHISTORY";
inline constexpr const char* kHistoryIndex = "HISTORY INDEX";
inline constexpr const char* kUpdateQuestion = "DW_ISCDVERSION";
inline constexpr const char* kExplorerKeys[] = {"ExpMod", "ExpCat", "ExpForm", "ExpCopy", "ExpField"};

// Section "WINCOORDS".
inline constexpr const char* kLeft = "LPOS";
inline constexpr const char* kTop = "TPOS";
inline constexpr const char* kRight = "RPOS";
inline constexpr const char* kBottom = "BPOS";

// Section "Settings".
inline constexpr const char* kCompany = "Company";
inline constexpr const char* kProduct = "Product";
inline constexpr const char* kWebSite = "WebSite";
inline constexpr const char* kBrowser = "Browser";
inline constexpr const char* kBrowserOther = "BrowserOther";
inline constexpr const char* kPreviewPages = "PreviewPages";

// Section "IRS Pubs".
inline constexpr const char* kIrsPubsLocation = "Location";

// Section "Online": one key per web page.
inline constexpr const char* kOnlinePages[] = {"HomePage", "EFStatus",    "IRSRefundStatus", "Support", "TaxTips",
                                               "TaxLawUpdates", "TaxLinks", "TaxCalendar", "IRSFAQ",
                                               "FormsAndPubs", "EFFAQ", "Suggestion", "ReleaseDates"};

// The product profile "Tolvar03.ini", section "Tolvar03"; other programs of the product read it.
inline constexpr const char* kProductProfileSection = "Tolvar03";
inline constexpr const char* kPrepKey = "1040Prep";
inline constexpr const char* kMainDirKey = "Maindir";
inline constexpr const char* kFinalKey = "Final";

}  // namespace keys

namespace defaults {

inline constexpr int kAutoSave = 1;
inline constexpr int kAutoBackup = 1;
inline constexpr int kCalendar = 1;
inline constexpr int kBackgroundImages = 1;
// Palette-relative red 239, green 231, blue 222.
inline constexpr uint32_t kFormBgColor = 0x02DEE7EF;
inline constexpr const char* kLastViewOpened = "Interview";
inline constexpr int kMaxHistory = 200;  // what a stored 0 stands for
inline constexpr const char* kCompany = "Harrow Brook Software";
inline constexpr const char* kProduct = "Tolvar";
inline constexpr const char* kWebSite = "www.harrowbrook.example";
inline constexpr int kRecentFiles = 4;

}  // namespace defaults

// A screen rectangle in pixels; right and bottom are exclusive.
struct FrameRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const FrameRect&) const = default;
};

// An RGB colour, and the stored colour value: 0x02BBGGRR, palette-relative.
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};
Rgb RgbFromColorValue(uint32_t value);
uint32_t ColorValueFromRgb(Rgb rgb);

class AppSettings {
public:
    explicit AppSettings(Settings& settings) : settings_(settings) {}

    Settings& Raw() { return settings_; }

    bool AutoSave() const;
    void SetAutoSave(bool on);
    bool AutoSaveAsked() const;
    void SetAutoSaveAsked(bool asked);
    bool AutoBackup() const;
    void SetAutoBackup(bool on);
    bool Calendar() const;
    void SetCalendar(bool on);
    bool BackgroundImages() const;
    void SetBackgroundImages(bool on);
    uint32_t FormBgColor() const;
    void SetFormBgColor(uint32_t value);

    std::string LastFileOpened() const;
    std::string LastViewOpened() const;
    // 0 while a save of the return runs, 1 after it closed; absent counts as closed.
    bool LastSaveFinished() const;
    bool LoadHistory() const;
    // The capacity of the interview history: a stored 0 (or less) means 200.
    int MaxHistory() const;
    // Writes 200 over a stored 0, as start-up does, so every reader sees the real capacity.
    void NormaliseMaxHistory();
    int HistoryIndex() const;
    bool UpdateQuestionPending() const;
    void ClearUpdateQuestion();

    // The saved frame rectangle, when all four values are there and make a rectangle.
    std::optional<FrameRect> WinCoords() const;
    void SetWinCoords(const FrameRect& rect);

    std::string Company() const;
    std::string Product() const;
    std::string WebSite() const;
    int Browser() const;
    std::string BrowserOther() const;
    int PreviewPages() const;
    std::string IrsPubsLocation() const;
    std::vector<std::string> RecentFiles() const;
    // The base address of an online page ("HomePage", "Support", ...).
    std::string OnlinePage(const std::string& key) const;
    static std::string DefaultOnlinePage(const std::string& key);

    // Where the user profile lives: $XDG_CONFIG_HOME (or ~/.config), then
    // "Harrow Brook Software/Tolvar 2003.conf". The product profile sits beside it.
    static std::string DefaultUserProfilePath();

private:
    bool Flag(const char* key, int defaultValue) const;
    void SetFlag(const char* key, bool on);

    Settings& settings_;
};

}  // namespace tolvar
