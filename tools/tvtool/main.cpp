/*
 * Gathers the subcommands that registrar objects in other files add to one name-keyed map, strips
 * the global options (--set, --program-dir, --data-dir) from anywhere on the command line, and
 * hands the remaining arguments to the command named first. The map and the run's settings are
 * function-local statics, so registrars and commands share them no matter which file is
 * initialized first. Fail is the common way to report an error and pick the exit code.
 */
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Tool.h"

namespace tvtool {

namespace {
struct Subcommand {
    const char* usage;
    SubcommandFn run;
};

// A function-local static is built on first use, so a registrar constructed during static
// initialization in another file never finds the map unbuilt.
std::map<std::string, Subcommand>& Registry() {
    static std::map<std::string, Subcommand> registry;
    return registry;
}

void PrintUsage(std::ostream& out) {
    out << "usage: tvtool [--program-dir DIR] [--data-dir DIR] [--set SECTION/KEY=VALUE]... COMMAND ...\n\n"
           "--set gives a setting for this run (any number of times, anywhere on the line).\n\ncommands:\n";
    // The map keeps names sorted, so commands print alphabetically; each usage text carries its
    // own line breaks.
    for (const auto& [name, command] : Registry()) out << command.usage;
}
}  // namespace

SubcommandRegistrar::SubcommandRegistrar(const char* name, const char* usage, SubcommandFn run) {
    // Registering a name a second time replaces the earlier entry.
    Registry()[name] = Subcommand{usage, run};
}

tolvar::MemSettings& ToolSettings() {
    static tolvar::MemSettings settings;
    return settings;
}

std::string EscapeLineBreaks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

bool ApplySetOption(const std::string& text) {
    const size_t slash = text.find('/');
    const size_t equals = text.find('=');
    // Both the section and the key must be non-empty: "A/=x" has slash 1 and equals 2, and 2 < 3
    // rejects it, while "A/B=x" passes.
    if (slash == std::string::npos || equals == std::string::npos || slash == 0 || equals < slash + 2) return false;
    // The value is everything after the first '=', so it may be empty or contain further '='.
    ToolSettings().WriteString(text.substr(0, slash), text.substr(slash + 1, equals - slash - 1), text.substr(equals + 1));
    return true;
}

int Fail(ToolContext& context, int code, const std::string& message) {
    context.err << "tvtool: " << message << "\n";
    return code;
}

}  // namespace tvtool

int main(int argc, char** argv) {
    using namespace tvtool;
    ToolContext context{tolvar::AppPaths::Defaults(), std::cout, std::cerr};
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool consumed = false;
        // "--set SECTION/KEY=VALUE" anywhere on the line: a setting for this run.
        if (arg == "--set" || arg.rfind("--set=", 0) == 0) {
            std::string value;
            if (arg == "--set") {
                if (i + 1 >= argc) return Fail(context, kExitUsage, "--set needs SECTION/KEY=VALUE");
                value = argv[++i];
            } else {
                value = arg.substr(6);
            }
            if (!ApplySetOption(value)) return Fail(context, kExitUsage, "--set needs SECTION/KEY=VALUE, not " + value);
            continue;
        }
        for (const char* option : {"--program-dir", "--data-dir"}) {
            size_t length = std::strlen(option);
            // Only a prefix is compared here; a word like "--program-dirx" reaches the else below
            // and is passed on to the command.
            if (arg.compare(0, length, option) != 0) continue;
            std::string value;
            if (arg.size() == length) {
                if (i + 1 >= argc) return Fail(context, kExitUsage, std::string(option) + " needs a folder");
                value = argv[++i];
            } else if (arg[length] == '=') {
                value = arg.substr(length + 1);
            } else {
                continue;
            }
            // The third character tells the two options apart: 'p' in --program-dir, 'd' in
            // --data-dir.
            if (option[2] == 'p') context.paths.SetProgramDir(value);
            else context.paths.SetDataDir(value);
            consumed = true;
            break;
        }
        if (!consumed) args.push_back(arg);
    }
    // An empty line prints usage to stderr as a usage error, while an explicit request for help
    // prints it to stdout and succeeds.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
        PrintUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    auto& registry = Registry();
    auto it = registry.find(args[0]);
    if (it == registry.end()) {
        std::cerr << "tvtool: unknown command '" << args[0] << "'\n";
        PrintUsage(std::cerr);
        return kExitUsage;
    }
    args.erase(args.begin());
    try {
        // An exception thrown by a command becomes an ordinary failure exit with its message.
        return it->second.run(context, args);
    } catch (const std::exception& e) {
        return Fail(context, kExitFailed, e.what());
    }
}
