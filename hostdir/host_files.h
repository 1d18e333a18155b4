#pragma once
// The two files that keep the host tree between runs: the group file (top-level
// groups and subgroups) and the host file (host profiles), one ";"-separated line
// per entry.
//
//   group file: id;parent id;name
//   host file:  id;parent id;name;host name;remote directory;file pattern;
//               local directory;transfer mode;user id;password;account
//
// Entries are written in tree pre-order with one id sequence shared by both
// files, so a parent's line always comes before its children's lines. Each file
// ends with one empty line. Text fields go through the field codec; the password
// is written in its protected form.

#include "hostdir/host_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char GroupFileName[] = "QORFTPG.ASC";
inline constexpr char HostFileName[] = "QORFTPP.ASC";

// One entry as a line of either file gave it.
struct HostFileEntry {
    HostFields fields;
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
};

// The entries of a group file's or a host file's content, in file order. Lines
// end with LF or CR LF and may be of any length. A line that begins with a blank,
// or that is too short to hold an entry, makes none. A line is read field by
// field until one does not match; the fields read so far make the entry.
std::vector<HostFileEntry> readGroupFile(std::string_view content);
std::vector<HostFileEntry> readHostFile(std::string_view content);

// True when the group entries hold a top-level group (a line with parent id 0).
bool holdsTopLevelGroup(const std::vector<HostFileEntry>& groups);

// A group stands only in a group. A group line whose parent id names a host line
// (files from a run that made a group on a host hold such lines) gets the group
// that holds that host instead, the nearest one up the host lines' parents; with
// no group up there it keeps its parent id.
void placeGroupsInGroups(std::vector<HostFileEntry>& groups,
                         const std::vector<HostFileEntry>& hosts);

// The two files' contents.
struct HostFileTexts {
    std::string groups;
    std::string hosts;
};

// Appends the lines of the children of `parent` (the top-level entries when it is
// nullptr) and of all their descendants. `counter` is the last id given; every
// written line takes the next one and becomes the entry's savedId. Hosts the
// remote listing added are written only when keepGroups is set; a quick connect
// session and what was found below it never. Window thread only.
void writeHostRecords(platform::Container* tree, HostRecord* parent, HostFileTexts& files,
                      std::uint32_t& counter, bool keepGroups);

// Both files' complete contents for the tree, empty last lines included.
HostFileTexts hostFileTexts(platform::Container* tree, bool keepGroups);
