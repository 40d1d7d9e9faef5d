// The page controls as real widgets, driven by real mouse, key and focus events over the federal
// module: which widget a tag makes, what a click writes back and shows, radio groups under the
// arrow keys and Tab, typing into a combo box, and the looks of the bitmap buttons.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "DibButton.h"
#include "FormControlWidgets.h"
#include "QtCanvas.h"
#include "QtImageSource.h"
#include "TaxLineEdit.h"
#include "html/HTMLLayout.h"
#include "html/PageControlsFixture.h"
#include "platform/Ui.h"

namespace {

using tolvar::CPageControls;
using tolvar::test::FederalReturn;

void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void Click(QWidget* widget) {
    QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The page owner of a window: Tab moves the focus among the window's widgets.
class WindowOwner final : public tolvar::test::RecordingPageOwner {
public:
    void MoveFocus(tolvar::CFormControl& from, tolvar::PageFocusMove move) override {
        RecordingPageOwner::MoveFocus(from, move);
        MoveFocusAfter(QtControlFactory::WidgetOf(from.Window()), move == tolvar::PageFocusMove::Previous);
    }
};

class FormControlWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 480);
        factory_ = std::make_unique<QtControlFactory>(window_.get(), ui_);
    }
    void TearDown() override {
        document_.reset();  // the widgets go with the page, before their window
        window_.reset();
    }

    // The page's controls as widgets of the window, laid out and shown.
    CPageControls& Show(const std::string& body, tolvar::FormCopy* copy = nullptr, int controlPoints = 10) {
        document_ = std::make_unique<tolvar::CHTMLDocument>();
        document_->images.SetSource(&images_);
        tolvar::test::ParsePage(*document_, body);
        tolvar::PageControlContext context;
        context.factory = factory_.get();
        context.owner = &owner_;
        context.measure = &measure_;
        context.formMgr = federal_.Mgr();
        context.copy = copy;
        context.controlFontPoints = controlPoints;
        CPageControls& controls = tolvar::BindPageControls(*document_, context);
        tolvar::LayoutHTMLPage(measure_, *document_, 640);
        window_->show();
        window_->activateWindow();
        QApplication::processEvents();
        return controls;
    }
    QWidget* Widget(size_t index) const {
        return QtControlFactory::WidgetOf(document_->Controls()->Controls().at(index)->Window());
    }
    template <typename W>
    W* As(size_t index) const {
        return qobject_cast<W*>(Widget(index));
    }

    FederalReturn federal_;
    WindowOwner owner_;
    QtCanvas measure_;
    QtImageSource images_;
    tolvar::ScriptedUi ui_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<QtControlFactory> factory_;
    std::unique_ptr<tolvar::CHTMLDocument> document_;
};

TEST_F(FormControlWidgetsTest, TagsMakeTheirWidgets) {
    ASSERT_TRUE(federal_.Loaded());
    EXPECT_TRUE(federal_.FieldOf("USF1040.ESTPAY")->SetAmount(123456));
    EXPECT_TRUE(federal_.FieldOf("USF1040.STATEREFUND")->SetAmount(123456));
    struct Row {
        const char* tag;
        const char* widget;  // class name
        const char* text;    // what an edit shows
    };
    const Row rows[] = {
        {"<input field=USF1040.ESTPAY>", "TaxLineEdit", "1,234.56"},
        {"<input field=USF1040.STATEREFUND>", "TaxLineEdit", "1,234"},
        {"<input field=USF1040.ALIMONY>", "TaxLineEdit", ""},
        {"<input name=plain value=typed>", "QLineEdit", "typed"},
        {"<input type=password name=pw>", "QLineEdit", ""},
        {"<input field=USF1040.SINGLE text=Single>", "CTaxRadioButton", nullptr},
        {"<input field=USF1040.PECTP text=Fund>", "CTaxCheckBox", nullptr},
        {"<input type=button name=IDC_CONTINUE src=IDB_SLTBTN text=Go>", "CTaxPushButton", nullptr},
        {"<input type=submit>", "QPushButton", nullptr},
        {"<input type=radio name=r>", "QRadioButton", nullptr},
        {"<input type=checkbox name=c>", "QCheckBox", nullptr},
        {"<input field=USF1040.ACCTTYPE>", "QComboBox", nullptr},
        {"<select size=1><option>a<option>b</select>", "QComboBox", nullptr},
        {"<select size=2><option>a<option>b</select>", "QListWidget", nullptr},
        {"<select multiple><option>a<option>b</select>", "QListWidget", nullptr},
        {"<textarea>one\ntwo</textarea>", "QPlainTextEdit", nullptr},
        {"<input type=copylist form=USDW2>", "QTreeWidget", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        Show(row.tag, federal_.Copy("USF1040"));
        QWidget* widget = Widget(0);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.widget);
        EXPECT_EQ(widget->parentWidget(), window_.get());
        EXPECT_TRUE(widget->isVisible());
        const tolvar::HtmlRect& box = document_->Controls()->Controls()[0]->Tag().box;
        EXPECT_EQ(widget->geometry(), QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
        if (row.text) {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text().toStdString(), row.text);
        }
    }
    // The details of a few.
    Show("<input field=USF1040.ACCTTYPE><select><option>a</select><select multiple><option>a</select>"
         "<input type=password><textarea>one\ntwo</textarea><input type=copylist form=USDW2>");
    EXPECT_TRUE(As<QComboBox>(0)->isEditable());
    EXPECT_EQ(As<QComboBox>(0)->count(), 2);
    EXPECT_FALSE(As<QComboBox>(1)->isEditable());
    EXPECT_EQ(As<QListWidget>(2)->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_EQ(As<QLineEdit>(3)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(As<QPlainTextEdit>(4)->toPlainText(), "one\ntwo");
    QTreeWidgetItem* root = As<QTreeWidget>(5)->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Federal Form W-2");
    EXPECT_TRUE(root->isExpanded());
}

TEST_F(FormControlWidgetsTest, ClicksWriteBackAndTheWidgetsShowIt) {
    ASSERT_TRUE(federal_.Loaded());
    tolvar::FormCopy* f1040 = federal_.Copy("USF1040");
    federal_.FieldOf("USF1040.MFJ")->SetChecked(1);
    Show("<input type=radio name=FS field=USF1040.SINGLE text=S>"
         "<input type=radio name=FS field=USF1040.MFJ text=J>"
         "<input field=USF1040.PECTP text=P>"
         "<input type=checkbox name=plain>",
         f1040);
    auto* single = As<CTaxRadioButton>(0);
    auto* joint = As<CTaxRadioButton>(1);
    auto* check = As<CTaxCheckBox>(2);
    auto* plain = As<QCheckBox>(3);
    ASSERT_TRUE(single && joint && check && plain);
    EXPECT_TRUE(joint->isChecked());

    Click(single);
    tolvar::Field* field = federal_.FieldOf("USF1040.SINGLE");
    EXPECT_TRUE(field->IsSet());
    EXPECT_TRUE(field->HasFlag(tolvar::kFieldChangedByUser));
    EXPECT_TRUE(f1040->CopyHasFlag(tolvar::kCopyChangedByUser));
    EXPECT_TRUE(single->isChecked());
    EXPECT_FALSE(joint->isChecked());
    EXPECT_FALSE(federal_.FieldOf("USF1040.MFJ")->IsSet());
    std::vector<std::string> calls = owner_.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "changed USF1040.SINGLE");

    // Clicking a checked radio button leaves it checked; a check box goes on and off.
    Click(single);
    EXPECT_TRUE(single->isChecked());
    Click(check);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(federal_.FieldOf("USF1040.PECTP")->IsSet());
    Click(check);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(federal_.FieldOf("USF1040.PECTP")->IsSet());
    // A plain check box is turned by the core too: once per click.
    Click(plain);
    EXPECT_TRUE(plain->isChecked());
    Click(plain);
    EXPECT_FALSE(plain->isChecked());
}

TEST_F(FormControlWidgetsTest, ArrowsWrapInARadioGroupAndTabLeavesIt) {
    ASSERT_TRUE(federal_.Loaded());
    Show("<input name=before text=before>"
         "<input type=radio name=FS field=USF1040.SINGLE text=s1>"
         "<input type=radio name=FS field=USF1040.MFJ text=s2>"
         "<input type=radio name=FS field=USF1040.MFS text=s3>"
         "<input name=after text=after>");
    QWidget* before = Widget(0);
    QWidget* s1 = Widget(1);
    QWidget* s2 = Widget(2);
    QWidget* s3 = Widget(3);
    QWidget* after = Widget(4);
    struct Row {
        QWidget* from;
        int key;
        QWidget* to;
    };
    const Row rows[] = {
        {s1, Qt::Key_Right, s2}, {s2, Qt::Key_Down, s3}, {s3, Qt::Key_Right, s1},  // wraps to the first
        {s1, Qt::Key_Left, s3},                                                     // wraps to the last
        {s3, Qt::Key_Up, s2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        row.from->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), row.from);
        Press(row.from, row.key);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), row.to);
    }
    // Tab from inside the group goes past its last button; Shift+Tab before its first.
    s2->setFocus();
    Press(s2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    s2->setFocus();
    Press(s2, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    // Tab in a plain edit goes to the next stop, the group's first button.
    before->setFocus();
    Press(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s1);
}

TEST_F(FormControlWidgetsTest, TypingIntoAComboBoxPicksAChoice) {
    ASSERT_TRUE(federal_.Loaded());
    Show("<input field=USF1040.ACCTTYPE>");
    auto* combo = As<QComboBox>(0);
    ASSERT_NE(combo, nullptr);
    QLineEdit* line = combo->lineEdit();
    line->setFocus();
    Press(line, Qt::Key_S, Qt::NoModifier, "s");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(line->text(), "Savings");
    EXPECT_EQ(line->cursorPosition(), 1);
    EXPECT_EQ(line->selectedText(), "avings");  // typing on replaces the rest
    EXPECT_EQ(federal_.FieldOf("USF1040.ACCTTYPE")->GetChoice(), 1);
    // Deleting the completion leaves "S", which completes again; only an emptied text clears.
    Press(line, Qt::Key_Backspace);
    EXPECT_EQ(line->text(), "Savings");
    line->selectAll();
    Press(line, Qt::Key_Backspace);
    EXPECT_EQ(line->text(), "");
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(federal_.FieldOf("USF1040.ACCTTYPE")->GetChoice(), -1);
}

TEST_F(FormControlWidgetsTest, BitmapButtonsShowTheirStyles) {
    ASSERT_TRUE(federal_.Loaded());
    Show("<input type=button name=a src=IDB_SLTBTN text=Go color=#E6E4DC rocolor=#FFFFFF rollover focus disable disabled>"
         "<input type=button name=b src=IDB_SLTBTN text=Still color=#E6E4DC rocolor=#FFFFFF>"
         "<input type=button name=c src=IDB_NOSUCH text=Plain>");
    auto* a = As<CTaxPushButton>(0);
    auto* b = As<CTaxPushButton>(1);
    auto* c = As<CTaxPushButton>(2);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Style(), tolvar::kDibBitmap | tolvar::kDibCaption | tolvar::kDibRollover | tolvar::kDibFocusFrame |
                              tolvar::kDibDisabledLook);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(a->text(), "Go");
    EXPECT_EQ(a->size(), QSize(120, 28));  // the bitmap's own size
    EXPECT_GT(c->width(), 0);              // a missing bitmap still gives a button

    // The rollover colour shows under the mouse only on a rollover button.
    for (CDIBButton* button : {static_cast<CDIBButton*>(a), static_cast<CDIBButton*>(b)}) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(button, &enter);
    }
    EXPECT_EQ(a->CaptionColor(), QColor(255, 255, 255));
    EXPECT_EQ(b->CaptionColor(), QColor(0xE6, 0xE4, 0xDC));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(a, &leave);
    EXPECT_EQ(a->CaptionColor(), QColor(0xE6, 0xE4, 0xDC));

    // Drawing every look does not fail: enabled, disabled, focused, cells.
    Show("<input type=checkbox field=USF1040.SINGLE text=Single checked>"
         "<input field=USF1040.PECTP text=Fund>");
    for (size_t i = 0; i < 2; ++i) {
        QWidget* w = Widget(i);
        w->setFocus();
        QImage picture = w->grab().toImage();
        EXPECT_FALSE(picture.isNull());
    }
    EXPECT_EQ(As<CTaxRadioButton>(0)->Cells(), tolvar::DibCells::Check);
    EXPECT_EQ(As<CTaxRadioButton>(0)->Style(), 23);
    EXPECT_EQ(As<CTaxCheckBox>(1)->Cells(), tolvar::DibCells::Check);
}

// A check box's caption is drawn whole: the widget is at least as wide as the cell, the gap and
// the caption in the font it draws with, at every control font size.
TEST_F(FormControlWidgetsTest, CheckBoxCaptionsAreNeverCut) {
    ASSERT_TRUE(federal_.Loaded());
    const char* captions[] = {"I was born before January 2, 1939", "I want $3 to go to this fund",
                              "My spouse was blind at the end of 2003", "Wm", "i"};
    for (int points : {8, 9, 10, 12, 14}) {
        for (const char* caption : captions) {
            SCOPED_TRACE(std::string(caption) + " at " + std::to_string(points) + " points");
            Show(std::string("<p><input type=checkbox field=USF1040.TP65 text=\"") + caption + "\">After</p>", nullptr,
                 points);
            auto* box = qobject_cast<CDIBButton*>(Widget(0));
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->text(), QString::fromLatin1(caption));
            const int drawn = QFontMetrics(box->font()).horizontalAdvance(box->text());
            EXPECT_GE(box->width(), 16 + 6 + drawn);
        }
    }
}

}  // namespace
