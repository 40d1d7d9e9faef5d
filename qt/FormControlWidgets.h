#pragma once
// The Qt side of the page controls: the factory that makes a real widget for each control a page
// asks for (TaxLineEdit for bound edits, the bitmap buttons, combo boxes, lists, text areas, the
// copy tree) as children of the HTML window's viewport, and hands the user's clicks, keys, typing
// and focus to the core control. No rule lives here: a check box does not toggle itself, a combo
// box does not complete what is typed; the core decides and sets the widget.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "html/ControlFactory.h"

namespace tolvar {
class Ui;
}

class QtControlFactory final : public tolvar::ControlFactory {
public:
    // Widgets are made as children of parent; message boxes of the edits go through ui.
    QtControlFactory(QWidget* parent, tolvar::Ui& ui) : parent_(parent), ui_(ui) {}

    std::unique_ptr<tolvar::ControlWindow> Create(const tolvar::ControlSpec& spec,
                                                  tolvar::ControlEvents& events) override;

    // The widget of a window this factory made; null for any other.
    static QWidget* WidgetOf(const tolvar::ControlWindow* window);

private:
    QPointer<QWidget> parent_;
    tolvar::Ui& ui_;
};

// Tab and Shift+Tab as a page owner carries them out: the focus goes to the next (previous)
// widget of from's window that takes the focus by Tab, stepping over from's own children.
// False when there is none.
bool MoveFocusAfter(QWidget* from, bool previous);
