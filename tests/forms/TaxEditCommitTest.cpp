// Committing the edit's text to its field: parsing per kind, ranges, whole dollars, the messages
// of refusals, what the two windows do differently, and the flags a stored value leaves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingOwner.h"
#include "forms/StandaloneField.h"
#include "forms/TaxEdit.h"
#include "support/NullFormMgr.h"

namespace tolvar {
namespace {

using test::RecordingOwner;

// Short names for the two places an edit can sit. Many rows below expect these places to commit
// differently.
constexpr TaxEditPlace kView = TaxEditPlace::FormsView;
constexpr TaxEditPlace kWindow = TaxEditPlace::FormWindow;

// Where whole-dollar rounding comes from. kDisplayWhole passes kMoneyWholeDollars to BeginField.
// kFieldWhole sets kFieldWholeDollars on the field itself. Which one counts depends on the place.
enum Whole { kNotWhole, kDisplayWhole, kFieldWhole };

// What one commit leaves: the result with its status and message, and the stored text read back
// from the field.
struct Committed {
    TaxCommitResult result;
    std::string value;  // the field's text afterwards
};

// Commits text into a fresh field of the kind. narrow: money 0..1,000.00, integers 0..999,
// decimals 0..100.
Committed Commit(int kind, TaxEditPlace place, const std::string& text, Whole whole = kNotWhole, bool narrow = false) {
    StandaloneField field(kind);
    if (narrow) {
        // The money range is in cents, so 100000 is $1,000.00, matching the narrow rows' message.
        field.SetAmountRange(0, 100000);
        field.SetIntRange(0, 999);
        field.SetRealRange(0, 100);
    }
    if (whole == kFieldWhole) field.SetFlags(kFieldWholeDollars);
    RecordingOwner owner;
    CTaxEdit edit(owner);
    edit.SetPlace(place);
    // BeginField loads the field's own text first; SetText then replaces all of it at once rather
    // than key by key. That lets texts such as "1,234.567", whose comma typing would refuse, reach
    // the commit.
    edit.BeginField(&field, whole == kDisplayWhole ? kMoneyWholeDollars : 0);
    edit.SetText(text);
    // Marked modified by hand, since a commit of an unmodified edit returns Unmodified and stores
    // nothing.
    edit.SetModified(true);
    // The field is read after the commit. A refused row therefore shows the field's untouched
    // text, "0.00" for money and "" for a date.
    Committed out{edit.CommitField(), field.GetText()};
    return out;
}

TEST(TaxEditCommit, ValuesAndRefusals) {
    // The refusal text for money at the field's default range, which the wide rows hit.
    const std::string kWideMoney = "Please enter a dollar amount between $-99,999,999,999.99 and $99,999,999,999.99";
    struct Row {
        int kind;
        TaxEditPlace place;
        Whole whole;
        bool narrow;
        const char* text;
        const char* value;    // the field's text afterwards
        // The loop takes Accepted() to be true exactly when this is empty.
        const std::string message;  // "" when accepted
    };
    // Worked cases. With whole dollars, "1.49" gives 1.00 and "-1.50" gives -2.00. In the narrow
    // range, "999.50" is inside as typed and rounds up to 1,000.00, while "1000.50" is refused
    // before any rounding. A decimal at two places turns "100.004" into 100.00, which passes, and
    // "100.006" into 100.01, which fails. Two-digit years "03" and "06" land in 2003 and 1906.
    const Row rows[] = {
        // Money: cents beyond two are cut; whole dollars round halves away from zero.
        {kFieldMoney, kView, kNotWhole, false, "1,234.567", "1,234.56", ""},
        {kFieldMoney, kView, kNotWhole, false, " +12.3 ", "12.30", ""},
        {kFieldMoney, kView, kDisplayWhole, false, "12.50", "13.00", ""},
        {kFieldMoney, kView, kDisplayWhole, false, "-12.50", "-13.00", ""},
        {kFieldMoney, kView, kDisplayWhole, false, "1.49", "1.00", ""},
        {kFieldMoney, kView, kDisplayWhole, false, "-1.50", "-2.00", ""},
        {kFieldMoney, kView, kFieldWhole, false, "12.50", "12.50", ""},    // the forms view goes by its layout
        {kFieldMoney, kWindow, kFieldWhole, false, "12.50", "13.00", ""},  // the form window by the field
        {kFieldMoney, kWindow, kDisplayWhole, false, "12.50", "12.50", ""},
        {kFieldMoney, kView, kNotWhole, false, "100,000,000,000.00", "0.00", kWideMoney},
        {kFieldMoney, kView, kNotWhole, true, "-.50", "0.00", "Please enter a dollar amount between $0.00 and $1,000.00"},
        {kFieldMoney, kView, kDisplayWhole, true, "999.50", "1,000.00", ""},
        // The range holds for what was typed, before it is rounded.
        {kFieldMoney, kView, kDisplayWhole, true, "-.49", "0.00", "Please enter a dollar amount between $0.00 and $1,000.00"},
        {kFieldMoney, kView, kDisplayWhole, true, "1000.50", "0.00", "Please enter a dollar amount between $0.00 and $1,000.00"},
        // Integers: the leading number.
        {kFieldInteger, kView, kNotWhole, false, "42abc", "42", ""},
        {kFieldInteger, kView, kNotWhole, false, "-7", "-7", ""},
        {kFieldInteger, kView, kNotWhole, true, "1000", "0", "Please enter a number between 0 and 999"},
        {kFieldInteger, kView, kNotWhole, false, "99999999999999999999999", "0",
         "Please enter a number between -999999999999 and 999999999999"},
        // Decimals: rounded to the field's places before the range is checked.
        {kFieldDecimal, kView, kNotWhole, false, "3.14159", "3.14", ""},
        {kFieldDecimal, kView, kNotWhole, true, "100.004", "100.00", ""},
        {kFieldDecimal, kView, kNotWhole, true, "100.006", "0.00", "Please enter a number between 0.000000 and 100.000000"},
        {kFieldDecimal, kView, kNotWhole, false, "1e400", "0.00",
         "Please enter a number between -1000000000000.000000 and 1000000000000.000000"},
        // Dates: stored in the short form; the words are special values.
        {kFieldDate, kView, kNotWhole, false, "1/5/03", "01/05/2003", ""},
        {kFieldDate, kView, kNotWhole, false, "01/05/06", "01/05/1906", ""},
        {kFieldDate, kView, kNotWhole, false, "various", "Various", ""},
        {kFieldDate, kView, kNotWhole, false, "Inherited", "Inherit", ""},
        {kFieldDate, kView, kNotWhole, false, "13/1/03", "", "Enter a date as mm/dd/yy"},
        {kFieldDate, kWindow, kNotWhole, false, "13/1/03", "", "Invalid date."},
        {kFieldDate, kView, kNotWhole, false, "2/29/03", "", "Enter a date as mm/dd/yy"},
        // Identifiers: lengths; a refused one is kept all the same in the form window.
        {kFieldSSN, kView, kNotWhole, false, "died", "DIED", ""},
        {kFieldSSN, kView, kNotWhole, false, "123-45-6789", "123-45-6789", ""},
        {kFieldSSN, kView, kNotWhole, false, "123-45-678", "", "Please enter a SSN as ###-##-####"},
        {kFieldSSN, kWindow, kNotWhole, false, "123-45-678", "123-45-678", "Please enter a SSN as ###-##-####"},
        {kFieldEIN, kView, kNotWhole, false, "12-3456789", "12-3456789", ""},
        {kFieldEIN, kView, kNotWhole, false, "12-345", "", "Please enter an EIN as ##-#######"},
        {kFieldEIN, kWindow, kNotWhole, false, "12-345", "12-345", "Please enter an EIN as ##-#######"},
        {kFieldPhone, kView, kNotWhole, false, "(555)123-4567", "(555)123-4567", ""},
        {kFieldPhone, kView, kNotWhole, false, "(555)123-456", "", "Please enter a Phone as (###)###-####"},
        {kFieldText, kView, kNotWhole, false, "  two words  ", "two words", ""},
    };
    for (const Row& row : rows) {
        // The trace names the kind by number, the place and the text, so a failing row can be
        // picked out.
        SCOPED_TRACE(std::to_string(row.kind) + (row.place == kView ? " view / " : " window / ") + row.text);
        Committed c = Commit(row.kind, row.place, row.text, row.whole, row.narrow);
        EXPECT_EQ(c.value, row.value);
        EXPECT_EQ(c.result.message, row.message);
        EXPECT_EQ(c.result.Accepted(), row.message.empty());
    }
}

// Special date words are matched regardless of case and from a short start such as "inh". Each is
// stored as its own TaxDate constant, while an ordinary date goes through DateFromDMY(day, month,
// year).
TEST(TaxEditCommit, SpecialDatesAreStoredAsTheirValues) {
    struct Row {
        const char* text;
        TaxDate date;
    };
    const Row rows[] = {{"Various", kDateVarious}, {"inh", kDateInherited}, {"BANKRUPT", kDateBankrupt},
                        {"1/5/03", DateFromDMY(5, 1, 2003)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        StandaloneField field(kFieldDate);
        RecordingOwner owner;
        CTaxEdit edit(owner);
        // Type goes through the key checks and leaves the edit modified, so no SetModified call is
        // needed before committing.
        edit.BeginField(&field);
        edit.Type(row.text);
        ASSERT_TRUE(edit.CommitField().Accepted());
        EXPECT_EQ(field.GetDate(), row.date);
    }
}

// An accepted commit does several things. It sets the user-changed flag on both the copy and the
// field, and counts one commit on the field. It clears the edit's modified state and tells the
// owner once. It calls SetModified unless kCopyNoModify on the copy or kFieldNoModify on the field
// holds it back.
TEST(TaxEditCommit, AcceptedCommitMarksCopyFieldAndReturn) {
    struct Row {
        uint32_t copyFlags;
        uint32_t fieldFlags;
        int modified;
    };
    const Row rows[] = {{0, 0, 1}, {kCopyNoModify, 0, 0}, {0, kFieldNoModify, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.copyFlags) + "/" + std::to_string(row.fieldFlags));
        StandaloneCopy copy;
        copy.SetCopyFlags(row.copyFlags);
        StandaloneField field(kFieldMoney);
        field.SetCopy(&copy);
        field.SetFlags(row.fieldFlags);
        RecordingOwner owner;
        CTaxEdit edit(owner);
        edit.BeginField(&field);
        edit.Type("5");
        TaxCommitResult result = edit.CommitField();
        EXPECT_EQ(result.status, TaxCommitStatus::Accepted);
        EXPECT_TRUE(result.stored);
        EXPECT_TRUE(copy.CopyHasFlag(kCopyChangedByUser));
        EXPECT_TRUE(field.HasFlag(kFieldChangedByUser));
        EXPECT_EQ(owner.modified, row.modified);
        EXPECT_EQ(field.Commits(), 1);
        EXPECT_FALSE(edit.IsModified());
        EXPECT_EQ(owner.events, (std::vector<std::string>{"committed"}));
        // Wait cursor calls must pair up. Because events holds only "committed", any SetModified
        // made came inside them.
        EXPECT_EQ(owner.waitDepth, 0);
        // Nothing typed since: nothing to do.
        EXPECT_EQ(edit.CommitField().status, TaxCommitStatus::Unmodified);
        EXPECT_EQ(field.Commits(), 1);
    }
}

// An emptied text is accepted in both places, but only the form window stores it. The money field
// starts at 5000 cents ($50.00), marked as the user's.
TEST(TaxEditCommit, EmptiedText) {
    for (TaxEditPlace place : {kView, kWindow}) {
        SCOPED_TRACE(place == kView ? "forms view" : "form window");
        StandaloneCopy copy;
        StandaloneField field(kFieldMoney);
        field.SetCopy(&copy);
        EXPECT_TRUE(field.SetAmount(5000));
        field.SetFlags(kFieldChangedByUser);
        RecordingOwner owner;
        CTaxEdit edit(owner);
        edit.SetPlace(place);
        edit.BeginField(&field);
        // The start text is selected whole, so one backspace empties the edit.
        edit.Type("\b");
        EXPECT_TRUE(edit.CommitField().Accepted());
        EXPECT_FALSE(edit.IsModified());
        if (place == kView) {
            // The forms view commits only a text that is not empty.
            EXPECT_EQ(field.GetAmount(), 5000);
            EXPECT_TRUE(field.HasFlag(kFieldChangedByUser));
            EXPECT_EQ(owner.modified, 0);
        } else {
            // The form window empties the field, and it is no longer the user's entry.
            EXPECT_EQ(field.GetAmount(), 0);
            EXPECT_EQ(field.GetFlags() & kFieldChangedByUser, 0u);
            EXPECT_TRUE(copy.CopyHasFlag(kCopyChangedByUser));
            EXPECT_EQ(owner.modified, 1);
        }
    }
}

// A refused date leaves everything as it was. The edit keeps its text and stays modified, and the
// field and copy keep their value and zero flags. The owner gets no SetModified, only a refocus
// plus the message in the place's own way: a hint in the forms view, a box in the form window.
TEST(TaxEditCommit, RefusalKeepsTextAndValueAndReturnsFocus) {
    for (TaxEditPlace place : {kView, kWindow}) {
        SCOPED_TRACE(place == kView ? "forms view" : "form window");
        StandaloneCopy copy;
        StandaloneField field(kFieldDate);
        field.SetCopy(&copy);
        // DateFromDMY takes day, month, year, so this is February 1, 2003, stored as 02/01/2003.
        EXPECT_TRUE(field.SetDate(DateFromDMY(1, 2, 2003)));
        RecordingOwner owner;
        CTaxEdit edit(owner);
        edit.SetPlace(place);
        edit.BeginField(&field);
        edit.Type("2/30/03");
        TaxCommitResult result = edit.CommitField();
        EXPECT_EQ(result.status, TaxCommitStatus::Refused);
        EXPECT_FALSE(result.stored);
        // Typing completed the one-digit month. February 30 passes the per-key day check of 1 to
        // 31 and is caught only at commit.
        EXPECT_EQ(edit.Text(), "02/30/03");
        EXPECT_TRUE(edit.IsModified());
        EXPECT_EQ(field.GetText(), "02/01/2003");
        EXPECT_EQ(field.GetFlags(), 0u);
        EXPECT_EQ(copy.GetCopyFlags(), 0u);
        EXPECT_EQ(owner.modified, 0);
        EXPECT_EQ(owner.events, (std::vector<std::string>{"refocus"}));
        std::string shown = place == kView ? "hint: Enter a date as mm/dd/yy" : "box: Invalid date.";
        EXPECT_EQ(owner.shown, (std::vector<std::string>{shown}));
    }
}

// In the form window a malformed identifier is still stored. The status is Refused but stored is
// true, the field is marked as the user's change, and the owner is told of the modification. The
// commit event comes before the refocus.
TEST(TaxEditCommit, RefusedIdentifierInTheFormWindowIsStoredAsAChange) {
    StandaloneCopy copy;
    StandaloneField field(kFieldPhone);
    field.SetCopy(&copy);
    RecordingOwner owner;
    CTaxEdit edit(owner);
    edit.SetPlace(kWindow);
    edit.BeginField(&field);
    // Six digits through the phone mask give "(555)123", short of the full pattern.
    edit.Type("555123");
    TaxCommitResult result = edit.CommitField();
    EXPECT_EQ(result.status, TaxCommitStatus::Refused);
    EXPECT_TRUE(result.stored);
    EXPECT_EQ(field.GetText(), "(555)123");
    EXPECT_TRUE(field.HasFlag(kFieldChangedByUser));
    EXPECT_EQ(owner.modified, 1);
    EXPECT_EQ(owner.shown, (std::vector<std::string>{"box: Please enter a Phone as (###)###-####"}));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"committed", "refocus"}));
}

// A form manager that only names its forms.
class NamingFormMgr : public test::NullFormMgr {
public:
    // Form 1 is named "USF1040"; every other form is named "USW2".
    std::string GetFormName(int form) override { return form == 1 ? "USF1040" : "USW2"; }
};

// Across these rows the warning appears only in the form window, for field "SSN" on the first copy
// of form 1, and only when the field already held a user entry. It appears at most once per
// TaxEditRun even if the number changes again.
TEST(TaxEditCommit, SsnChangeWarningOncePerRun) {
    const std::string warning = std::string("The Social Security Number has been altered in the currently-open return.\r\n\r\n") +
                                "If the Social Security Number was entered incorrectly and this is a correction, you are following the appropriate course of action.\r\n\r\n" +
                                "However, if you are attempting to create and file a DIFFERENT tax return by altering the basic information in this return, this process " +
                                "is NOT recommended. To create and file a DIFFERENT tax return, you MUST select the 'File' menu at the top of the screen, then " +
                                "select the 'New Return' menu.";
    NamingFormMgr mgr;
    struct Row {
        const char* what;
        TaxEditPlace place;
        int form;
        int ordinal;
        const char* name;
        bool enteredBefore;
        int commits;
        int warnings;
    };
    const Row rows[] = {
        {"changed twice", kWindow, 1, 1, "SSN", true, 2, 1},
        {"first entry", kWindow, 1, 1, "SSN", false, 1, 0},
        {"first entry, then a change", kWindow, 1, 1, "SSN", false, 2, 1},
        {"forms view", kView, 1, 1, "SSN", true, 2, 0},
        {"second copy", kWindow, 1, 2, "SSN", true, 2, 0},
        {"other form", kWindow, 2, 1, "SSN", true, 2, 0},
        {"other field", kWindow, 1, 1, "SPSSN", true, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh run per row, so no row starts with the warning already given.
        TaxEditRun run;
        StandaloneCopy copy(&mgr, row.form, row.ordinal);
        StandaloneField field(kFieldSSN, row.name);
        field.SetCopy(&copy);
        if (row.enteredBefore) field.SetFlags(kFieldUserEntered);
        RecordingOwner owner;
        CTaxEdit edit(owner);
        edit.SetRun(&run);
        edit.SetPlace(row.place);
        // Two different numbers, so the second commit is a real change of the first.
        const char* const ssns[] = {"123456789", "987654321"};
        for (int i = 0; i < row.commits; ++i) {
            // BeginField again for each commit reloads the field. The second commit therefore
            // starts from the stored first number, now flagged as the user's entry.
            edit.BeginField(&field);
            edit.Type(ssns[i]);
            EXPECT_TRUE(edit.CommitField().Accepted());
        }
        // Each expected warning is the same box text, each with an Information icon.
        std::vector<std::string> expected(static_cast<size_t>(row.warnings), "box: " + warning);
        EXPECT_EQ(owner.shown, expected);
        EXPECT_EQ(owner.icons, std::vector<MsgIcon>(static_cast<size_t>(row.warnings), MsgIcon::Information));
    }
}

}  // namespace
}  // namespace tolvar
