#pragma once
// The California module's calculation: Form 540 through the 2003 tax-law library, starting
// from the federal return.

#include "kit/ModuleKit.h"

namespace tolvar::california {

kit::ModuleHooks MakeHooks();
void Calculate(kit::Calc& calc);

}  // namespace tolvar::california
