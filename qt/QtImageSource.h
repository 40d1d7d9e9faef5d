#pragma once
// The ImageSource seam for Qt: the program's IDB_ bitmaps from the pictures built into the
// program (Bitmaps.h), any other picture from its file. Pictures found are shared by every page.

#include <map>
#include <memory>

#include "platform/ImageSource.h"

class QtImageSource final : public tolvar::ImageSource {
public:
    std::shared_ptr<const tolvar::CanvasImage> LoadResource(const std::string& name) override;
    std::shared_ptr<const tolvar::CanvasImage> LoadFile(const std::string& path) override;

private:
    std::map<std::string, std::shared_ptr<const tolvar::CanvasImage>> resources_;
};
