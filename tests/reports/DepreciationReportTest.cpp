// The depreciation and disposal summaries over the real federal module: assets of two
// businesses kept together with a subtotal each, sorted by name, date and copy.

#include <gtest/gtest.h>

#include "file/ModuleSet.h"
#include "reports/ReportGenerators.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

// Loads the program's modules once per test and builds business copies (USF4562) with asset copies
// (USWDEPR) linked under them, directly in the federal form manager.
class DepreciationReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        // An assertion in SetUp ends the test before any helper can use an unloaded module.
        ASSERT_TRUE(modules_.LoadModules(test::ProgramDir(), &reason)) << reason;
        federal_ = modules_.GetFederalFormMgr();
        ASSERT_NE(federal_, nullptr);
    }
    Field* FieldOf(FormCopy* copy, const char* name) {
        // The field number comes from the copy's form index and the field name; a null result is
        // reported under that name.
        Field* field = copy->GetField(federal_->FindField(copy->GetFormIndex(), name, 0));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    FormCopy* Business(const char* name) {
        FormCopy* copy = federal_->CreateForm(federal_->FindForm("USF4562"), 0, 0);
        EXPECT_NE(copy, nullptr);
        FieldOf(copy, "BUSNAME")->SetText(name);
        return copy;
    }
    // Basis and depreciation are in cents, and the date lands in the DPIS field.
    FormCopy* Asset(FormCopy* business, const char* name, int day, int month, int year, Money basis, Money depreciation) {
        FormCopy* copy = federal_->CreateForm(federal_->FindForm("USWDEPR"), 0, 0);
        EXPECT_NE(copy, nullptr);
        // Linking the asset as a child of the business is what puts it under that business's rows
        // and subtotal.
        EXPECT_TRUE(federal_->LinkChild(business, copy));
        FieldOf(copy, "ASSETNAME")->SetText(name);
        FieldOf(copy, "DPIS")->SetDate(DateFromDMY(day, month, year));
        FieldOf(copy, "BASIS")->SetAmount(basis);
        FieldOf(copy, "DEPR")->SetAmount(depreciation);
        return copy;
    }
    static std::vector<std::string> Names(const std::string& html) {
        std::vector<std::string> names;
        for (size_t at = html.find("taxform:"); at != std::string::npos; at = html.find("taxform:", at + 1)) {
            // The name is the text between the '>' that closes the link tag and "</A>", so it
            // covers business rows as well as asset rows.
            const size_t start = html.find('>', at) + 1;
            names.push_back(html.substr(start, html.find("</A>", start) - start));
        }
        return names;
    }

    ModuleSet modules_;
    FormMgr* federal_ = nullptr;
};

TEST_F(DepreciationReportTest, AssetsStayWithTheirBusinessInEachSort) {
    FormCopy* shop = Business("Bike & <Ski> Shop");
    FormCopy* farm = Business("Farm");
    // 2'000'000 cents is a 20,000 basis.
    Asset(farm, "Truck", 1, 3, 2001, 2'000'000, 320'000);
    Asset(shop, "desk", 15, 6, 2003, 120'050, 17'150);
    Asset(shop, "Computer", 1, 2, 2002, 300'000, 96'000);
    FormCopy* autoAsset = Asset(farm, "Auto", 1, 7, 2003, 1'500'000, 300'000);

    struct Case {
        int sort;
        std::vector<std::string> names;
    };
    // Sort 1 orders by name without regard to case ("Computer" before "desk", "Auto" before
    // "Truck"). Sort 2 orders by date placed in service (2002 before 2003, 2001 before 2003). Sort
    // 3 keeps the order of creation (desk before Computer, Truck before Auto). The shop and its
    // assets always come before the farm.
    const Case cases[] = {
        {1, {"Bike &amp; &lt;Ski&gt; Shop", "Computer", "desk", "Farm", "Auto", "Truck"}},
        {2, {"Bike &amp; &lt;Ski&gt; Shop", "Computer", "desk", "Farm", "Truck", "Auto"}},
        {3, {"Bike &amp; &lt;Ski&gt; Shop", "desk", "Computer", "Farm", "Truck", "Auto"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        const std::string html = DepreciationReport(*federal_, kReportDepreciation, c.sort);
        EXPECT_EQ(Names(html), c.names);
        // The depreciation summary table is 13 columns wide.
        EXPECT_NE(html.find("COLS=13"), std::string::npos);
        // The shop: 3,000 + 1,200.50 basis, 960 + 171.50 depreciation; the farm 35,000 and 6,200.
        EXPECT_NE(html.find("<TR><TD COLSPAN=6 ALIGN=RIGHT><I><b>SUBTOTALS &nbsp;</b></I><TD ALIGN=RIGHT>4,200.50<TD ALIGN=RIGHT>0"
                            "<TD ALIGN=RIGHT>0<TD ALIGN=RIGHT>0<TD ALIGN=RIGHT>0<TD ALIGN=RIGHT>0<TD ALIGN=RIGHT>1,131.50</TR>"),
                  std::string::npos);
        EXPECT_NE(html.find("SUBTOTALS &nbsp;</b></I><TD ALIGN=RIGHT>35,000<"), std::string::npos);
        // The grand total is the two subtotals together: 4,200.50 + 35,000 = 39,200.50.
        EXPECT_NE(html.find("TOTALS &nbsp;</b></I><TD ALIGN=RIGHT>39,200.50<"), std::string::npos);
    }
    // The next-year summary keeps the same order, but uses 7-column business header rows and a
    // 5-column totals label.
    const std::string nextYear = DepreciationReport(*federal_, kReportNextYearDepreciation, 1);
    EXPECT_EQ(Names(nextYear), cases[0].names);
    EXPECT_NE(nextYear.find("<TR><TD COLSPAN=7 ALIGN=CENTER><A HREF=\"taxform:USF4562,"), std::string::npos);
    EXPECT_NE(nextYear.find("<TD COLSPAN=5 ALIGN=RIGHT><I><b>TOTALS"), std::string::npos);
    // The state depreciation summary names its applicable states in the head.
    EXPECT_NE(GenerateReport(*federal_, kReportStateDepreciation, 1).find("(Applicable States: AR,"), std::string::npos);

    // A sale of the farm's auto, and a business asset never on a worksheet.
    FormCopy* sale = federal_->CreateForm(federal_->FindForm("USDBUSASSDEPR"), 0, 0);
    ASSERT_NE(sale, nullptr);
    // The sale is linked under the farm's auto, so it shows with that asset in the disposal
    // summary.
    ASSERT_TRUE(federal_->LinkChild(autoAsset, sale));
    FieldOf(sale, "SOLD")->SetDate(DateFromDMY(1, 12, 2003));
    FieldOf(sale, "SALES")->SetAmount(1'300'000);
    FormCopy* other = federal_->CreateForm(federal_->FindForm("USDBUSASS"), 0, 0);
    ASSERT_NE(other, nullptr);
    FieldOf(other, "PROPERTY")->SetText("Old sign");
    FieldOf(other, "SALES")->SetAmount(5'000);
    // The farm with its sold auto comes first; the unlinked "Old sign" comes last, in its own
    // section after the worksheets' assets.
    const std::string disposals = DisposalReport(*federal_, 1);
    EXPECT_EQ(Names(disposals).front(), "Farm");
    EXPECT_EQ(Names(disposals).back(), "Old sign");
    EXPECT_NE(disposals.find("<TR><TD COLSPAN=7 ALIGN=CENTER>Assets Not Entered in Depreciation Forms</TD></TR>\r\n<TR><TD ALIGN=LEFT>"),
              std::string::npos);
    // The disposal summary's subtotal label cell is closed with </TD>, unlike the other summaries.
    EXPECT_NE(disposals.find("SUBTOTALS &nbsp;</b></I></TD>"), std::string::npos);
}

TEST_F(DepreciationReportTest, EmptyReportsShowZeroTotals) {
    // Runs reports 1, 2, 7 and 18 through GenerateReport over a federal module with no business or
    // asset copies.
    for (int report : {1, 2, 7, 18}) {
        SCOPED_TRACE(report);
        const std::string html = GenerateReport(*federal_, report, 1);
        EXPECT_TRUE(Names(html).empty());
        // Only the disposal summary closes the label cell.
        EXPECT_NE(html.find(report == 7 ? "<TR><TD COLSPAN=3 ALIGN=RIGHT><I><b>TOTALS &nbsp;</b></I></TD><TD ALIGN=RIGHT>0<"
                                        : "<I><b>TOTALS &nbsp;</b></I><TD ALIGN=RIGHT>0<"),
                  std::string::npos);
        // With no business there is no subtotal row at all.
        EXPECT_EQ(html.find("SUBTOTALS"), std::string::npos);
        EXPECT_TRUE(html.ends_with("</HTML>\r\n"));
    }
}

}  // namespace
}  // namespace tolvar
