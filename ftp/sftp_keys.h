#pragma once
// The user's own keys in ~/.ssh for SFTP logins. An encrypted key is unlocked
// through the passphrase callback at most once while the process runs: the
// unlocked key is kept in memory, the passphrase never.

#include <libssh/libssh.h>

#include <string>
#include <string_view>

namespace ftp::detail {

// Tries the keys of sshDirectory (id_ed25519, id_ecdsa, id_rsa) on the
// session, asking for the passphrase of an encrypted one that the server
// takes. server ("host:port") is what the question names. True once a key
// logged in.
bool logInWithUserKeys(ssh_session ssh, const std::string& sshDirectory, std::string_view server);

// Keys left out after a skip or wrong passphrases are asked for again.
void forgetSkippedKeys();

} // namespace ftp::detail
