// Copies saved by another data version, and last year's return carried forward.

#include <gtest/gtest.h>

#include "KitTestDefs.h"

using namespace tolvar;
using namespace tolvar::kit;
using kittest::FieldOf;

namespace {

// One saved copy with the maps the program saves beside it.
struct SavedRecord {
    std::string form;
    std::vector<uint8_t> moduleMap;
    std::vector<uint8_t> formMap;
    std::vector<uint8_t> data;
};

SavedRecord Save(FormMgr& m, FormCopy* copy) {
    SavedRecord r;
    int form = copy->GetFormIndex();
    r.form = m.GetFormName(form);
    r.moduleMap.resize(m.GetModuleMapSize());
    m.WriteModuleMap(r.moduleMap.data());
    r.formMap.resize(m.GetFormMapSize(form));
    m.WriteFormMap(form, r.formMap.data());
    r.data.resize(copy->GetDataSize());
    copy->WriteData(r.data.data());
    return r;
}

bool Convert(FormMgr& m, const SavedRecord& r) {
    return m.ConvertFormData(r.form, "2003.0", r.moduleMap, {}, r.formMap, r.data);
}

bool Import(FormMgr& m, const SavedRecord& r) { return m.ImportPriorYearForm(r.form, r.moduleMap, r.formMap, r.data); }

constexpr const char* kOldDefs = R"(
MODULE FEDERAL "Federal" 2003.0
FORM USW2 "W-2"
  COPIES 5
  FIELD Employer text
  FIELD OldBox money
  FIELD Wages money
  FIELD Count money
  FIELD Code text
  FIELD Picked choice choices="A|B|C"
  FIELD Kept choice choices="A|B|C"
  FIELD Flag check
  FIELD Figured money
  FIELD StillFigured money calcopen
FORM USWSUP "Supplement"
  COPIES 5
  FIELD Amount money
CHILD USWSUP USW2
)";

// The next data version: forms in another order, a field gone, one added, kinds and limits
// changed.
constexpr const char* kNewDefs = R"(
MODULE FEDERAL "Federal" 2003.1
FORM USF1040 "Form 1040"
  FLAGS ALWAYS
  FIELD X money
FORM USWSUP "Supplement"
  COPIES 5
  FIELD Amount money
  FIELD Added text
FORM USW2 "W-2"
  COPIES 5
  FIELD NewBox money
  FIELD Employer text maxlen=5
  FIELD Wages money max=100.00
  FIELD Count integer
  FIELD Code money
  FIELD Picked choice choices="A|B"
  FIELD Kept choice choices="A|B|C"
  FIELD Flag option group=1
  FIELD Figured money calcopen
  FIELD StillFigured money calcopen
CHILD USWSUP USW2
)";

}  // namespace

TEST(KitConvert, ASavedCopyOfAnotherVersionIsMappedFieldByFieldByName) {
    FormMgrPtr old = kittest::MakeManager(kOldDefs);
    int oldW2 = old->FindForm("USW2");
    old->CreateForm(oldW2, 0, 0);
    FormCopy* w2 = old->CreateForm(oldW2, 0, 0);
    FormCopy* sup = old->CreateForm(old->FindForm("USWSUP"), 0, 0);
    ASSERT_TRUE(old->LinkChild(w2, sup));
    w2->SetTitle("Acme");
    EXPECT_TRUE(FieldOf(*old, w2, "Employer")->SetText("Acme Widgets"));
    EXPECT_TRUE(FieldOf(*old, w2, "OldBox")->SetAmount(111));
    EXPECT_TRUE(FieldOf(*old, w2, "Wages")->SetAmount(9900));
    FieldOf(*old, w2, "Wages")->SetFlags(kFieldEstimated);
    EXPECT_TRUE(FieldOf(*old, w2, "Count")->SetAmount(300));
    EXPECT_TRUE(FieldOf(*old, w2, "Code")->SetText("12.50"));
    FieldOf(*old, w2, "Picked")->SelectChoice(2);
    FieldOf(*old, w2, "Kept")->SelectChoice(2);
    FieldOf(*old, w2, "Flag")->SetChecked(1);
    EXPECT_TRUE(FieldOf(*old, sup, "Amount")->SetAmount(700));
    const SavedRecord savedSup = Save(*old, sup);
    const SavedRecord savedW2 = Save(*old, w2);

    // As the program loads a return of another version: a clear return, then every copy in
    // record order (the child before its parent here).
    FormMgrPtr now = kittest::MakeManager(kNewDefs);
    now->ClearReturn();
    ASSERT_TRUE(Convert(*now, savedSup));
    ASSERT_TRUE(Convert(*now, savedW2));

    FormCopy* w2Now = now->GetForm(now->FindForm("USW2"), 1);
    ASSERT_NE(w2Now, nullptr);
    EXPECT_EQ(w2Now->GetCopyNumber(), 2);
    EXPECT_EQ(w2Now->GetTitle(), "Acme");
    EXPECT_FALSE(FieldOf(*now, w2Now, "NewBox")->IsSet());
    EXPECT_EQ(FieldOf(*now, w2Now, "Employer")->GetText(), "Acme ") << "cut to the new maxlen";
    EXPECT_EQ(FieldOf(*now, w2Now, "Wages")->GetAmount(), 9900);
    EXPECT_TRUE(FieldOf(*now, w2Now, "Wages")->HasFlag(kFieldEstimated));
    EXPECT_EQ(FieldOf(*now, w2Now, "Count")->GetInt(), 3);
    EXPECT_EQ(FieldOf(*now, w2Now, "Code")->GetAmount(), 1250);
    EXPECT_EQ(FieldOf(*now, w2Now, "Picked")->GetChoice(), -1) << "choice C is gone";
    EXPECT_EQ(FieldOf(*now, w2Now, "Kept")->GetChoice(), 2);
    EXPECT_TRUE(FieldOf(*now, w2Now, "Flag")->IsSet());

    FormCopy* supNow = now->GetForm(now->FindForm("USWSUP"), 1);
    ASSERT_NE(supNow, nullptr);
    EXPECT_EQ(supNow->GetParent(), w2Now) << "the parent is found by form name, not number";
    EXPECT_EQ(FieldOf(*now, supNow, "Amount")->GetAmount(), 700);
}

// A line once typed that the module now figures keeps the typed amount as the user's entry, so
// the next calculation does not replace it; a line figured before stays the module's.
TEST(KitConvert, ATypedLineTheModuleNowFiguresKeepsTheTypedAmount) {
    FormMgrPtr old = kittest::MakeManager(kOldDefs);
    FormCopy* w2 = old->CreateForm(old->FindForm("USW2"), 0, 0);
    FieldOf(*old, w2, "Figured")->SetAmount(4200);
    FieldOf(*old, w2, "StillFigured")->SetAmount(1700);
    FormMgrPtr now = kittest::MakeManager(kNewDefs);
    ASSERT_TRUE(Convert(*now, Save(*old, w2)));
    FormCopy* copy = now->GetForm(now->FindForm("USW2"), 1);
    EXPECT_EQ(FieldOf(*now, copy, "Figured")->GetAmount(), 4200);
    EXPECT_TRUE(FieldOf(*now, copy, "Figured")->HasFlag(kFieldUserEntered));
    EXPECT_FALSE(FieldOf(*now, copy, "StillFigured")->HasFlag(kFieldUserEntered));
}

TEST(KitConvert, ValuesOutsideTheNewLimitsAreDroppedAndBadInputRefused) {
    FormMgrPtr old = kittest::MakeManager(kOldDefs);
    FormCopy* w2 = old->CreateForm(old->FindForm("USW2"), 0, 0);
    EXPECT_TRUE(FieldOf(*old, w2, "Wages")->SetAmount(50000));
    EXPECT_TRUE(FieldOf(*old, w2, "Code")->SetText("not money"));
    const SavedRecord saved = Save(*old, w2);

    FormMgrPtr now = kittest::MakeManager(kNewDefs);
    ASSERT_TRUE(Convert(*now, saved));
    FormCopy* copy = now->GetForm(now->FindForm("USW2"), 1);
    EXPECT_FALSE(FieldOf(*now, copy, "Wages")->IsSet()) << "max=100.00";
    EXPECT_FALSE(FieldOf(*now, copy, "Code")->IsSet());

    struct Case {
        const char* what;
        SavedRecord record;
    };
    std::vector<Case> cases;
    SavedRecord r = saved;
    r.form = "USGONE";
    cases.push_back({"a form that no longer exists", r});
    r = saved;
    r.moduleMap.resize(r.moduleMap.size() - 1);
    cases.push_back({"a cut module map", r});
    r = saved;
    r.formMap = {1, 2, 3};
    cases.push_back({"a garbage form map", r});
    r = saved;
    r.data.resize(10);
    cases.push_back({"cut copy data", r});
    r = saved;
    r.formMap = Save(*old, old->CreateForm(old->FindForm("USWSUP"), 0, 0)).formMap;
    cases.push_back({"the map of another form", r});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int before = now->GetCopyCount(now->FindForm("USW2"));
        EXPECT_FALSE(Convert(*now, c.record));
        EXPECT_EQ(now->GetCopyCount(now->FindForm("USW2")), before);
    }
}

namespace {

constexpr const char* k2002Defs = R"(
MODULE FEDERAL "Federal" 2002.3
FORM USF1040 "Form 1040"
  FLAGS ALWAYS
  FIELD FirstName text
  FIELD SSN ssn
  FIELD Wages money
  FIELD Total money calc
  FIELD Deduction money calc
  FIELD DepName text count=3
FORM USWCARRY02 "Carryover worksheet"
  FIELD LossCarry money
  FIELD Note text
FORM USW2 "W-2"
  COPIES 3
  FIELD Employer text
  FIELD Wages money
FORM USWSUP "Supplement"
  COPIES 9
  FIELD Amount money
FORM USWOLD "Gone this year"
  FIELD Thing text
CHILD USWSUP USW2
)";

constexpr const char* k2003Defs = R"(
MODULE FEDERAL "Federal" 2003.1
FORM USF1040 "Form 1040"
  FLAGS ALWAYS
  FIELD FirstName text maxlen=5 carry
  FIELD SSN ssn carry
  FIELD Wages money
  FIELD Total money calc carry
  FIELD Deduction money calc carry
  FIELD DepName text count=3 carry
FORM USWCARRY "Carryover worksheet"
  PRIOR USWCARRY02
  FIELD LossCarry money
  FIELD Note text
FORM USW2 "W-2"
  COPIES 3
  FIELD Employer text carry
  FIELD Wages money
FORM USWSUP "Supplement"
  COPIES 9
  FIELD Amount money carry
CHILD USWSUP USW2
)";

}  // namespace

TEST(KitImport, LastYearsReturnComesForwardByCarryAndPrior) {
    FormMgrPtr last = kittest::MakeManager(k2002Defs);
    ASSERT_EQ(last->NewReturn(), 1);
    FormCopy* f1040 = last->GetForm(1, 1);
    EXPECT_TRUE(FieldOf(*last, f1040, "FirstName")->SetText("Alexander"));
    EXPECT_TRUE(FieldOf(*last, f1040, "SSN")->SetText("123-45-6789"));
    EXPECT_TRUE(FieldOf(*last, f1040, "Wages")->SetAmount(5000000));
    EXPECT_TRUE(FieldOf(*last, f1040, "Total")->SetAmount(5000000));
    EXPECT_TRUE(FieldOf(*last, f1040, "Deduction")->SetAmount(800000));
    FieldOf(*last, f1040, "Deduction")->SetFlags(kFieldOverridden);
    EXPECT_TRUE(FieldOf(*last, f1040, "DepName", 1)->SetText("Sam"));
    FormCopy* carry = last->CreateForm(last->FindForm("USWCARRY02"), 0, 0);
    EXPECT_TRUE(FieldOf(*last, carry, "LossCarry")->SetAmount(-300000));
    EXPECT_TRUE(FieldOf(*last, carry, "Note")->SetText("from 2001"));
    FormCopy* w2a = last->CreateForm(last->FindForm("USW2"), 0, 0);
    FormCopy* w2b = last->CreateForm(last->FindForm("USW2"), 0, 0);
    EXPECT_TRUE(FieldOf(*last, w2a, "Wages")->SetAmount(100));  // nothing here carries
    EXPECT_TRUE(FieldOf(*last, w2b, "Employer")->SetText("Acme"));
    FormCopy* sup = last->CreateForm(last->FindForm("USWSUP"), 0, 0);
    ASSERT_TRUE(last->LinkChild(w2b, sup));
    EXPECT_TRUE(FieldOf(*last, sup, "Amount")->SetAmount(42));
    FormCopy* old = last->CreateForm(last->FindForm("USWOLD"), 0, 0);
    EXPECT_TRUE(FieldOf(*last, old, "Thing")->SetText("x"));

    FormMgrPtr now = kittest::MakeManager(k2003Defs);
    ASSERT_EQ(now->NewReturn(), 1);
    // In the prior file's record order: the supplement before its W-2.
    EXPECT_TRUE(Import(*now, Save(*last, f1040)));
    EXPECT_TRUE(Import(*now, Save(*last, carry)));
    EXPECT_TRUE(Import(*now, Save(*last, sup)));
    EXPECT_FALSE(Import(*now, Save(*last, w2a)));
    EXPECT_TRUE(Import(*now, Save(*last, w2b)));
    EXPECT_FALSE(Import(*now, Save(*last, old)));

    int f1040Now = now->FindForm("USF1040");
    ASSERT_EQ(now->GetCopyCount(f1040Now), 1) << "copy 1 of the new return took it";
    FormCopy* main = now->GetForm(f1040Now, 1);
    EXPECT_EQ(FieldOf(*now, main, "FirstName")->GetText(), "Alexa");
    EXPECT_EQ(FieldOf(*now, main, "SSN")->GetText(), "123-45-6789");
    EXPECT_FALSE(FieldOf(*now, main, "Wages")->IsSet()) << "not marked carry";
    EXPECT_FALSE(FieldOf(*now, main, "Total")->IsSet()) << "calculated again this year";
    EXPECT_EQ(FieldOf(*now, main, "Deduction")->GetAmount(), 800000) << "the user had overridden it";
    EXPECT_EQ(FieldOf(*now, main, "DepName", 1)->GetText(), "Sam");

    FormCopy* carryNow = now->GetForm(now->FindForm("USWCARRY"), 1);
    ASSERT_NE(carryNow, nullptr);
    EXPECT_EQ(FieldOf(*now, carryNow, "LossCarry")->GetAmount(), -300000);
    EXPECT_EQ(FieldOf(*now, carryNow, "Note")->GetText(), "from 2001");
    EXPECT_EQ(now->GetPriorYearFormName(now->FindForm("USWCARRY")), "USWCARRY02");
    EXPECT_EQ(now->GetPriorYearFormName(now->FindForm("USW2")), "USW2");

    int w2Now = now->FindForm("USW2");
    ASSERT_EQ(now->GetCopyCount(w2Now), 1) << "the W-2 with nothing to carry left no copy";
    FormCopy* w2 = now->GetForm(w2Now, 1);
    EXPECT_EQ(FieldOf(*now, w2, "Employer")->GetText(), "Acme");
    EXPECT_FALSE(FieldOf(*now, w2, "Wages")->IsSet());
    ASSERT_EQ(now->GetChildCount(w2, now->FindForm("USWSUP")), 1);
    EXPECT_EQ(FieldOf(*now, now->GetChild(w2, now->FindForm("USWSUP"), 1), "Amount")->GetAmount(), 42);

    // Only last year's data: a saved 2003 copy is not carried forward.
    FormMgrPtr same = kittest::MakeManager(k2003Defs);
    ASSERT_EQ(same->NewReturn(), 1);
    EXPECT_TRUE(FieldOf(*same, same->GetForm(1, 1), "SSN")->SetText("1"));
    EXPECT_FALSE(Import(*now, Save(*same, same->GetForm(1, 1))));
}

namespace {

constexpr const char* kState2002 = R"(
MODULE ZQ "Test State" 2002.1
FORM ZQF1 "Form 1"
  FLAGS ALWAYS
  FIELD County text
)";

constexpr const char* kState2003 = R"(
MODULE ZQ "Test State" 2003.1
FORM ZQF1 "Form 1"
  FLAGS ALWAYS
  FIELD County text carry
)";

}  // namespace

TEST(KitImport, AStatesCopyGoesOnToThatStateWhenItIsOn) {
    FormMgrPtr last = kittest::MakeManager(kState2002);
    ASSERT_EQ(last->NewReturn(), 1);
    EXPECT_TRUE(FieldOf(*last, last->GetForm(1, 1), "County")->SetText("Marin"));
    const SavedRecord saved = Save(*last, last->GetForm(1, 1));

    FormMgrPtr federal = kittest::MakeManager(k2003Defs);
    FormMgrPtr state = kittest::MakeManager(kState2003);
    ASSERT_EQ(federal->NewReturn(), 1);
    ASSERT_EQ(state->NewReturn(), 1);
    federal->RegisterState(state.get());
    EXPECT_FALSE(Import(*federal, saved)) << "the state is not switched on";
    federal->AttachState(state.get());
    EXPECT_TRUE(Import(*federal, saved));
    EXPECT_EQ(FieldOf(*state, state->GetForm(1, 1), "County")->GetText(), "Marin");
}
