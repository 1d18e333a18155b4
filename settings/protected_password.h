#pragma once
// The protected form of stored passwords (profile, host file, transfer list).
//
// A password is encrypted with a per-user key kept in the config directory
// (created with mode 0600 on first use) and written as a fixed prefix followed by
// base64 text, which never contains ";", a line break or a blank. A stored value
// without the prefix is a plain password from an older file and is used as it is.

#include <string>
#include <string_view>

// The stored form of a password; an empty password stays empty.
std::string protectPassword(std::string_view plain);

// The password of a stored value: decrypted when it carries the prefix, else the
// value itself. A protected value that cannot be decrypted (another user's key,
// a damaged file) gives an empty password.
std::string unprotectPassword(std::string_view stored);

// True when a password can be protected: the key exists or can be made now.
bool canProtectPasswords();

// True when the value is in the protected form.
bool isProtectedPassword(std::string_view stored);

// Where the key lives: $QORFTP_KEY_FILE, else <config directory>/password.key.
std::string passwordKeyPath();
