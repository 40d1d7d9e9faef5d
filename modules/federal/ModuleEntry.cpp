// The federal library's calculation entry point (the kit generates the rest).

#include "FederalCalc.h"

tolvar::kit::ModuleHooks tolvar::kit::MakeModuleHooks() { return tolvar::federal::MakeHooks(); }
