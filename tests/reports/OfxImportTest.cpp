// The brokerage import: the request as it goes out, the reply reader over a table of replies,
// and whole imports against a real HTTPS service on 127.0.0.1 into the real federal module.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "efile/UploadServer.h"
#include "modules/ModuleReturn.h"
#include "platform/Settings.h"
#include "platform/Transfer.h"
#include "platform/Ui.h"
#include "reports/OfxImport.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Wraps the given text in an XML declaration and an OFX root, each line ending in CRLF.
std::string Ofx(const std::string& inside) {
    return "<?xml version=\"1.0\"?>\r\n<OFX>\r\n" + inside + "</OFX>\r\n";
}

// One PROCDET_V100 block is one sale in the reply.
std::string Sale(const std::string& inside) { return "<PROCDET_V100>\r\n" + inside + "</PROCDET_V100>\r\n"; }

// One sale acquired on various dates, one wash sale, one with a name too long to keep.
const std::string kThreeSales = Ofx(
    "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS></SONRS></SIGNONMSGSRSV1>\r\n"
    "<TAX1099MSGSRSV1><TAX1099TRNRS><TAX1099RS><TAX1099B_V100>\r\n" +
    Sale("<DTVAR>Y</DTVAR>\r\n<DTSALE>20030314</DTSALE>\r\n<NUMSHRS>100</NUMSHRS>\r\n"
         "<SECNAME>ACME CORP (ACME)</SECNAME>\r\n<COSTBASIS>1234.56</COSTBASIS>\r\n<SALESPR>2000.49</SALESPR>\r\n"
         "<LONGSHORT>LONG</LONGSHORT>\r\n<FEDTAXWH>12.34</FEDTAXWH>\r\n") +
    Sale("<DTAQD>20030115</DTAQD><DTSALE>20030201120000.000[-5:EST]</DTSALE>"
         "<SECNAME>Beta &amp; Sons</SECNAME><NUMSHRS>25.5000</NUMSHRS><COSTBASIS>-10.50</COSTBASIS>"
         "<SALESPR>500</SALESPR><LONGSHORT>SHORT</LONGSHORT><WASHSALE>N</WASHSALE>\r\n") +
    Sale("<DTAQD>19990607</DTAQD>\r\n<DTSALE>20031231</DTSALE>\r\n<NUMSHRS>1000</NUMSHRS>\r\n"
         "<SECNAME>INTERCONTINENTAL MINING HOLDINGS</SECNAME>\r\n<COSTBASIS>99.50</COSTBASIS>\r\n"
         "<SALESPR>15500.00</SALESPR>\r\n") +
    "</TAX1099B_V100></TAX1099RS></TAX1099TRNRS></TAX1099MSGSRSV1>\r\n");

// Builds a sign-on failure with code 15500, ERROR severity and the given MESSAGE element. The
// expected results below show that a message naming the password or the log-in, in any case,
// counts as a log-in refusal, and any other message counts as a failure.
std::string Refusal(const std::string& message) {
    return Ofx("<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>15500</CODE>\r\n<SEVERITY>ERROR</SEVERITY>\r\n" +
               message + "\r\n</STATUS>\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n");
}

// Every nesting level adds 12 spaces, and DTCLIENT and TRNUID are fixed. The credentials are
// escaped as XML text ("<" becomes &lt;, "&" becomes &amp;), and "$TAXYEAR$" in the password stays
// as typed.
TEST(OfxRequestTest, BodyIsTheFixedDocumentWithTheCredentialsAsText) {
    const std::string pad(12, ' ');
    const std::string expected =
        "<?xml version=\"1.0\" standalone=\"no\"?>\r\n"
        "<?OFX OFXHEADER=\"200\" VERSION=\"200\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\" ?>\r\n"
        "<OFX>\r\n" +
        pad + "<SIGNONMSGSRQV1>\r\n" + pad + pad + "<SONRQ>\r\n" + pad + pad + pad +
        "<DTCLIENT>20020918103233</DTCLIENT>\r\n" + pad + pad + pad + "<USERID>jo&lt;e&gt;</USERID>\r\n" + pad + pad +
        pad + "<USERPASS>$TAXYEAR$&amp;x</USERPASS>\r\n" + pad + pad + pad + "<LANGUAGE>ENG</LANGUAGE>\r\n" + pad +
        pad + pad + "<APPID>TOLVAR</APPID>\r\n" + pad + pad + pad + "<APPVER>2003</APPVER>\r\n" + pad + pad +
        "</SONRQ>\r\n" + pad + "</SIGNONMSGSRQV1>\r\n" + pad + "<TAX1099MSGSRQV1>\r\n" + pad + pad +
        "<TAX1099TRNRQ>\r\n" + pad + pad + pad + "<TRNUID>60CCD804-5674-3747-CE6A-E436B14781C5</TRNUID>\r\n" + pad +
        pad + pad + "<TAX1099RQ>\r\n" + pad + pad + pad + pad + "<RECID>1</RECID>\r\n" + pad + pad + pad + pad +
        "<TAXYEAR>2003</TAXYEAR>\r\n" + pad + pad + pad + "</TAX1099RQ>\r\n" + pad + pad + "</TAX1099TRNRQ>\r\n" +
        pad + "</TAX1099MSGSRQV1>\r\n</OFX>\r\n";
    EXPECT_EQ(OfxRequestBody("jo<e>", "$TAXYEAR$&x"), expected);
}

TEST(OfxAmountTest, ReadsCentsAndRefusesWhatIsNoNumber) {
    const struct {
        const char* text;
        bool ok;
        Money cents;
    } rows[] = {{"1234.56", true, 123456}, {"-10.50", true, -1050}, {" +12 ", true, 1200}, {"1.5", true, 150},
                {"0.005", true, 1},        {"-.994", true, -99},    {"", false, 0},         {"-", false, 0},
                {"1.2.3", false, 0},       {"1e5", false, 0},       {"$5", false, 0},       {"12,000.00", false, 0},
                {"9999999999999999", false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Seeded with -7; the cents are checked only on success, so their value after a refusal is
        // not pinned.
        Money cents = -7;
        EXPECT_EQ(ParseOfxAmount(row.text, cents), row.ok);
        if (row.ok) {
            EXPECT_EQ(cents, row.cents);
        }
    }
}

TEST(OfxReplyTest, ThreeSalesReadAsTheDialogShowsThem) {
    std::vector<size_t> progress;
    // The callback receives the count of bytes read so far; the last call must report the whole
    // reply.
    const OfxReply reply = ReadOfxReply(kThreeSales, [&](size_t done) { progress.push_back(done); });
    ASSERT_EQ(reply.result, OfxReply::Result::Read) << reply.problem;
    ASSERT_EQ(reply.transactions.size(), 3u);
    // The share count loses its trailing zeros ("25.5000" gives "25.5") and is followed by "SH"
    // and a shortened security name. DTVAR Y shows as "Various", dates show as MM/DD/YY, and
    // amounts get two decimals and thousands separators ("500" gives "500.00").
    const std::vector<std::vector<std::string>> rows = {
        {"100SH ACME", "Various", "03/14/03", "1,234.56", "2,000.49", "FALSE"},
        {"25.5SH Beta &", "01/15/03", "02/01/03", "-10.50", "500.00", "TRUE"},
        {"1000SH INTERCO", "06/07/99", "12/31/03", "99.50", "15,500.00", "FALSE"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(OfxSelectionRow(reply.transactions[i]), rows[i]);
    }
    const OfxTransaction& first = reply.transactions[0];
    EXPECT_EQ(first.longShort, "LONG");
    // FEDTAXWH 12.34 is read as 1234 cents.
    EXPECT_EQ(first.fedTaxWithheld, 1234);
    // DTAQD 20030115 splits into year, month and day. The second sale's DTSALE, which carries a
    // time and a zone suffix, still reads as 02/01/03.
    EXPECT_EQ(reply.transactions[1].acquiredYear, 2003);
    EXPECT_EQ(reply.transactions[1].acquiredMonth, 1);
    EXPECT_EQ(reply.transactions[1].acquiredDay, 15);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), kThreeSales.size());
}

// The expected results show that any damaged date or amount inside a sale fails the whole reply
// (20031345 has month 13, 200301 is too short). Tags outside a sale are ignored, an unclosed sale
// ends at the next opening tag, and tags match in any case. Service messages have their entities
// decoded and their line breaks turned into a space.
TEST(OfxReplyTest, DamagedRefusedAndOddRepliesTable) {
    using R = OfxReply::Result;
    const struct {
        const char* name;
        std::string text;
        R result;
        size_t sales;
        const char* message;
    } rows[] = {
        {"not OFX", "<html><body>Service unavailable</body></html>", R::Failed, 0, ""},
        {"empty", "", R::Failed, 0, ""},
        {"cut off", Ofx(Sale("<SALESPR>1.00</SALESPR>")).substr(0, 60), R::Failed, 0, ""},
        {"amount no number", Ofx(Sale("<COSTBASIS>12a.00</COSTBASIS>")), R::Failed, 0, ""},
        {"date no number", Ofx(Sale("<DTSALE>2003AB01</DTSALE>")), R::Failed, 0, ""},
        {"date out of range", Ofx(Sale("<DTAQD>20031345</DTAQD>")), R::Failed, 0, ""},
        {"date too short", Ofx(Sale("<DTSALE>200301</DTSALE>")), R::Failed, 0, ""},
        {"no sales", Ofx("<SIGNONMSGSRSV1></SIGNONMSGSRSV1>\r\n"), R::Read, 0, ""},
        {"outside a sale ignored", Ofx("<COSTBASIS>xx</COSTBASIS><WASHSALE>\r\n" + Sale("<SALESPR>2</SALESPR>")),
         R::Read, 1, ""},
        {"unclosed sale ends at the next", Ofx("<PROCDET_V100><SALESPR>1</SALESPR>\r\n" + Sale("")), R::Read, 2, ""},
        {"one line", "<OFX><PROCDET_V100><SALESPR>1</SALESPR></PROCDET_V100><PROCDET_V100></PROCDET_V100></OFX>",
         R::Read, 2, ""},
        {"lower-case tags", "<ofx><procdet_v100><salespr>1</salespr></procdet_v100></ofx>", R::Read, 1, ""},
        {"password refused", Refusal("<MESSAGE>Invalid\r\npassword</MESSAGE>"), R::LoginRejected, 0,
         "Invalid password"},
        {"log-in refused", Refusal("<MESSAGE>Unknown login &amp; such</MESSAGE>"), R::LoginRejected, 0,
         "Unknown login & such"},
        {"other refusal", Refusal("<MESSAGE>Account locked</MESSAGE>"), R::Failed, 0, "Account locked"},
        {"refusal cut off", Refusal("<MESSAGE>Invalid password").substr(0, 150), R::Failed, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const OfxReply reply = ReadOfxReply(row.text);
        EXPECT_EQ(reply.result, row.result) << reply.problem;
        EXPECT_EQ(reply.transactions.size(), row.sales);
        EXPECT_EQ(reply.serviceMessage, row.message);
        // Every result other than Read must explain itself in the problem text.
        if (row.result != R::Read) {
            EXPECT_FALSE(reply.problem.empty());
        }
    }
}

// The import's dialogs, answered from a script.
class ScriptedDialogs final : public OfxImportDialogs {
public:
    // Each entry answers one LogIn call. An empty queue or a nullopt entry cancels, and a nullopt
    // entry is never popped, so every later call cancels too.
    std::deque<std::optional<std::pair<std::string, std::string>>> logIns;
    std::vector<size_t> pick;  // positions kept; empty keeps all
    int logInCount = 0;
    // The selection rows of every sale offered to Select, in the order offered.
    std::vector<std::vector<std::string>> shown;

    std::optional<OfxCredentials> LogIn() override {
        // Counted before the queue is checked, so cancelled log-ins count as well.
        ++logInCount;
        if (logIns.empty() || !logIns.front()) return std::nullopt;
        OfxCredentials credentials{logIns.front()->first, logIns.front()->second};
        logIns.pop_front();
        return credentials;
    }
    // Keeps the sales at the picked positions, in pick order; at() throws on a position past the
    // end. It always returns true, so the import never sees the selection cancelled.
    bool Select(std::vector<OfxTransaction>& sales) override {
        for (const OfxTransaction& sale : sales) shown.push_back(OfxSelectionRow(sale));
        if (pick.empty()) return true;
        std::vector<OfxTransaction> kept;
        for (size_t i : pick) kept.push_back(sales.at(i));
        sales = kept;
        return true;
    }
};

struct Certificates {
    test::TempDir dir;
    // Declared after dir, so the directory already exists when the certificate is made in it.
    test::Certificate trusted = test::MakeCertificate(dir.Path(), "ofx");
};
const Certificates& Certs() {
    // A function-local static, so one certificate pair and its directory serve every test in the
    // process.
    static const Certificates certs;
    return certs;
}

class OfxServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        // Without the compiled federal module the service tests skip instead of failing.
        if (!fs::exists(test::ProgramDir() / "FEDCALC.so")) GTEST_SKIP() << "no modules in " << test::ProgramDir();
        ASSERT_TRUE(return_.Load({}, &reason)) << reason;
        federal_ = return_.Federal();
        federal_->NewReturn();
        capGain_ = federal_->FindForm("USDCAPGAIN");
        ASSERT_NE(capGain_, 0);
        // Points the import at the local service and adds the test certificate as an extra trusted
        // CA. The 2-second timeout lets the stall cases end quickly.
        settings_.WriteString("Online", "LotLedgerHost", "127.0.0.1");
        settings_.WriteString("Online", "ExtraCAFile", Certs().trusted.cert);
        settings_.WriteInt("Online", "TransferTimeout", 2);
        log_ = temp_.File("requests.log");
    }

    // Starts the service answering with these replies in turn.
    void Serve(const std::vector<std::string>& replies, std::vector<std::string> extra = {}) {
        // The arguments are the request log, the certificate and key, one --reply per reply file
        // in the order given, then any extra flags.
        std::vector<std::string> args{log_, "--cert", Certs().trusted.cert, "--key", Certs().trusted.key};
        for (size_t i = 0; i < replies.size(); ++i) {
            const std::string file = temp_.File("reply" + std::to_string(i) + ".ofx");
            test::WriteText(file, replies[i]);
            args.insert(args.end(), {"--reply", file});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        // Assigning a new server replaces any earlier one, as the table test does on each row;
        // every server writes to the same log path.
        server_ = std::make_unique<test::UploadServer>(test::SourceDir() / "tests/reports/ofx_server.py", args);
        ASSERT_GT(server_->Port(), 0);
        // The port is only known after the service starts, so it is written to the settings last.
        settings_.WriteInt("Online", "LotLedgerPort", server_->Port());
    }

    bool Import() {
        // A new import each call, over the fixture's transfer, monitor, UI and settings.
        COfxImport import(http_, monitor_, ui_, settings_);
        return import.ImportFromMenu(*federal_, dialogs_);
    }

    std::string Log() const {
        // Read in binary mode so the body's CRLF line ends match OfxRequestBody exactly.
        std::ifstream in(log_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Takes the copy by its 1-based ordinal; the result is null when the copy or the field does
    // not exist.
    Field* CapGainField(int ordinal, const char* name) {
        FormCopy* copy = federal_->GetForm(capGain_, ordinal);
        const int number = federal_->FindField(capGain_, name, 0);
        return copy && number ? copy->GetField(number) : nullptr;
    }

    test::TempDir temp_;
    test::ModuleReturn return_;
    FormMgr* federal_ = nullptr;
    int capGain_ = 0;
    MemSettings settings_;
    ScriptedUi ui_;
    CurlHttp http_;
    DirectTransferMonitor monitor_;
    ScriptedDialogs dialogs_;
    std::string log_;
    std::unique_ptr<test::UploadServer> server_;
};

TEST_F(OfxServiceTest, ThreeSalesBecomeThreeCapitalGainCopies) {
    Serve({kThreeSales});
    dialogs_.logIns.push_back(std::pair{"jdoe", "s3cret"});
    ASSERT_TRUE(Import()) << testing::PrintToString(ui_.Messages());
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front();
    ASSERT_EQ(federal_->GetCopyCount(capGain_), 3);
    EXPECT_EQ(dialogs_.shown.size(), 3u);

    EXPECT_EQ(CapGainField(1, "PROPERTY")->GetText(), "100SH ACME");
    // Imported amounts are kept in whole dollars: 1,234.56 becomes 1,235.00 and 2,000.49 becomes
    // 2,000.00. The basis of -10.50 becomes -11.00.
    EXPECT_EQ(CapGainField(1, "BASIS")->GetAmount(), 123500);
    EXPECT_EQ(CapGainField(1, "SALES")->GetAmount(), 200000);
    // DTVAR Y becomes the kDateVarious acquisition date.
    EXPECT_EQ(CapGainField(1, "ACQUIRED")->GetDate(), kDateVarious);
    EXPECT_EQ(CapGainField(1, "SOLD")->GetDate(), DateFromDMY(14, 3, 2003));
    EXPECT_EQ(CapGainField(1, "WH")->GetAmount(), 1234);
    EXPECT_EQ(CapGainField(1, "LONGSHORT")->GetText(), "LONG");
    // The imported basis is marked as entered by the user.
    EXPECT_TRUE(CapGainField(1, "BASIS")->HasFlag(kFieldUserEntered));
    EXPECT_FALSE(CapGainField(1, "WASHSALE")->IsSet());
    EXPECT_EQ(CapGainField(2, "BASIS")->GetAmount(), -1100);
    EXPECT_TRUE(CapGainField(2, "WASHSALE")->IsSet());
    EXPECT_EQ(CapGainField(2, "ACQUIRED")->GetDate(), DateFromDMY(15, 1, 2003));
    EXPECT_EQ(CapGainField(3, "PROPERTY")->GetText(), "1000SH INTERCO");
    EXPECT_EQ(CapGainField(3, "SALES")->GetAmount(), 1550000);

    const int scheduleD = federal_->FindForm("USSchD");
    FormCopy* first = federal_->GetForm(scheduleD, 1);
    ASSERT_NE(first, nullptr);
    // A successful import also sets LOTLEDGERIMPORT on the first Schedule D copy.
    EXPECT_TRUE(first->GetField(federal_->FindField(scheduleD, "LOTLEDGERIMPORT", 0))->IsSet());

    const std::string log = Log();
    // The request log records the path, the Basic credentials, the content and accept types, and
    // the exact body.
    EXPECT_NE(log.find("PATH /ofx2.aspx\n"), std::string::npos);
    EXPECT_NE(log.find("AUTH Basic amRvZTpzM2NyZXQ=\n"), std::string::npos);  // jdoe:s3cret
    EXPECT_NE(log.find("TYPE application/x-ofx\n"), std::string::npos);
    EXPECT_NE(log.find("ACCEPT application/x-ofx\n"), std::string::npos);
    EXPECT_NE(log.find("BODY\n" + OfxRequestBody("jdoe", "s3cret") + "END\n"), std::string::npos);
}

TEST_F(OfxServiceTest, OnlyThePickedSalesAreImported) {
    Serve({kThreeSales});
    dialogs_.logIns.push_back(std::pair{"jdoe", "pw"});
    // Position 2 is the third sale, so only that one is saved.
    dialogs_.pick = {2};
    ASSERT_TRUE(Import());
    ASSERT_EQ(federal_->GetCopyCount(capGain_), 1);
    EXPECT_EQ(CapGainField(1, "PROPERTY")->GetText(), "1000SH INTERCO");
}

TEST_F(OfxServiceTest, InterviewPageOffersATableAndImportsTheSubmittedPick) {
    Serve({Refusal("<MESSAGE>Bad LOGIN</MESSAGE>"), kThreeSales});
    COfxImport import(http_, monitor_, ui_, settings_);
    OfxCredentials wrong{"jdoe", "nope"};
    // After a refusal, FetchForPage shows the service message, returns nothing and clears the
    // password it was given.
    EXPECT_FALSE(import.FetchForPage(wrong));
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{"Bad LOGIN"});
    EXPECT_TRUE(wrong.password.empty());
    OfxCredentials right{"jdoe", "pw"};
    std::optional<std::vector<OfxTransaction>> sales = import.FetchForPage(right);
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->size(), 3u);
    // The interview page posts to /ofx2.asp, while the menu import uses /ofx2.aspx.
    EXPECT_NE(Log().find("PATH /ofx2.asp\n"), std::string::npos);

    const std::string table = OfxSelectionTableHtml(*sales);
    // rfind at position 0 checks that the table text starts with this head.
    EXPECT_EQ(table.rfind("<table cellpadding=\"4\" cellspacing=\"0\" border=\"2\"><tr><th>Name</th><th>Aquired</th>", 0), 0u);
    // Each checkbox is named OFX_TRANS_ with the sale's position. The page shows four-digit years
    // and a dollar sign on amounts.
    EXPECT_NE(table.find("<tr><td><input type=\"checkbox\" name=\"OFX_TRANS_0\">&nbsp;&nbsp;100SH ACME</td>"
                         "<td align=\"center\">Various</td><td align=\"center\">03/14/2003</td>"
                         "<td align=\"right\">$1,234.56</td>"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("<td align=\"center\">01/15/2003</td>"), std::string::npos);
    EXPECT_NE(table.find("<td align=\"center\">Yes</td></tr>"), std::string::npos);
    EXPECT_EQ(table.substr(table.size() - 8), "</table>");

    // The page submits the checked boxes only; "OFX_TRANS_1" must not keep 10 or 11.
    std::vector<OfxTransaction> picked = *sales;
    // Field names match in any case ("ofx_trans_2" keeps the third sale). OFX_TRANS_10 names no
    // sale of three, and OFXSELECT is not a sale field.
    ApplyOfxPageSelection(picked, {"OFXSELECT=", "ofx_trans_2=on", "OFX_TRANS_10=on"});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].description, "1000SH INTERCO");
    // Returns the count of copies it created.
    EXPECT_EQ(CreateCapitalGainCopies(*federal_, picked, ui_), 1);
    picked = *sales;
    // An empty submission keeps no sale.
    ApplyOfxPageSelection(picked, {});
    EXPECT_TRUE(picked.empty());
}

TEST_F(OfxServiceTest, RefusedPasswordAsksAgainThenImports) {
    // The first reply refuses the password, so the import shows that message once and asks again,
    // and the second log-in gets the three sales.
    Serve({Refusal("<MESSAGE>Your PASSWORD is not valid</MESSAGE>"), kThreeSales});
    dialogs_.logIns.push_back(std::pair{"jdoe", "wrong"});
    dialogs_.logIns.push_back(std::pair{"jdoe", "right"});
    ASSERT_TRUE(Import());
    EXPECT_EQ(dialogs_.logInCount, 2);
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{"Your PASSWORD is not valid"});
    EXPECT_EQ(federal_->GetCopyCount(capGain_), 3);
}

TEST_F(OfxServiceTest, CancelledLogInImportsNothing) {
    Serve({Refusal("<MESSAGE>Bad login</MESSAGE>")});
    dialogs_.logIns.push_back(std::pair{"jdoe", "wrong"});
    dialogs_.logIns.push_back(std::nullopt);
    EXPECT_FALSE(Import());
    // Both log-ins are counted, the first refused and the second cancelled.
    EXPECT_EQ(dialogs_.logInCount, 2);
    EXPECT_EQ(federal_->GetCopyCount(capGain_), 0);
}

// Each row starts a new service and clears the UI messages. Failures end with the kFailed message,
// preceded by the service's own message when it refused for a reason other than the log-in. A 203
// fails too, not only a 500. A stall ends through the 2-second timeout.
TEST_F(OfxServiceTest, FailuresImportNothingAndSaySo) {
    const struct {
        const char* name;
        std::string reply;
        std::vector<std::string> extra;
        std::vector<std::string> messages;
    } rows[] = {
        {"other refusal", Refusal("<MESSAGE>Account closed</MESSAGE>"), {}, {"Account closed", COfxImport::kFailed}},
        {"status 500", kThreeSales, {"--status", "500"}, {COfxImport::kFailed}},
        {"status 203", kThreeSales, {"--status", "203"}, {COfxImport::kFailed}},
        {"reset", kThreeSales, {"--mode", "reset"}, {COfxImport::kFailed}},
        {"stalled", kThreeSales, {"--mode", "stall"}, {COfxImport::kFailed}},
        {"cut off in transfer", kThreeSales, {"--mode", "cut"}, {COfxImport::kFailed}},
        {"cut off reply", kThreeSales.substr(0, kThreeSales.size() - 12), {}, {COfxImport::kFailed}},
        {"not OFX", "<html>maintenance</html>", {}, {COfxImport::kFailed}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Serve({row.reply}, row.extra);
        ui_.Clear();
        // Refills the queue so each row's import gets exactly one log-in.
        dialogs_.logIns = {std::pair{"jdoe", "pw"}};
        EXPECT_FALSE(Import());
        EXPECT_EQ(ui_.Messages(), row.messages);
        EXPECT_EQ(federal_->GetCopyCount(capGain_), 0);
    }
}

TEST_F(OfxServiceTest, UntrustedServiceIsRefused) {
    Serve({kThreeSales});
    // Without the extra CA file the test certificate is not trusted, so the connection fails
    // before any request is sent.
    settings_.WriteString("Online", "ExtraCAFile", "");
    dialogs_.logIns.push_back(std::pair{"jdoe", "pw"});
    EXPECT_FALSE(Import());
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{COfxImport::kFailed});
    EXPECT_EQ(Log(), "");  // the request never reached the service
}

TEST_F(OfxServiceTest, CopyLimitStopsTheImportWithItsMessage) {
    Serve({kThreeSales});
    const int limit = federal_->GetMaxCopies(capGain_);
    // Fills the form up to one copy below its limit, counting the copies the new return already
    // holds.
    for (int i = federal_->GetCopyCount(capGain_); i < limit - 1; ++i) federal_->CreateForm(capGain_, 1, 0);
    dialogs_.logIns.push_back(std::pair{"jdoe", "pw"});
    // Room remains for the first sale only, so the import still succeeds but stops with
    // kLimitReached. The second import, at the limit, creates nothing and returns false.
    EXPECT_TRUE(Import());
    EXPECT_EQ(federal_->GetCopyCount(capGain_), limit);
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{COfxImport::kLimitReached});
    EXPECT_EQ(CapGainField(limit, "PROPERTY")->GetText(), "100SH ACME");

    ui_.Clear();
    dialogs_.logIns.push_back(std::pair{"jdoe", "pw"});
    EXPECT_FALSE(Import());
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{COfxImport::kLimitReached});
}

// Cancels a little after the transfer started, from another thread, as the dialog's button does.
class CancelLaterMonitor final : public TransferMonitor {
public:
    // Runs the job on this thread while a second thread cancels it after 300 ms. The join comes
    // before the return because the canceller holds control by reference.
    TransferOutcome Run(const Job& job) override {
        TransferControl control;
        std::thread canceller([&control] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            control.Cancel();
        });
        TransferOutcome outcome = job.run(control);
        canceller.join();
        return outcome;
    }
};

// The service stalls and the timeout is raised to 30 seconds, so only the cancel can end the
// import within 10 seconds. A cancel shows no message and creates no copy.
TEST_F(OfxServiceTest, CancelStopsTheTransfer) {
    Serve({kThreeSales}, {"--mode", "stall"});
    settings_.WriteInt("Online", "TransferTimeout", 30);
    dialogs_.logIns.push_back(std::pair{"jdoe", "pw"});
    CancelLaterMonitor monitor;
    COfxImport import(http_, monitor, ui_, settings_);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(import.ImportFromMenu(*federal_, dialogs_));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_EQ(federal_->GetCopyCount(capGain_), 0);
}

}  // namespace
}  // namespace tolvar

namespace tolvar {
namespace {

TEST_F(OfxServiceTest, ToolAsksAgainPrintsTheSalesAndSavesThePickedOnes) {
    Serve({Refusal("<MESSAGE>Bad password</MESSAGE>"), kThreeSales});
    const std::string before = temp_.File("before.ta3");
    const std::string after = temp_.File("after.ta3");
    // The starting return is saved by the tool with one field set.
    ASSERT_EQ(test::RunTool({"calc", "--save", before, "USSchD.LTCARRY=0"}).exitCode, 0);
    const std::vector<std::string> set = {"--set", "Online/LotLedgerHost=127.0.0.1",
                                          "--set", "Online/LotLedgerPort=" + std::to_string(server_->Port()),
                                          "--set", "Online/ExtraCAFile=" + Certs().trusted.cert};
    // --pick uses 1-based positions in the given order, so the third sale becomes copy 1 and the
    // first becomes copy 2. Standard input gives a user name and a password for each log-in
    // attempt.
    std::vector<std::string> args = {"ofx", "--return", before, "--save", after, "--pick", "3,1"};
    args.insert(args.end(), set.begin(), set.end());
    const test::ToolRun run = test::RunTool(args, "jdoe\nwrong\njdoe\nright\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The printed copies show the whole-dollar amounts that were saved: 99.50 becomes 100.00 and
    // 1,234.56 becomes 1,235.00.
    EXPECT_EQ(run.out,
              "100SH ACME|Various|03/14/03|1,234.56|2,000.49|FALSE\n"
              "25.5SH Beta &|01/15/03|02/01/03|-10.50|500.00|TRUE\n"
              "1000SH INTERCO|06/07/99|12/31/03|99.50|15,500.00|FALSE\n"
              "USDCAPGAIN 1: 1000SH INTERCO|06/07/1999|12/31/2003|100.00|15,500.00|\n"
              "USDCAPGAIN 2: 100SH ACME|Various|03/14/2003|1,235.00|2,000.00|\n"
              "LotLedger Import Successful!\n");
    // The refusal's service message goes to standard error.
    EXPECT_NE(run.err.find("message: Bad password"), std::string::npos);
    const test::ToolRun fields = test::RunTool({"fields", "--return", after, "USDCAPGAIN,2"});
    EXPECT_NE(fields.out.find("1,235.00"), std::string::npos) << fields.out;

    // The end of the input ends the import at the log-in.
    args[4] = temp_.File("never.ta3");
    const test::ToolRun ended = test::RunTool(args, "jdoe\n");
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_FALSE(fs::exists(args[4]));
}

}  // namespace
}  // namespace tolvar
