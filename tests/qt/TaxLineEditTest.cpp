// The tax field's line edit with real key and focus events: the masked text it shows, refused
// keys, where its hint goes, message boxes in the form window, navigation and leaving the field.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#ifdef TOLVAR_HAVE_QTEST
#include <QTest>
#endif

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TaxLineEdit.h"
#include "forms/RecordingOwner.h"
#include "forms/StandaloneField.h"
#include "platform/Ui.h"

namespace {

using tolvar::StandaloneField;
using tolvar::test::RecordingOwner;

// Creates the one QApplication that every test in the program shares, since no Qt widget can be
// built without it; setenv with overwrite 0 picks the offscreen platform only when QT_QPA_PLATFORM
// is not already set, so the tests run without a display but can still be pointed at a real one.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    // Destroys the application after the last test, while gtest is still running, instead of
    // leaving it to static destruction after main returns.
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps using argc and argv for its whole life, so they are members that outlive
    // app_ rather than locals of SetUp; name_ gives argv a writable first entry, and argv_ ends
    // with the null entry the convention expects.
    int argc_ = 1;
    char name_[8] = "test_qt";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// AddGlobalTestEnvironment takes ownership of the released pointer, and calling it from a
// namespace-scope initializer registers the environment before RUN_ALL_TESTS, so no test has to
// set Qt up itself.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(std::make_unique<QtEnvironment>().release());

// Without QTest, a press and its release are sent straight to the widget and are handled before
// sendEvent returns; text is what a typed character inserts, while QTest works it out from the
// key, so that branch ignores it.
void Click(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
#ifdef TOLVAR_HAVE_QTEST
    (void)text;
    QTest::keyClick(widget, key, modifiers);
#else
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
#endif
}

void Type(QWidget* widget, const QString& text) {
#ifdef TOLVAR_HAVE_QTEST
    QTest::keyClicks(widget, text);
#else
    // Qt::Key codes for letters, digits, space and the punctuation typed here equal the uppercase
    // character's code, so "a" is sent as Qt::Key_A carrying the text "a".
    for (QChar ch : text) Click(widget, static_cast<Qt::Key>(ch.toUpper().unicode()), Qt::NoModifier, QString(ch));
#endif
}

// A window with the edit and a second control to take the focus.
struct Window {
    Window() {
        widget.resize(320, 200);
        edit = new TaxLineEdit(ui, &widget);
        edit->setGeometry(100, 20, 120, 24);
        other = new QLineEdit(&widget);
        other->setGeometry(10, 120, 100, 24);
    }
    // Shows and activates the window and lets Qt process pending events before and after setFocus,
    // so the edit really holds the focus; tests that only check the text skip this, because
    // sendEvent delivers keys to the edit even without the focus.
    void Activate() {
        widget.show();
        widget.activateWindow();
        QApplication::processEvents();
        edit->setFocus();
        QApplication::processEvents();
    }
    tolvar::ScriptedUi ui;  // before the widget, which the edit using it belongs to
    QWidget widget;
    TaxLineEdit* edit;
    QLineEdit* other;
};

// For each field kind, the keys typed into a fresh field give the shown text with the mask's
// separators added and the date's month and day padded, e.g. "1/5/03" becomes "01/05/03"; the
// cursor ends after the last character, the edit's rules hold the same text, and no hint appears.
TEST(TaxLineEdit, TypingGivesTheMaskedText) {
    struct Row {
        int kind;
        tolvar::Money start;
        const char* keys;
        const char* text;
    };
    const Row rows[] = {
        {tolvar::kFieldSSN, 0, "123456789", "123-45-6789"},
        {tolvar::kFieldEIN, 0, "123456789", "12-3456789"},
        {tolvar::kFieldPhone, 0, "5551234567", "(555)123-4567"},
        {tolvar::kFieldDate, 0, "1/5/03", "01/05/03"},
        {tolvar::kFieldDate, 0, "Various", "Various"},
        {tolvar::kFieldMoney, 0, "-12.50", "-12.50"},
        {tolvar::kFieldMoney, 1250, "7", "7"},  // the start text is selected: the key replaces it
        {tolvar::kFieldText, 0, "Plain words", "Plain words"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        // Each row gets a fresh field and window, so nothing typed in one row carries into the
        // next.
        StandaloneField field(row.kind);
        // Amounts count cents, so the start of 1250 is shown as "12.50" once BeginField loads the
        // field.
        EXPECT_TRUE(field.SetAmount(row.start));
        Window window;
        window.edit->BeginField(&field);
        Type(window.edit, row.keys);
        EXPECT_EQ(window.edit->text().toStdString(), row.text);
        EXPECT_EQ(window.edit->cursorPosition(), static_cast<int>(std::string(row.text).size()));
        EXPECT_EQ(window.edit->Rules().Text(), row.text);
        EXPECT_FALSE(window.edit->HintWindow()->isVisible());
    }
}

// The hint must sit below the edit and inside the window, centred under the edit when a centred
// hint fits, and otherwise with its right edge on the window's. At x 200 the 120-wide edit reaches
// the window's right edge at 320, so a centred hint would stick out and is pushed left.
TEST(TaxLineEdit, RefusedKeyLeavesTheTextAndHintsUnderTheField) {
    struct Row {
        int x;  // of the edit, 120 wide in a window 320 wide
        const char* keys;
        const char* text;
        const char* hint;
    };
    const Row rows[] = {
        {100, "13/", "13", "A month must be between 1 and 12."},
        {100, "12/3x", "12/3", "Please enter a Date as mm/dd/yyyy"},
        {200, "1x", "1", "Please enter a Date as mm/dd/yyyy"},  // at the window's edge
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        StandaloneField field(tolvar::kFieldDate);
        Window window;
        // The edit is moved before BeginField and Activate, so the hint is placed from its final
        // position.
        window.edit->move(row.x, 20);
        window.edit->BeginField(&field);
        window.Activate();
        Type(window.edit, row.keys);
        // The refused key is dropped, so "13/" leaves "13" with the cursor at its end.
        EXPECT_EQ(window.edit->text().toStdString(), row.text);
        EXPECT_EQ(window.edit->cursorPosition(), static_cast<int>(std::string(row.text).size()));

        QLabel* hint = window.edit->HintWindow();
        ASSERT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text().toStdString(), row.hint);
        EXPECT_TRUE(window.edit->hasFocus());
        // The edit's and the window's rectangles are mapped to global coordinates so they can be
        // compared with the hint's frame geometry.
        QRect place(window.edit->mapToGlobal(QPoint(0, 0)), window.edit->size());
        QRect area(window.widget.mapToGlobal(QPoint(0, 0)), window.widget.size());
        QRect shown = hint->frameGeometry();
        EXPECT_GT(shown.top(), place.bottom());
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        // The centres may differ by one pixel because halving an odd width rounds.
        if (area.contains(QRect(place.center().x() - shown.width() / 2, shown.y(), shown.width(), shown.height())))
            EXPECT_LE(std::abs(shown.center().x() - place.center().x()), 1);
        else
            EXPECT_EQ(shown.right(), area.right());

        // The next key takes the hint away.
        Click(window.edit, Qt::Key_Backspace);
        EXPECT_FALSE(hint->isVisible());
    }
}

// A refused key: the form window says so in a message box; an interview page says it under
// the field, on the page, until the next key, and a refused commit keeps what was typed.
TEST(TaxLineEdit, RefusalsInAMessageBoxOrOnThePage) {
    // Both runs use the form-window place and differ only in whether messages go on the page.
    for (bool onPage : {false, true}) {
        SCOPED_TRACE(onPage ? "interview page" : "form window");
        RecordingOwner owner;
        StandaloneField field(tolvar::kFieldSSN);
        Window window;
        tolvar::ScriptedUi& ui = window.ui;
        window.edit->SetOwner(&owner);
        window.edit->SetPlace(tolvar::TaxEditPlace::FormWindow);
        window.edit->SetMessagesOnPage(onPage);
        window.edit->BeginField(&field);
        window.Activate();
        Type(window.edit, "12a3");
        EXPECT_EQ(window.edit->text().toStdString(), "123");
        const std::vector<std::string> boxed{"Please enter a SSN as ###-##-####"};
        // In the form window the refused "a" gives exactly one message box, and no hint is left
        // showing. On the page it gives no box; its hint was already taken away by the "3" that
        // followed.
        EXPECT_EQ(ui.Messages(), onPage ? std::vector<std::string>{} : boxed);
        // The form window hears of every change, the refused one included.
        EXPECT_EQ(owner.changes, (std::vector<std::string>{"1", "12", "12", "123"}));
        if (!onPage) {
            EXPECT_FALSE(window.edit->HintWindow()->isVisible());
            continue;
        }
        EXPECT_FALSE(window.edit->HintWindow()->isVisible()) << "the next key took it away";
        // "123" is not a full SSN, so the commit is refused. The text stays for correction, and
        // the message a box would give appears as the hint, still with no box.
        EXPECT_EQ(window.edit->CommitField().status, tolvar::TaxCommitStatus::Refused);
        EXPECT_EQ(window.edit->text().toStdString(), "123");
        ASSERT_TRUE(window.edit->HintWindow()->isVisible());
        EXPECT_EQ(window.edit->HintWindow()->text().toStdString(), boxed.front());
        EXPECT_TRUE(ui.Messages().empty());
    }
}

// Each navigation key reaches the owner as one named event, e.g. Shift+Backtab as "previous" and
// Escape as "cancel", while the edit keeps its text and the focus, so moving between fields is
// left to the owner.
TEST(TaxLineEdit, NavigationKeysGoToTheOwner) {
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* event;
    };
    const Row rows[] = {
        {Qt::Key_Tab, Qt::NoModifier, "next"},       {Qt::Key_Backtab, Qt::ShiftModifier, "previous"},
        {Qt::Key_Return, Qt::NoModifier, "next"},    {Qt::Key_Up, Qt::NoModifier, "previous"},
        {Qt::Key_Down, Qt::NoModifier, "next"},      {Qt::Key_PageUp, Qt::NoModifier, "page up"},
        {Qt::Key_PageDown, Qt::NoModifier, "page down"}, {Qt::Key_Escape, Qt::NoModifier, "cancel"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        RecordingOwner owner;
        StandaloneField field(tolvar::kFieldMoney);
        Window window;
        window.edit->SetOwner(&owner);
        window.edit->BeginField(&field);
        window.Activate();
        Type(window.edit, "5");
        // Clearing after typing leaves only the navigation key's event to compare.
        owner.events.clear();
        Click(window.edit, row.key, row.modifiers);
        EXPECT_EQ(owner.events, (std::vector<std::string>{row.event}));
        EXPECT_EQ(window.edit->text().toStdString(), "5");
        EXPECT_TRUE(window.edit->hasFocus()) << "the key must not move the focus by itself";
    }
}

// A calculated field whose value was overridden starts with its amount selected in full. Delete
// over that whole selection asks the owner to clear the override and leaves "12.50" in the edit.
// Delete with no selection is ordinary editing: with the cursor at 0 it removes the "1" and tells
// the owner nothing.
TEST(TaxLineEdit, DeleteOverTheWholeTextClearsAnOverride) {
    RecordingOwner owner;
    StandaloneField field(tolvar::kFieldMoney);
    Window window;
    window.edit->SetOwner(&owner);
    field.SetFlags(tolvar::kFieldCalculated | tolvar::kFieldOverridden);
    EXPECT_TRUE(field.SetAmount(1250));
    window.edit->BeginField(&field);
    Click(window.edit, Qt::Key_Delete);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"clear override"}));
    EXPECT_EQ(window.edit->text().toStdString(), "12.50");

    owner.events.clear();
    window.edit->setCursorPosition(0);
    Click(window.edit, Qt::Key_Delete);
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(window.edit->text().toStdString(), "2.50");
}

TEST(TaxLineEdit, LeavingTheFieldCommits) {
    RecordingOwner owner;
    StandaloneField field(tolvar::kFieldMoney);
    Window window;
    window.edit->SetOwner(&owner);
    // The range is in cents, so 0 to 100000 allows $0.00 to $1,000.00, the bounds quoted in the
    // refusal below.
    field.SetAmountRange(0, 100000);
    window.edit->BeginField(&field);
    window.Activate();
    ASSERT_TRUE(window.edit->hasFocus());

    Type(window.edit, "12.5");
    // A menu borrowing the focus, or the window losing activation (another program, a message
    // box, the window closing), is not the user leaving the field.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(window.edit, &out);
        EXPECT_EQ(field.GetAmount(), 0);
    }
    // setFocus on the other control sends the edit a real focus-out, which commits before setFocus
    // returns.
    window.other->setFocus();
    EXPECT_EQ(field.GetAmount(), 1250);
    EXPECT_EQ(owner.modified, 1);
    EXPECT_FALSE(window.edit->HintWindow()->isVisible());

    // A refused text stays, is hinted at, and the focus comes back to it.
    window.edit->setFocus();
    // selectAll makes "-5" replace "12.50" instead of being added to it.
    window.edit->selectAll();
    Type(window.edit, "-5");
    window.other->setFocus();
    EXPECT_EQ(field.GetAmount(), 1250);
    EXPECT_EQ(window.edit->text().toStdString(), "-5");
    EXPECT_EQ(window.edit->HintWindow()->text().toStdString(),
              "Please enter a dollar amount between $0.00 and $1,000.00");
    // The return of the focus is checked only after processEvents has delivered pending events.
    // owner.modified stays 1 because the refused text stored nothing.
    QApplication::processEvents();
    EXPECT_TRUE(window.edit->hasFocus());
    EXPECT_EQ(owner.modified, 1);
}

}  // namespace
