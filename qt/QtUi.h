#pragma once
// The Ui seam on Qt dialogs: message boxes with the buttons, icon and default the core asks
// for, the file dialogs, one-line prompts (hidden entry for passwords), the new-password
// dialog and the wait cursor. Texts cross here from the program's code page to Qt's.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

#include "platform/Ui.h"

class QtUi : public tolvar::Ui {
public:
    // Dialogs open over this window (null: over no window).
    void SetParent(QWidget* parent) { parent_ = parent; }
    // For how long after a message box appears it takes no key at all (keys typed for a field
    // as the box pops up go nowhere); plain letters never answer a box. Tests set 0.
    static void SetKeySettleMilliseconds(int ms);
    static int KeySettleMilliseconds();

    tolvar::MsgAnswer MessageBox(const std::string& text, const std::string& caption, tolvar::MsgButtons buttons,
                                 tolvar::MsgIcon icon, int defaultButton = 0) override;
    std::optional<std::string> OpenFileDialog(const tolvar::FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const tolvar::FileDialogRequest& request) override;
    std::optional<std::string> Prompt(const std::string& text, const std::string& caption, const std::string& initial,
                                      bool password) override;
    std::optional<NewPassword> PromptNewPassword(const std::string& caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // "Returns (*.ta3)|*.ta3|All Files (*.*)|*.*||" as Qt writes it: "Returns (*.ta3);;All Files (*)".
    static QString QtFilter(const std::string& filter);
    // Program text for a Qt label: UTF-8, and line ends without their carriage returns.
    static QString ToQt(const std::string& text);
    static std::string FromQt(const QString& text);
    // File names are the file system's bytes, not program text.
    static QString PathToQt(const std::string& path);
    static std::string PathFromQt(const QString& path);

private:
    std::optional<std::string> FileDialog(const tolvar::FileDialogRequest& request, bool save);

    QPointer<QWidget> parent_;
};
