// Feeds arbitrary bytes to both data file readers and the strict checker.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "file/DataFile.h"
#include "file/DataFileCheck.h"
#include "platform/PosixFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/tolvar-fuzz-datafile-" + std::to_string(::getpid()) + ".dat";
    if (!tolvar::AtomicReplaceFile(path, data, size)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    tolvar::CheckDataFileBytes(bytes);
    {
        tolvar::CDataFile file;
        if (file.Open(path) == 1) {
            for (const auto& record : file.Records()) {
                std::vector<uint8_t> out;
                file.ReadRecordBytes(record.key, out);
            }
        }
        file.Close(true);
    }
    {
        tolvar::CMemDataFile file;
        if (file.Open(path) == 1) {
            file.WriteRecord("FUZZ", data, static_cast<uint32_t>(size < 64 ? size : 64));
            file.DeleteRecord("FUZZ");
        }
        file.Close(true);
    }
    ::unlink(path.c_str());
    return 0;
}
