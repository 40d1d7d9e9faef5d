#include "QtSettings.h"

#include <QSettings>
#include <QStringList>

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

QtSettings::QtSettings(const std::string& iniPath)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat)) {}

QtSettings::~QtSettings() = default;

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
    settings_->setValue(KeyOf(section, key), value);
    settings_->sync();
}

void QtSettings::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    settings_->setValue(KeyOf(section, key), ToQt(value));
    settings_->sync();
}

void QtSettings::Delete(const std::string& section, const std::string& key) {
    settings_->remove(KeyOf(section, key));
    settings_->sync();
}

bool QtSettings::Has(const std::string& section, const std::string& key) const {
    return settings_->contains(KeyOf(section, key));
}
