#pragma once
// The pictures of a page, found by their upper-cased SRC and kept for the next page: a file
// when the name has an extension, else the program's bitmap of that name, else the bitmap named
// by the word before the extension ("pics\IDB_HELP.bmp" finds IDB_HELP). A name that found
// nothing is remembered as missing too.

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/ImageSource.h"

namespace tolvar {

class CHTMLImageCache {
public:
    // Changing the source forgets what the old one found.
    void SetSource(ImageSource* source);
    ImageSource* Source() const { return source_; }
    // Relative file names are looked up here (the folder of the page's file).
    void SetBaseFolder(std::string folder) { baseFolder_ = std::move(folder); }
    const std::string& BaseFolder() const { return baseFolder_; }

    // key: the SRC trimmed and upper-cased; src: as written. Null when nothing was found.
    std::shared_ptr<const CanvasImage> Find(const std::string& key, const std::string& src);
    void Clear() { cache_.clear(); }

    // "IDB_HELP" of "pics\IDB_HELP.BMP": the letters, digits, spaces and underscores right
    // before the extension; empty when the name has no extension.
    static std::string ResourceNameBeforeExtension(const std::string& name);
    static bool HasExtension(const std::string& name);

private:
    ImageSource* source_ = nullptr;
    std::string baseFolder_;
    std::unordered_map<std::string, std::shared_ptr<const CanvasImage>> cache_;
};

}  // namespace tolvar
