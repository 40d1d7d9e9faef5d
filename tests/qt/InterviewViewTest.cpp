// The interview view's widget over the real start-up, offscreen: the home page's buttons and
// pictures, typing into a page's edit and going on with Continue, and a page button that
// replaces the page it sits on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <string>

#include "FormControlWidgets.h"
#include "HtmlWindow.h"
#include "InterviewViewFixture.h"
#include "app/TaxApp.h"
#include "html/FormControls.h"
#include "html/PageControls.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace {

using tolvar::CTaxView;

void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void Click(QWidget* widget) {
    QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

class InterviewViewWidgetTest : public InterviewViewFixture {
protected:
    tolvar::FormMgr* Federal() { return app_->Modules().GetFederalFormMgr(); }
    tolvar::Field* FederalField(const std::string& form, const std::string& name) {
        const int number = Federal()->FindForm(form);
        tolvar::FormCopy* copy = Federal()->GetForm(number, 1);
        const int field = Federal()->FindField(number, name, 0);
        return copy && field > 0 ? copy->GetField(field) : nullptr;
    }
    // The widget of the page's control that satisfies pick.
    template <typename Pick>
    QWidget* PageWidget(Pick pick) {
        tolvar::CPageControls* controls = Core().Page().Document().Controls();
        if (controls == nullptr) return nullptr;
        for (const auto& control : controls->Controls())
            if (pick(*control)) return QtControlFactory::WidgetOf(control->Window());
        return nullptr;
    }
};

TEST_F(InterviewViewWidgetTest, TheHomePageShowsEveryStepItsPicturesAndTheRefund) {
    ASSERT_EQ(Core().LastPage(), "IV_USInterview_HomePage");
    // The page is drawn by the widget's page window.
    EXPECT_EQ(&Core().Page(), &view_->PageWindow()->Page());
    EXPECT_FALSE(Core().Page().Document().Blocks().empty());
    for (const tolvar::TaxViewButton& state : Core().Buttons()) {
        SCOPED_TRACE(state.bitmap);
        QToolButton* button = view_->ButtonFor(state.id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisibleTo(view_.get()));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolTip().toStdString(), state.tooltip);
    }
    EXPECT_FALSE(view_->HeaderPicture(0)->pixmap().isNull());
    EXPECT_EQ(view_->Refund()->Text(), "Refund: $0.00");
    EXPECT_FALSE(view_->SideArea()->isVisibleTo(view_.get()));
}

TEST(RefundIndicatorWidget, TheAmountOwedShowsInRedAndARefundInGreen) {
    RefundIndicatorView indicator;
    const QColor green(0x1E, 0x5A, 0x46), red(0xA0, 0x1E, 0x1E);
    indicator.Show({false, 0, "Refund: $0.00"});
    EXPECT_EQ(indicator.TextColor(), green);
    indicator.Show({true, 5600, "Amount owed: $56.00"});
    EXPECT_EQ(indicator.Text(), "Amount owed: $56.00");
    EXPECT_EQ(indicator.TextColor(), red);
    indicator.Show({false, 100, "Refund: $1.00"});
    EXPECT_EQ(indicator.TextColor(), green);
}

TEST_F(InterviewViewWidgetTest, TypingIntoThePageAndContinuingStoresTheAnswer) {
    view_->ButtonFor(CTaxView::kStepIds[0])->click();
    ASSERT_EQ(Core().LastPage(), "IV_USInterview_Step1");
    view_->ButtonFor(CTaxView::kContinueId)->click();
    ASSERT_EQ(Core().LastPage(), "IV_USInterview_Names");
    // The page asks for the form pane: the side area takes its place below the page.
    EXPECT_TRUE(view_->SideArea()->isVisibleTo(view_.get()));

    tolvar::Field* first = FederalField("USF1040", "FNAME");
    ASSERT_NE(first, nullptr);
    QWidget* edit = PageWidget([&](const tolvar::CFormControl& c) { return c.GetField() == first; });
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    Type(edit, "Ann");
    view_->ButtonFor(CTaxView::kContinueId)->click();
    EXPECT_EQ(Core().LastPage(), "IV_USInterview_FilingStatus");
    EXPECT_EQ(first->GetText(), "Ann");
}

TEST_F(InterviewViewWidgetTest, APageButtonReplacesItsPageOnceItsClickIsOver) {
    QWidget* start = PageWidget([](const tolvar::CFormControl& c) {
        auto* button = dynamic_cast<const tolvar::CTaxButtonFormControl*>(&c);
        return button && button->Script() == "IV_USInterview_Step1";
    });
    ASSERT_NE(start, nullptr);
    Click(start);
    EXPECT_EQ(Core().LastPage(), "IV_USInterview_HomePage");
    QApplication::processEvents();
    EXPECT_EQ(Core().LastPage(), "IV_USInterview_Step1");
    EXPECT_TRUE(ui_.Records().empty());
}

}  // namespace
