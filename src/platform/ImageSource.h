#pragma once
// ImageSource seam: the pictures pages show. A bitmap of the program is found by its resource
// name ("IDB_HTMLROUND"), which names a file IDB_HTMLROUND.png in the program folder's
// "bitmaps" folder; any other picture by its file path.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Canvas.h"

namespace tolvar {

class ImageSource {
public:
    virtual ~ImageSource() = default;
    // Null when the program has no bitmap of that name.
    virtual std::shared_ptr<const CanvasImage> LoadResource(const std::string& name) = 0;
    // Null when the file cannot be read as a picture.
    virtual std::shared_ptr<const CanvasImage> LoadFile(const std::string& path) = 0;
};

// The folder the program's bitmaps are installed in.
std::filesystem::path BitmapFolder(const std::filesystem::path& programDir);

// Finds pictures as the program does, but reads only their sizes (from PNG and BMP headers):
// enough to lay a page out without a toolkit. Images it finds draw as their names.
class HeaderImageSource final : public ImageSource {
public:
    explicit HeaderImageSource(std::filesystem::path bitmapFolder) : folder_(std::move(bitmapFolder)) {}
    std::shared_ptr<const CanvasImage> LoadResource(const std::string& name) override;
    std::shared_ptr<const CanvasImage> LoadFile(const std::string& path) override;

    // The width and height a PNG or BMP file's header gives; false when it is neither.
    static bool ReadImageSize(const std::string& path, int& width, int& height);

private:
    std::filesystem::path folder_;
};

// The file of a bitmap resource in a folder ("NAME.png", else "NAME.bmp"); empty when absent
// or when the name could leave the folder.
std::filesystem::path FindBitmapFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace tolvar
