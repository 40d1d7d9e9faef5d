// Walking an interview of 500 questions from its first question to its last, as the view does
// it: each Continue evaluates the page's condition lines against the federal module, looks the
// next question up in its text script, and sets up the page's form copy. Goal: the whole walk
// under 50 ms. The federal module is the real one, loaded from the program folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "file/ModuleSet.h"
#include "interview/InterviewEngine.h"
#include "interview/InterviewOwner.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace {

using namespace tolvar;
namespace fs = std::filesystem;

constexpr int kQuestions = 500;

// A page the size of a real one: about a kilobyte of text, a form, three condition lines of
// which the first two are false on an empty return.
void WriteScript(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "<Script>   // " << kQuestions << " questions in a row\n";
    for (int i = 0; i < kQuestions; ++i) {
        out << "<Question>\n<Name>\nQ" << i << "\n<Text>\n"
            << "<center><H4><i><img src=IDB_HTMLROUND background text=\"Page " << i << "\"></i></H4></center>\n";
        for (int line = 0; line < 12; ++line)
            out << "<p>Some words of explanation for the page, as long as a real page has them.</p>\n";
        out << "<INPUT FIELD=USF1040.WAGES SIZE=12>\n</Text>\n"
            << "<HelpID>\nTAX GUIDE/page" << i << "\n"
            << "<lhImages>\nIDB_QNA_S,NULL,NULL,NULL,IDB_LOGO,IDB_INTRO,IDB_LIFEEVENTS,IDB_QNA\n"
            << "<Windows>\nID_HTMLWND,ID_FORMWND,ID_HELPWND,ID_HISTORYWND,ID_FEDHELPWND\n"
            << "<rhControls>\nID_CONTINUE\n<Form>\nUSF1040,FIRSTCOPY\n";
        if (i + 1 < kQuestions) {
            out << "<Conditions>\n"
                << "IF USF1040.TPBLIND,1 GOTO Q" << std::min(i + 2, kQuestions - 1) << "\n"
                << "IF HAVECOPY(USDW2) && USF1040.SP65,1 GOTO Q" << std::min(i + 3, kQuestions - 1) << "\n"
                << "GOTO Q" << i + 1 << "\n</Conditions>\n";
        }
        out << "</Question>\n\n";
    }
    out << "</Script>\n";
}

class BenchOwner final : public InterviewOwner {
public:
    InterviewEngine* engine = nullptr;
    int shown = 0;
    void OpenFormCopy(const FormPosition&, bool) override {}
    void ShowQuestion(ScriptQuestion& question) override {
        engine->SetUpFormRec(question, true, true);
        ++shown;
    }
    void InterviewEnded() override {}
    bool SaveReturn() override { return true; }
};

void BM_WalkInterview(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / ("tolvar-bench-interview-" + std::to_string(::getpid()));
    fs::create_directories(data);
    WriteScript(data / "IV_USBench.ivs");

    ModuleSet modules;
    std::string reason;
    if (!modules.LoadModules(AppPaths::ExecutableDir(), &reason)) {
        state.SkipWithError(("federal module: " + reason).c_str());
        return;
    }
    ScriptedUi ui;
    MemSettings settings;
    BenchOwner owner;
    InterviewEngine engine(modules, AppPaths(AppPaths::ExecutableDir(), data), ui, settings, owner);
    owner.engine = &engine;

    const std::string last = "Q" + std::to_string(kQuestions - 1);
    for (auto _ : state) {
        engine.ClearHistory();
        owner.shown = 0;
        engine.StartScript("IV_USBench_Q0");
        while (engine.Current() && engine.Current()->name != last) engine.Continue();
        if (owner.shown != kQuestions) state.SkipWithError("the walk did not pass every question");
    }
    state.counters["questions"] = kQuestions;
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_WalkInterview)->Unit(benchmark::kMillisecond);

}  // namespace
