// Feeds arbitrary bytes as a help book: its title, its topic index and a page, looked up the
// way the help viewer does. The bytes are the "TOPICS" record when they do not read as a data
// file, so the index itself is reached at once.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file/DataFile.h"
#include "help/HelpBook.h"

namespace {

std::string BookFrom(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("tolvar-fuzz-helpbook", MFD_CLOEXEC);
    std::vector<uint8_t> bytes(data, data + size);
    tolvar::CMemDataFile probe;
    if (probe.OpenBytes(bytes) != 1) {
        tolvar::CMemDataFile book;
        book.WriteRecord("TITLE", data, static_cast<uint32_t>(std::min<size_t>(size, 40)));
        book.WriteRecord("TOPICS", data, static_cast<uint32_t>(size));
        book.WriteRecord("FILE_DEFAULT", "<p>x", 4);
        bytes = book.Serialize();
    }
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        return {};
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = BookFrom(data, size);
    if (path.empty()) return 0;
    tolvar::CHelpBook book;
    if (!book.Open(path)) return 0;
    book.Title();
    std::string html;
    for (const char* topic : {"", "default", "Wages", "a", "TOPIC"}) {
        if (auto page = book.FindTopic(topic)) book.ReadPage(*page, html);
    }
    const std::string head(reinterpret_cast<const char*>(data), std::min<size_t>(size, 24));
    if (auto page = book.FindTopic(head)) book.ReadPage(*page, html);
    book.ReadPage(head, html);
    return 0;
}
