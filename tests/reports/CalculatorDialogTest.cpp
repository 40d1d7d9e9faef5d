/*
 * Tests the calculator dialog's model without widgets: text is set per field, leaving a field
 * checks and reformats it, and refusals go to a scripted UI whose recorded messages are compared.
 * Saved entries go to an in-memory data file, and a callback counts each change. A dialog loaded
 * later from the same file shows what an earlier one saved, and a damaged record is reported
 * without being overwritten.
 */
#include <gtest/gtest.h>

#include "file/DataFile.h"
#include "platform/Ui.h"
#include "reports/CalculatorDialog.h"

namespace tolvar {
namespace {

using FieldId = CCalculatorDlg::FieldId;

// The file, scripted UI and change counter live in the fixture, so they outlast any one dialog and
// a dialog built later reads what an earlier one stored.
struct CalculatorFixture : ::testing::Test {
    CMemDataFile file;
    ScriptedUi ui;
    int modified = 0;
    // Each dialog is loaded from the file before it is returned by value, so a test starts from
    // the saved entries.
    CCalculatorDlg Dialog(CalcMode mode) {
        CCalculatorDlg dialog(mode, &file, ui, [this] { ++modified; });
        dialog.Load();
        return dialog;
    }
};

TEST_F(CalculatorFixture, ResultFollowsTheTypingAndFieldsAreRewrittenWhenLeft) {
    CCalculatorDlg loan = Dialog(CalcMode::Loan);
    EXPECT_EQ(loan.ResultText(), "0.00");
    loan.SetText(FieldId::Amount, "10000");
    loan.SetText(FieldId::Rate, "6");
    loan.SetPeriod(3);     // 1 Year
    loan.SetFrequency(0);  // Monthly
    // The result follows each change before any field is left: 10,000 at 6% repaid monthly over
    // one year is 860.66 a month.
    EXPECT_EQ(loan.ResultText(), "860.66");
    // LeaveField returns true when the text is accepted and rewrites it: the amount gets thousands
    // separators and two decimals, a rate four decimals, and a rate of 0 stays "0".
    EXPECT_TRUE(loan.LeaveField(FieldId::Amount));
    EXPECT_EQ(loan.Text(FieldId::Amount), "10,000.00");
    EXPECT_TRUE(loan.LeaveField(FieldId::Rate));
    EXPECT_EQ(loan.Text(FieldId::Rate), "6.0000");
    loan.SetText(FieldId::Rate, "0");
    EXPECT_TRUE(loan.LeaveField(FieldId::Rate));
    EXPECT_EQ(loan.Text(FieldId::Rate), "0");
    // At 0 % the amount spread over the payments.
    EXPECT_EQ(loan.ResultText(), "833.33");
    // None of these entries is refused, so no message was shown.
    EXPECT_TRUE(ui.Messages().empty());
}

// Each refused entry makes LeaveField return false and shows exactly one message naming the
// problem; ui.Clear before each case keeps earlier messages out of the comparison. A two-digit
// year and 30 February both get the general format message.
TEST_F(CalculatorFixture, RefusedEntriesSayWhy) {
    CCalculatorDlg savings = Dialog(CalcMode::Savings);
    struct Case {
        FieldId field;
        const char* text;
        const char* message;
    };
    const Case cases[] = {{FieldId::Rate, "100.5", CCalculatorDlg::kRateMessage},
                          {FieldId::Rate, "1.2.3", CCalculatorDlg::kRateMessage},
                          {FieldId::Date, "13/01/2004", "A month must be between 1 and 12"},
                          {FieldId::Date, "01/32/2004", "A day must be between 1 and 31"},
                          {FieldId::Date, "1/2/04", "Enter a date as mm/dd/yyyy"},
                          {FieldId::Date, "02/30/2004", "Enter a date as mm/dd/yyyy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.Clear();
        savings.SetText(c.field, c.text);
        EXPECT_FALSE(savings.LeaveField(c.field));
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
    }
    // A one-digit month is accepted and padded when the year has four digits.
    savings.SetText(FieldId::Date, "1/31/2004");
    EXPECT_TRUE(savings.LeaveField(FieldId::Date));
    EXPECT_EQ(savings.Text(FieldId::Date), "01/31/2004");
    // Accepts and MaxLength are static, so they apply per field with no dialog: a letter is
    // refused in the amount, a slash is accepted in the date, and a rate holds at most 8
    // characters.
    EXPECT_FALSE(CCalculatorDlg::Accepts(FieldId::Amount, 'a'));
    EXPECT_TRUE(CCalculatorDlg::Accepts(FieldId::Date, '/'));
    EXPECT_EQ(CCalculatorDlg::MaxLength(FieldId::Rate), 8);
}

TEST_F(CalculatorFixture, SavedEntriesLiveInTheReturnUnderTheirDescription) {
    {
        CCalculatorDlg savings = Dialog(CalcMode::Savings);
        savings.SetText(FieldId::Amount, "100");
        // Saving without a description is refused with a warning and stores nothing, so the change
        // callback is not called.
        EXPECT_FALSE(savings.Save());
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{CCalculatorDlg::kDescriptionRequired});
        EXPECT_EQ(ui.Records().back().icon, MsgIcon::Warning);
        EXPECT_EQ(modified, 0);

        savings.SetText(FieldId::Description, "College");
        savings.SetText(FieldId::Balance, "1000");
        savings.SetText(FieldId::Rate, "5");
        savings.SetPeriod(1);     // 2 Years
        savings.SetFrequency(1);  // Annually
        savings.SetText(FieldId::Date, "01/31/2004");
        ASSERT_TRUE(savings.Save());
        savings.SetText(FieldId::Description, "Car");
        savings.SetText(FieldId::Amount, "50");
        ASSERT_TRUE(savings.Save());
        // The same description in another case replaces the entry.
        savings.SetText(FieldId::Description, "COLLEGE");
        savings.SetText(FieldId::Amount, "200");
        ASSERT_TRUE(savings.Save());
        // The match ignores case, so only two entries remain. The replaced entry is still first
        // and selected, and each of the three saves that succeeded counted one change.
        EXPECT_EQ(savings.Entries().size(), 2u);
        EXPECT_EQ(savings.SelectedEntry(), 0);
        EXPECT_EQ(modified, 3);
    }
    // After the dialog is gone, the savings record holds exactly two fixed-size entries, and the
    // loan record was never written.
    EXPECT_EQ(file.GetRecordSize(kCalcSavingsRecord), 2 * kCalcEntrySize);
    EXPECT_FALSE(file.HasRecord(kCalcLoanRecord));

    // Choosing the first entry in a new dialog fills every field from it, with the description in
    // the case last typed.
    CCalculatorDlg reopened = Dialog(CalcMode::Savings);
    ASSERT_EQ(reopened.Entries().size(), 2u);
    reopened.ChooseEntry(0);
    EXPECT_EQ(reopened.Text(FieldId::Description), "COLLEGE");
    EXPECT_EQ(reopened.Text(FieldId::Amount), "200.00");
    EXPECT_EQ(reopened.Text(FieldId::Rate), "5.0000");
    EXPECT_EQ(reopened.Period(), 1);
    EXPECT_EQ(reopened.Frequency(), 1);  // an annual plan stays annual
    EXPECT_EQ(reopened.Text(FieldId::Date), "01/31/2004");
    // 200 at the start of each of 2 years and 1,000 at 5 %: 210 + 220.50 + 1,102.50.
    EXPECT_EQ(reopened.ResultText(), "1,533.00");
    // Clear empties the fields, so the result falls to 0.00, and leaves no period or entry chosen,
    // shown as -1.
    reopened.Clear();
    EXPECT_EQ(reopened.ResultText(), "0.00");
    EXPECT_EQ(reopened.Period(), -1);
    EXPECT_EQ(reopened.SelectedEntry(), -1);
}

// A loan record of 50 junk bytes cannot be decoded, so the dialog shows no entries and one
// message. Loading leaves those 50 bytes in the file.
TEST_F(CalculatorFixture, DamagedRecordIsReportedAndKeptUntilSaved) {
    const std::string junk(50, 'x');
    file.WriteRecord(kCalcLoanRecord, junk.data(), static_cast<uint32_t>(junk.size()));
    CCalculatorDlg loan = Dialog(CalcMode::Loan);
    EXPECT_TRUE(loan.Entries().empty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(file.GetRecordSize(kCalcLoanRecord), 50u);
}

}  // namespace
}  // namespace tolvar
