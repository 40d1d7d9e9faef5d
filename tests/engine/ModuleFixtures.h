#pragma once
// A temporary program folder assembled from the test modules (tests/fixtures), so that each
// test can leave out or break exactly one piece. The test modules report to the probe.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureProbe.h"
#include "file/DataFile.h"
#include "support/TestSupport.h"

namespace tolvar::test {

class FixtureProgramDir {
public:
    // The federal module, its print library and both states, each with a data file.
    static constexpr const char* kEverything[] = {"FEDCALC.so", "FEDPRINT.so", "CACALC.so", "NYCALC.so"};

    FixtureProgramDir() { fixture::ResetProbe(); }
    ~FixtureProgramDir() { fixture::ResetProbe(); }

    const std::filesystem::path& Path() const { return dir_.Path(); }

    // Copies a test module library from its build folder ("modules" or "nofactory").
    void AddLibrary(const std::string& file, const std::string& folder = "modules") {
        std::filesystem::copy_file(std::filesystem::path(TOLVAR_FIXTURE_DIR) / folder / file, Path() / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void AddDataFile(const std::string& module) {
        CMemDataFile data;
        const char text[] = "test module data";
        data.WriteRecord("INFO", text, sizeof text);
        WriteBytes((Path() / (module + ".DAT")).string(), data.Serialize());
    }
    void AddEverything() {
        for (const char* file : kEverything) AddLibrary(file);
        for (const char* module : {"FEDERAL", "CA", "NY"}) AddDataFile(module);
    }
    void Remove(const std::string& file) { std::filesystem::remove(Path() / file); }

private:
    TempDir dir_;
};

// Open descriptors of this process: a module data file left open shows here.
inline int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace tolvar::test
