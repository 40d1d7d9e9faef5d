// The California library's calculation entry point (the kit generates the rest).

#include "CaliforniaCalc.h"

tolvar::kit::ModuleHooks tolvar::kit::MakeModuleHooks() { return tolvar::california::MakeHooks(); }
