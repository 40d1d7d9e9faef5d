#pragma once
// Importing the year's sales of securities from the LotLedger gains-tracking service: one OFX
// tax-information request over HTTPS, the reply read into a list of sales, the user's pick, and
// one capital gain document (USDCAPGAIN) per picked sale in the federal return.
//
// The password travels in the request only: it is never traced, stored in the return or the
// settings, and the copies this code holds are wiped once the request has gone.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Money.h"
#include "platform/Transfer.h"

namespace tolvar {

class FormMgr;
class Settings;
class Ui;

namespace ofxkeys {
inline constexpr const char* kSection = "Online";
inline constexpr const char* kLotLedgerHost = "LotLedgerHost";
inline constexpr const char* kLotLedgerPort = "LotLedgerPort";
}  // namespace ofxkeys

namespace ofxdefaults {
inline constexpr const char* kLotLedgerHost = "ofx.lotledger.example";
inline constexpr int kLotLedgerPort = 443;
}  // namespace ofxdefaults

// One sale as the service reports it.
struct OfxTransaction {
    int acquiredYear = 0, acquiredMonth = 0, acquiredDay = 0;
    bool acquiredVarious = false;
    int soldYear = 0, soldMonth = 0, soldDay = 0;
    std::string description;  // "100SH ACME": at most 14 characters
    Money costBasis = 0;      // cents
    Money salesPrice = 0;
    std::string longShort;  // at most 100 bytes
    bool washSale = false;
    Money fedTaxWithheld = 0;
};

struct OfxReply {
    enum class Result {
        Read,           // a whole OFX reply; transactions may be empty
        LoginRejected,  // the sign-on was refused over the log-in or the password: ask again
        Failed,         // anything else: nothing may be imported
    };
    Result result = Result::Failed;
    std::string serviceMessage;  // the service's own words on a refused sign-on
    std::string problem;         // what was wrong, for the trace; never holds a credential
    std::vector<OfxTransaction> transactions;
};

// The OFX 2.0 tax-information request, lines ending in CR LF. The user identifier and the
// password go in as XML text (markup characters escaped), so neither can change the document.
std::string OfxRequestBody(std::string_view userId, std::string_view password, int taxYear = 2003);

// Reads a reply. onLine is told the reply's bytes read so far after each line.
OfxReply ReadOfxReply(std::string_view text, const std::function<void(size_t)>& onLine = {});

// An OFX amount ("1234.56", "-10.5", "+3") in cents; false when it is no number. Digits past
// the cents round half away from zero.
bool ParseOfxAmount(std::string_view text, Money& cents);

// The row the selection dialog shows: Name, Acquired, Sold, Purchase Price(Basis), Sales
// Proceeds, Wash Sale.
std::vector<std::string> OfxSelectionRow(const OfxTransaction& sale);
inline constexpr const char* kOfxSelectionColumns[] = {"Name",           "Acquired",  "Sold", "Purchase Price(Basis)",
                                                       "Sales Proceeds", "Wash Sale"};

// The interview page's selection: a table with a check box "OFX_TRANS_<position>" per sale.
std::string OfxSelectionTableHtml(const std::vector<OfxTransaction>& sales);
// The page was submitted: every sale whose "OFX_TRANS_<position>=" item is not among the
// submitted "NAME=value" pairs is removed, from the last position to the first.
void ApplyOfxPageSelection(std::vector<OfxTransaction>& sales, const std::vector<std::string>& pairs);

// Overwrites a secret's bytes before it is emptied.
void WipeSecret(std::string& secret);

struct OfxCredentials {
    std::string userId;
    std::string password;
    ~OfxCredentials() { WipeSecret(password); }
};

// Creates one USDCAPGAIN copy per sale, in order, up to the form's copy limit, marks Schedule D
// as holding imported sales, and shows the limit message when the limit was reached. Returns
// the number of copies made.
int CreateCapitalGainCopies(FormMgr& federal, const std::vector<OfxTransaction>& sales, Ui& ui);

// The dialogs of the menu import.
class OfxImportDialogs {
public:
    virtual ~OfxImportDialogs() = default;
    // The log-in dialog; nullopt when cancelled.
    virtual std::optional<OfxCredentials> LogIn() = 0;
    // The selection dialog: leaves only the sales the user checked and answers Yes; false
    // when the user answered No.
    virtual bool Select(std::vector<OfxTransaction>& sales) = 0;
};

class COfxImport {
public:
    static constexpr const char* kCaption = "Tolvar 2003";
    static constexpr const char* kFailed = "There was an Error in the process, your information was not imported!";
    static constexpr const char* kSucceeded = "LotLedger Import Successful!";
    static constexpr const char* kLimitReached = "You have reached the maximum number Capital Gain forms!";
    static constexpr const char* kNothingChecked = "You have not selected any items to import!";
    static constexpr const char* kNoSales = "LotLedger reported no sales of securities for 2003. Nothing was imported.";
    static constexpr const char* kLogInTitle = "Retrieve LotLedger Data";
    static constexpr const char* kProgressCaption = "Processing";
    static constexpr const char* kDownloading = "Downloading LotLedger Data";
    static constexpr const char* kPleaseWait = "Please Wait...";
    static constexpr const char* kMenuPath = "/ofx2.aspx";
    static constexpr const char* kPagePath = "/ofx2.asp";

    COfxImport(Http& http, TransferMonitor& monitor, Ui& ui, const Settings& settings)
        : http_(http), monitor_(monitor), ui_(ui), settings_(settings) {}

    // The menu import: log-in, request, selection, copies. True when a copy was made; the
    // caller shows kSucceeded then.
    bool ImportFromMenu(FormMgr& federal, OfxImportDialogs& dialogs);

    // The interview page's log-in: the request on the page's path with the credentials the page
    // gave. The sales to offer on the page's selection table; nullopt, after the messages, when
    // nothing can be imported (refused log-in, failure, no sales).
    std::optional<std::vector<OfxTransaction>> FetchForPage(OfxCredentials& credentials);

    // One request to the service on path, inside the progress dialog, and its reply read.
    // The credentials' password is wiped once the request has gone.
    OfxReply Fetch(const std::string& path, OfxCredentials& credentials);

    // Told of every reply read (tests, tools).
    std::function<void(const OfxReply&)> onReply;

private:
    Http& http_;
    TransferMonitor& monitor_;
    Ui& ui_;
    const Settings& settings_;
};

}  // namespace tolvar
