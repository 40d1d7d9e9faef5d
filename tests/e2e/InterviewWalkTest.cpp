// The interview walked as a new user walks it: tvtool walk from the home page over an empty
// return, one answer typed on the page that asks for it, the page buttons a user clicks, on to
// the review. Each case then reads the saved return back with tvtool calc and compares the
// refund figures with amounts worked out by hand from the 2003 IRS and FTB instructions.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;

// One page of a walk: where the walk must be ("IV_USInterview_Names form=USF1040,1"), the
// answers typed there (calc facts on the copy the page shows), then what the user clicks.
struct Page {
    std::string at;
    std::vector<std::string> answers;
    std::vector<std::string> then;
};

const std::vector<std::string> kContinue = {"continue"};
std::vector<std::string> Press(const std::string& button) { return {"press", button}; }

struct Walk {
    const char* name;
    std::vector<std::string> states;
    std::vector<Page> pages;
    std::map<std::string, std::string> figures;  // calc --print NAME, and the value by hand
};

// A failing case names its walk, not its bytes.
void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.name; }

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "USDW2,2.STATEWH(0)=1000" is typed into the page's control FIELD=USDW2.STATEWH(0).
std::string BoundField(const std::string& fact) {
    std::string reference = fact.substr(0, fact.find('='));
    const size_t comma = reference.find(',');
    const size_t dot = reference.find('.');
    if (comma != std::string::npos && comma < dot) reference.erase(comma, dot - comma);
    return Upper("FIELD=" + reference);
}

// Whether the page has an INPUT bound to exactly that field: not a field the page only shows
// (FORMFIELD), nor one whose name merely starts the same way.
bool HasControl(const std::string& upperText, const std::string& bound) {
    for (size_t at = upperText.find(bound); at != std::string::npos; at = upperText.find(bound, at + 1)) {
        const size_t tag = upperText.rfind('<', at);
        if (tag == std::string::npos || upperText.compare(tag, 6, "<INPUT") != 0) continue;
        const size_t after = at + bound.size();
        if (after == upperText.size()) return true;
        const char next = upperText[after];
        if (!std::isalnum(static_cast<unsigned char>(next)) && next != '_' && next != '(') return true;
    }
    return false;
}

std::string FieldOf(const std::string& questionOut, const std::string& name) {
    std::istringstream lines(questionOut);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, name.size() + 1, name + "=") == 0) return line.substr(name.size() + 1);
    return {};
}

class InterviewWalkTest : public ::testing::TestWithParam<Walk> {
protected:
    // A fresh data folder: no text script there takes the place of the shipped ones.
    void SetUp() override { fs::create_directories(Data()); }
    fs::path Data() const { return dir_.Path() / "data"; }

    ToolRun Tool(std::vector<std::string> args) {
        args.insert(args.begin(), {"--program-dir", ProgramDir().string(), "--data-dir", Data().string()});
        return RunTool(args);
    }

    TempDir dir_;
};

TEST_P(InterviewWalkTest, ReachesTheReviewWithTheRefundWorkedOutByHand) {
    const Walk& walk = GetParam();
    const std::string saved = dir_.File("walk.ta3");

    std::vector<std::string> args = {"walk"};
    for (const std::string& state : walk.states) args.insert(args.end(), {"--state", state});
    args.insert(args.end(), {"--save", saved, "IV_USInterview_HomePage"});
    std::string expected;
    for (const Page& page : walk.pages) {
        expected += "at " + page.at + "\n";
        for (const std::string& answer : page.answers) args.insert(args.end(), {"set", answer});
        args.insert(args.end(), page.then.begin(), page.then.end());
    }
    ToolRun run = Tool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // Every page in its place: a wrong jump, a loop that runs too often or too seldom, or a
    // message the user would have to answer shows up here.
    EXPECT_EQ(run.out, expected);

    // Each answer went into a control of the page it was typed on.
    for (const Page& page : walk.pages) {
        if (page.answers.empty()) continue;
        const std::string question = page.at.substr(0, page.at.find(' '));
        ToolRun shown = Tool({"question", question});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        const std::string text = Upper(FieldOf(shown.out, "text"));
        for (const std::string& answer : page.answers)
            EXPECT_TRUE(HasControl(text, BoundField(answer))) << question << " has no control for " << answer;
    }

    // The review of a complete return raises no red or yellow alert: only tips.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 6, "at AD_") != 0) continue;
        const std::string question = line.substr(3, line.find(' ', 3) - 3);
        ToolRun alert = Tool({"question", question});
        ASSERT_EQ(alert.exitCode, 0) << alert.err;
        EXPECT_EQ(FieldOf(alert.out, "lhImages").rfind("IDB_GREENALERT", 0), 0u)
            << question << " is not a tip: " << FieldOf(alert.out, "lhImages");
    }

    std::vector<std::string> calc = {"calc"};
    for (const std::string& state : walk.states) calc.insert(calc.end(), {"--state", state});
    calc.insert(calc.end(), {"--return", saved});
    std::string figures;
    for (const auto& [name, value] : walk.figures) {
        calc.insert(calc.end(), {"--print", name});
        figures += name + "=" + value + "\n";
    }
    ToolRun values = Tool(calc);
    ASSERT_EQ(values.exitCode, 0) << values.err;
    EXPECT_EQ(values.out, figures);
}

// Dana Whitfield, single, Sacramento: one W-2 and a bank's 1099-INT, a California return.
//
// Federal (Form 1040):
//   total income and AGI         45,000 wages + 250 interest             = 45,250
//   taxable income               45,250 - 4,750 standard - 3,050 exemption = 37,450
//   tax (Tax Table row 37,450-37,500, its midpoint 37,475, Single):
//       10% x 7,000 = 700.00; 15% x 21,400 = 3,210.00; 25% x (37,475 - 28,400) = 2,268.75
//       = 6,178.75, the table's 6,179
//   refund                       6,800 withheld - 6,179                     = 621
// California (Form 540):
//   taxable income               45,250 - 3,070 standard                  = 42,180
//   tax (tax table row 42,151-42,250, taxed at 42,200, Schedule X):
//       59.62 + 163.42 + 326.92 + 519.54 + 653.44 + 9.3% x (42,200 - 39,133) 285.23
//       = 2,008.17, the table's 2,008
//   less the personal exemption credit of 82                              = 1,926
//   refund                       2,100 withheld - 1,926                     = 174
const Walk kSingle{
    "SingleWithOneW2InterestAndCalifornia",
    {"CA"},
    {
        {"IV_USInterview_HomePage form=none", {}, Press("Start the Interview")},
        {"IV_USInterview_Step1 form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Names form=USF1040,1",
         {"USF1040.FNAME=Dana", "USF1040.LNAME=Whitfield", "USF1040.SSN=545-12-3456", "USW1040SUPP.TPDOB=03/14/1975",
          "USF1040.OCCUPATION=Pharmacist", "USF1040.PHONE=(916) 555-0148"},
         kContinue},
        {"IV_USInterview_FilingStatus form=USF1040,1", {"USF1040.SINGLE=1"}, kContinue},
        {"IV_USInterview_AgeBlind form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Address form=USF1040,1",
         {"USF1040.ADDRESS=1420 Alder Street", "USF1040.CITY=Sacramento", "USF1040.ADDRSTATE=CA", "USF1040.ZIP=95814"},
         kContinue},
        {"IV_USInterview_Residence form=USW1040SUPP,1", {"USW1040SUPP.RESSTATE=CA"}, kContinue},
        {"IV_USInterview_DepIntro form=USW1040SUPP,1", {}, kContinue},
        {"IV_USInterview_DepList form=USW1040SUPP,1", {}, kContinue},  // no dependents
        {"IV_USInterview_Step1Summary form=USF1040,1", {}, kContinue},
        // Step 2: nothing changed in 2003.
        {"IV_USInterview_Step2 form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEMarriage form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEChild form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEMove form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEJob form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEHome form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LESchool form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LERetire form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Step2Done form=USF1040,1", {}, kContinue},
        // Step 3.
        {"IV_USInterview_Step3 form=USF1040,1", {}, kContinue},
        {"IV_USInterview_W2Intro form=USF1040,1", {}, kContinue},
        {"IV_USInterview_W2Ask form=USF1040,1", {}, Press("Yes, Enter a W-2")},
        {"IV_USInterview_W2Entry form=USDW2,1",
         {"USDW2.EIN=94-1234567", "USDW2.EMPNAME=Valley Health", "USDW2.WAGES=45000", "USDW2.FEDWH=6800",
          "USDW2.SSWAGES=45000", "USDW2.SSWH=2790", "USDW2.MEDWAGES=45000", "USDW2.MEDWH=652.50", "USDW2.STATE(0)=CA",
          "USDW2.STATEWAGES(0)=45000", "USDW2.STATEWH(0)=2100"},
         kContinue},
        {"IV_USInterview_W2More form=USDW2,1", {}, Press("No More W-2s")},
        {"IV_USInterview_IntIntro form=USDW2,1", {}, kContinue},
        {"IV_USInterview_IntList form=USDW2,1", {}, Press("Add a 1099-INT")},
        {"IV_USInterview_IntEntry form=USD1099INT,1", {"USD1099INT.PAYER=Golden State Savings", "USD1099INT.INTEREST=250"},
         kContinue},
        {"IV_USInterview_IntList form=USD1099INT,1", {}, kContinue},
        {"IV_USInterview_DivIntro form=USD1099INT,1", {}, kContinue},
        {"IV_USInterview_DivList form=USD1099INT,1", {}, kContinue},
        {"IV_USInterview_CapGainIntro form=USD1099INT,1", {}, kContinue},
        {"IV_USInterview_CapGainList form=USD1099INT,1", {}, kContinue},
        {"IV_USInterview_CapGainCarry form=USSCHD,1", {}, kContinue},
        {"IV_USInterview_RetIntro form=USSCHD,1", {}, kContinue},
        {"IV_USInterview_Business form=USSCHD,1", {}, kContinue},
        {"IV_USInterview_OtherIncome form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Adjustments form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Deductions form=USF1040,1", {}, Press("No, Take the Standard Deduction")},
        {"IV_USInterview_Credits form=USF1040,1", {}, kContinue},
        {"IV_USInterview_OtherTaxes form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Payments form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Step3Summary form=USF1040,1", {}, kContinue},
        // Step 4: California, whose figures come from the federal return and the W-2.
        {"IV_USInterview_StateQnA form=USF1040,1", {}, Press("Start My State Return")},
        {"IV_USInterview_Step4ca form=USF1040,1", {}, kContinue},
        {"IV_CAINTERVIEW_Start form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Adjustments form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Deductions form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Credits form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Payments form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Summary form=CAF540,1", {}, kContinue},
        // Step 5: the review's tips for a refund without direct deposit, an IRA, and
        // California's renter's credit (the page says it has an income limit).
        {"IV_USInterview_Step5 form=USFAUDIT,1", {}, Press("Review My Return")},
        {"AD_USAUDIT_DirectDepositTip form=USF1040,1", {}, kContinue},
        {"AD_USAUDIT_IRATip form=USF1040,1", {}, kContinue},
        {"AD_CAAUDIT_RentersCredit form=CAF540,1", {}, kContinue},
        // Once more, as the page suggests, then on to filing.
        {"IV_USInterview_ReviewDone form=CAF540,1", {}, Press("Review Again")},
        {"IV_USInterview_Step5 form=USFAUDIT,1", {}, Press("Review Without Saving")},
        {"AD_USAUDIT_DirectDepositTip form=USF1040,1", {}, kContinue},
        {"AD_USAUDIT_IRATip form=USF1040,1", {}, kContinue},
        {"AD_CAAUDIT_RentersCredit form=CAF540,1", {}, kContinue},
        {"IV_USInterview_ReviewDone form=CAF540,1", {}, kContinue},
        {"IV_USInterview_Step6 form=CAF540,1", {}, {}},
    },
    {
        {"FEDERAL:RefundOwe", "621.00"},
        {"CA:RefundOwe", "174.00"},
        {"USF1040.AGI", "45,250.00"},
        {"USF1040.TAXABLEINC", "37,450.00"},
        {"USF1040.TAX", "6,179.00"},
        {"CAF540.TAXABLEINC", "42,180.00"},
        {"CAF540.TAX", "2,008.00"},
        {"CAF540.EXCREDITS", "82.00"},
    },
};

// Marcus and Elena Okafor, married filing jointly, Oakland: two children under 17, a W-2 each,
// $800 of advance child tax credit received in 2003 (Letter 1319), a California return.
//
// Federal (Form 1040):
//   AGI                          52,000 + 31,000 wages                    = 83,000
//   taxable income               83,000 - 9,500 standard - 4 x 3,050      = 61,300
//   tax (Tax Table row 61,300-61,350, midpoint 61,325, joint):
//       10% x 14,000 = 1,400.00; 15% x 42,800 = 6,420.00; 25% x (61,325 - 56,800) = 1,131.25
//       = 8,951.25, the table's 8,951
//   child tax credit             2 x 1,000 - 800 advance payment         = 1,200
//   tax after credits            8,951 - 1,200                            = 7,751
//   refund                       5,600 + 2,500 withheld - 7,751            = 349
// California (Form 540):
//   taxable income               83,000 - 6,140 standard                  = 76,860
//   tax (tax table row 76,851-76,950, taxed at 76,900, Schedule Y):
//       119.24 + 326.84 + 653.84 + 1,039.08 + 8% x (76,900 - 61,930) 1,197.60
//       = 3,336.60, the table's 3,337
//   exemption credits            164 personal + 2 x 257 dependents        = 678
//   refund                       1,800 + 1,000 withheld - (3,337 - 678)   = 141
const Walk kJoint{
    "JointWithTwoChildrenAndTwoW2s",
    {"CA"},
    {
        {"IV_USInterview_HomePage form=none", {}, kContinue},
        {"IV_USInterview_Step1 form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Names form=USF1040,1",
         {"USF1040.FNAME=Marcus", "USF1040.LNAME=Okafor", "USF1040.SSN=561-23-4567", "USW1040SUPP.TPDOB=07/02/1971",
          "USF1040.OCCUPATION=Electrician", "USF1040.PHONE=(510) 555-0192"},
         kContinue},
        {"IV_USInterview_FilingStatus form=USF1040,1", {"USF1040.MFJ=1"}, kContinue},
        {"IV_USInterview_Spouse form=USF1040,1",
         {"USF1040.SPFNAME=Elena", "USF1040.SPLNAME=Okafor", "USF1040.SPSSN=562-34-5678", "USW1040SUPP.SPDOB=11/19/1973",
          "USF1040.SPOCCUPATION=Teacher"},
         kContinue},
        {"IV_USInterview_AgeBlind form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Address form=USF1040,1",
         {"USF1040.ADDRESS=88 Linden Court", "USF1040.CITY=Oakland", "USF1040.ADDRSTATE=CA", "USF1040.ZIP=94610"},
         kContinue},
        {"IV_USInterview_Residence form=USW1040SUPP,1", {"USW1040SUPP.RESSTATE=CA"}, kContinue},
        {"IV_USInterview_DepIntro form=USW1040SUPP,1", {}, kContinue},
        // The dependents loop: each "Add a Dependent" opens a new copy, and the list comes back.
        {"IV_USInterview_DepList form=USW1040SUPP,1", {}, Press("Add a Dependent")},
        {"IV_USInterview_DepEntry form=USWDEPEND,1",
         {"USWDEPEND.FNAME=Ada", "USWDEPEND.LNAME=Okafor", "USWDEPEND.SSN=563-45-6789", "USWDEPEND.RELATIONSHIP=Daughter",
          "USWDEPEND.DOB=05/14/1996", "USWDEPEND.MONTHS=12"},
         kContinue},
        {"IV_USInterview_DepList form=USWDEPEND,1", {}, Press("Add a Dependent")},
        {"IV_USInterview_DepEntry form=USWDEPEND,2",
         {"USWDEPEND,2.FNAME=Theo", "USWDEPEND,2.LNAME=Okafor", "USWDEPEND,2.SSN=564-56-7890",
          "USWDEPEND,2.RELATIONSHIP=Son", "USWDEPEND,2.DOB=09/02/1999", "USWDEPEND,2.MONTHS=12"},
         kContinue},
        {"IV_USInterview_DepList form=USWDEPEND,2", {}, kContinue},
        {"IV_USInterview_Step1Summary form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Step2 form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEMarriage form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEChild form=USF1040,1", {"USF1040.ADVCTC=800"}, kContinue},
        {"IV_USInterview_LEMove form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEJob form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LEHome form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LESchool form=USF1040,1", {}, kContinue},
        {"IV_USInterview_LERetire form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Step2Done form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Step3 form=USF1040,1", {}, kContinue},
        {"IV_USInterview_W2Intro form=USF1040,1", {}, kContinue},
        {"IV_USInterview_W2Ask form=USF1040,1", {}, Press("Yes, Enter a W-2")},
        {"IV_USInterview_W2Entry form=USDW2,1",
         {"USDW2.EIN=94-2345678", "USDW2.EMPNAME=Bayline Electric", "USDW2.WAGES=52000", "USDW2.FEDWH=5600",
          "USDW2.SSWAGES=52000", "USDW2.SSWH=3224", "USDW2.MEDWAGES=52000", "USDW2.MEDWH=754", "USDW2.STATE(0)=CA",
          "USDW2.STATEWAGES(0)=52000", "USDW2.STATEWH(0)=1800"},
         kContinue},
        {"IV_USInterview_W2More form=USDW2,1", {}, Press("Add Another W-2")},
        {"IV_USInterview_W2Entry form=USDW2,2",
         {"USDW2,2.EIN=94-3456789", "USDW2,2.EMPNAME=Oakland Unified", "USDW2,2.WAGES=31000", "USDW2,2.FEDWH=2500",
          "USDW2,2.SSWAGES=31000", "USDW2,2.SSWH=1922", "USDW2,2.MEDWAGES=31000", "USDW2,2.MEDWH=449.50",
          "USDW2,2.STATE(0)=CA", "USDW2,2.STATEWAGES(0)=31000", "USDW2,2.STATEWH(0)=1000", "USDW2,2.SPOUSE=1"},
         kContinue},
        {"IV_USInterview_W2More form=USDW2,2", {}, Press("No More W-2s")},
        // Back to Step 3 to look the W-2s over: the review page once per copy, then on.
        {"IV_USInterview_IntIntro form=USDW2,2", {}, {"step", "3"}},
        {"IV_USInterview_Step3 form=USDW2,2", {}, kContinue},
        {"IV_USInterview_W2Intro form=USDW2,2", {}, kContinue},
        {"IV_USInterview_W2Review form=USDW2,1", {}, kContinue},
        {"IV_USInterview_W2Review form=USDW2,2", {}, kContinue},
        {"IV_USInterview_W2More form=USDW2,2", {}, Press("No More W-2s")},
        {"IV_USInterview_IntIntro form=USDW2,2", {}, kContinue},
        {"IV_USInterview_IntList form=USDW2,2", {}, kContinue},
        {"IV_USInterview_DivIntro form=USDW2,2", {}, kContinue},
        {"IV_USInterview_DivList form=USDW2,2", {}, kContinue},
        {"IV_USInterview_CapGainIntro form=USDW2,2", {}, kContinue},
        {"IV_USInterview_CapGainList form=USDW2,2", {}, kContinue},
        {"IV_USInterview_CapGainCarry form=USSCHD,1", {}, kContinue},
        {"IV_USInterview_RetIntro form=USSCHD,1", {}, kContinue},
        {"IV_USInterview_Business form=USSCHD,1", {}, kContinue},
        {"IV_USInterview_OtherIncome form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Adjustments form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Deductions form=USF1040,1", {}, Press("No, Take the Standard Deduction")},
        {"IV_USInterview_Credits form=USF1040,1", {}, kContinue},
        {"IV_USInterview_OtherTaxes form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Payments form=USF1040,1", {}, kContinue},
        {"IV_USInterview_Step3Summary form=USF1040,1", {}, kContinue},
        {"IV_USInterview_StateQnA form=USF1040,1", {}, Press("Start My State Return")},
        {"IV_USInterview_Step4ca form=USF1040,1", {}, kContinue},
        {"IV_CAINTERVIEW_Start form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Adjustments form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Deductions form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Credits form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Payments form=CAF540,1", {}, kContinue},
        {"IV_CAINTERVIEW_Summary form=CAF540,1", {}, kContinue},
        // The review: tips only, since every entry the alerts look for was made (the advance
        // child tax credit too). Child care is a tip for parents with wages.
        {"IV_USInterview_Step5 form=USFAUDIT,1", {}, {"audits"}},
        {"AD_USAUDIT_DirectDepositTip form=USF1040,1", {}, kContinue},
        {"AD_USAUDIT_IRATip form=USF1040,1", {}, kContinue},
        {"AD_USAUDIT_ChildCareTip form=USF1040,1", {}, kContinue},
        {"AD_CAAUDIT_RentersCredit form=CAF540,1", {}, kContinue},
        {"IV_USInterview_ReviewDone form=CAF540,1", {}, {}},
    },
    {
        {"FEDERAL:RefundOwe", "349.00"},
        {"CA:RefundOwe", "141.00"},
        {"USF1040.AGI", "83,000.00"},
        {"USF1040.EXTOTAL", "4"},
        {"USF1040.TAXABLEINC", "61,300.00"},
        {"USF1040.TAX", "8,951.00"},
        {"USF1040.CTC", "1,200.00"},
        {"CAF540.TAXABLEINC", "76,860.00"},
        {"CAF540.TAX", "3,337.00"},
        {"CAF540.EXCREDITS", "678.00"},
    },
};

INSTANTIATE_TEST_SUITE_P(E2E, InterviewWalkTest, ::testing::Values(kSingle, kJoint),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvar::test
