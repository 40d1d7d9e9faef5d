// tvtool render and layout: a page drawn into a PNG by the program's renderer, and the page's
// layout on the fixed-metrics canvas as text.
//
// The drawing needs Qt, which tvtool does without: render starts tolvar-render, found beside
// tvtool, with posix_spawn, and on Qt's offscreen platform so that no display is needed.

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Tool.h"
#include "html/HTMLLayoutDump.h"
#include "html/HTMLWnd.h"
#include "platform/ImageSource.h"
#include "platform/RecordingCanvas.h"

// The process environment, copied into the renderer's environment in RunRenderer.
extern char** environ;

namespace tvtool {

namespace {

constexpr const char* kRenderUsage =
    "  render [--width N] SOURCE OUT.png\n"
    "                              draws a page (an HTML file, string:HTML, BOOK/PAGE or\n"
    "                              topic:BOOK/TOPIC) into a PNG N pixels wide (640); an OUT\n"
    "                              ending in .pdf gets the page printed on letter paper\n";
constexpr const char* kLayoutUsage =
    "  layout [--width N] SOURCE   the page's layout on the fixed-metrics canvas\n";

// SOURCE and the width; false on a usage error.
bool ReadArgs(const std::vector<std::string>& args, size_t sources, int& width, std::vector<std::string>& rest) {
    width = 640;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Both "--width N" and "--width=N" are read. A "--width" with nothing after it falls to
        // the "--" branch and fails. A non-numeric value gives 0, which the range check refuses.
        if (arg == "--width" && i + 1 < args.size()) width = std::atoi(args[++i].c_str());
        else if (arg.rfind("--width=", 0) == 0) width = std::atoi(arg.c_str() + 8);
        else if (arg.rfind("--", 0) == 0) return false;
        else rest.push_back(arg);
    }
    // Exactly `sources` bare arguments are needed, with a width from 1 to 8000. For example,
    // "--width=abc" gives 0 and so false.
    return rest.size() == sources && width > 0 && width <= 8000;
}

int RunRender(ToolContext& context, const std::vector<std::string>& args) {
    int width = 0;
    std::vector<std::string> rest;
    if (!ReadArgs(args, 2, width, rest)) return Fail(context, kExitUsage, std::string("usage:\n") + kRenderUsage);
    // The width is always passed on explicitly, so the renderer gets the 640 default from here
    // when none is given.
    return RunRenderer(context, {"--width", std::to_string(width), rest[0], rest[1]});
}

}  // namespace

int RunRenderer(ToolContext& context, const std::vector<std::string>& rendererArgs) {
    std::filesystem::path renderer = tolvar::AppPaths::ExecutableDir() / "tolvar-render";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(renderer, ec))
        return Fail(context, kExitFailed, "the renderer " + renderer.string() + " was not built (it needs Qt)");

    // The renderer's argv is its own path, then --program-dir with this run's program folder, then
    // the caller's arguments.
    std::vector<std::string> argv{renderer.string(), "--program-dir", context.paths.ProgramDir().string()};
    argv.insert(argv.end(), rendererArgs.begin(), rendererArgs.end());
    std::vector<char*> cargv;
    // cargv points into the strings of argv, so argv must not change until posix_spawn returns.
    // The list ends with a null pointer as exec requires.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    // The environment as it is, with the offscreen platform unless one was chosen.
    std::vector<std::string> env;
    bool platformSet = false;
    for (char** e = environ; e && *e; ++e) {
        env.emplace_back(*e);
        // 16 is the length of "QT_QPA_PLATFORM=", so this matches that variable whatever its
        // value.
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) == 0) platformSet = true;
    }
    if (!platformSet) env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number itself rather than setting errno, hence strerror(rc).
    int rc = posix_spawn(&pid, cargv[0], nullptr, nullptr, cargv.data(), cenv.data());
    if (rc != 0) return Fail(context, kExitFailed, "cannot start " + renderer.string() + ": " + std::strerror(rc));
    int status = 0;
    // waitpid is retried when a signal interrupts it. Any other failure means the child's status
    // cannot be had.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Fail(context, kExitFailed, "lost the renderer");
    }
    // A non-zero renderer exit becomes kExitFailed with no message here. Only a renderer that did
    // not exit normally, such as one killed by a signal, gets a message.
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? kExitOk : kExitFailed;
    return Fail(context, kExitFailed, "the renderer stopped abnormally");
}

namespace {

// Lays out the page in this process, without the renderer, measuring text on a RecordingCanvas. It
// then writes the layout dump for the page's document and extent to standard output.
int RunLayout(ToolContext& context, const std::vector<std::string>& args) {
    int width = 0;
    std::vector<std::string> rest;
    if (!ReadArgs(args, 1, width, rest)) return Fail(context, kExitUsage, std::string("usage:\n") + kLayoutUsage);
    tolvar::RecordingCanvas canvas;
    tolvar::HeaderImageSource images(tolvar::BitmapFolder(context.paths.ProgramDir()));
    tolvar::CHTMLWnd page;
    page.SetImageSource(&images);
    // The width comes from the arguments; 100 is only the starting height of the client area.
    page.SetClientSize(width, 100);
    page.SetMeasureCanvas(&canvas);
    std::string error;
    if (!tolvar::ShowPageSource(page, rest[0], context.paths.ProgramDir(), error))
        return Fail(context, kExitFailed, error);
    context.out << tolvar::DumpHTMLLayout(page.Document(), page.Extent());
    return kExitOk;
}

SubcommandRegistrar renderRegistrar("render", kRenderUsage, RunRender);
SubcommandRegistrar layoutRegistrar("layout", kLayoutUsage, RunLayout);

}  // namespace

}  // namespace tvtool
