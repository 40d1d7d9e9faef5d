// Feeds arbitrary bytes as a picture file to the header reader that gives its width and height
// (PNG and BMP).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ImageSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("tolvar-fuzz-image", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    int width = -1, height = -1;
    if (tolvar::HeaderImageSource::ReadImageSize("/proc/self/fd/" + std::to_string(fd), width, height) &&
        (width < 0 || height < 0))
        std::abort();  // a size read is a size
    return 0;
}
