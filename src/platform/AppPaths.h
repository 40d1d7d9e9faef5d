#pragma once
// The two folders of the program. The program folder holds what is installed (module libraries
// and data files, help books, bitmaps); the data folder holds what the program writes (the
// untitled working return, Auto-Backup/, EFiles/, SEND/, generated scripts).

#include <filesystem>
#include <string>

namespace tolvar {

class AppPaths {
public:
    AppPaths() = default;
    AppPaths(std::filesystem::path programDir, std::filesystem::path dataDir)
        : programDir_(std::move(programDir)), dataDir_(std::move(dataDir)) {}

    // The folder of the running executable, and the XDG data folder of the program.
    static AppPaths Defaults();
    static std::filesystem::path ExecutableDir();
    static std::filesystem::path DefaultDataDir();
    // The program's folder under the XDG config folder, where the user profile ("Tolvar
    // 2003.conf") and the product profile ("Tolvar03.ini") live.
    static std::filesystem::path ConfigDir();

    const std::filesystem::path& ProgramDir() const { return programDir_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    void SetProgramDir(std::filesystem::path dir) { programDir_ = std::move(dir); }
    void SetDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }

    std::filesystem::path AutoBackupDir() const { return dataDir_ / "Auto-Backup"; }
    std::filesystem::path InProgramDir(const std::string& name) const { return programDir_ / name; }
    std::filesystem::path InDataDir(const std::string& name) const { return dataDir_ / name; }

    // A file the user may override: the data folder's copy first, then the program folder's.
    // Returns an empty path when neither exists.
    std::filesystem::path FindFile(const std::string& name) const;

    // Creates the data folder when missing; false when it cannot be made.
    bool EnsureDataDir() const;

private:
    std::filesystem::path programDir_;
    std::filesystem::path dataDir_;
};

}  // namespace tolvar
