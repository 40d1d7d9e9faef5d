// What typing into the masked edit gives, key by key: masks, literals, date completion, the
// refusals and their messages, navigation keys and the one-shot flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingOwner.h"
#include "forms/StandaloneField.h"
#include "forms/TaxEdit.h"

namespace tolvar {
namespace {

using test::RecordingOwner;

const char* const kSsnMessage = "Please enter a SSN as ###-##-####";
const char* const kMoneyMessage = "Please enter a dollar amount between $-99,999,999,999.99 and $99,999,999,999.99";
const char* const kMonthMessage = "A month must be between 1 and 12.";
const char* const kDayMessage = "A day must be between 1 and 31.";
const char* const kDateMessage = "Please enter a Date as mm/dd/yyyy";

struct Edit {
    explicit Edit(int kind, TaxEditPlace place = TaxEditPlace::FormsView) : field(kind), edit(owner) {
        edit.SetPlace(place);
        edit.BeginField(&field);
    }
    StandaloneField field;
    RecordingOwner owner;
    CTaxEdit edit;
};

TEST(TaxEditKeys, TypedTextPerKind) {
    struct Row {
        int kind;
        const char* keys;
        const char* text;
        const char* message;  // "" when nothing is refused
        int beeps;
    };
    const Row rows[] = {
        // Identifiers: the control supplies the literals.
        {kFieldSSN, "123456789", "123-45-6789", "", 0},
        {kFieldSSN, "123-45-6789", "123-45-6789", "", 0},
        {kFieldSSN, "1234567890", "123-45-6789", "", 1},  // at the length limit
        {kFieldSSN, "12a", "12", kSsnMessage, 1},
        {kFieldSSN, "123-4\b\b5", "123-5", "", 0},  // backspace over a literal; it comes back
        {kFieldSSN, "\bx", "", kSsnMessage, 1},     // a backspace that changed nothing does not spare the next key
        {kFieldSSN, "died", "died", "", 0},
        {kFieldSSN, "DIED", "DIED", "", 0},
        {kFieldSSN, "dx", "d", kSsnMessage, 1},
        {kFieldSSN, "1d", "1", kSsnMessage, 1},
        {kFieldEIN, "123456789", "12-3456789", "", 0},
        {kFieldEIN, "1-", "1", "Please enter an EIN as ##-#######", 1},
        {kFieldPhone, "5551234567", "(555)123-4567", "", 0},
        {kFieldPhone, "(555)123-4567", "(555)123-4567", "", 0},
        {kFieldPhone, ")", "", "Please enter a Phone as (###)###-####", 1},
        // Dates: separators complete a one-digit month or day and become slashes.
        {kFieldDate, "1/5/03", "01/05/03", "", 0},
        {kFieldDate, "1.5.2003", "01/05/2003", "", 0},
        {kFieldDate, "12-31-03", "12/31/03", "", 0},
        {kFieldDate, "010503", "01/05/03", "", 0},
        {kFieldDate, "1/5/20031", "01/05/2003", "", 1},
        {kFieldDate, "13/", "13", kMonthMessage, 1},
        {kFieldDate, "135", "13", kMonthMessage, 1},
        {kFieldDate, "0/", "0", kMonthMessage, 1},
        {kFieldDate, "12/32/", "12/32", kDayMessage, 1},
        {kFieldDate, "12/0/", "12/0", kDayMessage, 1},
        {kFieldDate, "12/3", "12/3", "", 0},
        {kFieldDate, "1x", "1", kDateMessage, 1},
        {kFieldDate, "01//", "01/", kDateMessage, 1},
        {kFieldDate, "Various", "Various", "", 0},
        {kFieldDate, "today", "today", "", 0},
        // Amounts: digits, a space, one point, and a minus sign in front.
        {kFieldMoney, "-1234.56", "-1234.56", "", 0},
        {kFieldMoney, "1.2.3", "1.23", kMoneyMessage, 1},
        {kFieldMoney, "12-", "12", kMoneyMessage, 1},
        {kFieldMoney, "--", "-", kMoneyMessage, 1},
        {kFieldMoney, "1,000", "1000", kMoneyMessage, 1},
        {kFieldMoney, "123456789012", "12345678901", "", 1},
        {kFieldInteger, "42x", "42", "Please enter a number between -999999999999 and 999999999999", 1},
        {kFieldDecimal, "3.5e", "3.5", "Please enter a number between -1000000000000.000000 and 1000000000000.000000", 1},
        // Text: no mask, only the limit.
        {kFieldText, "Any text, 100%!", "Any text, 100%!", "", 0},
        {kFieldText, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxy", "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " / " + row.keys);
        Edit e(row.kind);
        e.edit.Type(row.keys);
        EXPECT_EQ(e.edit.Text(), row.text);
        EXPECT_EQ(e.edit.Caret(), static_cast<int>(std::string(row.text).size()));
        std::vector<std::string> expected;
        if (*row.message) expected.push_back(std::string("hint: ") + row.message);
        EXPECT_EQ(e.owner.shown, expected);
        EXPECT_EQ(e.owner.beeps, row.beeps);
        EXPECT_TRUE(e.owner.changes.empty()) << "only the form window is told of changes";
    }
}

TEST(TaxEditKeys, TypingInTheMiddle) {
    Edit e(kFieldSSN);
    e.edit.Type("12345");  // 123-45
    e.edit.SetCaret(2);
    e.edit.Type("9");  // a digit goes wherever the mask has one
    EXPECT_EQ(e.edit.Text(), "1293-45");
    EXPECT_EQ(e.edit.Caret(), 3);
    e.edit.Type("-");  // the literal typed where the mask has one
    EXPECT_EQ(e.edit.Text(), "129-3-45");

    // The limit counts what the typed key replaces.
    Edit full(kFieldSSN);
    full.edit.Type("123456789");
    full.edit.SetSelection(8, 11);
    full.edit.Type("0");
    EXPECT_EQ(full.edit.Text(), "123-45-60");
    EXPECT_EQ(full.owner.beeps, 0);
}

TEST(TaxEditKeys, FormWindowShowsBoxesAndReportsEveryChange) {
    Edit e(kFieldDate, TaxEditPlace::FormWindow);
    e.edit.Type("1/5");
    EXPECT_EQ(e.owner.changes, (std::vector<std::string>{"1", "01/", "01/5"}));
    e.edit.Type("\b");
    EXPECT_EQ(e.owner.changes.back(), "01/");
    EXPECT_TRUE(e.owner.shown.empty());

    Edit month(kFieldDate, TaxEditPlace::FormWindow);
    month.edit.Type("13/");
    EXPECT_EQ(month.owner.shown, (std::vector<std::string>{std::string("box: ") + kMonthMessage}));
    EXPECT_EQ(month.owner.changes.back(), "13");
}

TEST(TaxEditKeys, RewritesComeBackAndAreSkipped) {
    // As a widget sees it: its own change of the text arrives once more and must not be checked
    // (nor reported to the form window) again.
    Edit e(kFieldDate, TaxEditPlace::FormWindow);
    ASSERT_TRUE(e.edit.Char('1'));
    EXPECT_FALSE(e.edit.TextChanged("1", 1).has_value());
    e.edit.SetCaret(1);
    ASSERT_TRUE(e.edit.Char('.'));
    auto rewrite = e.edit.TextChanged("1.", 2);
    ASSERT_TRUE(rewrite.has_value());
    EXPECT_EQ(rewrite->text, "01/");
    EXPECT_EQ(rewrite->caret, 3);
    EXPECT_FALSE(e.edit.TextChanged(rewrite->text, rewrite->caret).has_value());
    EXPECT_EQ(e.owner.changes, (std::vector<std::string>{"1", "01/"}));
    // The echo was skipped; the next real change is checked again.
    e.edit.SetCaret(3);
    ASSERT_TRUE(e.edit.Char('x'));
    rewrite = e.edit.TextChanged("01/x", 4);
    ASSERT_TRUE(rewrite.has_value());
    EXPECT_EQ(rewrite->text, "01/");
    EXPECT_EQ(e.owner.shown, (std::vector<std::string>{std::string("box: ") + kDateMessage}));
}

TEST(TaxEditKeys, MasksWithLetters) {
    // No field kind has a letter mask today, but a window may set one.
    struct Row {
        const char* mask;
        const char* keys;
        const char* text;
        int refusals;
    };
    const Row rows[] = {
        {"cc-##", "ab12", "ab-12", 0},   // a literal before digits
        {"cc-##", "a1", "a", 1},         // a letter wanted
        {"##-cc", "12ab", "12-ab", 0},   // a literal before letters
        {"##-cc", "12-a", "12-a", 0},
        {"##-cc", "12-3", "12-", 1},
        {"##-", "12!", "12", 1},         // neither the literal, nor what may follow one
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mask) + " / " + row.keys);
        RecordingOwner owner;
        CTaxEdit edit(owner, row.mask);
        edit.SetKind(kFieldEIN);
        edit.SetLimit(5);
        edit.Type(row.keys);
        EXPECT_EQ(edit.Text(), row.text);
        EXPECT_EQ(owner.shown.size(), static_cast<size_t>(row.refusals));
    }
}

TEST(TaxEditKeys, NavigationKeys) {
    struct Row {
        TaxEditKey key;
        bool shift;
        const char* event;
    };
    const Row rows[] = {
        {TaxEditKey::Tab, false, "next"},         {TaxEditKey::Tab, true, "previous"},
        {TaxEditKey::Enter, false, "next"},       {TaxEditKey::Up, false, "previous"},
        {TaxEditKey::Down, false, "next"},        {TaxEditKey::PageUp, false, "page up"},
        {TaxEditKey::PageDown, false, "page down"}, {TaxEditKey::Escape, false, "cancel"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        Edit e(kFieldMoney);
        e.edit.Type("12");
        EXPECT_TRUE(e.edit.KeyDown(row.key, row.shift));
        EXPECT_EQ(e.owner.events, (std::vector<std::string>{row.event}));
        EXPECT_EQ(e.edit.Text(), "12");
    }
}

TEST(TaxEditKeys, HandledKeyDropsOnlyItsOwnCharacter) {
    Edit e(kFieldMoney);
    EXPECT_TRUE(e.edit.KeyDown(TaxEditKey::Tab));
    EXPECT_FALSE(e.edit.Char('\t'));  // the Tab's character
    EXPECT_TRUE(e.edit.Char('5'));
    // A toolkit may send no character for a handled key; the next typed one still goes in.
    EXPECT_TRUE(e.edit.KeyDown(TaxEditKey::Tab, true));
    EXPECT_TRUE(e.edit.Char('5'));

    // Arrows and pages type no character; a key after them is not swallowed.
    EXPECT_TRUE(e.edit.KeyDown(TaxEditKey::Up));
    EXPECT_TRUE(e.edit.Char('5'));
    EXPECT_TRUE(e.edit.KeyDown(TaxEditKey::PageDown));
    EXPECT_TRUE(e.edit.Char('5'));

    // The window moving the edit to the next field sets its text; the Tab's character still goes.
    struct MovingOwner : RecordingOwner {
        CTaxEdit* edit = nullptr;
        StandaloneField next{kFieldMoney};
        void NextField() override { edit->BeginField(&next); }
    } moving;
    CTaxEdit edit(moving);
    moving.edit = &edit;
    StandaloneField first(kFieldMoney);
    edit.BeginField(&first);
    edit.Type("\t5");
    EXPECT_EQ(edit.GetField(), &moving.next);
    EXPECT_EQ(edit.Text(), "5");
}

TEST(TaxEditKeys, DeleteOnAnOverriddenField) {
    Edit e(kFieldMoney);
    e.field.SetFlags(kFieldCalculated | kFieldOverridden);
    EXPECT_TRUE(e.field.SetAmount(1250));
    e.edit.BeginField(&e.field);  // whole text selected
    e.edit.Type('\x7f');
    EXPECT_EQ(e.owner.events, (std::vector<std::string>{"clear override"}));
    EXPECT_EQ(e.edit.Text(), "12.50");

    e.owner.events.clear();
    e.edit.SetCaret(0);
    e.edit.Type('\x7f');  // not the whole text: an ordinary delete
    EXPECT_TRUE(e.owner.events.empty());
    EXPECT_EQ(e.edit.Text(), "2.50");
}

TEST(TaxEditKeys, CalculatedFieldAsksBeforeTakingAKey) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "overridden" : "left alone");
        Edit e(kFieldMoney);
        e.field.SetFlags(kFieldCalculated);
        e.edit.BeginField(&e.field);
        e.owner.field = &e.field;
        e.owner.overrideOnKey = yes;
        e.edit.Type("7");
        EXPECT_EQ(e.owner.events, (std::vector<std::string>{"locked 7"}));
        EXPECT_EQ(e.edit.Text(), yes ? "7" : "0.00");
        e.owner.events.clear();
        e.edit.SetCaret(1);
        e.edit.Type("\b\x7f");  // backspace and delete change nothing in a closed field
        EXPECT_EQ(e.edit.Text(), yes ? "" : "0.00");
    }

    // Open to entry, protected (turned away by the window) or overridden: typed as usual.
    for (uint32_t flags : {kFieldCalcOpen, kFieldProtected, kFieldOverridden}) {
        Edit e(kFieldMoney);
        e.field.SetFlags(kFieldCalculated | flags);
        e.edit.BeginField(&e.field);
        e.edit.Type("7");
        EXPECT_EQ(e.edit.Text(), "7");
        EXPECT_TRUE(e.owner.events.empty());
    }
}

TEST(TaxEditKeys, RefusedKeyMessageDoesNotCommit) {
    // The message of a refused key may take the focus; the commit that follows must wait.
    struct CommittingOwner : RecordingOwner {
        CTaxEdit* edit = nullptr;
        std::vector<TaxCommitStatus> statuses;
        void ShowMessage(const std::string& text, MsgIcon icon) override {
            RecordingOwner::ShowMessage(text, icon);
            statuses.push_back(edit->CommitField().status);
        }
    } owner;
    StandaloneField field(kFieldMoney);
    CTaxEdit edit(owner);
    owner.edit = &edit;
    edit.SetPlace(TaxEditPlace::FormWindow);
    edit.BeginField(&field);
    edit.Type("12x");
    EXPECT_EQ(owner.statuses, (std::vector<TaxCommitStatus>{TaxCommitStatus::Skipped}));
    EXPECT_EQ(field.GetAmount(), 0);
    EXPECT_EQ(edit.CommitField().status, TaxCommitStatus::Accepted);
    EXPECT_EQ(field.GetAmount(), 1200);
}

TEST(TaxEditSetup, MaskLimitAndStartingText) {
    struct Row {
        int kind;
        int maxLength;
        const char* mask;
        int editKind;
        int limit;
    };
    const Row rows[] = {
        {kFieldMoney, 0, "###########", kFieldMoney, 11},
        {kFieldInteger, 0, "#############", kFieldInteger, 13},
        {kFieldDate, 0, "##/##/####", kFieldDate, 10},
        {kFieldDecimal, 0, "#######", kFieldDecimal, 8},
        {kFieldSSN, 0, "###-##-####", kFieldSSN, 11},
        {kFieldEIN, 0, "##-#######", kFieldEIN, 10},
        {kFieldPhone, 0, "(###)###-####", kFieldPhone, 13},
        {kFieldText, 0, "", kFieldText, 25},
        {kFieldText, 40, "", kFieldText, 40},
        {kFieldChoice, 0, "", kFieldText, 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        TaxEditSetup setup = TaxEditSetupFor(row.kind, row.maxLength);
        EXPECT_EQ(setup.mask, row.mask);
        EXPECT_EQ(setup.kind, row.editKind);
        EXPECT_EQ(setup.limit, row.limit);
    }

    StandaloneField money(kFieldMoney);
    EXPECT_TRUE(money.SetAmount(123456));
    EXPECT_EQ(TaxEditStartText(money, 0), "1,234.56");
    EXPECT_EQ(TaxEditStartText(money, kMoneyWholeDollars), "1,234");
    EXPECT_EQ(TaxEditStartText(money, kMoneyWholeDollars | kMoneyKeepZeroCents), "1,234.00");

    StandaloneField date(kFieldDate);
    EXPECT_EQ(TaxEditStartText(date, 0), "");
    date.SetFlags(kFieldShowZeroDate);
    EXPECT_EQ(TaxEditStartText(date, 0), "00/00/0000");
    EXPECT_TRUE(date.SetDate(DateFromDMY(15, 1, 2003)));
    EXPECT_EQ(TaxEditStartText(date, 0), "01/15/2003");
    EXPECT_TRUE(date.SetDate(kDateVarious));
    EXPECT_EQ(TaxEditStartText(date, 0), "Various");

    StandaloneField decimal(kFieldDecimal);
    decimal.SetPlaces(3);
    EXPECT_TRUE(decimal.SetReal(2.5));
    EXPECT_EQ(TaxEditStartText(decimal, 0), "2.500");

    // The start text is selected whole: the first key replaces it.
    RecordingOwner owner;
    CTaxEdit edit(owner);
    edit.BeginField(&money, kMoneyWholeDollars);
    EXPECT_EQ(edit.Text(), "1,234");
    EXPECT_FALSE(edit.IsModified());
    edit.Type("9");
    EXPECT_EQ(edit.Text(), "9");
    EXPECT_TRUE(edit.IsModified());
}

}  // namespace
}  // namespace tolvar
