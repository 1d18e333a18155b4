#pragma once
// Hosts > Import... and Export...: FileZilla's site list into the host tree, and
// a group of it back into that format.

#include "shell/main_window_data.h"

#include <cstdint>
#include <string>

// Strings of the two commands (0x870 to 0x88F).
inline constexpr std::uint32_t STR_IMPORT_SITE_LIST_TITLE = 0x870;
inline constexpr std::uint32_t STR_EXPORT_SITE_LIST_TITLE = 0x871;
inline constexpr std::uint32_t STR_SITE_LIST_FILTER = 0x872;
inline constexpr std::uint32_t STR_IMPORTED_GROUP_NAME = 0x873;
inline constexpr std::uint32_t STR_IMPORT_SUMMARY = 0x874;
inline constexpr std::uint32_t STR_IMPORT_NOTES = 0x875;
inline constexpr std::uint32_t STR_IMPORT_MORE_NOTES = 0x876;
inline constexpr std::uint32_t STR_SITE_LIST_UNREADABLE = 0x877;
inline constexpr std::uint32_t STR_SITE_LIST_NOT_XML = 0x878;
inline constexpr std::uint32_t STR_SITE_LIST_DOCUMENT_TYPE = 0x879;
inline constexpr std::uint32_t STR_SITE_LIST_NO_SERVERS = 0x87A;
inline constexpr std::uint32_t STR_SITE_LIST_EMPTY = 0x87B;
inline constexpr std::uint32_t STR_NOTE_UNKNOWN_PROTOCOL = 0x87C;
inline constexpr std::uint32_t STR_NOTE_KEY_FILE = 0x87D;
inline constexpr std::uint32_t STR_NOTE_PASSWORD_ASKED = 0x87E;
inline constexpr std::uint32_t STR_NOTE_PASSWORD_UNREADABLE = 0x87F;
inline constexpr std::uint32_t STR_NOTE_UNKNOWN_LOGON_TYPE = 0x880;
inline constexpr std::uint32_t STR_NOTE_INVALID_HOST = 0x881;
inline constexpr std::uint32_t STR_NOTE_FIELD_LEFT_EMPTY = 0x882;
inline constexpr std::uint32_t STR_NOTE_REMOTE_DIR_UNREADABLE = 0x883;
inline constexpr std::uint32_t STR_EXPORT_NO_GROUP = 0x884;
inline constexpr std::uint32_t STR_EXPORT_PASSWORDS_QUESTION = 0x885;
inline constexpr std::uint32_t STR_EXPORTED = 0x886;
inline constexpr std::uint32_t STR_EXPORT_FAILED = 0x887;
// The names of a site's fields in the notes: host, user id, password, account,
// local directory, remote directory.
inline constexpr std::uint32_t STR_SITE_FIELD_FIRST = 0x889;

// Where FileZilla keeps its site list: $XDG_CONFIG_HOME/filezilla/sitemanager.xml,
// ~/.config/filezilla/sitemanager.xml without it.
std::string fileZillaSiteListPath();

// Hosts > Import...: the file chooser offers FileZilla's own site list when it
// exists. The file is read whole first: one that is no site list gives an error
// box and changes nothing. Else its folders and sites go into a new group in the
// selected group (the first top-level group when none is selected), and a box
// sums up what came, with a note for each site that needs the user's eye (the
// log keeps every note).
void importSiteList(MainWindowData* data);

// Hosts > Export...: the group of the selected entry goes into a file of the
// user's choice, replaced whole or not at all (mode 0600). Passwords only when
// the user says so.
void exportSiteList(MainWindowData* data);
