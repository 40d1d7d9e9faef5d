#pragma once
// One loaded tax module: its calculation library and form manager, its print manager, and its
// module data file. The federal module is "FEDCALC.so" with "FEDERAL.DAT" and prints through
// "FEDPRINT.so"; a state is "<CODE>CALC.so" with "<CODE>.DAT" and prints through its own
// library when that library exports a print manager.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/FormMgr.h"
#include "engine/PrintManager.h"
#include "file/DataFile.h"
#include "platform/SharedLibrary.h"

namespace tolvar {

class ShellHost;

class TaxModule {
public:
    static constexpr std::string_view kFederalCode = "FED";
    static constexpr std::string_view kFederalName = "FEDERAL";

    // What a load gives back: the module, or null and why not. A loaded module may still
    // carry a note (a state whose print manager could not be made prints nothing).
    struct LoadResult {
        std::unique_ptr<TaxModule> module;
        std::string reason;
    };

    // Loads "FED" (the federal module) or a state's code from the program folder. A state
    // needs the federal module's form manager; the federal module is given null. A failed step
    // releases everything acquired before it, in reverse order.
    static LoadResult Load(const std::filesystem::path& programDir, std::string_view code, ShellHost* host,
                           FormMgr* federal);

    // Only Load makes modules.
    class Key {
        friend class TaxModule;
        Key() = default;
    };
    explicit TaxModule(Key) {}
    ~TaxModule();
    TaxModule(const TaxModule&) = delete;
    TaxModule& operator=(const TaxModule&) = delete;

    FormMgr* GetFormMgr() const { return formMgr_.get(); }
    PrintManager* GetPrintManager() const { return printManager_.get(); }
    const CDataFile& GetDataFile() const { return dataFile_; }
    CDataFile& GetDataFile() { return dataFile_; }
    const std::string& GetCode() const { return code_; }    // "FED" or the state's code
    const std::string& GetName() const { return name_; }    // "FEDERAL" or the state's code
    const std::string& GetTitle() const { return title_; }  // "<data version> <program version>"
    bool IsFederal() const { return federal_ == nullptr; }
    // The federal module always counts as active; a state while the user has it switched on.
    bool IsActive() const { return IsFederal() || active_; }

    // Switches a state into the return with an empty state return, or out of it. Does nothing
    // for the federal module or when the flag does not change. False when the state's form
    // manager cannot start an empty return; the state then stays out.
    bool SetModuleActive(bool on);
    // Switches a state in around data already handed to its form manager (a return being
    // read): attaches it to the federal module without starting a new return.
    void AttachLoadedState();

    // The module's part of a return file (file/ModulePersistence.cpp). LoadModuleData hands the
    // module's records to its form manager, converting copies saved by another data version
    // (*converted says so; *problem says why a load failed); SaveModuleData writes them back.
    // DeleteCopy deletes a copy with its line item detail records; RemoveEmptyCopies deletes
    // the empty copies of child-only and module-made forms. The file may be null for both.
    bool LoadModuleData(CMemDataFile& file, bool* converted = nullptr, std::string* problem = nullptr);
    bool SaveModuleData(CMemDataFile& file, const std::string& installedVersion);
    void DeleteCopy(FormCopy* copy, CMemDataFile* file);
    void RemoveEmptyCopies(CMemDataFile* file);

private:
    struct FormMgrRelease {
        void operator()(FormMgr* formMgr) const { formMgr->Release(); }
    };
    struct PrintManagerRelease {
        void operator()(PrintManager* printManager) const { printManager->Release(); }
    };

    std::string LoadSteps(const std::filesystem::path& programDir, ShellHost* host, std::string& note);
    std::string LoadPrintManager(const std::filesystem::path& programDir, ShellHost* host);
    void Unload();

    // Declared in the order they are acquired; Unload lets them go in reverse.
    SharedLibrary library_;
    std::unique_ptr<FormMgr, FormMgrRelease> formMgr_;
    CDataFile dataFile_;
    SharedLibrary printLibrary_;  // FEDPRINT.so; a state prints through library_
    std::unique_ptr<PrintManager, PrintManagerRelease> printManager_;

    FormMgr* federal_ = nullptr;  // the federal form manager, for a state
    std::string code_;
    std::string name_;
    std::string title_;
    bool active_ = false;
};

}  // namespace tolvar
