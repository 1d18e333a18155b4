#pragma once
// The ids of the menu and tool-bar commands (WM_COMMAND), one name each. The
// menus and the tool bar of the resource module carry the same numbers.

#include <cstdint>

// Files and transfers
inline constexpr std::uint32_t CMD_DELETE_LOCAL_FILES = 0x3EA;
inline constexpr std::uint32_t CMD_UPLOAD = 0x3EB;
inline constexpr std::uint32_t CMD_DELETE_REMOTE_FILES = 0x3ED;
inline constexpr std::uint32_t CMD_DOWNLOAD = 0x3EE;
inline constexpr std::uint32_t CMD_EDIT_LOCAL_FILES = 0x4B2;
inline constexpr std::uint32_t CMD_DOWNLOAD_AND_EDIT = 0x4B3;
inline constexpr std::uint32_t CMD_TRANSFER_LIST = 0x491;
inline constexpr std::uint32_t CMD_QUEUE_UPLOAD = 0x492;
inline constexpr std::uint32_t CMD_QUEUE_DOWNLOAD = 0x493;

// Trees and selections
inline constexpr std::uint32_t CMD_COLLAPSE_LOCAL_TREE = 0x3F1;
inline constexpr std::uint32_t CMD_COLLAPSE_HOST_TREE = 0x3F2;
inline constexpr std::uint32_t CMD_EXPAND_LOCAL_TREE = 0x3F4;
inline constexpr std::uint32_t CMD_EXPAND_HOST_TREE = 0x3F5;
inline constexpr std::uint32_t CMD_SELECT_ALL_LOCAL_FILES = 0x466;
inline constexpr std::uint32_t CMD_DESELECT_ALL_LOCAL_FILES = 0x467;
inline constexpr std::uint32_t CMD_SELECT_ALL_REMOTE_FILES = 0x469;
inline constexpr std::uint32_t CMD_DESELECT_ALL_REMOTE_FILES = 0x46A;
inline constexpr std::uint32_t CMD_FRAME_SERVICE = 0x4AA;

// Local directories
inline constexpr std::uint32_t CMD_REFRESH_LOCAL_FILES = 0x402;
inline constexpr std::uint32_t CMD_NEW_DIRECTORY = 0x46C;
inline constexpr std::uint32_t CMD_DELETE_DIRECTORY = 0x4AF;

// Host directory
inline constexpr std::uint32_t CMD_NEW_GROUP = 0x409;
inline constexpr std::uint32_t CMD_EDIT_HOST_ENTRY = 0x40A;
inline constexpr std::uint32_t CMD_DELETE_HOST_ENTRY = 0x40B;
inline constexpr std::uint32_t CMD_OPEN_HOST = 0x40C;
inline constexpr std::uint32_t CMD_NEW_HOST = 0x40D;
inline constexpr std::uint32_t CMD_SET_HOST_LOCAL_DIR = 0x46B;
inline constexpr std::uint32_t CMD_REMOVE_REMOTE_DIRECTORY = 0x49D;

// Server commands
inline constexpr std::uint32_t CMD_SEND_COMMAND = 0x479;
inline constexpr std::uint32_t CMD_SEND_SITE_COMMAND = 0x47A;

// Settings
inline constexpr std::uint32_t CMD_KEEP_GROUPS_ON = 0x3FC;
inline constexpr std::uint32_t CMD_KEEP_GROUPS_OFF = 0x3FD;
inline constexpr std::uint32_t CMD_SECURITY_ON = 0x3FF;
inline constexpr std::uint32_t CMD_SECURITY_OFF = 0x400;
inline constexpr std::uint32_t CMD_PUT_UNIQUE_OFF = 0x485;
inline constexpr std::uint32_t CMD_PUT_UNIQUE_ON = 0x486;
inline constexpr std::uint32_t CMD_GET_UNIQUE_OFF = 0x488;
inline constexpr std::uint32_t CMD_GET_UNIQUE_ON = 0x489;
inline constexpr std::uint32_t CMD_AUTOMATIC_LOGOFF_ON = 0x4AC;
inline constexpr std::uint32_t CMD_AUTOMATIC_LOGOFF_OFF = 0x4AD;
inline constexpr std::uint32_t CMD_DEFAULTS_DIALOG = 0x478;
inline constexpr std::uint32_t CMD_CONNECTION_DIALOG = 0x722;
inline constexpr std::uint32_t CMD_LOG_OFF = 0x483;
// File › Exit: closes like the window's close box.
inline constexpr std::uint32_t CMD_EXIT = 0x777;

// Running transfers and the message log
inline constexpr std::uint32_t CMD_CANCEL_TRANSFERS = 0x4C0;
inline constexpr std::uint32_t CMD_VIEW_LOG = 0x4C1;
inline constexpr std::uint32_t CMD_CLEAR_LOG = 0x4C2;

// Moving between directories in the file lists (Enter on a directory row,
// Backspace), and opening a remote link, which may lead to a file or a directory
inline constexpr std::uint32_t CMD_OPEN_LOCAL_DIRECTORY_ROW = 0x800;
inline constexpr std::uint32_t CMD_LOCAL_PARENT_DIRECTORY = 0x801;
inline constexpr std::uint32_t CMD_OPEN_REMOTE_DIRECTORY_ROW = 0x802;
inline constexpr std::uint32_t CMD_REMOTE_PARENT_DIRECTORY = 0x803;
inline constexpr std::uint32_t CMD_OPEN_REMOTE_LINK = 0x804;
// Lists both file lists again (the tool bar's Refresh)
inline constexpr std::uint32_t CMD_REFRESH_BOTH_SIDES = 0x805;
// Options › When a file exists: the default of every transfer, one item each
inline constexpr std::uint32_t CMD_EXISTING_FILES_ASK = 0x771;
inline constexpr std::uint32_t CMD_EXISTING_FILES_OVERWRITE = 0x772;
inline constexpr std::uint32_t CMD_EXISTING_FILES_IF_NEWER = 0x773;
inline constexpr std::uint32_t CMD_EXISTING_FILES_RESUME = 0x774;
inline constexpr std::uint32_t CMD_EXISTING_FILES_RENAME = 0x775;
inline constexpr std::uint32_t CMD_EXISTING_FILES_SKIP = 0x776;

// Moving in: FileZilla's site list and quick connect
inline constexpr std::uint32_t CMD_IMPORT_SITE_LIST = 0x860;
inline constexpr std::uint32_t CMD_EXPORT_SITE_LIST = 0x861;
inline constexpr std::uint32_t CMD_QUICK_CONNECT = 0x862;
inline constexpr std::uint32_t CMD_SAVE_QUICK_SESSION = 0x863;
inline constexpr std::uint32_t CMD_KEEP_QUICK_PASSWORDS_ON = 0x865;
inline constexpr std::uint32_t CMD_KEEP_QUICK_PASSWORDS_OFF = 0x866;

// Help
inline constexpr std::uint32_t CMD_ABOUT = 0x3F7;
inline constexpr std::uint32_t CMD_HELP = 0x3F8;

// Folder transfers
inline constexpr std::uint32_t CMD_DOWNLOAD_FOLDER = 0x7C0;
inline constexpr std::uint32_t CMD_UPLOAD_FOLDER = 0x7C1;
inline constexpr std::uint32_t CMD_QUEUE_DOWNLOAD_FOLDER = 0x7C2;
inline constexpr std::uint32_t CMD_QUEUE_UPLOAD_FOLDER = 0x7C3;

// Names on the server and on disk: a new remote directory, renaming
inline constexpr std::uint32_t CMD_NEW_REMOTE_DIRECTORY = 0x8C0;
inline constexpr std::uint32_t CMD_RENAME_REMOTE = 0x8C3;
inline constexpr std::uint32_t CMD_REMOTE_PERMISSIONS = 0x8D9;
inline constexpr std::uint32_t CMD_PERMISSIONS_COLUMN = 0x8DA; // View: shows or hides the column
// Edit and upload back
inline constexpr std::uint32_t CMD_EDIT_REMOTE_FILES = 0x8F0;
inline constexpr std::uint32_t CMD_STOP_WATCHING_EDITED_FILES = 0x8F1;
