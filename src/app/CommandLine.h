#pragma once
// The program's command line: one optional return file to open, and the folders.
//
//   tolvar [--data-dir DIR] [--program-dir DIR] [RETURN.ta3]
//
// "--screenshot FILE" is for the team: the program saves a picture of its main window once it
// has started, and quits. "--first-frame" times the start: the program prints the monotonic clock
// in nanoseconds ("first-frame NS") once its first frame is drawn, and quits.

#include <string>
#include <vector>

namespace tolvar {

struct CommandLine {
    std::string returnPath;     // empty: reopen the last return
    std::string dataDir;        // empty: the XDG data folder
    std::string programDir;     // empty: the executable's folder
    std::string screenshotPath;
    bool firstFrame = false;
    bool help = false;
    std::string error;          // what was wrong with the arguments; empty when they were fine
};

// args are the arguments after the program name, toolkit options already taken out.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string CommandLineUsage();

// Whether a window system can be reached: a display named in the environment, or a platform
// plugin chosen for the toolkit (offscreen, ...).
bool DisplayAvailable(const char* display, const char* waylandDisplay, const char* qpaPlatform);

}  // namespace tolvar
