#include "platform/Settings.h"

#include <cerrno>
#include <cstdlib>

namespace tolvar {

int MemSettings::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    auto it = values_.find({section, key});
    if (it == values_.end()) return defaultValue;
    const char* text = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno != 0) return defaultValue;
    return static_cast<int>(value);
}

std::string MemSettings::GetString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const {
    auto it = values_.find({section, key});
    return it == values_.end() ? defaultValue : it->second;
}

void MemSettings::WriteInt(const std::string& section, const std::string& key, int value) {
    values_[{section, key}] = std::to_string(value);
}

void MemSettings::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    values_[{section, key}] = value;
}

void MemSettings::Delete(const std::string& section, const std::string& key) { values_.erase({section, key}); }

bool MemSettings::Has(const std::string& section, const std::string& key) const {
    return values_.count({section, key}) != 0;
}

}  // namespace tolvar
