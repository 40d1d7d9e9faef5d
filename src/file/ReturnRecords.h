#pragma once
// The small vocabulary of a return file's records: the word splitting used on texts and keys,
// the texts that are stored with their zero byte, and the product profile that tells which
// module versions are installed.
//
// Records of a return (keys are upper case in the file):
//
//   APPDATA                      "2003 <product> FINAL a.b c.d e.f 0.0 0.0" and a zero byte
//   PRODUCTCODE                  the "SOURCE_CODE" setting and a zero byte, when set
//   MODDATA_<module>             "<data version> <program version>[ ACTIVE]" and a zero byte
//   MODVER_<module>              the installed module version from Tolvar03.ini, zero byte
//   MODMAP_<module>              the module map (WriteModuleMap)
//   FORMMAP_<module>_<form>      the form map (WriteFormMap), for forms with a copy
//   FORMDATA_<module>_<form>_<n> one copy (WriteData); n is the copy's own number
//   DL_/DN_...                   line item details and comments of one field (ShellHost.h)
//   AppPassword                  the password's characters, no zero byte
//   AppF03PtrArray               the interview history (HistoryRecords.h)
//   AppFinal03History            the navigation list (HistoryRecords.h)

#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

class CDataFile;
class CMemDataFile;

namespace records {
inline constexpr const char* kAppData = "APPDATA";
inline constexpr const char* kProductCode = "PRODUCTCODE";
inline constexpr const char* kModData = "MODDATA";
inline constexpr const char* kModVer = "MODVER";
inline constexpr const char* kModMap = "MODMAP";
inline constexpr const char* kFormMap = "FORMMAP";
inline constexpr const char* kFormData = "FORMDATA";
inline constexpr const char* kPassword = "AppPassword";
inline constexpr const char* kQuestionHistory = "AppF03PtrArray";
inline constexpr const char* kStepHistory = "AppFinal03History";

// Readers take these texts into buffers of fixed sizes, their zero byte included.
inline constexpr size_t kAppDataBytes = 128;
inline constexpr size_t kModDataBytes = 128;
inline constexpr size_t kModVerBytes = 255;
}  // namespace records

// The n-th word (from 1) of text, words separated by separator. A double quote starts and ends
// a quoted stretch in which the separator does not split; the quotes are not part of the word.
// With a space as separator, a run of spaces counts as one and leading spaces are skipped.
// Empty when there is no n-th word.
std::string ExtractWord(std::string_view text, int n, char separator = ' ');

// A text record: its bytes up to the first zero byte, at most maxBytes - 1 of them (a longer
// record is cut there, as a reader with a buffer of maxBytes would). nullopt when absent.
std::optional<std::string> ReadTextRecord(const CDataFile& file, std::string_view key, size_t maxBytes);
// Writes text and its zero byte; false when the file refuses it.
bool WriteTextRecord(CMemDataFile& file, std::string_view key, std::string_view text);

// A key of a module's record: "<kind>_<module>" or "<kind>_<module>_<form>".
std::string ModuleRecordKey(std::string_view kind, std::string_view module, std::string_view form = {});

// The form part of a "FORMDATA_<module>_<form>_<n>" key of that module: the text between the
// module and the last "_" (form names may themselves hold "_"). Empty when the key is not one.
std::string FormOfCopyKey(std::string_view key, std::string_view module);

// Reads one value of a private profile file ("[section]" lines, "key=value" lines; sections
// and keys compare without regard to case). The default when the file, section or key is
// missing.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              const std::string& defaultValue);

// Where the product profile "Tolvar03.ini" lives: beside the user settings, in the XDG config
// folder under "Harrow Brook Software".
std::string DefaultProductProfilePath();

}  // namespace tolvar
