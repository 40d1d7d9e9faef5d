// Returns saved by an earlier field layout of our modules open with every value where it
// belongs, and a layout never changes without its data version.

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModuleReturn.h"
#include "file/DataFile.h"
#include "file/ReturnRecords.h"
#include "kit/ModuleKit.h"

namespace tolvar::test {
namespace {

// The definitions as data version `version` had them: without the fields added since.
// Fields whose kind changed since: their earlier FIELD line after the name.
using KindChanges = std::map<std::string, std::map<std::string, std::string>>;

std::string EarlierShape(const std::string& definitions, const std::string& version,
                         const std::map<std::string, std::set<std::string>>& added, const KindChanges& changed = {}) {
    std::istringstream in(definitions);
    std::string out, line, form;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, name;
        words >> keyword >> name;
        if (keyword == "FORM") form = name;
        if (keyword == "FIELD" && added.count(form) && added.at(form).count(name)) continue;
        if (keyword == "NAMED") {  // a named value of a field the layout did not have yet
            std::string target;
            words >> target;
            const size_t dot = target.find('.');
            const std::string targetForm = target.substr(0, dot);
            if (dot != std::string::npos && added.count(targetForm) && added.at(targetForm).count(target.substr(dot + 1)))
                continue;
        }
        if (keyword == "MODULE") line = line.substr(0, line.rfind(' ') + 1) + version;
        if (keyword == "FIELD" && changed.count(form) && changed.at(form).count(name))
            line = "  FIELD " + name + " " + changed.at(form).at(name);
        out += line + "\n";
    }
    return out;
}

std::vector<uint8_t> TextBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end() + 1); }

// Writes a module's records as the program of that data version saved them.
void SaveAs(FormMgr& formMgr, const std::string& title, CMemDataFile& file) {
    const std::string name = formMgr.GetModuleName();
    auto put = [&file](const std::string& key, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(file.WriteRecord(key, bytes.data(), static_cast<uint32_t>(bytes.size())), 1) << key;
    };
    put(ModuleRecordKey(records::kModData, name), TextBytes(name == "FEDERAL" ? title : title + " ACTIVE"));
    std::vector<uint8_t> bytes(formMgr.GetModuleMapSize());
    formMgr.WriteModuleMap(bytes.data());
    put(ModuleRecordKey(records::kModMap, name), bytes);
    for (int form = 1; form <= formMgr.GetFormCount(); ++form) {
        if (formMgr.GetCopyCount(form) == 0) continue;
        const std::string formName = formMgr.GetFormName(form);
        bytes.assign(formMgr.GetFormMapSize(form), 0);
        formMgr.WriteFormMap(form, bytes.data());
        put(ModuleRecordKey(records::kFormMap, name, formName), bytes);
        for (int ordinal = 1; ordinal <= formMgr.GetCopyCount(form); ++ordinal) {
            FormCopy* copy = formMgr.GetForm(form, ordinal);
            bytes.assign(copy->GetDataSize(), 0);
            copy->WriteData(bytes.data());
            put(ModuleRecordKey(records::kFormData, name, formName) + "_" + std::to_string(copy->GetCopyNumber()), bytes);
        }
    }
}

Field* FieldOf(FormMgr& formMgr, const std::string& form, const std::string& field, int ordinal = 1) {
    const int formNumber = formMgr.FindForm(form);
    while (formNumber && formMgr.GetCopyCount(formNumber) < ordinal) formMgr.CreateForm(formNumber, 0, 0);
    FormCopy* copy = formNumber ? formMgr.GetForm(formNumber, ordinal) : nullptr;
    const int number = copy ? formMgr.FindField(formNumber, field, 0) : 0;
    return number ? copy->GetField(number) : nullptr;
}

// Data version 2003.1 as it stood before the earned income credit, social security, care
// credit and state subtraction lines (and later the renter's credit and city tax lines) were
// added among the existing fields.
const std::map<std::string, std::set<std::string>> kAddedToFederal = {
    {"USF1040", {"SSAPART", "F8814INC", "IRACONTRIB", "SPIRACONTRIB", "STUDENTLOANINT", "F8814TAX", "CAREEXP", "CAREPERSONS"}},
    {"USF8814", {"INCLUDED", "TAX"}},
    {"USDCAPGAIN", {"COLLECTIBLE"}},
    {"USDBUSASS", {"REALPROP"}},
    {"USWDEPEND", {"STUDENT", "DISABLED", "EICQUAL"}},
    {"USFAudit", {"EICINVINC", "EICNOMONTHS", "ADVEICNOCREDIT"}},
};
// The signature dates on the e-file worksheet were texts, typed as mm/dd/yyyy.
const KindChanges kFederalKinds = {{"USWEFWksht", {{"TPBDATE", "text maxlen=10"}, {"EFDATE", "text maxlen=10"}}}};

const std::map<std::string, std::set<std::string>> kAddedToCalifornia = {
    {"CAF540", {"REFUNDSUB", "UNEMPSUB", "SSSUB", "USBONDSUB", "SUBTOTAL", "RENTPAID", "RENTLIVED", "RENTEXEMPT",
                "HOMEEXEMPT", "SPHOMEEXEMPT", "SEPRESIDENCE", "RENTERCR"}}};
const std::map<std::string, std::set<std::string>> kAddedToNewYork = {
    {"NYFIT201", {"REFUNDSUB", "USBONDSUB", "PENSIONSUB", "SSSUB", "SUBTOTAL", "NYEIC", "ITEMADJ", "NYCRES", "YONKRES",
                  "NYCTAX", "NYCHHCREDIT", "NYCTAXNET", "YONKSURCH", "TOTALALL", "NYCSCHOOL", "CITYWH"}}};

struct Saved {
    const char* module;  // "FEDERAL", "CA", "NY"
    const char* form;
    const char* field;
    int ordinal;
    Money amount;  // money fields
    const char* text;  // text fields, when amount is 0
};

// Values behind the added fields, whose field numbers moved.
const std::vector<Saved> kSaved = {
    {"FEDERAL", "USDW2", "WAGES", 1, 5'200'000, nullptr},
    {"FEDERAL", "USF1040", "ALIMONYPD", 1, 300'000, nullptr},
    {"FEDERAL", "USF1040", "SEHEALTH", 1, 120'000, nullptr},
    {"FEDERAL", "USF1040", "ESTPAY", 1, 200'000, nullptr},
    {"FEDERAL", "USF1040", "EXCESSSS", 1, 4'500, nullptr},
    {"FEDERAL", "USWDEPEND", "FNAME", 1, 0, "Ada"},
    {"FEDERAL", "USWDEPEND", "MONTHS", 1, 0, "12"},
    {"CA", "CAF540", "SUBTRACTIONS", 1, 40'000, nullptr},
    {"CA", "CAF540", "ADDITIONS", 1, 75'000, nullptr},
    {"NY", "NYFIT201", "OTHERTAXES", 1, 12'300, nullptr},
    {"NY", "NYFIT201", "ESTPAY", 1, 50'000, nullptr},
    {"FEDERAL", "USWEFWksht", "EFDATE", 1, 0, "04/12/2004"},
    {"FEDERAL", "USWEFWksht", "TPBDATE", 1, 0, "07/04/1960"},
};

class SavedLayout : public AllModules {};

TEST_F(SavedLayout, AReturnOfTheEarlierLayoutOpensWithItsValues) {
    struct Module {
        const char* folder;
        const std::map<std::string, std::set<std::string>>* added;
        KindChanges kinds;
    };
    CMemDataFile file;
    for (const Module& module : {Module{"federal", &kAddedToFederal, kFederalKinds}, Module{"ca", &kAddedToCalifornia, {}},
                                 Module{"ny", &kAddedToNewYork, {}}}) {
        SCOPED_TRACE(module.folder);
        kit::FormMgrPtr earlier = kit::CreateKitFormMgr(EarlierShape(ReadModuleDefinitions(module.folder), "2003.1", *module.added, module.kinds), {});
        ASSERT_EQ(earlier->IsValid(), 1) << ::testing::PrintToString(kit::DefinitionErrors(earlier.get()));
        ASSERT_EQ(earlier->NewReturn(), 1);
        for (const Saved& saved : kSaved) {
            if (earlier->GetModuleName() != saved.module) continue;
            Field* field = FieldOf(*earlier, saved.form, saved.field, saved.ordinal);
            ASSERT_NE(field, nullptr) << saved.field;
            ASSERT_TRUE(saved.text ? field->SetText(saved.text) : field->SetAmount(saved.amount)) << saved.field;
            field->SetFlags(kFieldChangedByUser);
        }
        SaveAs(*earlier, "2003.1 1.0", file);
    }

    ModuleSet& modules = ret_.Modules();
    modules.SetReturnFile(&file);
    ModuleSet::LoadInfo info;
    ASSERT_TRUE(modules.LoadReturnData(&info));
    EXPECT_EQ(info.problems, std::vector<std::string>());
    EXPECT_TRUE(info.federalConverted);
    for (const Saved& saved : kSaved) {
        SCOPED_TRACE(std::string(saved.form) + "." + saved.field);
        Field* field = ret_.FieldAt(std::string(saved.form) + "," + std::to_string(saved.ordinal) + "." + saved.field, false);
        ASSERT_NE(field, nullptr);
        if (saved.text && field->GetKind() == kFieldDate) {
            EXPECT_EQ(field->GetDate(), DateFromText(saved.text).value_or(kNoDate)) << "typed dates become dates";
        } else if (saved.text) {
            EXPECT_EQ(field->GetText(), saved.text);
        } else {
            EXPECT_EQ(field->GetAmount(), saved.amount);
        }
    }
    // The converted return figures from its values: wages less alimony and health insurance.
    EXPECT_EQ(ret_.Named("AGI"), 5'200'000 - 300'000 - 120'000);
    modules.SetReturnFile(nullptr);
}

// A fingerprint of a module's field layout: the forms in order, each field's name, kind and
// index in order.
std::string LayoutOf(FormMgr& formMgr) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const std::string& text) {
        for (unsigned char c : text + "|") hash = (hash ^ c) * 1099511628211ull;
    };
    for (int form = 1; form <= formMgr.GetFormCount(); ++form) {
        mix(formMgr.GetFormName(form));
        for (int field = 1; field <= formMgr.GetFieldCount(form); ++field) {
            mix(formMgr.GetFieldName(form, field) + " " + std::to_string(formMgr.GetFieldKind(form, field)) + " " +
                std::to_string(formMgr.GetFieldIndex(form, field)));
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Saved copies number their fields, so a return of the same data version loads field by
// number. A layout that changes must come with a new data version in forms.def (and a new row
// here); never change a row's layout for a version that has been saved.
TEST_F(SavedLayout, EachDataVersionHasOneFieldLayout) {
    struct Row {
        const char* module;
        const char* version;
        const char* layout;
    };
    // Every data version that was ever saved, with its layout: rows are added, never changed.
    const std::vector<Row> rows = {
        {"FED", "2003.2", "d6d377b2352c26df"},
        {"CA", "2003.2", "36d81dfb9c71a42f"},
        {"NY", "2003.2", "a93e54372e6e5119"},
        {"CA", "2003.3", "d63cc9c7903099dc"},  // the renter's credit questions
        {"NY", "2003.3", "05ae278d3f31f843"},  // New York City and Yonkers, the itemized adjustment
        {"FED", "2003.3", "e33dfe7993eeb92b"},  // the signature dates are dates, not text
    };
    for (const char* module : {"FED", "CA", "NY"}) {
        SCOPED_TRACE(module);
        FormMgr* formMgr = ret_.Module(module);
        ASSERT_NE(formMgr, nullptr);
        const std::string title = formMgr->GetModuleTitle();
        const std::string version = title.substr(0, title.find(' '));
        const Row* row = nullptr;
        for (const Row& candidate : rows) {
            if (candidate.module == std::string(module) && candidate.version == version) row = &candidate;
        }
        ASSERT_NE(row, nullptr) << "data version " << version << " needs a row of its own";
        EXPECT_EQ(LayoutOf(*formMgr), row->layout) << "the field layout changed: raise the data version";
    }
}

}  // namespace
}  // namespace tolvar::test
