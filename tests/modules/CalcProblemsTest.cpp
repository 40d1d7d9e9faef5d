// tvtool calc over the program's own modules: a figure the return cannot hold makes the
// calculation incomplete, which the tool says on standard error and in its exit status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

using ::testing::HasSubstr;

TEST(CalcProblems, ToolReportsARefusedFigureAndFails) {
    const std::vector<std::string> base = {"calc", "--program-dir", ProgramDir().string(), "--print", "AGI",
                                           "USF1040.SINGLE=1", "USDW2.WAGES=1000"};
    const ToolRun fine = RunTool(base);
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
    EXPECT_EQ(fine.out, "AGI=1,000.00\n");

    std::vector<std::string> huge = base;
    huge.push_back("USDW2.WAGES=99999999999.50");
    const ToolRun run = RunTool(huge);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("calculation problem: FEDERAL: "));
    EXPECT_THAT(run.err, HasSubstr("does not fit the field"));
}

}  // namespace
}  // namespace tolvar::test
