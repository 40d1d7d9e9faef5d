// Reading, writing and damage handling of keyed data files, held against the independent
// writer in DataFileTesting.h.

#include <functional>
#include <memory>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "file/DataFile.h"
#include "file/DataFileCheck.h"
#include "file/DataFileTesting.h"
#include "support/TestSupport.h"

namespace {

using namespace tolvar;
using namespace tolvar::test;

// Both readers must agree on everything a file holds; each test runs them side by side.
struct Reader {
    // Shown in SCOPED_TRACE, so a failure names the reader it came from.
    const char* name;
    // Builds a fresh reader for each use; CMemDataFile is handed back through a CDataFile pointer,
    // so both readers go through the same calls.
    std::function<std::unique_ptr<CDataFile>()> make;
};

// Every read and damage test loops over both entries, so an expectation written once must hold for
// each reader.
const Reader kReaders[] = {
    {"CDataFile", [] { return std::make_unique<CDataFile>(); }},
    {"CMemDataFile", [] { return std::unique_ptr<CDataFile>(std::make_unique<CMemDataFile>()); }},
};

// Fills size bytes with seed + 7·i, wrapping modulo 256, so records of different lengths and seeds
// differ byte for byte: Pattern(3, 1) gives 1, 8, 15, and at i = 37 with seed 1 the value 260
// wraps to 4.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// One file built by BuildRawFile, with the keys both readers should report for it, position by
// position.
struct ReadCase {
    const char* name;
    RawFile file;
    std::vector<std::string> upperKeys;  // what the readers must report, in file order
};

// Each case is written by the independent writer and read back by both classes, then by tvtool's
// list and get commands, so all three are held to the same bytes.
TEST(DataFileRead, IndependentlyWrittenFilesReadByBothClassesAndTvtool) {
    // The first record holds an embedded NUL, since the string_view keeps all four bytes. The
    // code-page case expects bytes above 0x7F to be upper-cased too: 0xE9 is reported as 0xC9 and
    // 0xFF as 0x9F. The two cases with no records cover an empty key list and index for both
    // versions.
    const ReadCase cases[] = {
        {"version 10, lower-case keys",
         {10, "", {{"income", Bytes(std::string_view("W2\0x", 4))}, {"Sched-a", Pattern(300, 1)}}},
         {"INCOME", "SCHED-A"}},
        {"version 20, note, empty record, code-page key",
         {20,
          "Return of J. Smith",
          {{"f1040", Bytes("abc")}, {"empty", {}}, {"r\xE9sum\xE9 \xFF", Bytes("x")}}},
         {"F1040", "EMPTY", "R\xC9SUM\xC9 \x9F"}},
        {"version 20, no records", {20, "", {}}, {}},
        {"version 10, no records", {10, "", {}}, {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is overwritten for each case, so a reader never sees bytes left from an
        // earlier case.
        const std::string path = dir.File("case.ta3");
        WriteBytes(path, BuildRawFile(c.file));
        const auto& records = c.file.records;

        for (const auto& reader : kReaders) {
            SCOPED_TRACE(reader.name);
            auto file = reader.make();
            // Asserted rather than expected, because after a failed open the remaining calls on
            // this reader would only add noise.
            ASSERT_EQ(file->Open(path), CDataFile::kOpened);
            EXPECT_EQ(file->GetVersion(), c.file.version);
            EXPECT_EQ(file->GetHeaderNote(), c.file.note);
            // Asserted so that the loop below cannot index past upperKeys or records when the
            // count is wrong.
            ASSERT_EQ(file->GetRecordCount(), static_cast<int>(records.size()));
            std::string key;
            for (size_t i = 0; i < records.size(); ++i) {
                // GetKey returns 1 and fills key for an index in range; the two checks after the
                // loop show it returns 0 both for one past the end and for -1.
                ASSERT_EQ(file->GetKey(static_cast<int>(i), key), 1);
                EXPECT_EQ(key, c.upperKeys[i]);
                // Looked up by the key as written (lower case) and as reported (upper case).
                for (const std::string& lookup : {records[i].key, c.upperKeys[i]}) {
                    EXPECT_TRUE(file->HasRecord(lookup)) << lookup;
                    EXPECT_EQ(file->GetRecordSize(lookup), records[i].bytes.size());
                    // The buffer is one byte longer than the record and filled with 0xAA.
                    // ReadRecord takes no length, so the sentinel at the end shows whether it
                    // wrote beyond the record's size.
                    std::vector<uint8_t> buffer(records[i].bytes.size() + 1, 0xAA);
                    EXPECT_EQ(file->ReadRecord(lookup, buffer.data()), 1);
                    EXPECT_EQ(buffer.back(), 0xAA) << "wrote past the record";
                    // The sentinel is dropped before comparing, so the comparison covers exactly
                    // the record's bytes.
                    buffer.pop_back();
                    EXPECT_EQ(buffer, records[i].bytes);
                }
            }
            EXPECT_EQ(file->GetKey(static_cast<int>(records.size()), key), 0);
            EXPECT_EQ(file->GetKey(-1, key), 0);
            file->Close(true);
        }

        // tvtool's listing has version, note and count lines, then one key-tab-size line per
        // record in file order; the first case gives "version: 10\nnote: \nrecords:
        // 2\nINCOME\t4\nSCHED-A\t300\n".
        std::string listing = "version: " + std::to_string(c.file.version) + "\nnote: " + c.file.note +
                              "\nrecords: " + std::to_string(records.size()) + "\n";
        for (size_t i = 0; i < records.size(); ++i)
            listing += c.upperKeys[i] + "\t" + std::to_string(records[i].bytes.size()) + "\n";
        ToolRun list = RunTool({"data", "list", path});
        EXPECT_EQ(list.exitCode, 0) << list.err;
        EXPECT_EQ(list.out, listing);
        for (const auto& record : records) {
            // Each record is fetched by its key as written, lower case included, and standard
            // output must be the raw record, embedded NUL and all.
            ToolRun get = RunTool({"data", "get", path, record.key});
            EXPECT_EQ(get.exitCode, 0) << get.err;
            EXPECT_EQ(Bytes(get.out), record.bytes) << record.key;
        }
    }
}

// "dup" and "DUP" normalise to the same key, yet the count stays 3, so duplicates are kept. Any
// spelling of the key finds the first copy: five bytes of "first" rather than "second!".
TEST(DataFileRead, FirstOfDuplicateKeysWinsAndMissingKeyLeavesBufferAlone) {
    TempDir dir;
    const std::string path = dir.File("dup.ta3");
    WriteBytes(path, BuildRawFile({20, "", {{"dup", Bytes("first")}, {"other", Bytes("o")}, {"DUP", Bytes("second!")}}}));
    for (const auto& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        auto file = reader.make();
        ASSERT_EQ(file->Open(path), CDataFile::kOpened);
        EXPECT_EQ(file->GetRecordCount(), 3);
        EXPECT_EQ(file->GetRecordSize("Dup"), 5u);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(file->ReadRecordBytes("dup", bytes));
        EXPECT_EQ(bytes, Bytes("first"));

        // A miss returns 0 and must leave all eight 0xAA bytes in place; HasRecord and
        // GetRecordSize report false and 0 for the same key.
        std::vector<uint8_t> buffer(8, 0xAA);
        EXPECT_EQ(file->ReadRecord("missing", buffer.data()), 0);
        EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xAA));
        EXPECT_FALSE(file->HasRecord("missing"));
        EXPECT_EQ(file->GetRecordSize("missing"), 0u);
    }
}

TEST(DataFileRead, FileThatCannotBeOpened) {
    TempDir dir;
    // A path that does not exist and a path that names a folder both give kCannotOpen rather than
    // a damage code, and tvtool fails with one line either way.
    for (const std::string& path : {dir.File("absent.ta3"), dir.Path().string()}) {
        SCOPED_TRACE(path);
        for (const auto& reader : kReaders) {
            SCOPED_TRACE(reader.name);
            EXPECT_EQ(reader.make()->Open(path), CDataFile::kCannotOpen);
        }
        ExpectOneLineFailure(RunTool({"data", "list", path}));
    }
}

// The plain CDataFile only reads. Every write, delete, save and copy returns 0, its records stay
// as read, the file keeps its original bytes and no other file is created.
TEST(DataFileRead, ReadOnlyClassRefusesEveryWrite) {
    TempDir dir;
    const std::string path = dir.File("ro.ta3");
    const std::vector<uint8_t> original = BuildRawFile({20, "note", {{"A", Bytes("1")}, {"B", Bytes("22")}}});
    WriteBytes(path, original);
    CDataFile file;
    ASSERT_EQ(file.Open(path), CDataFile::kOpened);
    // A new key and an existing key are both refused.
    EXPECT_EQ(file.WriteRecord("C", "3", 1), 0);
    EXPECT_EQ(file.WriteRecord("A", "9", 1), 0);
    EXPECT_EQ(file.DeleteRecord("B"), 0);
    EXPECT_EQ(file.Save(), 0);
    EXPECT_EQ(file.Save(dir.File("other.ta3")), 0);
    EXPECT_EQ(file.CopyTo(dir.File("copy.ta3")), 0);
    EXPECT_EQ(file.GetRecordCount(), 2);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(file.ReadRecordBytes("A", bytes));
    EXPECT_EQ(bytes, Bytes("1"));
    file.Close(true);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_FALSE(std::filesystem::exists(dir.File("other.ta3")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("copy.ta3")));
}

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char* name;
    std::string note;
    std::vector<RawRecord> written;  // in the order WriteRecord is called
    // The records the saved file must hold, with keys in upper case as the writer stores them;
    // BuildRawFile turns them into the expected bytes.
    std::vector<RawRecord> expected;
    // When set, the test first asserts that the built layout puts the checksum at an offset not
    // divisible by 4, so the case really ends on a partial word.
    bool checksumOffWordBoundary = false;
};

// A CMemDataFile filled through WriteRecord and saved must match BuildRawFile byte for byte, and
// the saved bytes must also pass CheckDataFileBytes.
TEST(DataFileWrite, SavedBytesMatchTheIndependentWriter) {
    // The third case worked through: the 108-byte header runs to 111 after the note length and its
    // NUL, the key list "K", NUL, NUL runs to 114, the index to 122 and the seven 0xFF bytes to
    // 129. The checksum therefore sits at 129 and sums the words starting at 0 through 124,
    // leaving out the 0xFF at byte 128.
    const WriteCase cases[] = {
        {"nothing stored", "", {}, {}},
        {"note, lower-case key, empty record",
         "Owner's note",
         {{"schedule b", Bytes("interest")}, {"Empty", {}}, {"\xE9t\xE9", Pattern(5, 3)}},
         {{"SCHEDULE B", Bytes("interest")}, {"EMPTY", {}}, {"\xC9T\xC9", Pattern(5, 3)}}},
        // The checksum lands off a word boundary with nonzero bytes in the partial word: only
        // whole words count.
        {"checksum after a partial word",
         "",
         {{"K", std::vector<uint8_t>(7, 0xFF)}},
         {{"K", std::vector<uint8_t>(7, 0xFF)}},
         true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawLayout layout;
        // Always version 20, since the real writer saves nothing else, as the next test also
        // shows.
        const std::vector<uint8_t> expected = BuildRawFile({20, c.note, c.expected}, &layout);
        if (c.checksumOffWordBoundary) {
            ASSERT_NE(layout.checksumAt % 4, 0u);
        }

        // A fresh object per case, so records from one case do not carry into the next.
        CMemDataFile file;
        file.SetHeaderNote(c.note);
        for (const auto& record : c.written)
            ASSERT_EQ(file.WriteRecord(record.key, record.bytes.data(), static_cast<uint32_t>(record.bytes.size())), 1);
        const std::string path = dir.File("written.ta3");
        ASSERT_EQ(file.Save(path), 1);
        const std::vector<uint8_t> saved = ReadBytes(path);
        EXPECT_EQ(saved, expected);
        DataFileCheckResult check = CheckDataFileBytes(saved);
        EXPECT_TRUE(check.ok) << check.problem;
    }
}

// A version 10 file opened by CMemDataFile reports version 10, but Save() with no path rewrites it
// in place as version 20 with upper-case keys; the note is empty unless it was set before the
// save.
TEST(DataFileWrite, OldVersionIsSavedAsCurrentVersion) {
    const RawFile old{10, "", {{"w2", Bytes("wages")}, {"Empty", {}}}};
    const std::vector<RawRecord> upper{{"W2", Bytes("wages")}, {"EMPTY", {}}};
    TempDir dir;
    // The file is rebuilt at the start of each pass because the previous pass replaced it with
    // version 20.
    for (const std::string note : {"", "Return of J. Smith"}) {
        SCOPED_TRACE(note);
        const std::string path = dir.File("old.ta3");
        WriteBytes(path, BuildRawFile(old));
        CMemDataFile file;
        ASSERT_EQ(file.Open(path), CDataFile::kOpened);
        EXPECT_EQ(file.GetVersion(), 10u);
        if (!note.empty()) file.SetHeaderNote(note);
        ASSERT_EQ(file.Save(), 1);
        EXPECT_EQ(ReadBytes(path), BuildRawFile({20, note, upper}));
    }
}

// Writing "b" replaces B and moves it to the end, leaving the count at 4. Deleting "c" succeeds
// once and then returns 0, as does deleting an absent key, so the save holds A, D, B.
TEST(DataFileWrite, ReplaceMovesToEndAndDeleteKeepsOrder) {
    CMemDataFile file;
    for (const char* key : {"A", "B", "C", "D"}) ASSERT_EQ(file.WriteRecord(key, key, 1), 1);
    ASSERT_EQ(file.WriteRecord("b", "new", 3), 1);
    EXPECT_EQ(file.GetRecordCount(), 4);
    ASSERT_EQ(file.DeleteRecord("c"), 1);
    EXPECT_EQ(file.DeleteRecord("c"), 0);
    EXPECT_EQ(file.DeleteRecord("Z"), 0);

    TempDir dir;
    ASSERT_EQ(file.Save(dir.File("edited.ta3")), 1);
    EXPECT_EQ(ReadBytes(dir.File("edited.ta3")),
              BuildRawFile({20, "", {{"A", Bytes("A")}, {"D", Bytes("D")}, {"B", Bytes("new")}}}));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(file.ReadRecordBytes("B", bytes));
    EXPECT_EQ(bytes, Bytes("new"));
}

// DeleteRecordsIf returns how many records it removed: two FORMDATA_ records, then 0 for a
// predicate that matches nothing. The remaining lookups must still find the right copies: "Dup"
// finds the first, DeleteRecord removes only that first copy, and the second is found after it.
TEST(DataFileWrite, DeletingManyRecordsAtOnceKeepsTheRestAndTheirLookups) {
    // A file with a key twice: deleting one kind of record leaves the other's first copy found.
    TempDir dir;
    const std::string path = dir.File("many.ta3");
    WriteBytes(path, BuildRawFile({20, "", {{"FORMDATA_1", Bytes("f1")}, {"dup", Bytes("first")},
                                            {"FORMDATA_2", Bytes("f2")}, {"DUP", Bytes("second")},
                                            {"KEEP", Bytes("k")}}}));
    CMemDataFile file;
    ASSERT_EQ(file.Open(path), CDataFile::kOpened);
    EXPECT_EQ(file.DeleteRecordsIf([](const std::string& key) { return key.rfind("FORMDATA_", 0) == 0; }), 2u);
    EXPECT_EQ(file.DeleteRecordsIf([](const std::string&) { return false; }), 0u);
    EXPECT_EQ(file.GetRecordCount(), 3);
    EXPECT_FALSE(file.HasRecord("FORMDATA_2"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(file.ReadRecordBytes("Dup", bytes));
    EXPECT_EQ(bytes, Bytes("first"));
    ASSERT_EQ(file.DeleteRecord("dup"), 1);
    ASSERT_TRUE(file.ReadRecordBytes("dup", bytes));
    EXPECT_EQ(bytes, Bytes("second"));
    ASSERT_TRUE(file.ReadRecordBytes("keep", bytes));
    EXPECT_EQ(bytes, Bytes("k"));
}

TEST(DataFileWrite, RecordsWrittenAgainAfterABulkDeleteAreAllFoundAndSavedInTheOrderWritten) {
    // What a save does to a return, many times over: the module records deleted together and
    // written again, larger or smaller, beside records replaced one at a time (one of them from
    // its own bytes), with lower-case keys among them.
    CMemDataFile file;
    std::vector<RawRecord> model;  // the records as they must stand, in order
    // Mirrors WriteRecord on the model: the old entry under the normalised key is removed and the
    // new one appended, which is how a replacement moves to the end.
    auto write = [&](const std::string& key, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(file.WriteRecord(key, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        const std::string upper = CDataFile::NormalizeKey(key);
        std::erase_if(model, [&](const RawRecord& r) { return r.key == upper; });
        model.push_back({upper, bytes});
    };
    // Writes 300 records: odd i as "MOD_i", even i as lower-case "keep_i", with sizes i % 37, from
    // 0 to 36.
    for (int i = 0; i < 300; ++i) write((i % 2 ? "MOD_" : "keep_") + std::to_string(i), Pattern(static_cast<size_t>(i % 37), 1));
    for (int round = 0; round < 2; ++round) {
        // The odd numbers from 1 to 299 give 150 MOD_ keys each round. In the second round these
        // are the records written as "mod_" and stored in upper case, so the predicate still
        // matches all 150.
        EXPECT_EQ(file.DeleteRecordsIf([](const std::string& key) { return key.rfind("MOD_", 0) == 0; }), 150u);
        std::erase_if(model, [](const RawRecord& r) { return r.key.rfind("MOD_", 0) == 0; });
        // KEEP_10, first written as "keep_10", is replaced and goes to the end.
        write("KEEP_10", Pattern(5, 9));
        // Sizes are (i·3) % 53 in the first round and (i·4) % 53 in the second, so a record comes
        // back larger or smaller: MOD_1 goes from 1 byte to 3, then to 4.
        for (int i = 1; i < 300; i += 2) write("mod_" + std::to_string(i), Pattern(static_cast<size_t>((i * (round + 3)) % 53), 2));
    }
    // By now index 3 is KEEP_6, after KEEP_0, KEEP_2 and KEEP_4. Its bytes are copied first
    // because the write below passes a pointer into the record's own storage, and own keeps the
    // value to compare with afterwards.
    const std::vector<uint8_t> own = file.Records()[3].bytes;
    ASSERT_EQ(file.WriteRecord(file.Records()[3].key, file.Records()[3].bytes.data(), static_cast<uint32_t>(own.size())), 1);
    // The model moves its fourth entry to the end, as the replace does in the file.
    model.push_back(model[3]);
    model.erase(model.begin() + 3);
    for (const char* key : {"keep_4", "MOD_7", "KEEP_298"}) {
        ASSERT_EQ(file.DeleteRecord(key), 1) << key;
        std::erase_if(model, [&](const RawRecord& r) { return r.key == CDataFile::NormalizeKey(key); });
        EXPECT_FALSE(file.HasRecord(key));
    }

    // 300 records written, less the three deleted, leaves 297.
    ASSERT_EQ(file.GetRecordCount(), static_cast<int>(model.size()));
    std::vector<uint8_t> bytes;
    for (const RawRecord& record : model) {
        ASSERT_TRUE(file.ReadRecordBytes(record.key, bytes)) << record.key;
        EXPECT_EQ(bytes, record.bytes) << record.key;
    }
    // The record rewritten from its own bytes must still hold them.
    EXPECT_EQ(model.back().bytes, own);
    TempDir dir;
    ASSERT_EQ(file.Save(dir.File("rewritten.ta3")), 1);
    // The save must match the independent writer's output for the model, so the order left by all
    // these replacements and deletions is checked too.
    EXPECT_EQ(ReadBytes(dir.File("rewritten.ta3")), BuildRawFile({20, "", model}));
}

// ---------------------------------------------------------------------------------------------
// Damaged files

// A small file whose every part is a few bytes long, so a loop can cut it anywhere.
RawFile SmallFile(uint32_t version) { return {version, version == 20 ? "n" : "", {{"AB", Bytes("123")}, {"C", Bytes("45678")}}}; }

// Every prefix shorter than the whole file is written and opened. For version 20 the parts start
// at 112 (keys), 118 (index), 134 (records) and 142 (checksum), 146 bytes in all; version 10 has
// no note, so each part starts four bytes earlier.
TEST(DataFileDamage, TruncatedAtEveryByte) {
    TempDir dir;
    const std::string path = dir.File("cut.ta3");
    for (uint32_t version : {20u, 10u}) {
        RawLayout layout;
        const RawFile raw = SmallFile(version);
        const std::vector<uint8_t> whole = BuildRawFile(raw, &layout);
        // Empty at first, so tvtool runs for the first length and afterwards only when the file
        // reader's outcome flips.
        std::optional<bool> lastOpened;
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE("version " + std::to_string(version) + ", cut to " + std::to_string(length) + " bytes");
            WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
            // These three flags say which part the cut falls in. A cut inside the trailing
            // checksum falls in none of them, and both readers are expected to open such a file.
            const bool inHeader = length < layout.keyListAt;
            const bool inIndex = !inHeader && length < layout.recordsAt;
            const bool inRecords = !inHeader && !inIndex && length < layout.checksumAt;
            // A cut in the 108-byte header or the note gives kBadHeader; a cut anywhere later
            // gives kBadBody.
            const int failure = inHeader ? CDataFile::kBadHeader : CDataFile::kBadBody;

            CMemDataFile mem;
            EXPECT_EQ(mem.Open(path), inHeader || inIndex || inRecords ? failure : CDataFile::kOpened);
            if (inHeader || inIndex || inRecords) {
                // A refused open leaves the memory reader with no records.
                EXPECT_EQ(mem.GetRecordCount(), 0);
            }

            // The file-backed reader needs the index only, and takes offsets up to the end of the
            // file; a record cut short is refused when read.
            bool offsetsInside = true;
            // Checks every record's starting offset against the cut length. For version 20 the
            // offsets are 134 and 137, so a cut at 137 bytes opens CDataFile even though record C
            // has no bytes left.
            for (size_t i = 0, offset = layout.recordsAt; i < raw.records.size(); offset += raw.records[i++].bytes.size())
                offsetsInside &= offset <= length;
            const bool fileOpens = !inHeader && !inIndex && offsetsInside;
            CDataFile file;
            EXPECT_EQ(file.Open(path), fileOpens ? CDataFile::kOpened : failure);
            // tvtool reads with CDataFile; it is run where the outcome changes, not at every byte.
            if (fileOpens != lastOpened) {
                lastOpened = fileOpens;
                ToolRun list = RunTool({"data", "list", path});
                if (fileOpens) {
                    EXPECT_EQ(list.exitCode, 0) << list.err;
                } else {
                    ExpectOneLineFailure(list);
                }
            }
            if (!fileOpens) continue;
            size_t offset = layout.recordsAt;
            for (const auto& record : raw.records) {
                // At length 137, AB (134 + 3 = 137) is complete and reads, while C (137 + 5 = 142)
                // is not and ReadRecord returns 0.
                const bool complete = offset + record.bytes.size() <= length;
                std::vector<uint8_t> buffer(record.bytes.size());
                EXPECT_EQ(file.ReadRecord(record.key, buffer.data()), complete ? 1 : 0) << record.key;
                if (complete) {
                    EXPECT_EQ(buffer, record.bytes);
                }
                offset += record.bytes.size();
            }
        }
    }
}

struct DamageCase {
    const char* name;
    // Changes the freshly built bytes in place, using the layout to find the field.
    std::function<void(std::vector<uint8_t>&, const RawLayout&)> damage;
    int fileCode;  // CDataFile::Open, and so whether tvtool data list succeeds
    int memCode;   // CMemDataFile::Open
};

// Each case breaks one field of SmallFile(20) without recomputing the checksum, and states the
// code each reader must give.
TEST(DataFileDamage, BrokenFieldsGiveTheRightCode) {
    using B = std::vector<uint8_t>;
    using L = RawLayout;
    constexpr int kHeader = CDataFile::kBadHeader, kBody = CDataFile::kBadBody, kOk = CDataFile::kOpened;
    // Offsets 100 and 104 hold the version and the record count; indexAt + 8 and indexAt + 12 hold
    // the second record's offset and size. The last case sets C's size to 146 − 142 + 5 + 1 = 10,
    // so C, which starts at 137, would end at 147, one byte past the 146-byte file.
    const DamageCase cases[] = {
        {"signature changed", [](B& b, const L&) { b[0] = 't'; }, kHeader, kHeader},
        {"signature's last character changed", [](B& b, const L&) { b[46] = ','; }, kHeader, kHeader},
        {"version 21", [](B& b, const L&) { RawPut32At(b, 100, 21); }, kHeader, kHeader},
        {"version 20 plus high bits", [](B& b, const L&) { RawPut32At(b, 100, 20 + (1u << 16)); }, kHeader, kHeader},
        {"note longer than the file", [](B& b, const L& l) { b[l.noteLengthAt] = b[l.noteLengthAt + 1] = 0xFF; },
         kHeader, kHeader},
        {"more records than keys", [](B& b, const L&) { RawPut32At(b, 104, 3); }, kBody, kBody},
        {"record count near 2^32", [](B& b, const L&) { RawPut32At(b, 104, 0xFFFFFFFF); }, kBody, kBody},
        {"key list never ends", [](B& b, const L& l) { std::fill(b.begin() + static_cast<long>(l.keyListAt), b.end(), 'K'); },
         kBody, kBody},
        {"offset past the end", [](B& b, const L& l) { RawPut32At(b, l.indexAt + 8, static_cast<uint32_t>(b.size() + 1)); },
         kBody, kBody},
        // Offset plus size wraps to a small number in 32 bits.
        {"offset near 2^32",
         [](B& b, const L& l) {
             // 0xFFFFFFF0 + 0x20 is 0x100000010, which in 32 bits wraps to 16, an end that lies
             // inside the file.
             RawPut32At(b, l.indexAt, 0xFFFFFFF0);
             RawPut32At(b, l.indexAt + 4, 0x20);
         },
         kBody, kBody},
        {"size larger than the file", [](B& b, const L& l) { RawPut32At(b, l.indexAt + 4, static_cast<uint32_t>(b.size() + 1)); },
         kBody, kBody},
        {"size near 2^32", [](B& b, const L& l) { RawPut32At(b, l.indexAt + 12, 0xFFFFFFFF); }, kBody, kBody},
        // The header, key list and index must agree on how many records there are.
        {"more keys than records", [](B& b, const L&) { RawPut32At(b, 104, 1); }, kBody, kBody},
        {"no records but keys", [](B& b, const L&) { RawPut32At(b, 104, 0); }, kBody, kBody},
        {"record starts inside the index", [](B& b, const L& l) { RawPut32At(b, l.indexAt + 8, static_cast<uint32_t>(l.indexAt)); },
         kBody, kBody},
        // Each field fits in the file but the record runs past its end.
        {"last record runs past the end",
         [](B& b, const L& l) { RawPut32At(b, l.indexAt + 12, static_cast<uint32_t>(b.size() - l.checksumAt + 5 + 1)); },
         kOk, kBody},
    };
    TempDir dir;
    const std::string path = dir.File("damaged.ta3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawLayout layout;
        // Rebuilt for each case, so damage never accumulates across cases.
        std::vector<uint8_t> bytes = BuildRawFile(SmallFile(20), &layout);
        c.damage(bytes, layout);
        WriteBytes(path, bytes);

        CDataFile file;
        EXPECT_EQ(file.Open(path), c.fileCode);
        // A refusal says what and where.
        EXPECT_EQ(c.fileCode != kOk, file.GetProblem().hasOffset) << file.GetProblem().Text();
        if (c.fileCode == kOk) {
            // The record reaching past the end is refused, the one before it is whole.
            std::vector<uint8_t> buffer(file.GetRecordSize("AB"));
            EXPECT_EQ(file.ReadRecord("AB", buffer.data()), 1);
            buffer.resize(file.GetRecordSize("C"));
            EXPECT_EQ(file.ReadRecord("C", buffer.data()), 0);
        }
        CMemDataFile mem;
        EXPECT_EQ(mem.Open(path), c.memCode);
        if (c.memCode != kOk) {
            EXPECT_EQ(mem.GetRecordCount(), 0);
            // The memory reader's refusal text must name a byte position.
            EXPECT_THAT(mem.GetProblem().Text(), ::testing::HasSubstr(" at byte "));
        }

        ToolRun list = RunTool({"data", "list", path});
        if (c.fileCode == kOk) EXPECT_EQ(list.exitCode, 0) << list.err;
        else ExpectOneLineFailure(list);
        // data check must fail on every case, including the one that CDataFile opens.
        ExpectOneLineFailure(RunTool({"data", "check", path}));
    }
}

}  // namespace
