#pragma once
// The servers the user chose to trust although their identity could not be
// verified: one line per server in a private file of the config directory,
// "kind server fingerprint", where the kind names what is trusted ("tls" for
// a certificate) and the server is "host:port".

#include <string>
#include <string_view>

// $XDG_CONFIG_HOME/QORFtp/trusted-servers (or ~/.config/QORFtp/...).
std::string trustStorePath();

// The fingerprint trusted for the server, or empty.
std::string trustedFingerprint(std::string_view kind, std::string_view server);

// Trusts the fingerprint for the server from now on, in place of any other.
// The file is replaced atomically with mode 0600; false when it cannot be.
bool rememberTrust(std::string_view kind, std::string_view server, std::string_view fingerprint);
