#pragma once
// Helpers every test executable shares: temporary folders, the built program folder, and
// running the command-line tool as a user would.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvar::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::filesystem::path ProgramDir();  // the build's program folder (modules, data files)
std::filesystem::path SourceDir();   // the repository

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs tvtool with the arguments (no shell), feeding stdinText, and collects both outputs.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& stdinText = {});
// Runs any program the same way.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& stdinText = {});

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);

}  // namespace tolvar::test
