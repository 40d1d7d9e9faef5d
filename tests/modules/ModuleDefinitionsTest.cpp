// The names the program reaches our modules by: named values, forms, fields and child forms
// of the federal, California and New York modules, and the calculations' own use of names.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModuleReturn.h"
#include "ca/CaliforniaCalc.h"
#include "engine/ShellHost.h"
#include "federal/FederalCalc.h"
#include "interview/ChildForms.h"
#include "kit/ModuleKit.h"
#include "ny/NewYorkCalc.h"

namespace tolvar::test {
namespace {

// The 43 states of the condition language's list, as in the state-specific names.
const std::vector<std::string> kStates = {"AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "GA", "HI", "IA",
                                          "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN",
                                          "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NY", "OH",
                                          "OK", "OR", "PA", "RI", "SC", "UT", "VA", "VT", "WI", "WV"};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

class ModuleNames : public AllModules {};

TEST_F(ModuleNames, EveryNamedValueResolvesToAField) {
    for (const char* code : {"FED", "CA", "NY"}) {
        FormMgr* formMgr = ret_.Module(code);
        ASSERT_NE(formMgr, nullptr) << code;
        const std::vector<std::string> names = formMgr->GetNamedValueNames();
        EXPECT_FALSE(names.empty()) << code;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(code) + " " + name);
            EXPECT_TRUE(formMgr->HasNamedValue(name));
            Field* field = formMgr->GetNamedField(name);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(formMgr->GetNamedField(name), field);  // one field, copy 1, each time
        }
    }
}

// What the program reads and writes by name, with the kind it treats the value as.
TEST_F(ModuleNames, ProgramNamedValuesHaveTheirKinds) {
    struct Named {
        std::string module;
        std::string name;
        int kind;
    };
    std::vector<Named> names = {
        {"FED", "RefundOwe", kFieldMoney},         {"FED", "AGI", kFieldMoney},
        {"FED", "TaxableIncome", kFieldMoney},     {"FED", "Tax", kFieldMoney},
        {"FED", "TotalTax", kFieldMoney},          {"FED", "TotalPayments", kFieldMoney},
        {"FED", "TaxpayerSSN", kFieldSSN},         {"FED", "TPSSN", kFieldSSN},
        {"FED", "TaxpayerFName", kFieldText},      {"FED", "TaxpayerMName", kFieldText},
        {"FED", "TaxpayerLName", kFieldText},      {"FED", "CombNames", kFieldText},
        {"FED", "ClientEmail", kFieldText},        {"FED", "OLState", kFieldChoice},
        {"FED", "LivesInEFState", kFieldCheck},    {"FED", "LivesInPBEFState", kFieldCheck},
        {"FED", "HaveEFStatesAttached", kFieldCheck},
        {"FED", "Modified", kFieldCheck},          {"FED", "Overridden", kFieldCheck},
        {"FED", "EFQualifiesAlerts", kFieldCheck}, {"FED", "STATEQNAY", kFieldCheck},
        {"FED", "EFAlerted", kFieldCheck},         {"FED", "EFByPass", kFieldCheck},
        {"FED", "Otherma", kFieldCheck},           {"FED", "EFileFTPOK", kFieldCheck},
        {"FED", "StateEFOnly", kFieldCheck},       {"FED", "FedStateEF", kFieldCheck},
        {"FED", "fedef", kFieldCheck},             {"FED", "EFIN", kFieldText},
        {"FED", "eftpsspin", kFieldInteger},       {"FED", "efspsspin", kFieldInteger},
        {"FED", "efefopin", kFieldInteger},        {"FED", "eftpbdate", kFieldDate},
        {"FED", "efspbdate", kFieldDate},          {"FED", "efdate", kFieldDate},
        {"FED", "CC_Type", kFieldChoice},          {"FED", "CC_Number", kFieldText},
        {"FED", "StopPrint", kFieldCheck},         {"FED", "NoFormText", kFieldNoControl},
    };
    for (const char* alert : {"AllAlerts", "RedAlerts", "YellowAlerts", "GreenAlerts", "EFAlerts"}) {
        names.push_back({"FED", alert, kFieldCheck});
    }
    for (const std::string& code : kStates) {
        for (const char* prefix : {"LivesIn", "PiggyBack", "StandAlone"}) names.push_back({"FED", prefix + code, kFieldCheck});
    }
    for (const char* state : {"CA", "NY"}) {
        for (const char* name : {"AGI", "TaxableIncome", "Tax", "TotalTax", "TotalPayments", "RefundOwe"}) {
            names.push_back({state, name, kFieldMoney});
        }
        names.push_back({state, "StopPrint", kFieldCheck});
        names.push_back({state, "NoFormText", kFieldNoControl});
    }
    for (const Named& named : names) {
        SCOPED_TRACE(named.module + " " + named.name);
        Field* field = ret_.Module(named.module)->GetNamedField(named.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetKind(), named.kind);
    }
}

// Fields the program, its scripts, reports and tests address by form and name.
TEST_F(ModuleNames, ProgramFieldsExist) {
    std::vector<std::string> fields = {
        "USF1040.SSN", "USF1040.Modified", "USF1040.SINGLE", "USF1040.MFJ", "USF1040.MFS", "USF1040.HOH",
        "USF1040.QW", "USF1040.TP65", "USF1040.TPBLIND", "USF1040.SP65", "USF1040.SPBLIND", "USF1040.ESTPAY",
        "USF1040.ADVCTC", "USFInterviewA.Step1Comp", "USW1040SUPP.STATENAME", "USWEFWKSHT.FEDONLY",
        "USWEFWKSHT.TPSSPIN", "USWEFWKSHT.SPSSPIN", "USWEFWKSHT.EROPIN", "USWEFWksht.COMBOMNMNP",
        "USWEFWksht.ONLYMNMNP", "USWDEPEND.FNAME", "USWDEPEND.LNAME", "USWDEPEND.SSN", "USWDEPEND.RELATIONSHIP",
        "USWDEPEND.DOB", "USWDEPEND.MONTHS", "USDW2.WAGES", "USDW2.FEDWH", "USDW2.STATE", "USDW2.STATEWAGES",
        "USDW2.STATEWH", "USD1099INT.PAYER", "USD1099INT.INTEREST", "USD1099INT.FEDWH", "USD1099DIV.PAYER",
        "USD1099DIV.ORDDIV", "USD1099DIV.QUALDIV", "USD1099DIV.CAPGAINDIST", "USD1099DIV.FEDWH",
        "USSchD.LOTLEDGERIMPORT", "CAF540.TAX", "NYFIT201.TAX"};
    for (const char* field : {"STGAIN", "MIDLTGAIN", "LONGLTGAIN", "DESCRIPTION", "PROPERTY", "ACQUIRED", "SOLD",
                              "SALES", "BASIS", "YESWASHSALE", "WASHSALE", "HTMLGAIN", "HTMLGAINMAY5", "LONGSHORT",
                              "WH"}) {
        fields.push_back(std::string("USDCAPGAIN.") + field);
    }
    for (const char* form : {"USWDEPR", "USWACRS"}) {
        for (const char* field : {"ASSETNAME", "DPIS", "LIFE", "CONV", "METHOD", "VIEWPER", "BASIS", "PRIORSEC179",
                                  "PRIORBONUS", "PRIOR", "CYSEC179REP", "BONUSDEPR", "DEPR", "STATEPRIORSEC179",
                                  "PRIORSTATEDEPRREP", "STATECYSEC179REP", "STATEDEPR", "NYDEPR"}) {
            fields.push_back(std::string(form) + "." + field);
        }
    }
    for (const char* field : {"OTHDEPR", "OTHLIFE", "OTHCONV", "OTHMETH", "OTHPRIOR"}) {
        fields.push_back(std::string("USWACRS.") + field);
    }
    for (const char* field : {"ASSETNAME", "DPIS", "LIFE", "BASIS", "AMORT", "NYAMORT"}) {
        fields.push_back(std::string("USWAMORT.") + field);
    }
    for (const char* form : {"USDBUSASS", "USDBUSASSDEPR"}) {
        for (const char* field : {"PROPERTY", "ACQUIRED", "SOLD", "BASIS", "DEPR", "SALES", "GAIN"}) {
            fields.push_back(std::string(form) + "." + field);
        }
    }
    for (const char* form : {"USSCHC", "USSCHCSTEMP", "USSCHEP1", "USSCHF", "USF2106", "USF4835", "USDPARTK1",
                             "USDSCORPK1", "USF4562"}) {
        fields.push_back(std::string(form) + ".BUSNAME");
    }
    for (const std::string& xx : kStates) {
        const std::string lower = Lower(xx);
        fields.push_back("USWRec." + xx);
        for (const std::string& name : {"PIGGYBACK" + xx, "SO" + xx, "COMBO" + xx, "ONLY" + xx, "SO" + lower,
                                        "Only" + lower, "Only" + lower + "p", "Only" + lower + lower + "p",
                                        "SO" + lower + "X", "piggyback" + lower, "only" + lower}) {
            fields.push_back("USWEFWksht." + name);
        }
    }
    for (const std::string& ref : fields) {
        SCOPED_TRACE(ref);
        EXPECT_NE(ret_.FieldAt(ref, true), nullptr);
    }
    for (const char* form : {"USF1040A", "USF1040EZ", "USFAudit", "USWJtVsSep", "USWPriorYr", "USWTaxCalc",
                             "USWPREPBINV", "USDW4", "USWRALAPP", "USWD1P1", "USWD1P2", "USSCHA", "USSCHB"}) {
        EXPECT_NE(ret_.Federal()->FindForm(form), 0) << form;
    }
    // The tax summary dialog finds each module's summary by the module's name.
    for (const char* code : {"FED", "CA", "NY"}) {
        FormMgr* formMgr = ret_.Module(code);
        EXPECT_NE(formMgr->FindForm(formMgr->GetModuleName() + "Summary"), 0) << code;
    }
}

// The child forms the interview creates under a parent copy, and only there.
TEST_F(ModuleNames, ChildFormsBelongToTheirParents) {
    // The interview's own table: a form added there must be a child form of the module too.
    ASSERT_FALSE(InterviewChildForms().empty());
    FormMgr* federal = ret_.Federal();
    for (const ChildFormRule& rule : InterviewChildForms()) {
        const std::string child(rule.child);
        SCOPED_TRACE(child);
        const int childForm = federal->FindForm(child);
        ASSERT_NE(childForm, 0);
        EXPECT_TRUE(federal->IsChildOnlyForm(childForm));
        std::set<int> expected;
        for (std::string_view name : rule.parents) {
            const std::string parent(name);
            const int parentForm = federal->FindForm(parent);
            ASSERT_NE(parentForm, 0) << parent;
            EXPECT_TRUE(federal->IsChildForm(parentForm, childForm)) << parent;
            expected.insert(parentForm);
        }
        const std::vector<int> found = federal->GetParentForms(childForm);
        EXPECT_EQ(std::set<int>(found.begin(), found.end()), expected);
    }
}

// ---- The calculations name only real fields --------------------------------------------

class FederalOnlyHost final : public ShellHost {
public:
    explicit FederalOnlyHost(FormMgr* federal) : federal_(federal) {}
    uint32_t GetDetailRecordSize(const std::string&) override { return 0; }
    bool ReadDetailRecord(const std::string&, std::vector<uint8_t>&) override { return false; }
    FormMgr* GetFederalFormMgr() override { return federal_; }
    FormMgr* GetFormMgr(const std::string&) override { return nullptr; }
    void* GetMainWindow() override { return nullptr; }

private:
    FormMgr* federal_;
};

// A copy of every form, every child form under every parent copy, every box checked and every
// amount entered, so that each path of the calculation reads and writes its fields.
void FillEveryForm(FormMgr* formMgr) {
    for (int form = 1; form <= formMgr->GetFormCount(); ++form) {
        if (!formMgr->IsChildOnlyForm(form) && formMgr->GetCopyCount(form) == 0) formMgr->CreateForm(form, 0, 0);
    }
    for (bool made = true; made;) {
        made = false;
        for (int child = 1; child <= formMgr->GetFormCount(); ++child) {
            for (int parent : formMgr->GetParentForms(child)) {
                for (int ordinal = 1; ordinal <= formMgr->GetCopyCount(parent); ++ordinal) {
                    FormCopy* parentCopy = formMgr->GetForm(parent, ordinal);
                    if (formMgr->GetChildCount(parentCopy, child) > 0) continue;
                    FormCopy* copy = formMgr->CreateForm(child, 0, 0);
                    ASSERT_NE(copy, nullptr) << formMgr->GetFormName(child);
                    ASSERT_TRUE(formMgr->LinkChild(parentCopy, copy)) << formMgr->GetFormName(child);
                    made = true;
                }
            }
        }
    }
    for (int form = 1; form <= formMgr->GetFormCount(); ++form) {
        for (int ordinal = 1; ordinal <= formMgr->GetCopyCount(form); ++ordinal) {
            FormCopy* copy = formMgr->GetForm(form, ordinal);
            for (int number = 1; number <= formMgr->GetFieldCount(form); ++number) {
                Field* field = copy->GetField(number);
                if (field->HasFlag(kFieldCalculated)) continue;
                if (field->GetKind() == kFieldCheck) field->SetChecked(1);
                if (field->GetKind() == kFieldMoney) field->SetAmount(100'000);
            }
        }
    }
}

TEST(ModuleCalculations, NameOnlyRealFields) {
    kit::FormMgrPtr federal = kit::CreateKitFormMgr(ReadModuleDefinitions("federal"), federal::MakeHooks());
    ASSERT_EQ(federal->IsValid(), 1) << ::testing::PrintToString(kit::DefinitionErrors(federal.get()));
    FederalOnlyHost host(federal.get());
    federal->SetHost(&host);
    ASSERT_EQ(federal->NewReturn(), 1);
    kit::FormMgrPtr california = kit::CreateKitFormMgr(ReadModuleDefinitions("ca"), california::MakeHooks());
    kit::FormMgrPtr newYork = kit::CreateKitFormMgr(ReadModuleDefinitions("ny"), newyork::MakeHooks());
    for (FormMgr* state : {california.get(), newYork.get()}) {
        ASSERT_EQ(state->IsValid(), 1) << ::testing::PrintToString(kit::DefinitionErrors(state));
        state->SetHost(&host);
        ASSERT_EQ(state->NewReturn(), 1);
        federal->AttachState(state);
    }
    FillEveryForm(federal.get());
    FillEveryForm(california.get());
    FillEveryForm(newYork.get());

    const int f1040 = federal->FindForm("USF1040");
    FormCopy* copy = federal->GetForm(f1040, 1);
    // Joint and single returns take different paths (joint vs separate, names, credits).
    for (const char* status : {"MFJ", "SINGLE", "MFS"}) {
        SCOPED_TRACE(status);
        copy->SetOptionInGroup(federal->FindField(f1040, status, 0));
        federal->RecalculateAll();
        for (FormMgr* formMgr : {federal.get(), california.get(), newYork.get()}) {
            EXPECT_EQ(kit::CalcProblems(formMgr), std::vector<std::string>()) << formMgr->GetModuleName();
        }
    }
    // The calculations did run, and the states read the federal return through the host.
    const Money agi = federal->GetNamedAmount("AGI");
    EXPECT_NE(agi, 0);
    EXPECT_EQ(california->GetNamedAmount("FederalAGI"), agi);
    EXPECT_EQ(newYork->GetNamedAmount("FederalAGI"), agi);
    federal->DetachState(california.get());
    federal->DetachState(newYork.get());
}

}  // namespace
}  // namespace tolvar::test
