#pragma once
// tvtool: the command-line companion of the program. Each subsystem registers one subcommand
// group ("data", "calc", ...) with a SubcommandRegistrar in its own source file.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/Settings.h"

namespace tvtool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a missing key, a damaged file, a fact that does not resolve
constexpr int kExitUsage = 2;

struct ToolContext {
    tolvar::AppPaths paths;  // --program-dir and --data-dir, defaulting as the program does
    std::ostream& out;
    std::ostream& err;
};

using SubcommandFn = int (*)(ToolContext& context, const std::vector<std::string>& args);

struct SubcommandRegistrar {
    SubcommandRegistrar(const char* name, const char* usage, SubcommandFn run);
};

// The settings of this run: empty (the user's profile is never read or changed), with what
// "--set SECTION/KEY=VALUE" put in. Commands that read settings start from these.
tolvar::MemSettings& ToolSettings();
// TEXT on one output line: carriage returns and line feeds written as "\\r" and "\\n".
std::string EscapeLineBreaks(const std::string& text);

// Takes "SECTION/KEY=VALUE" into ToolSettings; false when it is not of that form.
bool ApplySetOption(const std::string& text);

// Runs tolvar-render (beside tvtool) with these arguments after its --program-dir, on Qt's
// offscreen platform unless another is chosen: the exit code to give.
int RunRenderer(ToolContext& context, const std::vector<std::string>& rendererArgs);

// Writes "tvtool: <message>" on the error stream and returns the exit code given.
int Fail(ToolContext& context, int code, const std::string& message);

}  // namespace tvtool
