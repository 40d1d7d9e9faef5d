// The forms view without a window: drawing a whole Form 1040 (every page of its layout) on the
// recording canvas, and a keystroke to the refund: an amount committed through the masked edit,
// the module recalculating, the refund indicator reading "RefundOwe". Goal: each under 16 ms
// (one frame). The modules and layouts are the real ones of the program folder; the drawing on
// a real painter is measured by bench_forms_qt.

#include <benchmark/benchmark.h>

#include <string>

#include "file/TaxModule.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "forms/FormsView.h"
#include "forms/TaxEdit.h"
#include "platform/AppPaths.h"
#include "platform/RecordingCanvas.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "reports/RefundIndicator.h"

namespace {

using namespace tolvar;

// A return with two W-2s and interest, Form 1040 shown.
struct FormsFixture {
    ModuleSet modules;
    CMemDataFile file;
    MemSettings settings;
    ScriptedUi ui;
    std::unique_ptr<CFormsView> view;

    bool Start() {
        if (!modules.LoadModules(AppPaths::ExecutableDir()) || !modules.CreateEmptyReturn()) return false;
        modules.SetReturnFile(&file);
        FormMgr* federal = modules.GetFederalFormMgr();
        auto set = [federal](const char* form, int copy, const char* field, Money amount) {
            const int f = federal->FindForm(form);
            while (federal->GetCopyCount(f) < copy) federal->CreateForm(f, 1, 0);
            Field* fld = federal->GetForm(f, copy)->GetField(federal->FindField(f, field, 0));
            fld->SetAmount(amount);
            fld->Commit();
        };
        set("USDW2", 1, "WAGES", 4000000);
        set("USDW2", 1, "FEDWH", 500000);
        set("USDW2", 2, "WAGES", 1200000);
        set("USDW2", 2, "FEDWH", 150000);
        set("USD1099INT", 1, "INTEREST", 35000);
        view = std::make_unique<CFormsView>(modules, settings, ui);
        return view->ShowForm("FEDERAL", "USF1040");
    }
    ~FormsFixture() { modules.SetReturnFile(nullptr); }
};

void BM_DrawForm1040(benchmark::State& state) {
    FormsFixture fixture;
    if (!fixture.Start()) {
        state.SkipWithError("cannot load the modules");
        return;
    }
    CFormWnd& wnd = fixture.view->Window();
    wnd.SetScale(1.0);
    RecordingCanvas canvas(false);
    const CanvasRect all{0, 0, wnd.PixelWidth(), wnd.PixelHeight()};
    for (auto _ : state) {
        fixture.view->Copy();  // the widget's paint relinks first
        wnd.Draw(canvas, all);
    }
    state.counters["draws"] = static_cast<double>(canvas.DrawCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawForm1040)->Unit(benchmark::kMillisecond);

void BM_KeystrokeToRefund(benchmark::State& state) {
    FormsFixture fixture;
    if (!fixture.Start()) {
        state.SkipWithError("cannot load the modules");
        return;
    }
    CFormsView& view = *fixture.view;
    FormMgr* federal = fixture.modules.GetFederalFormMgr();
    const int number = federal->FindField(view.FormNumber(), "ESTPAY", 0);
    struct Owner : TaxEditOwner {
    } owner;
    CTaxEdit edit(owner);
    CRefundIndicator indicator;
    Field* field = view.Window().FieldOf(number);
    int i = 0;
    for (auto _ : state) {
        edit.BeginField(field);
        edit.SetSelection(0, static_cast<int>(edit.Text().size()));
        edit.Type(++i % 2 ? "1" : "2");
        edit.CommitField();
        indicator.Refresh(view.Module());
        benchmark::DoNotOptimize(indicator.Amount());
    }
}
BENCHMARK(BM_KeystrokeToRefund)->Unit(benchmark::kMillisecond);

}  // namespace
