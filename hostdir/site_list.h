#pragma once
// FileZilla's site list (sitemanager.xml) in the host tree's shapes: folders are
// groups, sites are hosts. The reader and the writer share these pieces.
//
// The file: a root <FileZilla3> holding <Servers>; <Folder> elements nest to any
// depth, a folder's name is its own text before its children; each <Server>
// holds <Host>, <Port>, <Protocol>, <User>, <Pass>, <Logontype>, <Account>,
// <Name>, <LocalDir>, <RemoteDir>, <TransferMode> and others we leave alone.

#include "hostdir/host_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The <Protocol> numbers we speak, each the scheme of a host text.
inline constexpr int SiteProtocolTlsIfOffered = 0; // a bare host
inline constexpr int SiteProtocolSftp = 1;         // sftp://
inline constexpr int SiteProtocolImplicitTls = 3;  // ftps://
inline constexpr int SiteProtocolExplicitTls = 4;  // ftpes://
inline constexpr int SiteProtocolPlain = 6;        // ftp://

// The <Logontype> numbers.
inline constexpr int SiteLogonAnonymous = 0;
inline constexpr int SiteLogonNormal = 1;
inline constexpr int SiteLogonAsk = 2;
inline constexpr int SiteLogonInteractive = 3;
inline constexpr int SiteLogonAccount = 4;
inline constexpr int SiteLogonKeyFile = 5;

// A folder (kind HOST_SUBGROUP, its name in fields.name) or a site (kind
// HOST_ENTRY), with a folder's entries in file order.
struct SiteListNode {
    HostFields fields;
    std::vector<SiteListNode> children;
};

// The scheme a protocol number puts before the host ("sftp://"; "" for a bare
// host), or nothing for a protocol we do not speak.
std::optional<std::string_view> siteProtocolScheme(int protocol);

// The port a host text of that protocol reaches without one.
int siteProtocolDefaultPort(int protocol);

// The host text of a site: the scheme of its protocol (none for a protocol we
// do not speak), the host ("[...]" around an IPv6 address) and ":port" unless
// the port is the scheme's default or not given (0).
std::string siteHostText(int protocol, std::string_view host, int port);

// A host text taken apart into what a site keeps; nothing when it is no host
// text the program takes.
struct SiteAddress {
    int protocol = SiteProtocolTlsIfOffered;
    std::string host;
    int port = 21;
};
std::optional<SiteAddress> siteAddressOf(std::string_view hostText);

// <RemoteDir>: "1 0" followed by each path segment as its length in characters
// and the segment ("1 0 3 pub 4 docs" is /pub/docs; "1 0" alone is /). Empty
// text is no directory. Nothing when the text is in another form (a path type
// other than Unix, a prefix, a length that does not fit).
std::optional<std::string> decodeSiteRemoteDir(std::string_view encoded);
// The other way round, for an absolute or a relative path; "" for none.
std::string encodeSiteRemoteDir(std::string_view path);
