#pragma once
// A shared library loaded at run time (the tax modules and their print libraries), and the
// symbols it exports. The library is closed when its owner lets it go.

#include <string>

namespace tolvar {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Binds every symbol now and keeps them out of the global namespace, so that two modules
    // built from the same kit never see each other's code. Closes a library held before.
    // False with Error() set when the library cannot be loaded.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& GetPath() const { return path_; }

    // The address of an exported symbol, or null with Error() set.
    void* FindSymbol(const char* name);
    template <typename Fn>
    Fn FindFunction(const char* name) {
        return reinterpret_cast<Fn>(FindSymbol(name));
    }

    // What went wrong in the last Open or FindSymbol.
    const std::string& Error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace tolvar
