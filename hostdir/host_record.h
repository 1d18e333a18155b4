#pragma once
// An entry of the host tree: a top-level group, a subgroup or a host profile.

#include "platform/container.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum HostKind : std::uint8_t {
    HOST_TOP_GROUP = 0, // comes only from the group file; its text is read-only
    HOST_SUBGROUP = 1,
    HOST_ENTRY = 2, // a host profile, or a subdirectory the remote listing added
};

// Every text of an entry holds at most this many bytes, as the entry fields do.
inline constexpr std::size_t HostTextLimit = 259;

// The text cut to the limit. The cut never splits a UTF-8 sequence, so a long
// name from a hand-edited file or a server stays valid text.
std::string limitHostText(std::string_view text);

// What an entry says about a host, apart from the tree. Workers take a copy of
// these when they start, because the entry itself may be edited or freed while
// they run.
struct HostFields {
    std::uint32_t transferMode = 0; // 0 ASCII, anything else binary
    std::uint32_t autoAdded = 0;    // nonzero: added by the remote listing
    // Nonzero: opened by quick connect, or found below such an entry; never
    // written to the host files.
    std::uint32_t quickSession = 0;
    std::string account;
    std::string localDir;
    std::string remoteDir;
    std::string filePattern;
    std::string hostName;
    std::string name;
    std::string password; // in clear while the program runs; protected only in the file
    std::string userId;
    std::uint8_t kind = HOST_TOP_GROUP;

    friend bool operator==(const HostFields&, const HostFields&) = default;
};

class HostRecord : public platform::ContainerRecord, public HostFields {
  public:
    // The tree shows the entry's name, and in-place editing writes into it.
    std::string_view text() const override { return name; }
    void setText(std::string_view text) override { name = limitHostText(text); }
    platform::RecordIcon icon() const override {
        if (kind != HOST_ENTRY) {
            return platform::RecordIcon::Group;
        }
        return autoAdded ? platform::RecordIcon::RemoteFolder : platform::RecordIcon::Host;
    }

    const HostFields& fields() const { return *this; }

    std::uint32_t id = 0; // id of the file line that made the entry; 0 when made during the run
    std::uint32_t savedId = 0; // id the save in progress gave the entry; 0 when it was not written
};

// The host record behind a record of the host tree, or nullptr.
inline HostRecord* asHostRecord(platform::ContainerRecord* record) {
    return dynamic_cast<HostRecord*>(record);
}
