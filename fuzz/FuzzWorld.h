#pragma once
// What the fuzz targets of whole returns share: a folder in memory (tmpfs, so that the
// program's flushes cost nothing), the program folder with the tax modules (the folder of the
// fuzz program itself), and one return document over them with scripted answers.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "file/HistoryRecords.h"
#include "file/ModuleSet.h"
#include "file/TaxDoc.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace fuzzworld {

inline std::filesystem::path ProgramFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// A folder of this process in memory, emptied at exit.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        auto dir = base / ("tolvar-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data");
        static struct Cleanup {
            std::filesystem::path dir;
            ~Cleanup() {
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            }
        } cleanup{dir};
        return dir;
    }();
    return folder;
}

// Written plainly: a fuzz input needs no flush to disk.
inline std::string Put(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = (Scratch() / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

struct World {
    World() {
        std::string reason;
        if (!modules.LoadModules(ProgramFolder(), &reason)) std::abort();
        settings.WriteInt("DATA", "CLOSED", 1);
        settings.WriteInt("DATA", "AUTOBACKUP", 0);
        tolvar::TaxDocOptions options;
        options.paths = tolvar::AppPaths(ProgramFolder(), Scratch() / "data");
        options.history = &history;
        doc = std::make_unique<tolvar::CTaxDoc>(modules, ui, settings, options);
        if (!doc->OnNewDocument()) std::abort();
    }
    tolvar::ModuleSet modules;
    tolvar::MemSettings settings;
    tolvar::ScriptedUi ui;
    tolvar::MemHistoryStore history;
    std::unique_ptr<tolvar::CTaxDoc> doc;
};

}  // namespace fuzzworld
