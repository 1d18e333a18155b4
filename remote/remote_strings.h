#pragma once
// Strings of the remote side (resources/strings/remote.txt).

#include <cstdint>

inline constexpr std::uint32_t STR_DOWNLOADING = 0x452; // before a file's name while it is fetched
inline constexpr std::uint32_t STR_UPLOADING = 0x455;   // before a file's name while it is sent
inline constexpr std::uint32_t STR_REMOTE_LISTING = 0x457; // while the remote directory is listed
inline constexpr std::uint32_t STR_DELETING_REMOTE_FILE = 0x440; // before a file's name
inline constexpr std::uint32_t STR_REMOVING_REMOTE_DIRECTORY = 0x49E;
inline constexpr std::uint32_t STR_SENDING_COMMAND = 0x481;
inline constexpr std::uint32_t STR_SENDING_SITE_COMMAND = 0x482;
inline constexpr std::uint32_t STR_OPENING_REMOTE_LINK = 0x810; // before a link's name
inline constexpr std::uint32_t STR_EDITING = 0x81A;             // "%1" the file, "%2" the editor
inline constexpr std::uint32_t STR_EDITOR_NOT_STARTED = 0x81B;  // the same
// Why a transfer of the selection cannot start.
inline constexpr std::uint32_t STR_NO_HOST_SELECTED = 0x790;
inline constexpr std::uint32_t STR_NO_LOCAL_DIRECTORY = 0x791;
inline constexpr std::uint32_t STR_NO_FILES_SELECTED = 0x792;
inline constexpr std::uint32_t STR_HOST_AT_SERVER_TOP = 0x7D5;
inline constexpr std::uint32_t STR_NO_LOCAL_FOLDER = 0x7D6;
// The question before a deletion on the server (the local side asks with its own).
inline constexpr std::uint32_t STR_CONFIRM_DELETE_REMOTE_FILES = 0x5C0;
// "%1" the directory's path, "%2" what it holds (shell/confirm.h).
inline constexpr std::uint32_t STR_CONFIRM_REMOVE_REMOTE_DIRECTORY = 0x819;
// Names on the server (remote/remote_names.h).
inline constexpr std::uint32_t STR_MAKING_REMOTE_DIRECTORY = 0x8C6; // before the new name
inline constexpr std::uint32_t STR_RENAMING_REMOTE_ENTRY = 0x8C7;   // before the old name
inline constexpr std::uint32_t STR_NOT_A_REMOTE_NAME = 0x8C8;
inline constexpr std::uint32_t STR_REMOTE_NAME_TAKEN = 0x8CA;
// Permission bits on the server (remote/remote_permissions.h).
inline constexpr std::uint32_t STR_SETTING_PERMISSIONS = 0x8CD; // before a name
// Edit and upload back (resources/strings/edit-back.txt).
inline constexpr std::uint32_t STR_EDIT_BACK_QUESTION = 0x8F7;       // "%1" host and path
inline constexpr std::uint32_t STR_EDIT_BACK_SERVER_CHANGED = 0x8F8; // beside the question
inline constexpr std::uint32_t STR_UPLOADING_EDITED = 0x8F9;         // before the remote path
inline constexpr std::uint32_t STR_EDIT_BACK_UPLOADED = 0x8FA;       // "%1" host and path
inline constexpr std::uint32_t STR_EDIT_BACK_STOPPED = 0x8FB;        // "%1" the local copy
