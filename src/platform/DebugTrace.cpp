/*
 * Writes "tolvar: " lines to standard error while TOLVAR_DEBUG is non-empty, reading the variable
 * again on each call.
 */
#include "platform/DebugTrace.h"

#include <cstdio>
#include <cstdlib>

namespace tolvar {

bool DebugTraceEnabled() {
    const char* value = std::getenv("TOLVAR_DEBUG");
    return value && *value;
}

void DebugTrace(std::string_view text) {
    if (!DebugTraceEnabled()) return;
    std::fprintf(stderr, "tolvar: %.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace tolvar
