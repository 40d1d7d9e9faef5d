// The real tax modules of the program folder (FEDCALC.so, CACALC.so, NYCALC.so): loading,
// switching the states, copies and child copies, copy data that comes back unchanged, and
// tvtool calc from facts to the figures worked by hand in the tax-law tests.

#include <utility>

#include <gtest/gtest.h>

#include "file/ModuleSet.h"
#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

// Loads the real modules from ProgramDir() before each test. A failed load ends the test with
// ModuleSet's reason, so test bodies can use federal_ without checking it for null.
class RealModules : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        ASSERT_TRUE(modules_.LoadModules(ProgramDir(), &reason)) << reason;
        federal_ = modules_.GetFederalFormMgr();
    }

    // Form indexes run from 1 to GetFormCount inclusive, as in every loop over forms in this file.
    static int CopiesInReturn(FormMgr* formMgr) {
        int copies = 0;
        for (int form = 1; form <= formMgr->GetFormCount(); ++form) copies += formMgr->GetCopyCount(form);
        return copies;
    }

    ModuleSet modules_;
    // Taken from modules_ in SetUp.
    FormMgr* federal_ = nullptr;
};

TEST_F(RealModules, LoadFederalFirstAndSwitchStatesOnAndOff) {
    ASSERT_GE(modules_.GetModuleCount(), 3);
    EXPECT_EQ(modules_.GetModule(1)->GetName(), "FEDERAL");
    EXPECT_TRUE(federal_->IsFederal());
    EXPECT_GT(CopiesInReturn(federal_), 0);  // the federal module starts with its new return
    for (const char* code : {"CA", "NY"}) {
        SCOPED_TRACE(code);
        TaxModule* state = modules_.FindModule(code);
        ASSERT_NE(state, nullptr);
        FormMgr* formMgr = state->GetFormMgr();
        EXPECT_TRUE(formMgr->IsState());
        // The title's first word must equal the data version. A title with no space compares
        // whole, since find returns npos and substr then takes the rest.
        EXPECT_EQ(state->GetTitle().substr(0, state->GetTitle().find(' ')), formMgr->GetDataVersion());
        EXPECT_FALSE(state->IsActive());

        // Switching a state on must give each form flagged kFormAlwaysHasCopy exactly one copy.
        // The number of such forms is kept to check that switching off and on again rebuilds
        // exactly that many.
        ASSERT_TRUE(modules_.SetModuleActive(code, true));
        int always = 0;
        for (int form = 1; form <= formMgr->GetFormCount(); ++form) {
            if (formMgr->FormHasFlag(form, kFormAlwaysHasCopy)) {
                ++always;
                EXPECT_EQ(formMgr->GetCopyCount(form), 1) << formMgr->GetFormName(form);
            }
        }
        EXPECT_GT(always, 0);
        modules_.GetModule(1)->GetFormMgr()->RecalculateAll();
        formMgr->RecalculateAll();

        // Switching off removes every copy of the state return; switching on again brings back
        // only the always-present forms.
        ASSERT_TRUE(modules_.SetModuleActive(code, false));
        EXPECT_EQ(CopiesInReturn(formMgr), 0);
        ASSERT_TRUE(modules_.SetModuleActive(code, true));
        EXPECT_EQ(CopiesInReturn(formMgr), always);
    }
    // Both states are left on, so the federal module plus CA and NY make three active modules.
    EXPECT_EQ(modules_.GetActiveModules().size(), 3u);
}

TEST_F(RealModules, CopiesAndChildCopiesComeBackFromTheirData) {
    // FindForm gives 0 for an unknown name, which the check below treats as not found.
    const int w2 = federal_->FindForm("USDW2");
    const int w2c = federal_->FindForm("USDW2C");
    ASSERT_TRUE(w2 && w2c);
    ASSERT_TRUE(federal_->IsChildForm(w2, w2c));
    EXPECT_TRUE(federal_->IsChildOnlyForm(w2c));

    std::vector<FormCopy*> copies;
    // Copies made in turn get ordinals 1, 2 and 3, and GetFormById finds each one again by its own
    // copy number.
    for (int i = 0; i < 3; ++i) copies.push_back(federal_->CreateForm(w2, 0, 0));
    ASSERT_EQ(federal_->GetCopyCount(w2), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(copies[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(copies[static_cast<size_t>(i)]->GetCopyOrdinal(), i + 1);
        EXPECT_EQ(federal_->GetFormById(w2, copies[static_cast<size_t>(i)]->GetCopyNumber()),
                  copies[static_cast<size_t>(i)]);
    }
    FormCopy* second = copies[1];
    // Looks a field up by form and name; index picks among repeated fields, such as the second
    // box-12 code. A missing field is reported by name in the failure text.
    auto field = [&](FormCopy* copy, const char* name, int index = 0) {
        Field* found = copy->GetField(federal_->FindField(copy->GetFormIndex(), name, index));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    // Amounts are in cents: 5'000'000 is 50,000.00.
    ASSERT_TRUE(field(second, "WAGES")->SetAmount(5'000'000));
    ASSERT_TRUE(field(second, "EMPNAME")->SetText("Harbor Freight Lines"));
    ASSERT_TRUE(field(second, "BOX12CODE", 1)->SetText("DD"));
    field(second, "RETPLAN")->SetChecked(1);

    FormCopy* child = federal_->CreateForm(w2c, 0, 0);
    ASSERT_NE(child, nullptr);
    // The child copy is created on its own and then tied to the second W-2; afterwards it is child
    // 1 of that copy and knows its parent.
    ASSERT_TRUE(federal_->LinkChild(second, child));
    ASSERT_TRUE(field(child, "WAGESCORR")->SetAmount(5'100'000));
    EXPECT_EQ(federal_->GetChildCount(second, w2c), 1);
    EXPECT_EQ(federal_->GetChild(second, w2c, 1), child);
    EXPECT_EQ(child->GetParent(), second);
    federal_->RecalculateAll();
    // Kept to show that reloading the saved data reproduces the same calculated figure.
    const Money refundOwe = federal_->GetNamedAmount("RefundOwe");

    // Every copy of the return, written, cleared, and read back in the same order.
    auto saveAll = [this] {
        // Each entry keeps its form index so the restore can create the copy in the right form.
        // The buffer is sized by GetDataSize before WriteData fills it.
        std::vector<std::pair<int, std::vector<uint8_t>>> saved;
        for (int form = 1; form <= federal_->GetFormCount(); ++form) {
            for (int ordinal = 1; ordinal <= federal_->GetCopyCount(form); ++ordinal) {
                FormCopy* copy = federal_->GetForm(form, ordinal);
                std::vector<uint8_t> bytes(copy->GetDataSize());
                copy->WriteData(bytes.data());
                saved.emplace_back(form, std::move(bytes));
            }
        }
        return saved;
    };
    const auto before = saveAll();
    // ClearReturn removes every copy, including the always-present ones, as the count of 0 shows.
    federal_->ClearReturn();
    EXPECT_EQ(CopiesInReturn(federal_), 0);
    // Copies are recreated in saved order, so ordinals match the originals. No LinkChild call is
    // made here, so the W-2C's tie to its W-2 must come back from the loaded bytes alone.
    for (const auto& [form, bytes] : before) {
        FormCopy* copy = federal_->CreateForm(form, 0, 0);
        ASSERT_NE(copy, nullptr) << federal_->GetFormName(form);
        ASSERT_TRUE(copy->LoadData(bytes.data(), static_cast<uint32_t>(bytes.size()))) << federal_->GetFormName(form);
    }
    // Writing everything again must give identical bytes for every copy, in the same order.
    EXPECT_EQ(saveAll(), before);
    federal_->RecalculateAll();
    EXPECT_EQ(federal_->GetNamedAmount("RefundOwe"), refundOwe);

    // Pointers from before the clear are stale, so the second W-2 is fetched again by ordinal.
    second = federal_->GetForm(w2, 2);
    EXPECT_EQ(field(second, "EMPNAME")->GetText(), "Harbor Freight Lines");
    EXPECT_EQ(field(second, "WAGES")->GetAmount(), 5'000'000);
    child = federal_->GetChild(second, w2c, 1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(field(child, "WAGESCORR")->GetAmount(), 5'100'000);

    // A copy goes with its children.
    federal_->DeleteForm(second);
    EXPECT_EQ(federal_->GetCopyCount(w2), 2);
    EXPECT_EQ(federal_->GetCopyCount(w2c), 0);
}

// Runs tvtool calc through RunTool with facts given as FORM.FIELD=value. FORM,2 addresses the
// second copy of a form, FIELD(0) the first entry of a repeated field, and --state switches a
// state on. Each --print writes NAME=value, with a state's figures prefixed by its code. Amounts
// are typed in dollars and printed grouped with two decimals, and a negative RefundOwe is an
// amount owed, as in the California case.
TEST(RealModulesCalc, FactsGiveTheHandWorkedFigures) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    // The returns of the tax-law tests (tests/modules), entered as a user would.
    const Case cases[] = {
        {"dependent child with wages and interest",
         {"USF1040.SINGLE=1", "USF1040.TPDEPENDENT=1", "USDW2.WAGES=2000", "USDW2.FEDWH=150",
          "USD1099INT.INTEREST=1500", "--print", "TaxableIncome", "--print", "Tax", "--print", "RefundOwe"},
         "TaxableIncome=1,250.00\nTax=126.00\nRefundOwe=24.00\n"},
        {"capital loss limited to $3,000, dates as typed",
         {"USF1040.SINGLE=1", "USDW2.WAGES=50000", "USDW2.FEDWH=6000", "USDCAPGAIN.ACQUIRED=01/10/2003",
          "USDCAPGAIN.SOLD=03/10/2003", "USDCAPGAIN.SALES=2000", "USDCAPGAIN.BASIS=10000",
          "USDCAPGAIN,2.ACQUIRED=01/10/2001", "USDCAPGAIN,2.SOLD=06/10/2003", "USDCAPGAIN,2.SALES=3000",
          "USDCAPGAIN,2.BASIS=2000", "--print", "AGI", "--print", "TaxableIncome", "--print", "Tax", "--print",
          "RefundOwe"},
         "AGI=47,000.00\nTaxableIncome=39,200.00\nTax=6,616.00\nRefundOwe=-616.00\n"},
        {"California single wage earner owes",
         {"--state", "CA", "USF1040.SINGLE=1", "USDW2.WAGES=50000", "USDW2.STATE(0)=CA",
          "USDW2.STATEWAGES(0)=50000", "USDW2.STATEWH(0)=2000", "--print", "CA:TaxableIncome", "--print",
          "CA:Tax", "--print", "CA:TotalTax", "--print", "CA:RefundOwe"},
         "CA:TaxableIncome=46,930.00\nCA:Tax=2,445.00\nCA:TotalTax=2,363.00\nCA:RefundOwe=-363.00\n"},
        {"New York low income with the household credit",
         {"--state", "NY", "USF1040.SINGLE=1", "USDW2.WAGES=18000", "USDW2.STATE(0)=NY", "USDW2.STATEWH(0)=400",
          "--print", "NY:TaxableIncome", "--print", "NY:Tax", "--print", "NY:HouseholdCredit", "--print",
          "NY:RefundOwe"},
         "NY:TaxableIncome=10,500.00\nNY:Tax=434.00\nNY:HouseholdCredit=45.00\nNY:RefundOwe=11.00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every run points at the same program folder the fixture uses, then appends the case's
        // own arguments.
        std::vector<std::string> args = {"calc", "--program-dir", ProgramDir().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = RunTool(args);
        // The error output is shown on failure, so a non-zero exit carries the tool's message.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

}  // namespace
}  // namespace tolvar::test
