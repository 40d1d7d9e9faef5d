// The interview view as the user meets it, without a window: the program starting up to its
// first page, and Continue from one page to the next. Pages are laid out on the fixed-metrics
// canvas and get their controls from the recording factory, so the figures hold the whole core
// work of a page (template, parse, controls, layout). Goals: start-up under 400 ms, Continue
// under 30 ms. The modules and the federal content are the real ones of the program folder.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/TaxApp.h"
#include "html/HTMLWnd.h"
#include "html/RecordingControls.h"
#include "interview/TaxView.h"
#include "platform/AppPaths.h"
#include "platform/RecordingCanvas.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace {

using namespace tolvar;
namespace fs = std::filesystem;

fs::path DataFolder(const char* name) {
    const fs::path data = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::create_directories(data);
    return data;
}

// One start of the program over a data folder, with what a window would give the view.
struct Started {
    MemSettings settings;
    MemSettings profile;
    ScriptedUi ui;
    RecordingCanvas canvas{false};
    RecordingControlFactory controls;
    std::unique_ptr<CTaxApp> app;

    bool Start(const fs::path& data) {
        AppOptions options;
        options.paths = AppPaths(AppPaths::ExecutableDir(), data);
        app = std::make_unique<CTaxApp>(settings, profile, ui, options);
        if (!app->InitInstance({}, {1024, 768, 96}) || app->View() == nullptr) return false;
        // The window arrives: the page is shown again in it, with controls and a layout.
        CTaxView& view = *app->View();
        view.Page().SetMeasureCanvas(&canvas);
        view.SetControlFactory(&controls);
        view.ShowReturn();
        return view.LastPage() == "IV_USInterview_HomePage";
    }
    ~Started() {
        if (app && app->View()) app->View()->SetControlFactory(nullptr);
        app.reset();
    }
};

void BM_StartToFirstPage(benchmark::State& state) {
    const fs::path data = DataFolder("tolvar-bench-view-start-");
    for (auto _ : state) {
        state.PauseTiming();
        auto started = std::make_unique<Started>();
        state.ResumeTiming();
        if (!started->Start(data)) state.SkipWithError("the program did not start on its home page");
        state.PauseTiming();
        started.reset();  // unloading the modules is no part of the start
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_StartToFirstPage)->Unit(benchmark::kMillisecond);

void BM_ContinueToNextPage(benchmark::State& state) {
    const fs::path data = DataFolder("tolvar-bench-view-continue-");
    Started started;
    if (!started.Start(data)) {
        state.SkipWithError("the program did not start on its home page");
        return;
    }
    CTaxView& view = *started.app->View();
    for (auto _ : state) {
        state.PauseTiming();
        view.StartScript("IV_USInterview_Step1");
        state.ResumeTiming();
        // Step 1 to "About You": a page with seven bound edits on Form 1040.
        view.Continue();
        if (view.LastPage() != "IV_USInterview_Names") state.SkipWithError("Continue did not reach the next page");
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_ContinueToNextPage)->Unit(benchmark::kMillisecond);

}  // namespace
