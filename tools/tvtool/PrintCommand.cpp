// tvtool print: the pages the program prints, into a PDF. The drawing needs Qt, which tvtool
// does without: it checks the arguments and starts tolvar-render --print, found beside it.

#include <cstdlib>
#include <string>
#include <vector>

#include "Tool.h"

namespace tvtool {


namespace {

constexpr const char* kPrintUsage =
    "  print RETURN -o OUT.pdf [--form FORM[,COPY]] [--set NAME] [--details] [--copies N]\n"
    "        [--state-copies N] [--date-time] [--state XX]... [--save F]\n"
    "                              prints the return (a form copy, a print set) into a PDF as\n"
    "                              the program prints it; --save keeps the print time record\n";

// Checks the arguments, then runs tolvar-render with them in their given order and "--print" put
// first. The exit code is the renderer's, or a usage failure found here.
int RunPrint(ToolContext& context, const std::vector<std::string>& args) {
    auto usage = [&]() { return Fail(context, kExitUsage, std::string("usage:\n") + kPrintUsage); };
    std::vector<std::string> forward;
    std::string returnPath, out, form, set;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Each of these options takes the next argument as its value. One given last with no value
        // is a usage error.
        const bool takesValue = arg == "-o" || arg == "--form" || arg == "--set" || arg == "--copies" ||
                                arg == "--state-copies" || arg == "--state" || arg == "--save";
        if (takesValue) {
            if (i + 1 >= args.size()) return usage();
            const std::string& value = args[++i];
            if (arg == "-o") out = value;
            if (arg == "--form") form = value;
            if (arg == "--set") set = value;
            // A copy count must be digits only and at most 99. "100" and "-1" are refused, while
            // "007" passes as 7.
            if ((arg == "--copies" || arg == "--state-copies") &&
                (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || std::atoi(value.c_str()) > 99))
                return Fail(context, kExitUsage, arg + " takes a number of copies from 0 to 99");
            forward.push_back(arg);
            forward.push_back(value);
        } else if (arg == "--details" || arg == "--date-time") {
            forward.push_back(arg);
        } else if (arg.rfind("-", 0) == 0 || !returnPath.empty()) {
            return usage();
        } else {
            returnPath = arg;
            forward.push_back(arg);
        }
    }
    if (returnPath.empty() || out.empty()) return usage();
    if (!form.empty() && !set.empty()) return Fail(context, kExitUsage, "print either a form or a set, not both");
    // RunRenderer puts the renderer's own path and --program-dir ahead of this list.
    forward.insert(forward.begin(), "--print");
    return RunRenderer(context, forward);
}

SubcommandRegistrar printRegistrar("print", kPrintUsage, RunPrint);

}  // namespace

}  // namespace tvtool
