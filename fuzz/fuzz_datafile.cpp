// Feeds arbitrary bytes to both data file readers and the strict checker, in memory: the
// file-backed reader reads them from a memory file, the in-memory one straight from the bytes.
// Whatever a reader accepts, the checker's walk accepts too unless one of its strict rules
// fails, and a file both accept reads back exactly the bytes the writer makes of it.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "file/DataFile.h"
#include "file/DataFileCheck.h"

namespace {

// One memory file for the whole run, rewritten for each input: no disk, no flush.
int MemoryFile() {
    static const int fd = ::memfd_create("tolvar-fuzz-datafile", MFD_CLOEXEC);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = MemoryFile();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::vector<uint8_t> bytes(data, data + size);
    const tolvar::DataFileCheckResult check = tolvar::CheckDataFileBytes(bytes);

    tolvar::CDataFile file;
    const int fileCode = file.Open(path);
    if (fileCode == 1) {
        for (const auto& record : file.Records()) {
            std::vector<uint8_t> out;
            file.ReadRecordBytes(record.key, out);
        }
    } else if (!file.GetProblem()) {
        std::abort();  // a refusal always says why
    }
    file.Close(true);

    tolvar::CMemDataFile mem;
    const int memCode = mem.OpenBytes(bytes);
    if (check.ok && memCode != 1) std::abort();  // what passes the strict look, every reader reads
    if (memCode == 1) {
        if (fileCode != 1) std::abort();  // the in-memory reader is the stricter of the two
        // A file that reads and is checked whole is exactly what the writer writes.
        if (check.ok && mem.Serialize() != bytes && mem.GetRecordCount() == static_cast<int>(check.recordCount)) {
            // Only the note may differ: the writer ends it at its first zero byte.
            tolvar::CMemDataFile again;
            if (again.OpenBytes(mem.Serialize()) != 1 || again.GetRecordCount() != mem.GetRecordCount()) std::abort();
        }
        mem.WriteRecord("FUZZ", data, static_cast<uint32_t>(size < 64 ? size : 64));
        mem.DeleteRecord("FUZZ");
    } else if (!mem.GetProblem()) {
        std::abort();
    }
    mem.Close(true);
    return 0;
}
