// tvtool type and commit, run as a user runs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tolvar {
namespace {

using test::RunTool;
using test::ToolRun;

TEST(EditCommands, TypeAndCommit) {
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
    };
    const Row rows[] = {
        {{"type", "ssn", "123456789"}, 0, "text=123-45-6789\ncaret=11\n"},
        {{"type", "date", "1/5/03"}, 0, "text=01/05/03\ncaret=8\n"},
        {{"type", "date", "13/"}, 0, "text=13\ncaret=2\nmessage: A month must be between 1 and 12.\n"},
        {{"type", "--interview", "money", "1.2.3-"}, 0,
         "text=1.23\ncaret=4\n"
         "message: Please enter a dollar amount between $-99,999,999,999.99 and $99,999,999,999.99\n"
         "message: Please enter a dollar amount between $-99,999,999,999.99 and $99,999,999,999.99\n"},
        {{"type", "phone", "555\\b4123"}, 0, "text=(554)123\ncaret=8\n"},
        {{"commit", "money", "1,234.567"}, 0, "value=123456\n"},
        {{"commit", "--whole", "money", "-12.50"}, 0, "value=-1300\n"},
        {{"commit", "--interview", "--whole", "money", "12.50"}, 0, "value=1300\n"},
        {{"commit", "date", "1/5/03"}, 0, "value=731219 short=01/05/2003\n"},
        {{"commit", "date", "Various"}, 0, "value=-2 short=Various\n"},
        {{"commit", "date", "13/45/03"}, 1, "refused: Enter a date as mm/dd/yy\n"},
        {{"commit", "--interview", "date", "13/45/03"}, 1, "refused: Invalid date.\n"},
        {{"commit", "decimal", "2.345"}, 0, "value=2.35\n"},
        {{"commit", "ssn", "died"}, 0, "value=DIED\n"},
        {{"commit", "ssn", "123-45"}, 1, "refused: Please enter a SSN as ###-##-####\n"},
        {{"commit", "--interview", "ssn", "123-45"}, 1, "value=123-45\nrefused: Please enter a SSN as ###-##-####\n"},
    };
    for (const Row& row : rows) {
        std::string line;
        for (const std::string& arg : row.args) line += arg + " ";
        SCOPED_TRACE(line);
        ToolRun run = RunTool(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_EQ(run.out, row.out);
    }
}

TEST(EditCommands, Usage) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"type", "lottery", "1"}, {"type", "money"}, {"commit", "--loud", "money", "1"}, {"type", "--whole", "money", "1"}}) {
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
    }
}

}  // namespace
}  // namespace tolvar
