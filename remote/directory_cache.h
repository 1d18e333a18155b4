#pragma once
// Where the program last moved the connection of each login, so that a listing
// or a transfer skips the change of directory when the connection is there already.
//
// The cache is keyed by the whole login (host, user id, password, account), the
// same four texts that name a connection of the FTP library: two entries that
// differ in any of them have two connections, and so two cache entries.

#include "shell/main_window_data.h"

#include <string>
#include <string_view>
#include <type_traits>

// An entry of the directory cache: where the connection of a login was last moved.
struct DirectoryCacheEntry {
    char Key[260] = {};
    char Directory[260] = {};
};
static_assert(std::is_trivially_copyable_v<DirectoryCacheEntry>);

// The key text of a login's entry: a hash of the four texts, so that any login
// fits the key field, no two logins share a key and no password is kept.
std::string directoryCacheKey(std::string_view host, std::string_view userId,
                              std::string_view password, std::string_view account);

// Brings the login's connection into the wanted directory. 0 when it is there,
// else the nonzero result of the failed change of directory (ftpErrorCode() then
// tells why). An empty or relative directory is taken below the directory the
// server puts the login in, so the cache always holds absolute paths. When the
// cache knows no directory for the login yet, the directory is changed as well.
int enterRemoteDirectory(std::string_view host, std::string_view userId, std::string_view password,
                         std::string_view account, std::string_view directory,
                         MainWindowData* data);

// Forgets where the login's connection stands, so that the next
// enterRemoteDirectory changes the directory: after a command the program did
// not follow (a raw CWD or CDUP moves the connection elsewhere).
void forgetRemoteDirectory(std::string_view host, std::string_view userId,
                           std::string_view password, std::string_view account,
                           MainWindowData* data);
