// "tvtool loan" and "tvtool savings": the calculators' result, and with --schedule their
// schedule page.

#include <ostream>
#include <string>
#include <vector>

#include "Tool.h"
#include "reports/Calculator.h"

namespace tvtool {

namespace {

constexpr const char* kLoanUsage =
    "  loan AMOUNT RATE% MONTHS monthly|annually [--first MM/DD/YYYY] [--description TEXT] [--schedule]\n"
    "                              the payment of a loan, and with --schedule its payment schedule's HTML\n";
constexpr const char* kSavingsUsage =
    "  savings BALANCE DEPOSIT RATE% MONTHS monthly|annually [--first MM/DD/YYYY] [--description TEXT]\n"
    "          [--schedule]        the future value of deposits, and with --schedule the deposit schedule's HTML\n";

int RunCalculator(ToolContext& context, const std::vector<std::string>& args, tolvar::CalcMode mode) {
    const bool loan = mode == tolvar::CalcMode::Loan;
    const char* name = loan ? "loan" : "savings";
    const std::string usage = std::string("usage:\n") + (loan ? kLoanUsage : kSavingsUsage);
    std::vector<std::string> positional;
    bool schedule = false;
    tolvar::CalcEntry entry;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--schedule") {
            schedule = true;
        } else if (arg == "--first" || arg == "--description") {
            if (i + 1 >= args.size()) return Fail(context, kExitUsage, std::string(name) + ": " + arg + " needs a value\n" + usage);
            const std::string& value = args[++i];
            if (arg == "--description") {
                entry.description = value.substr(0, tolvar::kCalcDescriptionMax);
            } else {
                tolvar::CalcDateResult date = tolvar::ParseCalcDate(value);
                if (!date.error.empty()) return Fail(context, kExitUsage, std::string(name) + ": " + date.error);
                entry.first = date.date;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            return Fail(context, kExitUsage, std::string(name) + ": unknown option '" + arg + "'\n" + usage);
        } else {
            positional.push_back(arg);
        }
    }
    const size_t wanted = loan ? 4 : 5;
    if (positional.size() != wanted) return Fail(context, kExitUsage, std::string(name) + ": wrong number of arguments\n" + usage);
    size_t at = 0;
    if (!loan) entry.balance = tolvar::ParseMoney(positional[at++]);
    entry.amount = tolvar::ParseMoney(positional[at++]);
    auto rate = tolvar::ParseCalcRatePercent(positional[at++]);
    if (!rate) return Fail(context, kExitUsage, std::string(name) + ": Enter a value between 100.0 and 0.0");
    entry.rate = *rate;
    const std::string& months = positional[at++];
    if (months.empty() || months.size() > 5 || months.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(months) < 1 || std::stoi(months) > 65535)
        return Fail(context, kExitUsage, std::string(name) + ": the period is a number of months from 1 to 65535, not '" + months + "'");
    entry.months = static_cast<uint16_t>(std::stoi(months));
    const std::string& frequency = positional[at++];
    if (frequency == "monthly") entry.frequency = tolvar::kCalcMonthly;
    else if (frequency == "annually") entry.frequency = tolvar::kCalcAnnually;
    else return Fail(context, kExitUsage, std::string(name) + ": the frequency is monthly or annually, not '" + frequency + "'");

    context.out << tolvar::MoneyToText(tolvar::CalcResult(mode, entry)) << "\n";
    if (schedule) context.out << tolvar::ScheduleHtml(mode, entry) << "\n";
    return kExitOk;
}

int RunLoan(ToolContext& context, const std::vector<std::string>& args) {
    return RunCalculator(context, args, tolvar::CalcMode::Loan);
}
int RunSavings(ToolContext& context, const std::vector<std::string>& args) {
    return RunCalculator(context, args, tolvar::CalcMode::Savings);
}

SubcommandRegistrar loanRegistrar("loan", kLoanUsage, RunLoan);
SubcommandRegistrar savingsRegistrar("savings", kSavingsUsage, RunSavings);

}  // namespace

}  // namespace tvtool
