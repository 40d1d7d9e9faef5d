// The New York library's calculation entry point (the kit generates the rest).

#include "NewYorkCalc.h"

tolvar::kit::ModuleHooks tolvar::kit::MakeModuleHooks() { return tolvar::newyork::MakeHooks(); }
