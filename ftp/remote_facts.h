#pragma once
// What SIZE and MDTM tell of a remote file: whether it exists, its size and
// its modification time. Downloads ask before they start (a partial file must
// still belong to the remote file, and the bytes that arrive must make it
// whole); ftpRemoteFileFacts() hands the answers to the program.

#include "ftp/control_connection.h"
#include "ftp/ftp_library.h"
#include "ftp/server_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ftp::detail {

struct RemoteFileAnswers {
    FtpRemoteFacts facts;
    std::string sizeText;     // SIZE's answer as sent (213 only)
    std::string modifiedText; // MDTM's answer as sent (213 only)
    int sizeCode = 0;
    int modifiedCode = 0;
    int entryCode = 0; // MLST's answer, when it was asked

    // True when the server said there is no such file, and nothing else.
    bool missing() const;
    // True when neither answer tells anything (both commands unknown to the server).
    bool silent() const;
};

// Sends SIZE alone: the answer's fields of MDTM stay empty.
std::uint32_t askRemoteSize(ControlConnection& connection, std::string_view name,
                            RemoteFileAnswers& answers);

// Sends SIZE and MDTM for name in the connection's current type (TYPE I
// gives the size in bytes), and MLST for what neither told when the server
// offers it. Returns 0 or the error of a broken exchange; a refusal of any of
// them is an answer, not an error.
std::uint32_t askRemoteFacts(ControlConnection& connection, std::string_view name,
                             RemoteFileAnswers& answers);

// The answers SIZE and MDTM would give, taken from what a listing told of
// the file (facts.sizeKnown and facts.modifiedKnown).
RemoteFileAnswers answersFromListing(const FtpRemoteFacts& facts);

} // namespace ftp::detail
