/*
 * Loads and holds the tax modules, either at once (LoadModules) or on a thread started by
 * StartLoading whose outcome a later LoadModules for the same folder takes in. The members that
 * read or change the modules call Settle first, directly or through another member, so no caller
 * sees the list while the loader thread fills it. The loader thread marks itself in tLoadingAhead,
 * so a module calling back into the set during its own load does not wait on itself. As ShellHost,
 * the set gives modules the return's detail records and other modules' form managers, and it
 * remembers which calculation problems were already told.
 */
#include "file/ModuleSet.h"

#include <algorithm>
#include <system_error>

#include "file/DataFile.h"
#include "platform/DebugTrace.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

// Only the ASCII letters A to Z count.
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Only line item detail records are the modules' to read; the rest of the return (its
// password, for one) is not.
bool IsDetailKey(const std::string& key) {
    // The prefix check ignores case.
    return StartsWithNoCase1252(key, "DL_") || StartsWithNoCase1252(key, "DN_");
}

// The set whose modules this thread is loading ahead, if any.
thread_local const ModuleSet* tLoadingAhead = nullptr;

}  // namespace

ModuleSet::~ModuleSet() {
    // UnloadModules waits for the loading itself; the join then also waits for the caller's then
    // work.
    UnloadModules();
    JoinLoader();
}

void ModuleSet::Settle() const {
    // Returns at once on the loader thread, or once the future has been taken, since an invalid
    // future marks a loading already waited for.
    if (tLoadingAhead == this || !loaded_.valid()) return;
    loaded_.wait();
    loaded_ = {};  // once is enough: every later call goes straight on
}

void ModuleSet::JoinLoader() {
    if (loader_.joinable()) loader_.join();
}

// The earlier modules are unloaded and the old thread joined before the ahead fields are reset,
// because the old thread writes aheadLoaded_ and aheadReason_.
void ModuleSet::StartLoading(const std::filesystem::path& programDir, std::function<void()> then) {
    UnloadModules();
    JoinLoader();
    aheadDir_ = programDir;
    aheadPending_ = true;
    aheadLoaded_ = false;
    aheadReason_.clear();
    std::promise<void> loaded;
    loaded_ = loaded.get_future();
    // The thread keeps this, so the set must not go before it; the destructor joins it.
    loader_ = std::thread([this, programDir, loaded = std::move(loaded), then = std::move(then)]() mutable {
        tLoadingAhead = this;
        try {
            // An exception leaves aheadLoaded_ false, with its message as the reason.
            aheadLoaded_ = LoadNow(programDir, &aheadReason_);
        } catch (const std::exception& e) {
            aheadReason_ = e.what();
        }
        tLoadingAhead = nullptr;
        // The promise is kept only after tLoadingAhead is cleared, and before then runs, so
        // waiters go on while then still works.
        loaded.set_value();
        try {
            if (then) then();
        } catch (...) {
            // The caller's work is only ahead of its time: what it did not do is done when needed.
        }
    });
}

bool ModuleSet::LoadModules(const std::filesystem::path& programDir, std::string* reason) {
    Settle();
    // The outcome is taken once; a second call loads again.
    if (aheadPending_) {
        aheadPending_ = false;
        std::error_code ec;
        // The folders match by path or by filesystem equivalence. An error from equivalent counts
        // as another folder, which loads afresh.
        const bool same = aheadDir_ == programDir || std::filesystem::equivalent(aheadDir_, programDir, ec);
        if (same) {
            if (reason) *reason = aheadReason_;
            if (!aheadLoaded_) UnloadModules();  // what a failure may have left behind
            return aheadLoaded_;
        }
    }
    return LoadNow(programDir, reason);
}

std::vector<std::string> ModuleSet::FindStateLibraries(const std::filesystem::path& programDir) {
    std::vector<std::string> codes;
    std::error_code ec;
    // A folder that cannot be read ends the loop and gives an empty list.
    for (std::filesystem::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // The name must be exactly nine characters, with "CALC.so" after two capital letters:
        // "CACALC.so" gives "CA", while "cacalc.so" is skipped.
        if (file.size() != 9 || file.compare(2, 7, "CALC.so") != 0) continue;
        if (!IsUpperLetter(file[0]) || !IsUpperLetter(file[1])) continue;
        std::error_code typeError;
        // An error while checking the type counts as a file.
        if (it->is_directory(typeError)) continue;
        codes.push_back(file.substr(0, 2));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

bool ModuleSet::LoadNow(const std::filesystem::path& programDir, std::string* reason) {
    // UnloadNow is used because callers have already settled, and on the loader thread Settle
    // would not wait anyway.
    UnloadNow();
    // The federal module loads with no federal form manager; every state gets the federal module's
    // manager.
    TaxModule::LoadResult federal = TaxModule::Load(programDir, TaxModule::kFederalCode, this, nullptr);
    if (!federal.module) {
        DebugTrace("federal module not loaded: " + federal.reason);
        if (reason) *reason = federal.reason;
        return false;
    }
    // A reason that comes with a loaded module is only traced.
    if (!federal.reason.empty()) DebugTrace(federal.reason);
    FormMgr* federalFormMgr = federal.module->GetFormMgr();
    // The manager pointer is taken before the move and stays valid while modules_ owns the module.
    modules_.push_back(std::move(federal.module));

    for (const std::string& code : FindStateLibraries(programDir)) {
        TaxModule::LoadResult state = TaxModule::Load(programDir, code, this, federalFormMgr);
        if (!state.module) {
            DebugTrace("state module " + code + " skipped: " + state.reason);
            continue;
        }
        if (!state.reason.empty()) DebugTrace(state.reason);
        modules_.push_back(std::move(state.module));
    }
    if (reason) reason->clear();
    return true;
}

void ModuleSet::UnloadModules() {
    Settle();
    UnloadNow();
}

void ModuleSet::UnloadNow() {
    // Out of the list before it goes, so that a module being released finds no released
    // module through the host.
    while (!modules_.empty()) {
        std::unique_ptr<TaxModule> last = std::move(modules_.back());
        modules_.pop_back();
        last.reset();
    }
}

TaxModule* ModuleSet::GetModule(int number) const {
    // Numbers outside 1 to the count give null.
    if (number < 1 || number > GetModuleCount()) return nullptr;
    return modules_[static_cast<size_t>(number - 1)].get();
}

TaxModule* ModuleSet::FindModule(std::string_view name) const {
    Settle();
    if (modules_.empty()) return nullptr;
    // Any of the three federal names returns the front module without searching.
    if (EqualsNoCase1252(name, TaxModule::kFederalName) || EqualsNoCase1252(name, TaxModule::kFederalCode) ||
        EqualsNoCase1252(name, "US"))
        return modules_.front().get();
    for (const auto& module : modules_)
        if (!module->IsFederal() && EqualsNoCase1252(name, module->GetName())) return module.get();
    return nullptr;
}

int ModuleSet::GetModuleNumber(const TaxModule* module) const {
    Settle();
    for (size_t i = 0; i < modules_.size(); ++i)
        if (modules_[i].get() == module) return static_cast<int>(i + 1);
    return 0;
}

bool ModuleSet::SetModuleActive(std::string_view code, bool on) {
    TaxModule* module = FindModule(code);
    // The federal module cannot be switched.
    if (!module || module->IsFederal()) return false;
    return module->SetModuleActive(on);
}

std::vector<TaxModule*> ModuleSet::GetActiveModules() const {
    Settle();
    std::vector<TaxModule*> active;
    for (const auto& module : modules_)
        if (module->IsActive()) active.push_back(module.get());
    return active;
}

std::vector<std::string> ModuleSet::CalculationProblems() const {
    std::vector<std::string> problems;
    for (TaxModule* module : GetActiveModules()) {
        FormMgr* formMgr = module->GetFormMgr();
        if (!formMgr) continue;
        for (const std::string& problem : formMgr->GetCalcProblems()) problems.push_back(module->GetName() + ": " + problem);
    }
    return problems;
}

std::optional<std::string> ModuleSet::TakeNewCalculationProblems() {
    Settle();
    std::vector<std::string> problems = CalculationProblems();
    // Each current problem is looked up in the list told last time. Because toldProblems_ is then
    // replaced, a problem that vanished is forgotten: if {A, B} was told, then {B} gives nothing,
    // and a later {A, B} is told again.
    bool anyNew = false;
    for (const std::string& problem : problems)
        if (std::find(toldProblems_.begin(), toldProblems_.end(), problem) == toldProblems_.end()) anyNew = true;
    toldProblems_ = problems;
    if (!anyNew) return std::nullopt;
    std::string text = "The return could not be calculated completely:\n";
    // The message lists every current problem, not only the new ones.
    for (const std::string& problem : problems) text += "\n" + problem;
    text += "\n\nFigures that depend on these lines are not up to date. Check the amounts entered for them.";
    return text;
}

uint32_t ModuleSet::GetDetailRecordSize(const std::string& key) {
    Settle();
    // Keys other than detail keys report size 0, so modules cannot size other records.
    if (!returnFile_ || !IsDetailKey(key)) return 0;
    return returnFile_->GetRecordSize(key);
}

bool ModuleSet::ReadDetailRecord(const std::string& key, std::vector<uint8_t>& bytes) {
    Settle();
    // bytes is cleared first, so a refused key leaves it empty.
    bytes.clear();
    if (!returnFile_ || !IsDetailKey(key)) return false;
    return returnFile_->ReadRecordBytes(key, bytes);
}

FormMgr* ModuleSet::GetFederalFormMgr() {
    Settle();
    TaxModule* federal = GetFederalModule();
    return federal ? federal->GetFormMgr() : nullptr;
}

FormMgr* ModuleSet::GetFormMgr(const std::string& moduleName) {
    Settle();
    TaxModule* module = FindModule(moduleName);
    return module ? module->GetFormMgr() : nullptr;
}

}  // namespace tolvar
