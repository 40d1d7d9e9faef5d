#pragma once
// Settings seam: integers and texts by section and key, read with a default.
// Section and key names are the program's own ("DATA", "AUTOSAVE", ...).

#include <map>
#include <string>
#include <utility>

namespace tolvar {

class Settings {
public:
    virtual ~Settings() = default;
    virtual int GetInt(const std::string& section, const std::string& key, int defaultValue) const = 0;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const = 0;
    virtual void WriteInt(const std::string& section, const std::string& key, int value) = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual void Delete(const std::string& section, const std::string& key) = 0;
    virtual bool Has(const std::string& section, const std::string& key) const = 0;
    // Settings that keep their writes for later put them on the disk now; a save of a return
    // asks for it before it starts, so that a crash in the middle leaves its mark.
    virtual void Flush() {}
};

// Settings held in memory only; used by tests and by tools that must not touch the user profile.
class MemSettings : public Settings {
public:
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const override;
    void WriteInt(const std::string& section, const std::string& key, int value) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    void Delete(const std::string& section, const std::string& key) override;
    bool Has(const std::string& section, const std::string& key) const override;

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace tolvar
