#pragma once
// The lines the library hands to the sink set by ftpSetLogSink(): what goes
// over each control connection, with the password of a login masked.

#include "ftp/ftp_library.h"

#include <string>
#include <string_view>

namespace ftp::detail {

// True while a sink is set; callers build no text otherwise.
bool logging();
void logLine(FtpLogKind kind, std::string_view host, std::string_view text);

// A command line as the log shows it: the argument of PASS and ACCT masked,
// whatever the case of the verb and however the command was sent.
std::string loggedCommand(std::string_view line);

// Replaces every occurrence of secret in text with "****": a server may
// repeat what it was sent (530 ... password topsecret). An empty secret
// masks nothing.
void maskSecret(std::string& text, std::string_view secret);

} // namespace ftp::detail
