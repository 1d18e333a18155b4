#pragma once
// What a server's FEAT answer offers that the library uses. A server that
// does not know FEAT offers nothing, and gets the commands of RFC 959 alone.

#include <string>
#include <string_view>

namespace ftp::detail {

struct ServerFeatures {
    // MLST, and with it MLSD (RFC 3659 offers both under the one name).
    bool machineListings = false;
    bool utf8 = false;
    // The MLST facts the server can send, and whether its listings carry
    // unix.mode without being asked for it (FEAT marks those with "*").
    bool unixModeOffered = false;
    bool unixModeSent = false;
    // The facts the server sends unasked ("type;size;modify;unique;"), which
    // asking for more must keep.
    std::string sentFacts;
};

// The features of a FEAT answer's text (the lines after the code).
ServerFeatures parseFeatures(std::string_view featText);

// The argument of "OPTS MLST" that asks for the permission bits beside the
// facts the server sends already; empty when it sends them already or cannot.
std::string wantedMlstFacts(const ServerFeatures& features);

} // namespace ftp::detail
