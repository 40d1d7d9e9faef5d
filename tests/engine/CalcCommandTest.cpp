// tvtool calc against the test modules: facts of every field kind go in, recalculated values
// come out; facts and names that do not resolve fail with one line that names them.

#include <algorithm>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModuleFixtures.h"
#include "file/ModuleSet.h"

namespace tolvar::test {
namespace {

using ::testing::HasSubstr;

// Runs tvtool calc against a program directory of fixture modules and checks the printed values,
// exit codes and single error lines.
class CalcCommand : public ::testing::Test {
protected:
    // Every fixture module goes into the directory; StateThatDoesNotLoad then removes one file.
    CalcCommand() { dir_.AddEverything(); }

    ToolRun Calc(std::vector<std::string> args) {
        // Each case lists only facts and --print names; the command and program directory are put
        // in front.
        args.insert(args.begin(), {"calc", "--program-dir", dir_.Path().string()});
        return RunTool(args);
    }

    FixtureProgramDir dir_;
};

TEST_F(CalcCommand, SetsFactsOfEveryKindRecalculatesAndPrints) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    // The cases cover every field kind and the name forms that --print accepts.
    const Case cases[] = {
        {"amounts with commas, named field and named amount",
         {"USF1040.Wages=12,345.67", "--print", "RefundOwe", "--print", "TotalIncome", "--print", "USF1040.Total"},
         "RefundOwe=-1,234.56\nTotalIncome=12,345.67\nUSF1040.Total=12,345.67\n"},
        {"zero amount prints with cents", {"--print", "RefundOwe"}, "RefundOwe=0.00\n"},
        {"an option switches its group",
         {"USF1040.Single=1", "USF1040.Joint=1", "--print", "FilingStatus", "--print", "USF1040.Single"},
         "FilingStatus=Joint\nUSF1040.Single=\n"},
        {"check, date, integer, decimal, text",
         {"USF1040.Blind=1", "USF1040.BirthDate=1/15/1960", "USF1040.Dependents=3", "USF1040.Rate=1.5",
          "USF1040.Occupation=Pilot", "--print", "USF1040.Blind", "--print", "USF1040.BirthDate", "--print",
          "USF1040.Dependents", "--print", "USF1040.Rate", "--print", "USF1040.Occupation"},
         "USF1040.Blind=X\nUSF1040.BirthDate=01/15/1960\nUSF1040.Dependents=3\nUSF1040.Rate=1.50\n"
         "USF1040.Occupation=Pilot\n"},
        {"choice by text, then by index",
         {"USF1040.Residence=ny", "--print", "USF1040.Residence", "USF1040.Residence=2"}, "USF1040.Residence=Other\n"},
        {"indexed field and later copies made on the way",
         {"USF1040.Other(2)=5", "USW2,3.Box1=10", "USW2.Box1=1", "--print", "USF1040.Total", "--print",
          "USW2,3.Box1", "--print", "USW2,2.Box1", "--print", "usw2,1.Box1"},
         "USF1040.Total=16.00\nUSW2,3.Box1=10.00\nUSW2,2.Box1=0.00\nusw2,1.Box1=1.00\n"},
        {"facts apply in order", {"USF1040.Wages=5", "USF1040.Wages=7", "--print", "USF1040.Wages"},
         "USF1040.Wages=7.00\n"},
        {"every fact is committed as a user change",
         {"USF1040.Wages=1", "USW2.Employer=Acme", "--print", "Committed"}, "Committed=Wages,Employer\n"},
        {"a state's value by prefix; without one the federal module answers first",
         {"--state", "CA", "USF1040.Wages=1000", "CAF540.Wages=200", "--print", "RefundOwe", "--print",
          "CA:RefundOwe", "--print", "CA:CAF540.Wages", "--print", "US:USF1040.Wages"},
         "RefundOwe=-100.00\nCA:RefundOwe=-60.00\nCA:CAF540.Wages=200.00\nUS:USF1040.Wages=1,000.00\n"},
        {"states recalculate after the federal module",
         {"--state=NY", "--state", "CA", "USF1040.Wages=1000", "--print", "NY:RefundOwe", "--print", "CA:RefundOwe"},
         "NY:RefundOwe=-40.00\nCA:RefundOwe=-50.00\n"},
    };
    // Each case starts from a clean run; no state carries between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run = Calc(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// Names that do not resolve exit with 1 and one error line; command-line misuse exits with 2.
TEST_F(CalcCommand, NamesWhatDoesNotResolve) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;  // part of the one error line
    };
    const Case cases[] = {
        {{"--state", "TX"}, 1, "unknown state 'TX'"},
        {{"--state", "FEDERAL"}, 1, "unknown state 'FEDERAL'"},
        {{"USF1040.Bogus=1"}, 1, "USF1040.Bogus=1: no field Bogus on USF1040"},
        {{"USF1040.Other(3)=1"}, 1, "USF1040.Other(3)=1: no field Other(3)"},
        {{"USF9999.Wages=1"}, 1, "USF9999.Wages=1: no form USF9999"},
        {{"TXF1.Wages=1"}, 1, "TXF1.Wages=1: no tax module"},
        {{"CAF540.Wages=1"}, 1, "CAF540.Wages=1: the CA return is not switched on"},
        {{"USW2,4.Box1=1"}, 1, "USW2,4.Box1=1: cannot create copy 4 of USW2"},
        {{"USW2,0.Box1=1"}, 1, "USW2,0.Box1=1: not FORM[,COPY].FIELD[(INDEX)]=VALUE"},
        {{"USF1040.Dependents=three"}, 1, "USF1040.Dependents=three: value 'three' not accepted"},
        {{"USF1040.Dependents=100"}, 1, "not accepted"},
        {{"USF1040.Blind=yes"}, 1, "USF1040.Blind=yes: value"},
        {{"USF1040.BirthDate=soon"}, 1, "USF1040.BirthDate=soon: value"},
        {{"USF1040.Residence=TX"}, 1, "USF1040.Residence=TX: value"},
        {{"USF1040.Residence=3"}, 1, "USF1040.Residence=3: value"},
        {{"USF1040.Rate=1.5x"}, 1, "USF1040.Rate=1.5x: value"},
        {{"--print", "Nope"}, 1, "Nope: no value named Nope"},
        {{"--print", "CA:RefundOwe"}, 1, "CA:RefundOwe: the CA return is not switched on"},
        {{"--state", "CA", "--print", "CA:TotalIncome"}, 1, "CA:TotalIncome: no value named TotalIncome"},
        {{"--print", "TX:RefundOwe"}, 1, "TX:RefundOwe: no tax module TX"},
        {{"--print", "USW2,1.Box1"}, 1, "USW2,1.Box1: USW2 has 0 copies"},
        {{"--state", "CA", "--print", "US:CAF540.Wages"}, 1, "CAF540 is not a form of FEDERAL"},
        {{"Wages"}, 2, "unexpected 'Wages'"},
        {{"--print"}, 2, "--print needs a value"},
        {{"--frobnicate=1"}, 2, "unexpected '--frobnicate=1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ToolRun run = Calc(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_THAT(run.err, HasSubstr(c.err));
        // A failed run prints nothing to stdout, not even values that resolved before the error.
        EXPECT_EQ(run.out, "");
        // Only exit-1 errors are held to exactly one line; usage errors may say more.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }

    TempDir empty;
    // An empty program directory fails opening the federal module before any name is checked.
    ToolRun run = RunTool({"calc", "--program-dir", empty.Path().string(), "--print", "RefundOwe"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("Unable to open tax module files: FEDCALC.so"));
}

TEST_F(CalcCommand, StateThatDoesNotLoadIsTracedOnlyWhenAsked) {
    // Without NY.DAT, a run that does not ask for NY stays silent.
    dir_.Remove("NY.DAT");
    ToolRun quiet = Calc({"--print", "RefundOwe"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");

    ::setenv("TOLVAR_DEBUG", "1", 1);
    ToolRun traced = Calc({"--print", "RefundOwe", "--state", "NY"});
    ::unsetenv("TOLVAR_DEBUG");
    EXPECT_EQ(traced.exitCode, 1);
    // The skip line comes first, then the unknown-state error, because NY was never loaded.
    EXPECT_EQ(traced.err, "tolvar: state module NY skipped: NY.DAT: cannot open the file\n"
                          "tvtool: unknown state 'NY'\n");
}

// Copy data in the modules' own format, made by loading the test modules here.
std::vector<uint8_t> CopyData(const std::filesystem::path& programDir, const std::string& module,
                              const std::string& form, const std::string& field, Money amount) {
    // A separate ModuleSet loads the same directory, so the bytes are laid out the way the tool
    // expects.
    ModuleSet modules;
    EXPECT_TRUE(modules.LoadModules(programDir));
    // State modules must be switched on before their forms can be reached.
    if (module != "FEDERAL") modules.SetModuleActive(module, true);
    FormMgr* formMgr = modules.GetFormMgr(module);
    int formNumber = formMgr->FindForm(form);
    FormCopy* copy = formMgr->GetForm(formNumber, 1);
    // Copy 1 is reused if it exists and created otherwise.
    if (!copy) copy = formMgr->CreateForm(formNumber, 0, 0);
    // Amounts count cents: 20000 prints as 200.00 and 100000 as 1,000.00.
    EXPECT_TRUE(copy->GetField(formMgr->FindField(formNumber, field, 0))->SetAmount(amount));
    // The buffer is sized by the copy itself before WriteData fills it.
    std::vector<uint8_t> bytes(copy->GetDataSize());
    copy->WriteData(bytes.data());
    return bytes;
}

TEST_F(CalcCommand, ReadsTheModulesRecordsOfAReturn) {
    CMemDataFile file;
    auto put = [&file](const std::string& key, const std::vector<uint8_t>& bytes) {
        file.WriteRecord(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
    };
    // Text records keep their terminating NUL, hence size()+1.
    auto text = [](const std::string& value) { return std::vector<uint8_t>(value.c_str(), value.c_str() + value.size() + 1); };
    put("MODDATA_FEDERAL", text("2003.1 1.0"));
    put("FORMDATA_FEDERAL_USF1040_1", CopyData(dir_.Path(), "FEDERAL", "USF1040", "Wages", 100000));
    put("FORMDATA_FEDERAL_USW2_1", CopyData(dir_.Path(), "FEDERAL", "USW2", "Box1", 5000));
    // Saved as copy 4, this record is read back as copy 2, as the expected USW2,2.Box1=70.00
    // shows.
    put("FORMDATA_FEDERAL_USW2_4", CopyData(dir_.Path(), "FEDERAL", "USW2", "Box1", 7000));
    // The ACTIVE word switches CA on; NY below is saved without it and stays off.
    put("MODDATA_CA", text("2003.1 1.0 ACTIVE"));
    put("FORMDATA_CA_CAF540_1", CopyData(dir_.Path(), "CA", "CAF540", "Wages", 20000));
    put("MODDATA_NY", text("2003.1 1.0"));  // saved, but switched off
    put("FORMDATA_NY_NYIT201_1", CopyData(dir_.Path(), "NY", "NYIT201", "Wages", 20000));
    const std::string path = (dir_.Path() / "Return.ta3").string();
    WriteBytes(path, file.Serialize());

    ToolRun run = Calc({"--return", path, "USW2,3.Box1=3", "--print", "USF1040.Total", "--print", "USW2,2.Box1",
                        "--print", "CA:RefundOwe", "--print", "RefundOwe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The total of 1,123.00 agrees with 1,000 of wages plus W-2 boxes of 50, 70 and the 3 set on
    // the command line.
    EXPECT_EQ(run.out, "USF1040.Total=1,123.00\nUSW2,2.Box1=70.00\nCA:RefundOwe=-66.15\nRefundOwe=-112.30\n");

    run = Calc({"--return", path, "--print", "NYIT201.Wages"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("the NY return is not switched on"));

    // A state switched on by hand keeps its saved data when the return switches it on too.
    run = Calc({"--state", "CA", "--return", path, "--print", "CAF540.Wages"});
    // With --state CA given before --return, the saved 200.00 still shows rather than an empty
    // copy.
    EXPECT_EQ(run.out, "CAF540.Wages=200.00\n") << run.err;

    // Records the modules cannot take fail the run, naming the record.
    put("FORMDATA_FEDERAL_USF9999_1", {1, 2, 3});
    WriteBytes(path, file.Serialize());
    run = Calc({"--return", path, "--print", "RefundOwe"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("FORMDATA_FEDERAL_USF9999_1 does not load"));

    // Text that is not a data file fails as a whole return rather than as one record.
    WriteText(path, "not a return");
    run = Calc({"--return", path, "--print", "RefundOwe"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot read the return"));
}

}  // namespace
}  // namespace tolvar::test
