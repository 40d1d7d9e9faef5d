#include "QtUi.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "platform/Text.h"

using tolvar::MsgAnswer;
using tolvar::MsgButtons;
using tolvar::MsgIcon;

namespace {

struct ButtonKind {
    QMessageBox::StandardButton qt;
    MsgAnswer answer;
};

std::vector<ButtonKind> ButtonsOf(MsgButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
        case MsgButtons::Ok: return {{B::Ok, MsgAnswer::Ok}};
        case MsgButtons::OkCancel: return {{B::Ok, MsgAnswer::Ok}, {B::Cancel, MsgAnswer::Cancel}};
        case MsgButtons::YesNo: return {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}};
        case MsgButtons::YesNoCancel:
            return {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}, {B::Cancel, MsgAnswer::Cancel}};
        case MsgButtons::RetryCancel: return {{B::Retry, MsgAnswer::Retry}, {B::Cancel, MsgAnswer::Cancel}};
        case MsgButtons::AbortRetryIgnore:
            return {{B::Abort, MsgAnswer::Abort}, {B::Retry, MsgAnswer::Retry}, {B::Ignore, MsgAnswer::Ignore}};
    }
    return {{B::Ok, MsgAnswer::Ok}};
}

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::None: return QMessageBox::NoIcon;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// A message box that pops up while the user types must not take the typed letters as answers:
// plain letters and digits never press a button (Alt with the underlined letter does), and for
// a moment after the box appears no key does, so keys already on their way go nowhere.
class TypingGuard final : public QObject {
public:
    explicit TypingGuard(QObject* parent) : QObject(parent) { shown_.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (shown_.elapsed() < QtUi::KeySettleMilliseconds()) return true;
        const bool modified = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        if (!modified && !key->text().isEmpty() && key->text().at(0).isLetterOrNumber()) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer shown_;
};

int keySettleMs = 600;

}  // namespace

void QtUi::SetKeySettleMilliseconds(int ms) { keySettleMs = ms; }

int QtUi::KeySettleMilliseconds() { return keySettleMs; }

QString QtUi::ToQt(const std::string& text) {
    QString out = QString::fromStdString(tolvar::Utf8From1252(text));
    out.remove(QChar('\r'));
    return out;
}

std::string QtUi::FromQt(const QString& text) { return tolvar::Utf8To1252(text.toStdString()); }

QString QtUi::PathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string QtUi::PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

MsgAnswer QtUi::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                           int defaultButton) {
    const std::vector<ButtonKind> kinds = ButtonsOf(buttons);
    QMessageBox box(IconOf(icon), ToQt(caption), ToQt(text), QMessageBox::NoButton, parent_);
    for (const ButtonKind& kind : kinds) box.addButton(kind.qt);
    if (defaultButton < 0 || static_cast<size_t>(defaultButton) >= kinds.size()) defaultButton = 0;
    box.setDefaultButton(kinds[static_cast<size_t>(defaultButton)].qt);
    // Escape answers Cancel where there is one, and otherwise the box cannot be escaped, like
    // the boxes of the program's first home.
    bool hasCancel = false;
    for (const ButtonKind& kind : kinds) hasCancel = hasCancel || kind.qt == QMessageBox::Cancel;
    if (hasCancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (kinds.size() == 1) box.setEscapeButton(kinds.front().qt);
    auto* guard = new TypingGuard(&box);
    box.installEventFilter(guard);
    for (QAbstractButton* button : box.buttons()) button->installEventFilter(guard);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonKind& kind : kinds)
        if (clicked && box.standardButton(clicked) == kind.qt) return kind.answer;
    return hasCancel ? MsgAnswer::Cancel : kinds.back().answer;
}

QString QtUi::QtFilter(const std::string& filter) {
    QStringList parts = ToQt(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty()) continue;
        patterns.replace(';', ' ');
        if (patterns == "*.*") patterns = "*";
        // Qt reads the patterns from the parentheses; "(*.*)" would hide files without a dot.
        const qsizetype open = description.lastIndexOf('(');
        if (open >= 0) description = description.left(open).trimmed();
        out << description + " (" + patterns + ")";
    }
    return out.join(";;");
}

std::optional<std::string> QtUi::FileDialog(const tolvar::FileDialogRequest& request, bool save) {
    QFileDialog dialog(parent_, ToQt(request.title), PathToQt(request.initialDir), QtFilter(request.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(ToQt(request.defaultExtension));
    if (!request.initialName.empty()) dialog.selectFile(ToQt(request.initialName));
    if (!request.acceptLabel.empty()) dialog.setLabelText(QFileDialog::Accept, ToQt(request.acceptLabel));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return PathFromQt(dialog.selectedFiles().front());
}

std::optional<std::string> QtUi::OpenFileDialog(const tolvar::FileDialogRequest& request) {
    return FileDialog(request, false);
}

std::optional<std::string> QtUi::SaveFileDialog(const tolvar::FileDialogRequest& request) {
    return FileDialog(request, true);
}

std::optional<std::string> QtUi::Prompt(const std::string& text, const std::string& caption,
                                        const std::string& initial, bool password) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(ToQt(caption));
    dialog.setLabelText(ToQt(text));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(ToQt(initial));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FromQt(dialog.textValue());
}

std::optional<tolvar::Ui::NewPassword> QtUi::PromptNewPassword(const std::string& caption) {
    QDialog dialog(parent_);
    dialog.setWindowTitle(ToQt(caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* password = new QLineEdit(&dialog);
    auto* confirmation = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    confirmation->setEchoMode(QLineEdit::Password);
    form->addRow("&New password:", password);
    form->addRow("&Confirm password:", confirmation);
    layout->addLayout(form);
    // Said plainly: the password gates opening the return in the program, nothing more.
    auto* note = new QLabel("The password keeps others from opening this return in Tolvar. It does not encipher "
                            "the file: the return's records stay readable to other programs, so keep the file in "
                            "a folder only you can open.",
                            &dialog);
    note->setObjectName("PasswordNote");
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("Set &Password");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    NewPassword entries{FromQt(password->text()), FromQt(confirmation->text())};
    password->clear();
    confirmation->clear();
    return entries;
}

void QtUi::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtUi::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
