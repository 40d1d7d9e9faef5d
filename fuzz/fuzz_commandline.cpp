// Feeds arbitrary arguments (one per line) to the program's command line and to tvtool: "calc"
// with its facts and options over the real modules, the program's own arguments, and tvtool's
// top-level options. Nothing may crash; every refusal is a usage or failure exit.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "app/CommandLine.h"

int TvtoolMain(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        std::cout.setstate(std::ios::failbit);
        std::cerr.setstate(std::ios::failbit);
        return true;
    }();
    (void)quiet;
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size && args.size() < 16; ++i) {
        if (data[i] == '\n') {
            args.push_back(current);
            current.clear();
        } else if (data[i] != 0) {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);

    tolvar::CommandLine line = tolvar::ParseCommandLine(args);
    (void)line;

    // tvtool calc, in the program folder, on facts only: no file is read or written.
    static const std::string program = fuzzworld::ProgramFolder().string();
    static const std::string dataDir = (fuzzworld::Scratch() / "data").string();
    std::vector<std::string> tool = {"tvtool", "--program-dir", program, "--data-dir", dataDir, "calc"};
    for (const std::string& arg : args)
        if (arg.rfind("--return", 0) != 0 && arg.rfind("--save", 0) != 0 && arg.rfind("-", 0) != 0) tool.push_back(arg);
    tool.push_back("--print");
    tool.push_back("AGI");
    std::vector<char*> argv;
    for (std::string& arg : tool) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int code = TvtoolMain(static_cast<int>(argv.size()) - 1, argv.data());
    if (code < 0 || code > 2) std::abort();
    return 0;
}
