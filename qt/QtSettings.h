#pragma once
// The Settings seam on QSettings, in an INI file at a path of our choosing: the user profile
// ("Harrow Brook Software/Tolvar 2003.conf" under the XDG config folder) or the product profile
// "Tolvar03.ini" beside it. Sections are INI groups.
//
// Writes are lazy: a value is in memory at once (every reader sees it) and reaches the disk a
// moment after the last write, when the program is idle, at exit and when the desktop session
// ends. Nothing the user does waits for the disk, except a save of a return, which asks for
// Flush() so that a crash in the middle of a save still finds "CLOSED" = 0 on the next start.

#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "platform/Settings.h"

class QSettings;
class QTimer;

class QtSettings : public QObject, public tolvar::Settings {
public:
    // Written values wait this long for the next one before they go to the disk together.
    static constexpr int kIdleFlushMs = 1500;

    // idleFlushMs 0 writes every change through at once.
    explicit QtSettings(const std::string& iniPath, int idleFlushMs = kIdleFlushMs);
    ~QtSettings() override;

    int GetInt(const std::string& section, const std::string& key, int defaultValue) const override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const override;
    void WriteInt(const std::string& section, const std::string& key, int value) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    void Delete(const std::string& section, const std::string& key) override;
    bool Has(const std::string& section, const std::string& key) const override;
    void Flush() override;

    // Flushes when the desktop session asks the program to commit its data; connected after
    // the window's own answer, which may still write settings, it runs after that answer.
    void FlushAtSessionEnd();

    QString FileName() const;
    // Whether written values are still waiting for the disk.
    bool Pending() const { return pending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();

    std::unique_ptr<QSettings> settings_;
    QTimer* idle_ = nullptr;
    bool pending_ = false;
};
