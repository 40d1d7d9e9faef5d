// The test module's calculation: a total of its entries, and a value read from the federal
// return through the program.

#include "kit/ModuleKit.h"

tolvar::kit::ModuleHooks tolvar::kit::MakeModuleHooks() {
    ModuleHooks hooks;
    hooks.calculate = [](Calc& calc) {
        CopyRef form = calc.Form("ZZF100");
        Money supplements = 0;
        for (CopyRef& w2 : calc.Copies("ZZW2")) {
            for (CopyRef& sup : w2.Children("ZZWSUP")) supplements += sup.Amount("Amount");
        }
        form.SetAmount("Total", form.Amount("Wages") + form.Amount("Interest") + calc.Sum("ZZW2", "Wages") + supplements);
        form.SetAmount("FederalAGI", calc.Federal().NamedAmount("AGI"));
    };
    return hooks;
}
