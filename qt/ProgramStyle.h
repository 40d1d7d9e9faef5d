#pragma once
// The desktop's own style, with the few standard pictures a start-up draws made here: the
// chevrons of a menu bar or toolbar too narrow for its entries. The style would look them up in
// the desktop's icon theme, and the first such lookup reads the theme's index and cache and
// decodes several files, all before the window's first frame.

#include <QProxyStyle>

class ProgramStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
