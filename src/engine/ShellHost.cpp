#include "engine/ShellHost.h"

#include <cstdio>

namespace tolvar {

std::string DetailRecordKey(const char* prefix, const std::string& module, const std::string& form, int copy,
                            const std::string& field, int index) {
    char buffer[600];
    std::snprintf(buffer, sizeof buffer, "%s_%s_%s_%03d_%s_%03d", prefix, module.c_str(), form.c_str(), copy,
                  field.c_str(), index);
    return buffer;
}

}  // namespace tolvar
