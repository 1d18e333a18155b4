#pragma once
// The library's calls for an sftp:// login; the public calls hand over to
// these when the host text names SFTP.

#include "ftp/ftp_library.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ftp::detail {

struct SftpLogin {
    std::string_view host;
    std::string_view userId;
    std::string_view password;
    std::string_view account;
};

int sftpChangeDir(const SftpLogin& login, std::string_view directory);
int sftpLoginDirectory(const SftpLogin& login, std::string& directory);
int sftpDeleteFile(const SftpLogin& login, std::string_view fileName);
int sftpRemoveDir(const SftpLogin& login, std::string_view directory);
int sftpListToFile(const SftpLogin& login, std::string_view localFile, std::string_view pattern,
                   const ListingTextSink& onText);
// append: go on with the existing local file itself (see ftpGet's "a").
int sftpGet(const SftpLogin& login, std::string_view localPath, std::string_view remoteName,
            bool append);
// Replace: the remote file is written anew; Unique: under a free name beside
// it; Resume: from the end of the shorter remote file on.
enum class SftpUpload { Replace, Unique, Resume };
int sftpPut(const SftpLogin& login, std::string_view localPath, std::string_view remoteName,
            SftpUpload mode);
int sftpRemoteFileFacts(const SftpLogin& login, std::string_view fileName, FtpRemoteFacts& facts);
int sftpMakeDir(const SftpLogin& login, std::string_view directory);
int sftpCurrentDirectory(const SftpLogin& login, std::string& directory);
int sftpRename(const SftpLogin& login, std::string_view from, std::string_view to);
int sftpChangeMode(const SftpLogin& login, std::string_view name, std::uint32_t mode);
// Raw and SITE commands: refused, with a text that says why.
int sftpRawCommand();

} // namespace ftp::detail
