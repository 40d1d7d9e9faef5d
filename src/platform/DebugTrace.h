#pragma once
// The debug trace: internal failures that the user need not see (a state module that would
// not load, ...). It goes to standard error only when TOLVAR_DEBUG is set, and nowhere else.

#include <string_view>

namespace tolvar {

bool DebugTraceEnabled();
void DebugTrace(std::string_view text);

}  // namespace tolvar
