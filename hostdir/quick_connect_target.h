#pragma once
// What the quick connect bar's fields ask for, as the login of a host.
//
// The host field takes any host text a host takes ("host", "host:port",
// "[IPv6]:port", each with ftp://, ftpes://, ftps:// or sftp:// in front) and
// whole URLs: "ftp://user@host:2121/pub", "sftp://user:password@host/home/user".
// What the URL says wins over the user, password and port fields; those fill
// what it leaves out. %XX in the user, the password and the path stands for the
// byte XX, as in any URL.

#include "platform/frame.h"

#include <string>

struct QuickConnectTarget {
    std::string hostText; // scheme, host and a port that is not the scheme's default
    std::string userId;   // "anonymous" over FTP when none was given
    std::string password;
    std::string remoteDir; // "" for the directory the login starts in
};

enum class QuickConnectProblem {
    None,
    NoHost,           // the host field is empty
    UnknownScheme,    // "http://..." and the like
    BadHost,          // not a host name or address, or a port in the host that is none
    BadPort,          // the port field is not a number from 1 to 65535
    ControlCharacter, // a line break or another control character would end a command
};

QuickConnectProblem parseQuickConnect(const platform::QuickConnectFields& typed,
                                      QuickConnectTarget& target);

// The target as a URL without its password: the history shows it, and two
// targets with the same text are the same history entry.
std::string quickConnectLabel(const QuickConnectTarget& target);

// Fields that connect to the target again; the password is left out.
platform::QuickConnectFields quickConnectFieldsOf(const QuickConnectTarget& target);
