#pragma once
// The four texts every FTP call of the program starts with.

#include "hostdir/host_record.h"

#include <string_view>

struct FtpLogin {
    std::string_view host;
    std::string_view userId;
    std::string_view password;
    std::string_view account;
};

// The login of a host entry's fields (they must outlive the login).
inline FtpLogin loginOf(const HostFields& host) {
    return {host.hostName, host.userId, host.password, host.account};
}

// Two entries of one login share its connection.
inline bool sameLogin(const HostFields& a, const HostFields& b) {
    return a.hostName == b.hostName && a.userId == b.userId && a.password == b.password &&
           a.account == b.account;
}
