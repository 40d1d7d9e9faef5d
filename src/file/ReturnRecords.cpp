/*
 * Helpers for the records of a return file: splitting texts and keys into words, reading and
 * writing text records that end in a zero byte, building module record keys and taking the form
 * back out of a copy's key, and reading one value from a profile file. The functions share no
 * state and work only on their arguments. Keys are built upper case by ModuleRecordKey, and
 * FormOfCopyKey matches its prefix without regard to case.
 */
#include "file/ReturnRecords.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "file/DataFile.h"
#include "platform/AppPaths.h"
#include "platform/Text.h"

namespace tolvar {

std::string ExtractWord(std::string_view text, int n, char separator) {
    if (n < 1) return {};
    const bool spaces = separator == ' ';
    if (!spaces && text.find('"') == std::string_view::npos) {
        // Nothing quoted: the word lies between separators as it stands (record keys, at
        // every save).
        size_t start = 0;
        // Skips n - 1 separators: for "a,b,c" and n 3, start moves to 2, then to 4.
        for (int word = 1; word < n; ++word) {
            const size_t next = text.find(separator, start);
            if (next == std::string_view::npos) return {};
            start = next + 1;
        }
        // When no separator follows, npos minus start is still huge, so substr takes the rest of
        // the text ("c" in the example above).
        return std::string(text.substr(start, text.find(separator, start) - start));
    }
    size_t at = 0;
    // Leading spaces are skipped only when space is the separator; with another separator a
    // leading one ends an empty first word.
    if (spaces) {
        while (at < text.size() && text[at] == ' ') ++at;
    }
    int word = 1;
    std::string current;
    bool quoted = false;
    for (; at < text.size(); ++at) {
        char c = text[at];
        // A quote only toggles the mode and is never copied, in any word.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // Inside quotes the separator is an ordinary character of the word.
        if (c != separator || quoted) {
            if (word == n) current.push_back(c);
            continue;
        }
        // The separator that ends word n returns it at once, so the rest of the text is not
        // scanned.
        if (word == n) return current;
        ++word;
        // Moves at to the last space of a run, so the loop's increment lands on the next word: in
        // "a   b", at goes from 1 to 3, then 4 is 'b'.
        if (spaces) {
            while (at + 1 < text.size() && text[at + 1] == ' ') ++at;
        }
    }
    // Running off the end means word n is the last word. With fewer words the result is empty, and
    // with a trailing separator the last word is empty too.
    return word == n ? current : std::string();
}

std::optional<std::string> ReadTextRecord(const CDataFile& file, std::string_view key, size_t maxBytes) {
    std::vector<uint8_t> bytes;
    if (!file.ReadRecordBytes(key, bytes)) return std::nullopt;
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    // A maxBytes of 0 means no limit; 128 keeps at most 127 bytes, matching a 128-byte buffer that
    // ends in its zero.
    if (maxBytes > 0 && length > maxBytes - 1) length = maxBytes - 1;
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

bool WriteTextRecord(CMemDataFile& file, std::string_view key, std::string_view text) {
    std::string bytes(text);
    // The zero byte is stored so that readers, ReadTextRecord included, find where the text ends.
    bytes.push_back('\0');
    return file.WriteRecord(key, bytes.data(), static_cast<uint32_t>(bytes.size())) == 1;
}

std::string ModuleRecordKey(std::string_view kind, std::string_view module, std::string_view form) {
    std::string key(kind);
    key += '_';
    key += module;
    if (!form.empty()) {
        key += '_';
        key += form;
    }
    // The whole key is upper-cased, so kind "FORMDATA", module "fed" and form "w2" give
    // "FORMDATA_FED_W2".
    return ToUpper1252(key);
}

std::string FormOfCopyKey(std::string_view key, std::string_view module) {
    const std::string prefix = ModuleRecordKey(records::kFormData, module) + "_";
    // The key must be longer than the prefix, so a bare prefix with nothing after it is rejected.
    if (key.size() <= prefix.size() || !StartsWithNoCase1252(key, prefix)) return {};
    std::string_view rest = key.substr(prefix.size());
    size_t last = rest.rfind('_');
    // For "FORMDATA_FED_SCH_A_2" the rest is "SCH_A_2" and the form is "SCH_A". A rest of "2" (no
    // '_') or "_2" (nothing before '_') gives empty.
    if (last == std::string_view::npos || last == 0) return {};
    return std::string(rest.substr(0, last));
}

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              const std::string& defaultValue) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return defaultValue;
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string trimmed = Trim(line);
        // Blank lines and lines starting with ';' are skipped.
        if (trimmed.empty() || trimmed[0] == ';') continue;
        if (trimmed.front() == '[') {
            size_t close = trimmed.find(']');
            // A '[' line without ']' opens no section, and any other section header ends the
            // matching one.
            inSection = close != std::string::npos && EqualsNoCase1252(Trim(trimmed.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        // The first matching key wins. Only the first '=' splits the line, so the value may itself
        // hold '='.
        if (EqualsNoCase1252(Trim(trimmed.substr(0, equals)), key)) return Trim(trimmed.substr(equals + 1));
    }
    return defaultValue;
}

std::string DefaultProductProfilePath() { return (AppPaths::ConfigDir() / "Tolvar03.ini").string(); }

}  // namespace tolvar
