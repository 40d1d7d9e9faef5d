// The return document over the real federal module: returns of 50, 200 and 500 form copies (the
// 1040, its always-present forms, W-2s, 1099-INTs, dependents and capital gains) with a full
// interview history. A save ends in fsync, so it is measured on the disk under the temporary
// folder and on tmpfs (/dev/shm), where fsync costs nothing; beside it, an atomic write of the
// same bytes (temporary file, fsync, rename, folder fsync), the floor of any safe save, and a
// plain write and fsync of them over one file in place, the floor of any save at all.
// Goals: save within 1.3x of the atomic write, open of 500 copies under 5 ms, costs linear in
// the number of copies.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FormMgr.h"
#include "file/HistoryRecords.h"
#include "file/ModuleSet.h"
#include "file/TaxDoc.h"
#include "platform/AppPaths.h"
#include "platform/PosixFile.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace {

namespace fs = std::filesystem;
using namespace tolvar;

class BenchDir {
public:
    explicit BenchDir(const fs::path& parent) {
        std::string pattern = (parent / "tolvar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

Field* FieldAt(FormMgr* formMgr, const char* form, int ordinal, const char* field) {
    int f = formMgr->FindForm(form);
    while (f && formMgr->GetCopyCount(f) < ordinal)
        if (!formMgr->CreateForm(f, 0, 0)) return nullptr;
    FormCopy* copy = f ? formMgr->GetForm(f, ordinal) : nullptr;
    int number = copy ? formMgr->FindField(f, field, 0) : 0;
    return number ? copy->GetField(number) : nullptr;
}

int CountCopies(FormMgr* formMgr) {
    int copies = 0;
    for (int form = 1; form <= formMgr->GetFormCount(); ++form) copies += formMgr->GetCopyCount(form);
    return copies;
}

// One document over the modules of the program folder, with a saved return of the copies wanted.
struct Bench {
    Bench(const fs::path& parent, int wanted) : dir(parent) {
        settings.WriteInt("DATA", "CLOSED", 1);
        settings.WriteInt("DATA", "AUTOBACKUP", 0);
        std::string reason;
        if (!modules.LoadModules(AppPaths::ExecutableDir(), &reason)) {
            error = "modules not loaded: " + reason;
            return;
        }
        TaxDocOptions options;
        options.paths = AppPaths(AppPaths::ExecutableDir(), dir.Path());
        options.history = &history;
        doc = std::make_unique<CTaxDoc>(modules, ui, settings, options);
        if (!doc->OnNewDocument()) {
            error = "no new return";
            return;
        }
        FormMgr* federal = modules.GetFederalFormMgr();
        bool stored = FieldAt(federal, "USF1040", 1, "FNAME")->SetText("Ada") &&
                      FieldAt(federal, "USF1040", 1, "LNAME")->SetText("Lovelace");
        // W-2s, 1099-INTs and dependents in turn, each with an entry, while there is room for
        // them, then capital gains, until there are as many as wanted.
        for (int i = 0; CountCopies(federal) < wanted; ++i) {
            const int ordinal = i / 3 + 1;
            if (i >= 30) {
                Field* sales = FieldAt(federal, "USDCAPGAIN", i - 29, "SALES");
                if (!sales) break;
                stored = sales->SetAmount(100000 + i) && stored;
                stored = FieldAt(federal, "USDCAPGAIN", i - 29, "BASIS")->SetAmount(50000) && stored;
            } else if (i % 3 == 0) {
                if (Field* f = FieldAt(federal, "USDW2", ordinal, "WAGES")) stored = f->SetAmount(3000000 + i) && stored;
            } else if (i % 3 == 1) {
                if (Field* f = FieldAt(federal, "USD1099INT", ordinal, "INTEREST")) stored = f->SetAmount(5000 + i) && stored;
            } else if (Field* f = FieldAt(federal, "USWDEPEND", ordinal, "FNAME")) {
                stored = f->SetText("Child " + std::to_string(ordinal)) && stored;
            }
        }
        if (!stored) {
            error = "a value of the return was refused";
            return;
        }
        federal->RecalculateAll();
        copies = CountCopies(federal);
        for (int i = 0; i < 200; ++i) {
            SavedQuestion q;
            q.script = "IV_USInterview";
            q.name = "Question" + std::to_string(i);
            q.conditions = {"TRUE Next", "HAVENEXTCOPY(USDW2) Loop"};
            history.Questions().push_back(q);
            history.Entries().push_back(NavigationEntry{.kind = NavigationEntry::kQuestion,
                                                        .caption = "Question " + std::to_string(i),
                                                        .module = "FEDERAL", .script = q.script, .name = q.name});
        }
        path = dir.File("Bench.ta3");
        if (!doc->OnSaveDocument(path)) error = "not saved";
    }

    BenchDir dir;
    MemSettings settings;
    ScriptedUi ui;
    MemHistoryStore history;
    ModuleSet modules;
    std::unique_ptr<CTaxDoc> doc;
    std::string path;
    std::string error;
    int copies = 0;
};

Bench& BenchOf(const fs::path& parent, int copies) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<Bench>> benches;
    auto& bench = benches[{parent.string(), copies}];
    if (!bench) bench = std::make_unique<Bench>(parent, copies);
    return *bench;
}

Bench& DiskBench(const benchmark::State& state) {
    return BenchOf(fs::temp_directory_path(), static_cast<int>(state.range(0)));
}

void Open(benchmark::State& state, Bench& bench) {
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!bench.doc->OnOpenDocument(bench.path)) state.SkipWithError("open failed");
    }
    state.counters["copies"] = CountCopies(bench.modules.GetFederalFormMgr());
    state.counters["bytes"] = static_cast<double>(fs::file_size(bench.path));
}

void Save(benchmark::State& state, Bench& bench) {
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!bench.doc->OnSaveDocument(bench.path)) state.SkipWithError("save failed");
    }
    state.counters["copies"] = bench.copies;
    state.counters["bytes"] = static_cast<double>(fs::file_size(bench.path));
}

// A plain write's bench: the bytes of the saved return and the file to write them to.
struct SameBytes {
    std::vector<char> bytes;
    std::string target;
};
std::optional<SameBytes> SameBytesAs(benchmark::State& state, Bench& bench, const char* target) {
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return std::nullopt;
    }
    std::ifstream in(bench.path, std::ios::binary);
    return SameBytes{std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                     bench.dir.File(target)};
}

// The same bytes as the saved return, written the safe way and nothing more.
void AtomicWrite(benchmark::State& state, Bench& bench) {
    const std::optional<SameBytes> same = SameBytesAs(state, bench, "Plain.bin");
    if (!same) return;
    const auto& [bytes, target] = *same;
    for (auto _ : state) {
        if (!AtomicReplaceFile(target, bytes.data(), bytes.size())) state.SkipWithError("write failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The same bytes written over one file in place and flushed (open, write, fsync, close): what a
// program that does not guard against a crash mid-write would pay.
void PlainWrite(benchmark::State& state, Bench& bench) {
    const std::optional<SameBytes> same = SameBytesAs(state, bench, "InPlace.bin");
    if (!same) return;
    const auto& [bytes, target] = *same;
    for (auto _ : state) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = fd >= 0;
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) state.SkipWithError("write failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void Recalculate(benchmark::State& state, Bench& bench) {
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    FormMgr* federal = bench.modules.GetFederalFormMgr();
    for (auto _ : state) federal->RecalculateAll();
    state.counters["copies"] = CountCopies(federal);
}

void BM_OpenReturn(benchmark::State& state) { Open(state, DiskBench(state)); }
void BM_SaveReturnDisk(benchmark::State& state) { Save(state, DiskBench(state)); }
void BM_AtomicWriteSameBytesDisk(benchmark::State& state) { AtomicWrite(state, DiskBench(state)); }
void BM_WriteFsyncSameBytesDisk(benchmark::State& state) { PlainWrite(state, DiskBench(state)); }
void BM_SaveReturnTmpfs(benchmark::State& state) { Save(state, BenchOf("/dev/shm", static_cast<int>(state.range(0)))); }
void BM_AtomicWriteSameBytesTmpfs(benchmark::State& state) {
    AtomicWrite(state, BenchOf("/dev/shm", static_cast<int>(state.range(0))));
}
void BM_RecalculateAll(benchmark::State& state) { Recalculate(state, DiskBench(state)); }

#define TOLVAR_COPIES Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OpenReturn)->TOLVAR_COPIES;
BENCHMARK(BM_SaveReturnDisk)->TOLVAR_COPIES->UseRealTime();
BENCHMARK(BM_AtomicWriteSameBytesDisk)->TOLVAR_COPIES->UseRealTime();
BENCHMARK(BM_WriteFsyncSameBytesDisk)->TOLVAR_COPIES->UseRealTime();
BENCHMARK(BM_SaveReturnTmpfs)->TOLVAR_COPIES->UseRealTime();
BENCHMARK(BM_AtomicWriteSameBytesTmpfs)->TOLVAR_COPIES->UseRealTime();
BENCHMARK(BM_RecalculateAll)->TOLVAR_COPIES;

}  // namespace
