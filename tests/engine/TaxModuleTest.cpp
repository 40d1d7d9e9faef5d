// Loading and unloading tax modules, against the test modules of tests/fixtures: every broken
// piece fails the load and gives back what was taken, in reverse order; states load, switch
// on and off, and unload with the calls the federal module relies on.

#include <algorithm>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModuleFixtures.h"
#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "platform/SharedLibrary.h"

namespace tolvar::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Log = std::vector<std::string>;

// The calls of a federal load up to and including NewReturn.
Log FederalLoadUpTo(const std::string& last) {
    // The full call sequence of a good federal load, as the probe logs it.
    Log steps = {"load FEDCALC.so",       "FEDERAL.CreateFormManager", "FEDERAL.IsValid",
                 "FEDERAL.SetHost",       "FEDERAL.GetModuleName",     "FEDERAL.GetModuleTitle",
                 "FEDERAL.NewReturn"};
    // Keeps every step up to and including last: for FEDERAL.IsValid, at index 2, the result holds
    // 3 steps.
    steps.resize(static_cast<size_t>(std::find(steps.begin(), steps.end(), last) - steps.begin() + 1));
    return steps;
}

// Takes a by value, so the joined log is built in a copy and returned without touching the
// caller's vector.
Log Concat(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case breaks one piece of a complete fixture folder. It then checks the reason text, that
// nothing is left loaded, and the exact probe log: every step taken is undone in reverse, so an
// object is released before the library that made it is unloaded.
TEST(TaxModuleLoad, BrokenFederalModuleFailsAndReleasesEverything) {
    struct Case {
        const char* name;
        std::function<void(FixtureProgramDir&)> breakIt;
        const char* reason;
        Log calls;
    };
    // The undo of a federal load that got as far as a form manager: release it, then unload its
    // library.
    const Log releaseFederal = {"FEDERAL.Release", "unload FEDCALC.so"};
    // Where the load stops decides what is given back. A missing library logs nothing, and a
    // missing factory or wrong interface version only loads and unloads. Failures from the data
    // file onward also release the form manager. Print library failures come after NewReturn,
    // unloading FEDPRINT.so before the federal module is released.
    const Case cases[] = {
        {"library missing", [](FixtureProgramDir& dir) { dir.Remove("FEDCALC.so"); }, "FEDCALC.so", {}},
        {"factory missing", [](FixtureProgramDir& dir) { dir.AddLibrary("FEDCALC.so", "nofactory"); },
         "CreateFormManager", {"load FEDCALC.so", "unload FEDCALC.so"}},
        {"interface version wrong", [](FixtureProgramDir&) { fixture::SetKnob("FEDERAL.Interface", 99); },
         "interface version 99", {"load FEDCALC.so", "unload FEDCALC.so"}},
        {"factory makes nothing", [](FixtureProgramDir&) { fixture::SetKnob("FEDERAL.CreateNull", 1); },
         "no form manager", {"load FEDCALC.so", "FEDERAL.CreateFormManager", "unload FEDCALC.so"}},
        {"IsValid 0", [](FixtureProgramDir&) { fixture::SetKnob("FEDERAL.IsValid", 0); }, "not valid",
         Concat(FederalLoadUpTo("FEDERAL.IsValid"), releaseFederal)},
        {"data file missing", [](FixtureProgramDir& dir) { dir.Remove("FEDERAL.DAT"); }, "FEDERAL.DAT",
         Concat(FederalLoadUpTo("FEDERAL.SetHost"), releaseFederal)},
        {"data file damaged",
         [](FixtureProgramDir& dir) { WriteText((dir.Path() / "FEDERAL.DAT").string(), "not a data file"); },
         "FEDERAL.DAT: damaged", Concat(FederalLoadUpTo("FEDERAL.SetHost"), releaseFederal)},
        {"module answers to another name", [](FixtureProgramDir&) { fixture::SetKnob("FEDERAL.WrongName", 1); },
         "calls itself 'XX'", Concat(FederalLoadUpTo("FEDERAL.GetModuleTitle"), releaseFederal)},
        {"NewReturn fails", [](FixtureProgramDir&) { fixture::SetKnob("FEDERAL.NewReturn", 0); }, "NewReturn",
         Concat(FederalLoadUpTo("FEDERAL.NewReturn"), releaseFederal)},
        {"FEDPRINT missing", [](FixtureProgramDir& dir) { dir.Remove("FEDPRINT.so"); }, "FEDPRINT.so",
         Concat(FederalLoadUpTo("FEDERAL.NewReturn"), releaseFederal)},
        {"FEDPRINT interface version wrong", [](FixtureProgramDir&) { fixture::SetKnob("FEDPRINT.Interface", 7); },
         "FEDPRINT.so: interface version 7",
         Concat(FederalLoadUpTo("FEDERAL.NewReturn"),
                Concat({"load FEDPRINT.so", "unload FEDPRINT.so"}, releaseFederal))},
        {"FEDPRINT makes nothing", [](FixtureProgramDir&) { fixture::SetKnob("FEDPRINT.CreatePrintNull", 1); },
         "no print manager",
         Concat(FederalLoadUpTo("FEDERAL.NewReturn"),
                Concat({"load FEDPRINT.so", "FEDPRINT.CreatePrintManager", "unload FEDPRINT.so"}, releaseFederal))},
        {"FEDPRINT print manager not valid", [](FixtureProgramDir&) { fixture::SetKnob("FEDPRINT.PrintValid", 0); },
         "print manager is not valid",
         Concat(FederalLoadUpTo("FEDERAL.NewReturn"),
                Concat({"load FEDPRINT.so", "FEDPRINT.CreatePrintManager", "FEDPRINT.PrintRelease",
                        "unload FEDPRINT.so"},
                       releaseFederal))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructing the folder resets the probe, so knobs set by the previous case do not carry
        // over.
        FixtureProgramDir dir;
        dir.AddEverything();
        c.breakIt(dir);
        // The log is drained after setup, and descriptors are counted at the same point, so only
        // the load itself is compared.
        fixture::TakeLog();
        const int descriptors = OpenDescriptorCount();
        {
            // The set lives only in this scope, so its destructor has run before the log and
            // descriptors are checked.
            ModuleSet modules;
            std::string reason;
            EXPECT_FALSE(modules.LoadModules(dir.Path(), &reason));
            EXPECT_THAT(reason, HasSubstr(c.reason));
            EXPECT_EQ(modules.GetModuleCount(), 0);
            EXPECT_EQ(modules.GetFederalFormMgr(), nullptr);
        }
        // No state is tried without the federal module, and nothing stays open or loaded.
        EXPECT_THAT(fixture::TakeLog(), ElementsAreArray(c.calls));
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
    }
}

// Loads the federal module first, then its print library, then CA and NY, checking that each state
// registers with the federal module and that destruction undoes everything in reverse.
TEST(TaxModuleLoad, LoadsInOrderSwitchesStatesAndUnloadsInReverse) {
    FixtureProgramDir dir;
    dir.AddEverything();
    const int descriptors = OpenDescriptorCount();
    {
        ModuleSet modules;
        ASSERT_TRUE(modules.LoadModules(dir.Path()));
        // States are registered but get no return at load time. CA's print manager comes from
        // CACALC.so with no separate library load, whereas the federal one needs FEDPRINT.so.
        EXPECT_THAT(fixture::TakeLog(),
                    ElementsAreArray(Concat(FederalLoadUpTo("FEDERAL.NewReturn"),
                                            {"load FEDPRINT.so", "FEDPRINT.CreatePrintManager", "FEDPRINT.SetFormMgr",
                                             "load CACALC.so", "CA.CreateFormManager", "CA.IsValid", "CA.SetHost",
                                             "CA.GetModuleName", "CA.GetModuleTitle", "FEDERAL.RegisterState(CA)",
                                             "CA.CreatePrintManager", "CA.SetFormMgr", "load NYCALC.so",
                                             "NY.CreateFormManager", "NY.IsValid", "NY.SetHost", "NY.GetModuleName",
                                             "NY.GetModuleTitle", "FEDERAL.RegisterState(NY)"})));
        // Three data files stay open, one per module.
        EXPECT_EQ(OpenDescriptorCount(), descriptors + 3);

        ASSERT_EQ(modules.GetModuleCount(), 3);
        TaxModule* federal = modules.GetModule(1);
        TaxModule* ca = modules.GetModule(2);
        TaxModule* ny = modules.GetModule(3);
        EXPECT_EQ(federal->GetName(), "FEDERAL");
        EXPECT_EQ(federal->GetTitle(), "2003.1 1.0");
        EXPECT_EQ(ca->GetName(), "CA");
        EXPECT_EQ(ny->GetName(), "NY");
        // Module numbers run from 1 to GetModuleCount, so 0 and 4 give null.
        EXPECT_EQ(modules.GetModule(0), nullptr);
        EXPECT_EQ(modules.GetModule(4), nullptr);
        // The federal module answers to its name or to US, in either case. State lookups also
        // ignore case, and a code that is not loaded gives null.
        for (const char* name : {"FEDERAL", "US", "fed", "us"}) EXPECT_EQ(modules.FindModule(name), federal) << name;
        EXPECT_EQ(modules.FindModule("ny"), ny);
        EXPECT_EQ(modules.FindModule("TX"), nullptr);
        EXPECT_EQ(modules.GetModuleNumber(ca), 2);
        EXPECT_NE(federal->GetPrintManager(), nullptr);
        EXPECT_NE(ca->GetPrintManager(), nullptr);
        EXPECT_EQ(ny->GetPrintManager(), nullptr);  // NYCALC.so prints nothing
        EXPECT_TRUE(federal->GetDataFile().HasRecord("INFO"));
        // Right after loading only the federal module is active; states start off.
        EXPECT_THAT(modules.GetActiveModules(), ElementsAre(federal));

        // On: an empty state return, then attached; off: detached, then cleared. An unchanged
        // flag, the federal module and an unknown state change nothing.
        EXPECT_TRUE(modules.SetModuleActive("CA", true));
        EXPECT_TRUE(modules.SetModuleActive("CA", true));
        // The repeated switch-on logged nothing, so only one NewReturn and one AttachState appear.
        EXPECT_THAT(fixture::TakeLog(), ElementsAre("CA.NewReturn", "FEDERAL.AttachState(CA)"));
        EXPECT_THAT(modules.GetActiveModules(), ElementsAre(federal, ca));
        EXPECT_TRUE(modules.SetModuleActive("ca", false));
        EXPECT_THAT(fixture::TakeLog(), ElementsAre("FEDERAL.DetachState(CA)", "CA.ClearReturn"));
        EXPECT_FALSE(modules.SetModuleActive("FEDERAL", false));
        EXPECT_FALSE(modules.SetModuleActive("TX", true));
        EXPECT_TRUE(federal->IsActive());
        EXPECT_THAT(fixture::TakeLog(), ElementsAre());

        // A state that cannot start its return stays out.
        fixture::SetKnob("CA.NewReturn", 0);
        EXPECT_FALSE(modules.SetModuleActive("CA", true));
        EXPECT_FALSE(ca->IsActive());
        // The half-started return is cleared, and AttachState is never called.
        EXPECT_THAT(fixture::TakeLog(), ElementsAre("CA.NewReturn", "CA.ClearReturn"));

        // NY is left on so that destruction has to detach it first.
        EXPECT_TRUE(modules.SetModuleActive("NY", true));
        fixture::TakeLog();
    }
    // Last loaded first; a state still switched on is detached before it goes.
    EXPECT_THAT(fixture::TakeLog(),
                ElementsAre("FEDERAL.DetachState(NY)", "NY.Release", "unload NYCALC.so", "CA.PrintRelease",
                            "CA.Release", "unload CACALC.so", "FEDPRINT.PrintRelease", "unload FEDPRINT.so",
                            "FEDERAL.Release", "unload FEDCALC.so"));
    // Every data file opened at load is closed by destruction.
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// Loading started ahead on its own thread: the same folder's load takes in its outcome, calls
// made meanwhile wait for it, another folder loads afresh, and a load never taken in is given
// back with the set.
TEST(TaxModuleLoad, LoadingAheadIsTakenInOrReplaced) {
    FixtureProgramDir dir;
    dir.AddEverything();
    const int descriptors = OpenDescriptorCount();
    // The log of a plain load, kept as the reference for the loading-ahead cases.
    Log direct;
    {
        ModuleSet modules;
        ASSERT_TRUE(modules.LoadModules(dir.Path()));
        direct = fixture::TakeLog();
    }
    fixture::TakeLog();
    {
        SCOPED_TRACE("same folder");
        ModuleSet modules;
        bool thenRan = false;
        // StartLoading returns at once, and the callback runs when the load is done. JoinLoader
        // comes before thenRan is read so that its write is seen.
        modules.StartLoading(dir.Path(), [&thenRan] { thenRan = true; });
        EXPECT_EQ(modules.GetModuleCount(), 3);  // waits for the loading
        // Starts non-empty to show that a successful LoadModules clears it.
        std::string reason = "not cleared";
        ASSERT_TRUE(modules.LoadModules(dir.Path(), &reason));
        EXPECT_EQ(reason, "");
        // Equal logs show the folder was loaded only once: taking in the result loaded ahead adds
        // no calls.
        EXPECT_EQ(fixture::TakeLog(), direct);  // loaded once, as a direct load does
        EXPECT_EQ(modules.GetModule(3)->GetName(), "NY");
        modules.JoinLoader();
        EXPECT_TRUE(thenRan);  // the caller's work goes on on the same thread
    }
    fixture::TakeLog();
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    {
        SCOPED_TRACE("another folder");
        FixtureProgramDir other;
        other.AddEverything();
        other.Remove("NYCALC.so");
        ModuleSet modules;
        // The load started ahead is for dir, but other is asked for, so other is loaded afresh. It
        // lacks NYCALC.so, hence two modules.
        modules.StartLoading(dir.Path());
        ASSERT_TRUE(modules.LoadModules(other.Path()));
        ASSERT_EQ(modules.GetModuleCount(), 2);
        EXPECT_EQ(modules.GetModule(2)->GetName(), "CA");
    }
    fixture::TakeLog();
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    {
        SCOPED_TRACE("federal module missing");
        FixtureProgramDir broken;
        broken.AddEverything();
        broken.Remove("FEDCALC.so");
        ModuleSet modules;
        // The failed load ahead is taken in with its reason, and no module remains.
        modules.StartLoading(broken.Path());
        std::string reason;
        EXPECT_FALSE(modules.LoadModules(broken.Path(), &reason));
        EXPECT_THAT(reason, HasSubstr("FEDCALC.so"));
        EXPECT_EQ(modules.GetModuleCount(), 0);
    }
    {
        SCOPED_TRACE("never taken in");
        ModuleSet modules;
        // The set is destroyed without LoadModules ever being called. The descriptor check below
        // shows the load started ahead was given back.
        modules.StartLoading(dir.Path());
    }
    fixture::TakeLog();
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// Each case breaks NY only. The load still succeeds with the federal module and CA, and NY's own
// steps are undone in reverse, as in the federal cases.
TEST(TaxModuleLoad, BrokenStatesAreLeftOut) {
    struct Case {
        const char* name;
        std::function<void(FixtureProgramDir&)> breakIt;
        Log calls;  // of the broken state (NY), after its RegisterState or before it
    };
    const Case cases[] = {
        {"data file missing", [](FixtureProgramDir& dir) { dir.Remove("NY.DAT"); },
         {"load NYCALC.so", "NY.CreateFormManager", "NY.IsValid", "NY.SetHost", "NY.Release", "unload NYCALC.so"}},
        {"interface version wrong", [](FixtureProgramDir&) { fixture::SetKnob("NY.Interface", 0); },
         {"load NYCALC.so", "unload NYCALC.so"}},
        {"IsValid 0", [](FixtureProgramDir&) { fixture::SetKnob("NY.IsValid", 0); },
         {"load NYCALC.so", "NY.CreateFormManager", "NY.IsValid", "NY.Release", "unload NYCALC.so"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureProgramDir dir;
        dir.AddEverything();
        c.breakIt(dir);
        ModuleSet modules;
        ASSERT_TRUE(modules.LoadModules(dir.Path()));
        ASSERT_EQ(modules.GetModuleCount(), 2);
        EXPECT_EQ(modules.GetModule(2)->GetName(), "CA");
        EXPECT_EQ(modules.FindModule("NY"), nullptr);
        EXPECT_EQ(modules.GetFormMgr("NY"), nullptr);
        Log log = fixture::TakeLog();
        // The comparison starts at NY's library load, which follows all of CA's steps, so CA's
        // calls are left out.
        auto nyStart = std::find(log.begin(), log.end(), "load NYCALC.so");
        EXPECT_THAT(Log(nyStart, log.end()), ElementsAreArray(c.calls));
    }
}

// A CA print manager that reports itself not valid is released and dropped, while CA itself stays
// loaded.
TEST(TaxModuleLoad, StatePrintManagerThatFailsLeavesTheStateWithoutOne) {
    FixtureProgramDir dir;
    dir.AddEverything();
    fixture::SetKnob("CA.PrintValid", 0);
    ModuleSet modules;
    ASSERT_TRUE(modules.LoadModules(dir.Path()));
    TaxModule* ca = modules.FindModule("CA");
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->GetPrintManager(), nullptr);
    Log log = fixture::TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "CA.PrintRelease"), log.end());
}

TEST(TaxModuleLoad, StateLibrariesAreFoundByTheirExactName) {
    TempDir dir;
    // Only two uppercase letters followed by CALC.so count. Lowercase codes, three-letter or digit
    // codes, other or uppercase extensions and FEDCALC.so are not taken.
    for (const char* file : {"NYCALC.so", "CACALC.so", "FEDCALC.so", "caCALC.so", "CAXCALC.so", "C1CALC.so",
                             "AZCALC.so.bak", "AZCALC.SO", "TXCALC.dll"})
        WriteText(dir.File(file), "");
    // A folder with a matching name is not a library.
    std::filesystem::create_directory(dir.Path() / "MACALC.so");
    // CA comes before NY, though NY was written first.
    EXPECT_THAT(ModuleSet::FindStateLibraries(dir.Path()), ElementsAre("CA", "NY"));
    // A missing folder gives an empty list rather than a failure.
    EXPECT_THAT(ModuleSet::FindStateLibraries(dir.Path() / "missing"), ElementsAre());
}

TEST(ModuleSetHost, AnswersTheModulesFromTheReturnAndTheLoadedModules) {
    FixtureProgramDir dir;
    dir.AddEverything();
    ModuleSet modules;
    ASSERT_TRUE(modules.LoadModules(dir.Path()));
    // The set is checked through its ShellHost base.
    ShellHost& host = modules;

    const std::string key = DetailRecordKey("DL", "FEDERAL", "USW2", 1, "BOX1", 0);
    // Before SetReturnFile there is nothing to read: the size is 0, and ReadDetailRecord returns
    // false and empties a buffer that held one byte.
    EXPECT_EQ(host.GetDetailRecordSize(key), 0u);  // no return yet
    std::vector<uint8_t> bytes = {9};
    EXPECT_FALSE(host.ReadDetailRecord(key, bytes));
    EXPECT_TRUE(bytes.empty());

    CMemDataFile file;
    // Two null-terminated lines, 6 bytes in all.
    const std::vector<uint8_t> lines = {'1', '0', 0, '2', '0', 0};
    file.WriteRecord(key, lines.data(), static_cast<uint32_t>(lines.size()));
    file.WriteRecord("DN_CA_CAF540_002_WAGES_000", "note", 4);
    // A record of another kind in the same file, to show the host does not serve it.
    file.WriteRecord("AppPassword", "secret", 6);
    // The host is given a pointer to a local file, which lives to the end of the test.
    modules.SetReturnFile(&file);
    EXPECT_EQ(host.GetDetailRecordSize(key), lines.size());
    ASSERT_TRUE(host.ReadDetailRecord(key, bytes));
    EXPECT_EQ(bytes, lines);
    // Keys match without regard to case, so the lowercase key finds the 4-byte DN record.
    EXPECT_EQ(host.GetDetailRecordSize("dn_ca_caf540_002_wages_000"), 4u);
    // The rest of the return is not the modules' business.
    EXPECT_EQ(host.GetDetailRecordSize("AppPassword"), 0u);
    EXPECT_FALSE(host.ReadDetailRecord("AppPassword", bytes));
    // A key of the same shape for a copy that has no record gives 0.
    EXPECT_EQ(host.GetDetailRecordSize("DL_FEDERAL_USW2_002_BOX1_000"), 0u);

    EXPECT_EQ(host.GetFederalFormMgr(), modules.GetModule(1)->GetFormMgr());
    EXPECT_EQ(host.GetFormMgr("FEDERAL"), modules.GetModule(1)->GetFormMgr());
    EXPECT_EQ(host.GetFormMgr("CA"), modules.GetModule(2)->GetFormMgr());
    EXPECT_EQ(host.GetFormMgr("TX"), nullptr);

    // The main window is null until SetMainWindow, and the address given, here an int's, comes
    // back unchanged.
    EXPECT_EQ(host.GetMainWindow(), nullptr);
    int window = 0;
    modules.SetMainWindow(&window);
    EXPECT_EQ(host.GetMainWindow(), &window);
}

TEST(SharedLibraryTest, LoadsFindsAndClosesOnce) {
    FixtureProgramDir dir;
    dir.AddLibrary("FEDPRINT.so");
    const std::string path = (dir.Path() / "FEDPRINT.so").string();

    SharedLibrary missing;
    // A failed Open names the path in Error, and a library that is not open finds no symbols.
    EXPECT_FALSE(missing.Open((dir.Path() / "NOPRINT.so").string()));
    EXPECT_THAT(missing.Error(), HasSubstr("NOPRINT.so"));
    EXPECT_EQ(missing.FindSymbol("CreatePrintManager"), nullptr);

    {
        SharedLibrary library;
        ASSERT_TRUE(library.Open(path)) << library.Error();
        EXPECT_NE(library.FindFunction<CreatePrintManagerFn>("CreatePrintManager"), nullptr);
        // A missing symbol gives null and is named in Error, while the library stays open.
        EXPECT_EQ(library.FindSymbol("CreateFormManager"), nullptr);
        EXPECT_THAT(library.Error(), HasSubstr("CreateFormManager"));

        // The move hands over the handle: the source is no longer open, the target is, and the
        // library was loaded only once.
        SharedLibrary moved(std::move(library));
        EXPECT_FALSE(library.IsOpen());
        EXPECT_TRUE(moved.IsOpen());
        EXPECT_THAT(fixture::TakeLog(), ElementsAre("load FEDPRINT.so"));
    }
    // Only the moved-to object unloads at scope end, so exactly one unload is logged.
    EXPECT_THAT(fixture::TakeLog(), ElementsAre("unload FEDPRINT.so"));
}

}  // namespace
}  // namespace tolvar::test
