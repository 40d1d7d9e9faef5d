#pragma once
// The New York module's calculation: Form IT-201 through the 2003 tax-law library, starting
// from the federal return.

#include "kit/ModuleKit.h"

namespace tolvar::newyork {

kit::ModuleHooks MakeHooks();
void Calculate(kit::Calc& calc);

}  // namespace tolvar::newyork
