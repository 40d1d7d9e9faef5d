/*
 * Tests the capital gains summaries through the command-line tool. It checks amount and title text
 * first, then saves a return with four sale copies and reports it as short term (16) and long term
 * (17) under sort orders 1 and 2. For each run it checks the row order by the rows' form links,
 * the totals row, the title and the closing tag. It also checks escaping of a property name, the
 * exit codes for a missing file and an unknown sort, and that a return with no sales still gives a
 * zero totals row.
 */
#include <gtest/gtest.h>

#include "reports/ReportGenerators.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

// The rows' links in the order they appear.
std::vector<std::string> Links(const std::string& html) {
    // Each link runs from just past the 8-character "taxform:" prefix to the next double quote, so
    // `taxform:USDCAPGAIN,1"` gives "USDCAPGAIN,1".
    std::vector<std::string> links;
    for (size_t at = html.find("taxform:"); at != std::string::npos; at = html.find("taxform:", at + 1))
        links.push_back(html.substr(at + 8, html.find('"', at) - at - 8));
    return links;
}

TEST(CapitalGainsReportTest, AmountsDropWholeCents) {
    // Amounts are in cents: 123'450 gives "1,234.50", while 123'400 drops its zero cents to
    // "1,234" and -500 gives "-5".
    EXPECT_EQ(ReportAmountText(123'450), "1,234.50");
    EXPECT_EQ(ReportAmountText(123'400), "1,234");
    EXPECT_EQ(ReportAmountText(-500), "-5");
    EXPECT_EQ(ReportAmountText(0), "0");
    // Report 16 is the short term title; 99 here yields the depreciation title.
    EXPECT_EQ(ReportTitle(16), "2003 Short Term Capital Gains Summary");
    EXPECT_EQ(ReportTitle(99), "2003 Depreciation Summary");
}

TEST(CapitalGainsReportTest, ShortAndLongTermSalesSortedBothWays) {
    test::TempDir dir;
    const std::string file = dir.File("gains.ta3");
    // Copy 1 long term sold after May 5; 2 and 4 short term, "abc" before "ABD" only without
    // regard to case; 3 long term sold before May 6.
    auto run = test::RunTool({"calc", "--save", file, "USF1040.SINGLE=1",
                              "USDCAPGAIN.PROPERTY=Smith & <Co>", "USDCAPGAIN.ACQUIRED=01/10/2000", "USDCAPGAIN.SOLD=08/15/2003",
                              "USDCAPGAIN.SALES=10000.50", "USDCAPGAIN.BASIS=6000",
                              "USDCAPGAIN,2.PROPERTY=abc", "USDCAPGAIN,2.ACQUIRED=02/01/2003", "USDCAPGAIN,2.SOLD=04/01/2003",
                              "USDCAPGAIN,2.SALES=2000", "USDCAPGAIN,2.BASIS=3000",
                              "USDCAPGAIN,3.PROPERTY=Zeta", "USDCAPGAIN,3.ACQUIRED=03/01/2001", "USDCAPGAIN,3.SOLD=02/01/2003",
                              "USDCAPGAIN,3.SALES=500", "USDCAPGAIN,3.BASIS=100",
                              "USDCAPGAIN,4.PROPERTY=ABD", "USDCAPGAIN,4.ACQUIRED=06/01/2003", "USDCAPGAIN,4.SOLD=07/01/2003",
                              "USDCAPGAIN,4.SALES=700", "USDCAPGAIN,4.BASIS=200"});
    // The reports below all read this saved file, so the save must succeed first.
    ASSERT_EQ(run.exitCode, 0) << run.err;

    struct Case {
        const char* report;
        const char* sort;
        std::vector<std::string> links;
        const char* totals;
    };
    // Long term totals: sales 10,000.50 + 500 = 10,500.50, basis 6,000 + 100 = 6,100, gain
    // 4,400.50, and 4,000.50 is the gain of copy 1 alone, the one sold after May 5. Short term:
    // 2,700, 3,200 and -500, with 500 from copy 4 alone. Under sort 2, copy 3 (sold 02/01/2003)
    // comes before copy 1 (sold 08/15/2003).
    const Case cases[] = {
        {"17", "1", {"USDCAPGAIN,1", "USDCAPGAIN,3"}, "<TD ALIGN=RIGHT>10,500.50<TD ALIGN=RIGHT>6,100<TD ALIGN=RIGHT>4,400.50<TD ALIGN=RIGHT>4,000.50"},
        {"17", "2", {"USDCAPGAIN,3", "USDCAPGAIN,1"}, "<TD ALIGN=RIGHT>10,500.50<TD ALIGN=RIGHT>6,100"},
        {"16", "1", {"USDCAPGAIN,2", "USDCAPGAIN,4"}, "<TD ALIGN=RIGHT>2,700<TD ALIGN=RIGHT>3,200<TD ALIGN=RIGHT>-500<TD ALIGN=RIGHT>500"},
        {"16", "2", {"USDCAPGAIN,2", "USDCAPGAIN,4"}, "<TD ALIGN=RIGHT>2,700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("report ") + c.report + " sort " + c.sort);
        run = test::RunTool({"report", c.report, "--sort", c.sort, file});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Links(run.out), c.links);
        // The totals cells must follow the label cell directly; shorter cases check only a prefix
        // of them.
        EXPECT_NE(run.out.find(std::string("<TR><TD COLSPAN=3 ALIGN=RIGHT><I><b>TOTALS &nbsp;</b></I>") + c.totals), std::string::npos);
        EXPECT_NE(run.out.find(std::string(c.report) == "16" ? "2003 Short Term Capital Gains Summary" : "2003 Long Term"), std::string::npos);
        EXPECT_TRUE(run.out.ends_with("</HTML>\r\n"));
    }
    // With no --sort the report still runs, and the property name's "&", "<" and ">" come out as
    // entities.
    run = test::RunTool({"report", "17", file});
    EXPECT_NE(run.out.find("<TR><TD><A HREF=\"taxform:USDCAPGAIN,1\">Smith &amp; &lt;Co&gt;</A><TD ALIGN=CENTER>01/10/2000"
                           "<TD ALIGN=RIGHT>08/15/2003<TD ALIGN=RIGHT>10,000.50<TD ALIGN=RIGHT>6,000"),
              std::string::npos);

    // An unreadable return exits with 1, while an unknown sort number exits with 2.
    run = test::RunTool({"report", "16", dir.File("missing.ta3")});
    EXPECT_EQ(run.exitCode, 1);
    run = test::RunTool({"report", "16", "--sort", "4", file});
    EXPECT_EQ(run.exitCode, 2);
}

TEST(CapitalGainsReportTest, EmptyReturnShowsHeadAndZeroTotals) {
    test::TempDir dir;
    const std::string file = dir.File("empty.ta3");
    auto run = test::RunTool({"calc", "--save", file, "USF1040.SINGLE=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = test::RunTool({"report", "16", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Links(run.out).empty());
    // With no rows, all four totals cells still appear and show 0.
    EXPECT_NE(run.out.find("TOTALS &nbsp;</b></I><TD ALIGN=RIGHT>0<TD ALIGN=RIGHT>0<TD ALIGN=RIGHT>0<TD ALIGN=RIGHT>0<TD>"), std::string::npos);
}

}  // namespace
}  // namespace tolvar
