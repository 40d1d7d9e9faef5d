// The capital gains summary over a return of 500 capital gain copies (short-term sales, so every
// copy is a row): the report generated, and generated and laid out as the report view shows it
// (our HTML engine measuring with Qt's fonts), in both sort kinds. Goal: generated and laid out
// under 50 ms.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <string>

#include "QtCanvas.h"
#include "engine/FormMgr.h"
#include "file/ModuleSet.h"
#include "html/HTMLWnd.h"
#include "platform/AppPaths.h"
#include "reports/ReportGenerators.h"

namespace {

using namespace tolvar;

struct GainsReturn {
    GainsReturn() {
        if (!modules.LoadModules(AppPaths::ExecutableDir()) || !modules.CreateEmptyReturn()) return;
        federal = modules.GetFederalFormMgr();
        const int form = federal->FindForm("USDCAPGAIN");
        auto set = [&](FormCopy* copy, const char* name, auto&& apply) {
            if (Field* field = copy->GetField(federal->FindField(form, name, 0))) apply(*field);
        };
        for (int i = 0; i < 500; ++i) {
            FormCopy* copy = federal->CreateForm(form, 0, 0);
            if (!copy) return;
            // Descriptions out of order, dates spread over the first half of 2003.
            set(copy, "PROPERTY", [&](Field& f) { f.SetText(std::to_string((i * 7919) % 500) + " SH Stock & Co <A>"); });
            set(copy, "ACQUIRED", [&](Field& f) { f.SetDateText("01/02/2003"); });
            set(copy, "SOLD", [&](Field& f) {
                f.SetDateText("0" + std::to_string(1 + (i * 31) % 6) + "/" + std::to_string(10 + (i * 13) % 18) + "/2003");
            });
            set(copy, "SALES", [&](Field& f) { f.SetAmount(100000 + 137 * i); });
            set(copy, "BASIS", [&](Field& f) { f.SetAmount(90000 + 91 * i); });
        }
        federal->RecalculateAll();
        ready = federal->GetCopyCount(form) == 500;
    }
    ModuleSet modules;
    FormMgr* federal = nullptr;
    bool ready = false;
};

GainsReturn& Return() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_reports_qt";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    static GainsReturn gains;
    return gains;
}

void BM_CapitalGainsReportGenerate(benchmark::State& state) {
    GainsReturn& gains = Return();
    if (!gains.ready) return state.SkipWithError("the return of 500 copies could not be made");
    const int sortKind = static_cast<int>(state.range(0));
    size_t rows = 0;
    for (auto _ : state) {
        std::string html = GenerateReport(*gains.federal, kReportShortTermGains, sortKind);
        rows = html.size();
        benchmark::DoNotOptimize(html);
    }
    state.counters["bytes"] = static_cast<double>(rows);
}
BENCHMARK(BM_CapitalGainsReportGenerate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CapitalGainsReportGenerateAndLayOut(benchmark::State& state) {
    GainsReturn& gains = Return();
    if (!gains.ready) return state.SkipWithError("the return of 500 copies could not be made");
    const int sortKind = static_cast<int>(state.range(0));
    QtCanvas measure;
    CHTMLWnd window;
    window.SetMeasureCanvas(&measure);
    window.SetClientSize(1000, 700);
    for (auto _ : state) {
        const std::string html = GenerateReport(*gains.federal, kReportShortTermGains, sortKind);
        if (!window.ShowText(html)) return state.SkipWithError("the report could not be laid out");
        benchmark::DoNotOptimize(window.Extent());
    }
    state.counters["height"] = window.Extent().y;
}
BENCHMARK(BM_CapitalGainsReportGenerateAndLayOut)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
