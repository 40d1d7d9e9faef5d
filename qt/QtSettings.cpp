#include "QtSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <cstdlib>

#include "platform/Text.h"

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(tolvar::Utf8From1252(text)); }

QString KeyOf(const std::string& section, const std::string& key) { return ToQt(section) + '/' + ToQt(key); }

// A hand-edited value with commas reads back as a list; it was one text.
std::string TextOf(const QVariant& value) {
    QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ") : value.toString();
    return tolvar::Utf8To1252(text.toStdString());
}

}  // namespace

QtSettings::QtSettings(const std::string& iniPath, int idleFlushMs)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat)) {
    // QSettings writes itself out at the next turn of the event loop after every change: in
    // the middle of the user's work. Its own request is held back here, and the values go out
    // when the program has been idle for a moment instead.
    settings_->installEventFilter(this);
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(idleFlushMs);
    connect(idle_, &QTimer::timeout, this, &QtSettings::Flush);
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &QtSettings::Flush);
        // The end of the desktop session may never come back to the event loop. The program
        // also flushes after its own answer to the session's request (FlushAtSessionEnd).
        if (auto* gui = qobject_cast<QGuiApplication*>(app))
            connect(gui, &QGuiApplication::saveStateRequest, this, &QtSettings::Flush);
    }
}

QtSettings::~QtSettings() {
    Flush();
    settings_->removeEventFilter(this);
}

bool QtSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == settings_.get() && event->type() == QEvent::UpdateRequest) return true;
    return QObject::eventFilter(watched, event);
}

void QtSettings::Changed() {
    pending_ = true;
    // Without an event loop (a tool, a test) there is no idle moment to wait for; with no
    // wait asked for, every change goes out at once.
    if (QCoreApplication::instance() == nullptr || idle_->interval() <= 0) {
        Flush();
        return;
    }
    idle_->start();
}

void QtSettings::Flush() {
    idle_->stop();
    if (!pending_) return;
    pending_ = false;
    settings_->sync();
}

void QtSettings::FlushAtSessionEnd() {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &QtSettings::Flush);
}

QString QtSettings::FileName() const { return settings_->fileName(); }

int QtSettings::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    QVariant value = settings_->value(KeyOf(section, key));
    if (!value.isValid()) return defaultValue;
    // Read as the in-memory settings read: leading digits count, anything else is the default.
    const std::string text = TextOf(value);
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0) return defaultValue;
    return static_cast<int>(number);
}

std::string QtSettings::GetString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
    QVariant value = settings_->value(KeyOf(section, key));
    return value.isValid() ? TextOf(value) : defaultValue;
}

void QtSettings::WriteInt(const std::string& section, const std::string& key, int value) {
    // A value written as it stands costs nothing: start-up rewrites several of them every time.
    if (Has(section, key) && GetString(section, key, {}) == std::to_string(value)) return;
    settings_->setValue(KeyOf(section, key), value);
    Changed();
}

void QtSettings::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    if (Has(section, key) && settings_->value(KeyOf(section, key)).toString() == ToQt(value)) return;
    settings_->setValue(KeyOf(section, key), ToQt(value));
    Changed();
}

void QtSettings::Delete(const std::string& section, const std::string& key) {
    if (!Has(section, key)) return;
    settings_->remove(KeyOf(section, key));
    Changed();
}

bool QtSettings::Has(const std::string& section, const std::string& key) const {
    return settings_->contains(KeyOf(section, key));
}
