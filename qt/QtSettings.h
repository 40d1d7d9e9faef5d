#pragma once
// The Settings seam on QSettings, in an INI file at a path of our choosing: the user profile
// ("Harrow Brook Software/Tolvar 2003.conf" under the XDG config folder) or the product profile
// "Tolvar03.ini" beside it. Sections are INI groups. Every write reaches the disk at once, so
// that a crash in the middle of a save still finds "CLOSED" = 0 on the next start.

#include <QString>

#include <memory>
#include <string>

#include "platform/Settings.h"

class QSettings;

class QtSettings : public tolvar::Settings {
public:
    explicit QtSettings(const std::string& iniPath);
    ~QtSettings() override;

    int GetInt(const std::string& section, const std::string& key, int defaultValue) const override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const override;
    void WriteInt(const std::string& section, const std::string& key, int value) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    void Delete(const std::string& section, const std::string& key) override;
    bool Has(const std::string& section, const std::string& key) const override;

    QString FileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};
