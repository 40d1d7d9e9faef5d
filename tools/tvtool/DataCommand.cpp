// tvtool data: look into and edit keyed data files (returns, module data files, help books).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <unistd.h>

#include "Tool.h"
#include "file/DataFile.h"
#include "file/DataFileCheck.h"
#include "platform/PosixFile.h"

namespace tvtool {

namespace {

constexpr const char* kUsage =
    "  data list FILE              version, header note, and every key with its size\n"
    "  data get FILE KEY           a record's raw bytes to standard output\n"
    "  data put FILE KEY [SOURCE|-]  store a record from a file or standard input\n"
    "  data rm FILE KEY            delete a record\n"
    "  data note FILE [TEXT]       show or set the header note\n"
    "  data check FILE             check structure and checksum\n";

// What the open found, and where.
std::string OpenProblem(int code, const tolvar::CDataFile& file) {
    // The problem text is read once and reused by every branch; only the cannot-open message drops
    // its colon when that text is empty.
    const std::string why = file.GetProblem().Text();
    switch (code) {
        case tolvar::CDataFile::kCannotOpen: return "cannot open the file" + (why.empty() ? "" : ": " + why);
        case tolvar::CDataFile::kBadHeader: return "not a data file (header not recognised): " + why;
        case tolvar::CDataFile::kBadBody: return "damaged data file: " + why;
        default: return "cannot read the file";
    }
}

// An empty SOURCE or "-" reads standard input to its end, and anything else goes to ReadWholeFile.
// Reaching end of input sets eof and fail but not bad, so only badbit counts as a read error here.
bool ReadSource(const std::string& source, std::vector<uint8_t>& bytes) {
    if (source.empty() || source == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    return tolvar::ReadWholeFile(source, bytes);
}

// Flushing std::cout first makes anything still buffered in it come out before these bytes,
// because ::write bypasses the stream. The loop resumes after short writes, and any return of zero
// or less ends with kExitFailed.
int WriteStdout(const std::vector<uint8_t>& bytes) {
    std::cout.flush();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return kExitFailed;
        done += static_cast<size_t>(n);
    }
    return kExitOk;
}

// Opens FILE for editing; a missing file starts empty when mayCreate is set.
int OpenForEdit(ToolContext& context, const std::string& path, tolvar::CMemDataFile& file, bool mayCreate) {
    // The error_code overload keeps exists from throwing; on an error it returns false, so the
    // path is handled as missing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        if (!mayCreate) return Fail(context, kExitFailed, path + ": cannot open the file");
        // A missing file with mayCreate set leaves the CMemDataFile as constructed, so the later
        // save creates it.
        return kExitOk;
    }
    int code = file.Open(path);
    // Open reports success as 1, and any other code is mapped to a message by OpenProblem.
    if (code != 1) {
        file.Close(true);
        return Fail(context, kExitFailed, path + ": " + OpenProblem(code, file));
    }
    // The note is taken while the file is open and set again after Close(false), so the in-memory
    // copy still carries it into SaveEdited.
    std::string note = file.GetHeaderNote();
    file.Close(false);
    file.SetHeaderNote(note);
    return kExitOk;
}

int SaveEdited(ToolContext& context, const std::string& path, tolvar::CMemDataFile& file) {
    if (file.Save(path) != 1)
        return Fail(context, kExitFailed, path + ": cannot write the file: " + file.GetProblem().Text());
    return kExitOk;
}

int RunData(ToolContext& context, const std::vector<std::string>& args) {
    if (args.empty()) return Fail(context, kExitUsage, std::string("usage:\n") + kUsage);
    const std::string& verb = args[0];
    // need counts only the arguments after the verb. For example, "get F K" gives args.size() 3,
    // so need(2, 2) holds and "get F" fails it.
    auto need = [&](size_t least, size_t most) { return args.size() >= least + 1 && args.size() <= most + 1; };

    if (verb == "list" && need(1, 1)) {
        tolvar::CDataFile file;
        int code = file.Open(args[1]);
        if (code != 1) return Fail(context, kExitFailed, args[1] + ": " + OpenProblem(code, file));
        context.out << "version: " << file.GetVersion() << "\n";
        context.out << "note: " << file.GetHeaderNote() << "\n";
        context.out << "records: " << file.GetRecordCount() << "\n";
        // Each record is printed as its key, a tab and its size.
        for (const auto& record : file.Records()) context.out << record.key << "\t" << record.size << "\n";
        return kExitOk;
    }
    if (verb == "get" && need(2, 2)) {
        tolvar::CDataFile file;
        int code = file.Open(args[1]);
        if (code != 1) return Fail(context, kExitFailed, args[1] + ": " + OpenProblem(code, file));
        std::vector<uint8_t> bytes;
        // Checking HasRecord first keeps a missing key apart from a record whose bytes are cut
        // short.
        if (!file.HasRecord(args[2])) return Fail(context, kExitFailed, args[1] + ": no record '" + args[2] + "'");
        if (!file.ReadRecordBytes(args[2], bytes))
            return Fail(context, kExitFailed, args[1] + ": record '" + args[2] + "' is cut short");
        return WriteStdout(bytes);
    }
    if (verb == "put" && need(2, 3)) {
        std::vector<uint8_t> bytes;
        // Without a SOURCE argument the record comes from standard input.
        if (!ReadSource(args.size() > 3 ? args[3] : "-", bytes))
            return Fail(context, kExitFailed, "cannot read " + (args.size() > 3 ? args[3] : std::string("standard input")));
        // The limit keeps the size within uint32_t, so the cast in WriteRecord below cannot wrap.
        if (bytes.size() > 0xFFFFFFF0u) return Fail(context, kExitFailed, "record too large");
        // The key is checked only after the input has been read, so standard input is already
        // consumed when a bad key is rejected.
        if (args[2].empty() || args[2].size() > tolvar::CDataFile::kMaxKeyLength)
            return Fail(context, kExitUsage, "a key has 1 to 255 characters");
        tolvar::CMemDataFile file;
        if (int code = OpenForEdit(context, args[1], file, true); code != kExitOk) return code;
        file.WriteRecord(args[2], bytes.data(), static_cast<uint32_t>(bytes.size()));
        return SaveEdited(context, args[1], file);
    }
    if (verb == "rm" && need(2, 2)) {
        tolvar::CMemDataFile file;
        if (int code = OpenForEdit(context, args[1], file, false); code != kExitOk) return code;
        if (file.DeleteRecord(args[2]) != 1) return Fail(context, kExitFailed, args[1] + ": no record '" + args[2] + "'");
        return SaveEdited(context, args[1], file);
    }
    if (verb == "note" && need(1, 2)) {
        tolvar::CMemDataFile file;
        // Creation is allowed only when TEXT is given, so showing the note of a missing file
        // fails.
        if (int code = OpenForEdit(context, args[1], file, args.size() > 2); code != kExitOk) return code;
        if (args.size() == 2) {
            context.out << file.GetHeaderNote() << "\n";
            return kExitOk;
        }
        file.SetHeaderNote(args[2]);
        return SaveEdited(context, args[1], file);
    }
    if (verb == "check" && need(1, 1)) {
        std::vector<uint8_t> bytes;
        // The raw bytes go straight to CheckDataFileBytes instead of through CDataFile::Open, and
        // only a failed read is reported as "cannot open".
        if (!tolvar::ReadWholeFile(args[1], bytes)) return Fail(context, kExitFailed, args[1] + ": cannot open the file");
        tolvar::DataFileCheckResult result = tolvar::CheckDataFileBytes(bytes);
        if (!result.ok) return Fail(context, kExitFailed, args[1] + ": " + result.problem);
        char line[128];
        // %08X pads the checksum to eight hex digits, so 0x1A2B prints as 00001A2B. snprintf cuts
        // the line to 127 characters.
        std::snprintf(line, sizeof line, "ok: version %u, %u records, checksum %08X\n", result.version,
                      result.recordCount, result.storedChecksum);
        context.out << line;
        return kExitOk;
    }
    // An unknown verb, or a known one with the wrong argument count, ends here with the usage
    // text.
    return Fail(context, kExitUsage, std::string("usage:\n") + kUsage);
}

// This namespace-scope object registers the "data" subcommand with its usage text and handler
// during static initialisation.
SubcommandRegistrar registrar("data", kUsage, RunData);

}  // namespace

}  // namespace tvtool
