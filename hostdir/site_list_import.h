#pragma once
// Reading FileZilla's site list. The whole file is read before anything joins
// the host tree, so a file that is not a site list gives an error and nothing.
// Every site becomes a host, also one that uses what we lack; a note says what
// was left out or needs the user's eye.

#include "hostdir/site_list.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SiteListNote {
    enum class Kind {
        UnknownProtocol,    // detail: the protocol number; imported as a bare host
        KeyFile,            // detail: the key file, which we do not read
        PasswordAsked,      // FileZilla asks for the password at each login
        PasswordUnreadable, // kept in a form we cannot read (FileZilla's master password)
        UnknownLogonType,   // detail: the number; imported with user and password
        InvalidHost,        // detail: the host text, which no connection takes
        FieldLeftEmpty,     // detail: the field's element name; too long or a line break
        RemoteDirUnreadable // detail: the <RemoteDir> text
    };
    std::string site; // the folders and the site's name: "Work / Web server"
    Kind kind;
    std::string detail;

    friend bool operator==(const SiteListNote&, const SiteListNote&) = default;
};

struct SiteListError {
    enum class Kind {
        None,
        NotXml,       // detail: the XML reader's complaint, at line and column
        DocumentType, // a document type declaration, which a site list never has
        NotASiteList  // no <FileZilla3> root with <Servers>
    };
    Kind kind = Kind::None;
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::string detail;
};

struct ImportedSiteList {
    std::vector<SiteListNode> entries; // the children of <Servers>, in file order
    std::vector<SiteListNote> notes;
    std::size_t sites = 0;
    std::size_t folders = 0;
    SiteListError error; // kind None: the list is complete
};

// Reads the file's content. External entities and document type declarations
// are never processed: a file with a DTD is refused.
ImportedSiteList readSiteList(std::string_view xml);
