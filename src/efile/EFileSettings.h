#pragma once
// Settings of electronic filing, section "Online", with their defaults: the filing service's
// upload hosts and ports, the web upload page, and the two secrets (the e-file key and the
// upload password), which are read where they are used and never logged or shown.

#include <string>

namespace tolvar {

class Settings;

namespace efilekeys {

inline constexpr const char* kSection = "Online";
inline constexpr const char* kHttpUploadHost1 = "HttpUploadHost1";
inline constexpr const char* kHttpUploadHost2 = "HttpUploadHost2";
inline constexpr const char* kFtpUploadHost1 = "FtpUploadHost1";
inline constexpr const char* kFtpUploadHost2 = "FtpUploadHost2";
inline constexpr const char* kHttpsPort = "HttpsPort";
inline constexpr const char* kHttpPort = "HttpPort";
inline constexpr const char* kFtpPort = "FtpPort";
inline constexpr const char* kUploadStartDelay = "UploadStartDelay";  // milliseconds
inline constexpr const char* kExtraCAFile = "ExtraCAFile";
inline constexpr const char* kWebUploadPage = "ASPUpload_Final";
// The plain HTTP attempt sends the return and the login in the clear: only when this is 1.
inline constexpr const char* kAllowPlainUpload = "AllowPlainUpload";
// Seconds a connection may take to open, and a transfer may go without moving a byte.
inline constexpr const char* kTransferTimeout = "TransferTimeout";
inline constexpr const char* kEFileKey = "EFileKey";
inline constexpr const char* kUploadPassword = "UploadPassword";

}  // namespace efilekeys

namespace efiledefaults {

inline constexpr const char* kHttpUploadHost1 = "efile1.harrowbrook.example";
inline constexpr const char* kHttpUploadHost2 = "efile2.harrowbrook.example";
inline constexpr const char* kFtpUploadHost1 = "ftp1.harrowbrook.example";
inline constexpr const char* kFtpUploadHost2 = "ftp2.harrowbrook.example";
inline constexpr int kHttpsPort = 443;
inline constexpr int kHttpPort = 80;
inline constexpr int kFtpPort = 21;
inline constexpr int kUploadStartDelay = 2000;
inline constexpr const char* kWebUploadPage =
    "https://www.harrowbrook.example/tax_redirect.asp?link=ASPUPLOAD_FINAL_03";
inline constexpr int kTransferTimeout = 60;
inline constexpr const char* kEFileKey = "tolvar2003";
inline constexpr const char* kUploadUser = "EFFTPUPLOADER";
inline constexpr const char* kUploadPassword = "MAPLEHARBOURS";

}  // namespace efiledefaults

// The e-file key and the upload password as the settings hold them.
std::string EFileKey(const Settings& settings);
std::string UploadPassword(const Settings& settings);

}  // namespace tolvar
