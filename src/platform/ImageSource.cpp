#include "platform/ImageSource.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace tolvar {

namespace fs = std::filesystem;

fs::path BitmapFolder(const fs::path& programDir) { return programDir / "bitmaps"; }

fs::path FindBitmapFile(const fs::path& folder, const std::string& name) {
    // Resource names are plain words; anything that could climb out of the folder is no name.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return {};
    std::error_code ec;
    for (const char* ext : {".png", ".bmp", ".PNG", ".BMP"}) {
        fs::path candidate = folder / (name + ext);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

bool HeaderImageSource::ReadImageSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[26] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    auto be32 = [&](int at) {
        return static_cast<uint32_t>(h[at]) << 24 | static_cast<uint32_t>(h[at + 1]) << 16 |
               static_cast<uint32_t>(h[at + 2]) << 8 | h[at + 3];
    };
    auto le32 = [&](int at) {
        return static_cast<uint32_t>(h[at]) | static_cast<uint32_t>(h[at + 1]) << 8 |
               static_cast<uint32_t>(h[at + 2]) << 16 | static_cast<uint32_t>(h[at + 3]) << 24;
    };
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint32_t w = 0;
    uint32_t hgt = 0;
    if (std::equal(kPng, kPng + 8, h)) {
        w = be32(16);
        hgt = be32(20);
    } else if (h[0] == 'B' && h[1] == 'M') {
        w = le32(18);
        int32_t signedHeight = static_cast<int32_t>(le32(22));
        hgt = static_cast<uint32_t>(signedHeight < 0 ? -static_cast<int64_t>(signedHeight) : signedHeight);
    } else {
        return false;
    }
    if (w == 0 || hgt == 0 || w > 30000 || hgt > 30000) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(hgt);
    return true;
}

std::shared_ptr<const CanvasImage> HeaderImageSource::LoadResource(const std::string& name) {
    fs::path file = FindBitmapFile(folder_, name);
    int w = 0;
    int h = 0;
    if (file.empty() || !ReadImageSize(file.string(), w, h)) return nullptr;
    return std::make_shared<CanvasImage>(name, w, h);
}

std::shared_ptr<const CanvasImage> HeaderImageSource::LoadFile(const std::string& path) {
    int w = 0;
    int h = 0;
    if (!ReadImageSize(path, w, h)) return nullptr;
    return std::make_shared<CanvasImage>(fs::path(path).filename().string(), w, h);
}

}  // namespace tolvar
