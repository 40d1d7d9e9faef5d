// Looking up a question in a compiled script of 2,000 questions, each the size of a real page
// (about 1.5 KB of text and a few condition lines): 3 MB in one record. Goal: under 1 ms.
// Measured for the last question (the walk passes every entry) both on a record in memory and
// the way the program does it: the module data file's record read whole for each lookup.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file/DataFile.h"
#include "interview/ScriptLoader.h"
#include "interview/ScriptRecord.h"

namespace {

using namespace tolvar;
namespace fs = std::filesystem;

constexpr int kQuestions = 2000;
const char kScript[] = "IV_USInterview";

std::vector<ScriptQuestion> MakeQuestions() {
    std::vector<ScriptQuestion> questions;
    for (int i = 0; i < kQuestions; ++i) {
        ScriptQuestion q;
        q.script = kScript;
        q.name = "Question" + std::to_string(i);
        q.helpId = "help_" + std::to_string(i);
        q.text = std::string(1500, 'x') + "<input type=hidden field=USF1040.WAGES(0)>";
        q.windows = "ID_HTMLWND,ID_FORMWND,ID_HELPWND,ID_HISTORYWND,ID_FEDHELPWND";
        q.rhControls = "~ID_CONTINUE";
        q.form = "USF1040,1";
        q.setFields = {"USF1040.BLIND,CURRENTCOPY,1"};
        q.conditions = {"IF HAVESTATES() && HAVECOPY(USDW2) GOTO Question" + std::to_string(i + 1),
                        "IF USF1040.WAGES,1 GOTO Question" + std::to_string(i + 2), "TRUE"};
        questions.push_back(std::move(q));
    }
    return questions;
}

const std::vector<uint8_t>& Record() {
    static const std::vector<uint8_t> record = [] {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!EncodeScriptRecord(MakeQuestions(), bytes, error)) std::abort();
        return bytes;
    }();
    return record;
}

void BM_FindInRecord(benchmark::State& state) {
    const std::vector<uint8_t>& record = Record();
    const std::string wanted = "question" + std::to_string(kQuestions - 1);
    for (auto _ : state) {
        auto q = FindQuestionInRecord(record.data(), record.size(), kScript, wanted);
        if (!q) state.SkipWithError("not found");
        benchmark::DoNotOptimize(q);
    }
    state.SetLabel(std::to_string(record.size() / 1024) + " KB record");
}
BENCHMARK(BM_FindInRecord)->Unit(benchmark::kMicrosecond);

class OneModule final : public ScriptModules {
public:
    explicit OneModule(const CDataFile& data) : data_(data) {}
    bool IsModuleLoaded(const std::string& name) const override { return name == "FEDERAL"; }
    const CDataFile* GetModuleDataFile(const std::string&) const override { return &data_; }

private:
    const CDataFile& data_;
};

void BM_LoaderLookup(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "tolvar-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = pattern;
    {
        CMemDataFile out;
        out.WriteRecord(kScript, Record().data(), static_cast<uint32_t>(Record().size()));
        out.Save((dir / "FEDERAL.DAT").string());
    }
    CDataFile data;
    if (data.Open((dir / "FEDERAL.DAT").string()) != CDataFile::kOpened) {
        state.SkipWithError("cannot open the data file");
    } else {
        OneModule modules(data);
        ScriptLoader loader(AppPaths(dir, dir), modules);
        const std::string wanted = "Question" + std::to_string(kQuestions - 1);
        for (auto _ : state) {
            auto q = loader.FindScriptQuestion(kScript, wanted);
            if (!q) state.SkipWithError("not found");
            benchmark::DoNotOptimize(q);
        }
    }
    data.Close(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_LoaderLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
