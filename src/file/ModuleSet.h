#pragma once
// The loaded tax modules of the program: the federal module first (module number 1), then
// every state installed in the program folder, in alphabetical order of their codes. The set is
// also what the modules see of the program (ShellHost): the open return's line item details,
// the other modules' form managers and the main window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/ShellHost.h"
#include "file/TaxModule.h"

namespace tolvar {

class CMemDataFile;
class Settings;
class Ui;

class ModuleSet : public ShellHost {
public:
    ModuleSet() = default;
    virtual ~ModuleSet();
    ModuleSet(const ModuleSet&) = delete;
    ModuleSet& operator=(const ModuleSet&) = delete;

    // Loads the federal module and every "??CALC.so" state library of the program folder. A
    // state that does not load is left out; without the federal module nothing is loaded and
    // the result is false, with the reason in *reason. Unloads what was loaded before.
    bool LoadModules(const std::filesystem::path& programDir, std::string* reason = nullptr);
    // Starts loading the modules of a program folder on a thread of its own, so that the
    // program's other start-up work goes on meanwhile. LoadModules for the same folder then
    // takes in the outcome (for another folder it loads afresh). Every other call of the set
    // waits for the loading to end first. Once the modules are loaded, the thread goes on with
    // then, other start-up work of the caller's that must not use the set; the set waits for it
    // only when it loads again or goes.
    void StartLoading(const std::filesystem::path& programDir, std::function<void()> then = {});
    // Waits for the thread of StartLoading to end, its other work included.
    void JoinLoader();
    // Unloads the states, last loaded first, then the federal module.
    void UnloadModules();

    int GetModuleCount() const {
        Settle();
        return static_cast<int>(modules_.size());
    }
    // Module numbers count from 1, the federal module; null outside the range.
    TaxModule* GetModule(int number) const;
    TaxModule* GetFederalModule() const {
        Settle();
        return modules_.empty() ? nullptr : modules_.front().get();
    }
    // By module name or code, in any case: "FEDERAL", "FED" and "US" name the federal module.
    TaxModule* FindModule(std::string_view name) const;
    int GetModuleNumber(const TaxModule* module) const;  // 0 when not in the set
    // Switches a state on or off (see TaxModule::SetModuleActive). False for a name that is no
    // loaded state, or when the state cannot start its return.
    bool SetModuleActive(std::string_view code, bool on);
    // The federal module and the states switched on, in load order.
    std::vector<TaxModule*> GetActiveModules() const;

    // What went wrong in the active modules' last recalculation, "<module>: <problem>" each.
    std::vector<std::string> CalculationProblems() const;
    // The message that tells the user of calculation problems not told yet; nothing when every
    // problem there is has been told already. A problem that went away and came back is told
    // again.
    std::optional<std::string> TakeNewCalculationProblems();

    // The open return, whose line item detail records the modules read; may be null.
    void SetReturnFile(CMemDataFile* file) {
        Settle();
        returnFile_ = file;
    }
    CMemDataFile* GetReturnFile() const {
        Settle();
        return returnFile_;
    }
    // The application's main window, handed to the modules as an opaque handle.
    void SetMainWindow(void* window) {
        Settle();
        mainWindow_ = window;
    }

    // The return's records and the modules (file/ModulePersistence.cpp).
    struct ReturnEnvironment {
        Settings* settings = nullptr;     // "SOURCE_CODE" and the forms explorer's settings
        Ui* ui = nullptr;                 // tells of a return from another year
        std::string productProfile;       // "Tolvar03.ini": the installed module versions
        std::string programVersion = "1.0";
    };
    struct LoadInfo {
        bool otherYear = false;         // the file was not a 2003 return: the return is empty
        bool federalConverted = false;  // saved by another federal data version
        std::vector<std::string> problems;  // why a module started empty instead
    };
    void SetReturnEnvironment(ReturnEnvironment environment) {
        Settle();
        returnEnvironment_ = std::move(environment);
    }
    // Every module starts an empty return; the states are switched off.
    bool CreateEmptyReturn();
    // Hands the return file's records to the modules, then drops the loaded modules' records
    // from the file's memory (the modules hold that data now; a state not installed here keeps
    // its records).
    bool LoadReturnData(LoadInfo* info = nullptr);
    // Rewrites the module records, "APPDATA", "PRODUCTCODE" and the file's header note.
    bool StoreReturnData();
    // Detaches every state from the federal module and clears every module.
    void ResetModules();

    // ShellHost
    uint32_t GetDetailRecordSize(const std::string& key) override;
    bool ReadDetailRecord(const std::string& key, std::vector<uint8_t>& bytes) override;
    FormMgr* GetFederalFormMgr() override;
    FormMgr* GetFormMgr(const std::string& moduleName) override;
    void* GetMainWindow() override {
        Settle();
        return mainWindow_;
    }

    // The state codes of the "??CALC.so" libraries in a folder, in alphabetical order.
    static std::vector<std::string> FindStateLibraries(const std::filesystem::path& programDir);

private:
    bool LoadNow(const std::filesystem::path& programDir, std::string* reason);
    void UnloadNow();
    // Waits for loading started ahead to end; on the loading thread itself (a module asking the
    // set while it loads) there is nothing to wait for.
    void Settle() const;

    // Loading started ahead: its thread, which says when the modules are loaded; the folder;
    // and once it has ended, its outcome until LoadModules takes it in.
    std::thread loader_;
    mutable std::future<void> loaded_;
    std::filesystem::path aheadDir_;
    bool aheadPending_ = false;
    bool aheadLoaded_ = false;
    std::string aheadReason_;

    std::vector<std::unique_ptr<TaxModule>> modules_;  // load order, the federal module first
    CMemDataFile* returnFile_ = nullptr;
    ReturnEnvironment returnEnvironment_;
    void* mainWindow_ = nullptr;
    std::vector<std::string> toldProblems_;
};

}  // namespace tolvar
