#pragma once
// A program folder with the real federal module and the kit's test state ZZ, a data folder,
// and one return document over them, with scripted answers and settings in memory.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FormMgr.h"
#include "file/HistoryRecords.h"
#include "file/ModuleSet.h"
#include "file/TaxDoc.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace tolvar::test {

// Links to the built modules: FEDCALC.so, FEDPRINT.so and FEDERAL.DAT from the program folder,
// ZZCALC.so and ZZ.DAT from the kit's test module folder beside it. Made once per run.
inline const std::filesystem::path& ReturnProgramDir() {
    static TempDir dir;
    static const bool made = [] {
        namespace fs = std::filesystem;
        const fs::path zz = ProgramDir().parent_path() / "kit-test-module";
        const std::pair<fs::path, const char*> files[] = {{ProgramDir(), "FEDCALC.so"},
                                                          {ProgramDir(), "FEDPRINT.so"},
                                                          {ProgramDir(), "FEDERAL.DAT"},
                                                          {zz, "ZZCALC.so"},
                                                          {zz, "ZZ.DAT"}};
        for (const auto& [folder, name] : files) {
            std::error_code ec;
            fs::create_symlink(folder / name, dir.Path() / name, ec);
            if (ec || !fs::exists(folder / name)) ADD_FAILURE() << "missing " << (folder / name) << " (build ZZCALC too)";
        }
        return true;
    }();
    (void)made;
    return dir.Path();
}

// The field of a copy, found by names; the copies up to ordinal are made when missing.
inline Field* FieldAt(FormMgr* formMgr, const std::string& form, int ordinal, const std::string& field,
                      int index = 0) {
    int f = formMgr ? formMgr->FindForm(form) : 0;
    if (!f) return nullptr;
    while (formMgr->GetCopyCount(f) < ordinal)
        if (!formMgr->CreateForm(f, 0, 0)) return nullptr;
    FormCopy* copy = formMgr->GetForm(f, ordinal);
    int number = formMgr->FindField(f, field, index);
    return copy && number ? copy->GetField(number) : nullptr;
}

inline SavedQuestion Question(const std::string& script, const std::string& name, int treeNode = -1) {
    SavedQuestion q;
    q.script = script;
    q.name = name;
    q.treeNode = treeNode;
    return q;
}

class ReturnDocTest : public ::testing::Test {
protected:
    ReturnDocTest() {
        ModulesReady();
        WriteText(profile_, "[VersionInfo]\n1040=2003.1.7\nZZ1040=2003.0.2\n");
        settings_.WriteInt("DATA", "CLOSED", 1);
        TaxDocOptions options;
        options.paths = AppPaths(ReturnProgramDir(), data_.Path());
        options.productProfile = profile_;
        options.history = &history_;
        doc_ = std::make_unique<CTaxDoc>(modules_, ui_, settings_, options);
    }

    void ModulesReady() {
        std::string reason;
        ASSERT_TRUE(modules_.LoadModules(ReturnProgramDir(), &reason)) << reason;
        ASSERT_NE(modules_.FindModule("ZZ"), nullptr);
    }

    FormMgr* Federal() { return modules_.GetFederalFormMgr(); }
    FormMgr* State() { return modules_.GetFormMgr("ZZ"); }
    std::string File(const std::string& name) const { return files_.File(name); }

    // A return worth saving: names, two W-2s, the state on with an entry of its own.
    void FillReturn() {
        EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "FNAME")->SetText("Ada"));
        EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "LNAME")->SetText("Lovelace"));
        EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "SSN")->SetText("123456789"));
        EXPECT_TRUE(FieldAt(Federal(), "USDW2", 1, "EMPNAME")->SetText("Analytical Engines"));
        EXPECT_TRUE(FieldAt(Federal(), "USDW2", 1, "WAGES")->SetAmount(4200000));
        EXPECT_TRUE(FieldAt(Federal(), "USDW2", 2, "WAGES")->SetAmount(150000));
        ASSERT_TRUE(modules_.SetModuleActive("ZZ", true));
        EXPECT_TRUE(FieldAt(State(), "ZZF100", 1, "Interest")->SetAmount(12345));
        for (TaxModule* module : modules_.GetActiveModules()) module->GetFormMgr()->RecalculateAll();
        doc_->SetModified(true);
    }

    // Saves under a new name through the Save As dialog.
    void SaveAs(const std::string& path) {
        ui_.QueueReply(path);
        ASSERT_TRUE(doc_->FileSaveAs());
    }

    // Every module record of a saved file, in order: what the modules wrote.
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> ModuleRecords(const std::string& path) {
        CMemDataFile file;
        EXPECT_EQ(file.Open(path), 1);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
        for (const DataFileRecord& r : file.Records())
            if (r.key.rfind("MOD", 0) == 0 || r.key.rfind("FORM", 0) == 0) out.emplace_back(r.key, r.bytes);
        file.Close(true);
        return out;
    }

    TempDir data_;
    TempDir files_;
    std::string profile_ = files_.File("Tolvar03.ini");
    MemSettings settings_;
    ScriptedUi ui_;
    MemHistoryStore history_;
    ModuleSet modules_;
    std::unique_ptr<CTaxDoc> doc_;
};

}  // namespace tolvar::test
