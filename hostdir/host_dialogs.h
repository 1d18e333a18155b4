#pragma once
// The host dialog (create or edit a host profile) and the group dialog (create
// or rename a subgroup). Both get the MainWindowData as creation parameter and
// read HostDialogMode when they start and again at OK: the edit command's id
// means "edit the selected entry", anything else "create a child of it".

#include "platform/messages.h"

#include <cstdint>

inline constexpr std::uint32_t DLG_GROUP = 0x417;
inline constexpr std::uint32_t DLG_HOST = 0x41A;

// Group dialog controls.
inline constexpr std::uint32_t ID_GROUP_NAME = 0x418;
inline constexpr std::uint32_t ID_GROUP_HINT = 0x419; // says why OK stays disabled

// Host dialog controls: entry fields in the order of the entry's fields.
inline constexpr std::uint32_t ID_HOST_NAME = 0x41B;
inline constexpr std::uint32_t ID_HOST_HOSTNAME = 0x41C;
inline constexpr std::uint32_t ID_HOST_REMOTEDIR = 0x41D;
inline constexpr std::uint32_t ID_HOST_PATTERN = 0x41E;
inline constexpr std::uint32_t ID_HOST_LOCALDIR = 0x41F;
inline constexpr std::uint32_t ID_HOST_USERID = 0x420;
inline constexpr std::uint32_t ID_HOST_PASSWORD = 0x421;
inline constexpr std::uint32_t ID_HOST_ACCOUNT = 0x422;
inline constexpr std::uint32_t ID_HOST_BROWSE = 0x423; // chooses the local directory
inline constexpr std::uint32_t ID_HOST_BINARY = 0x424;
inline constexpr std::uint32_t ID_HOST_ASCII = 0x425;
inline constexpr std::uint32_t ID_HOST_HINT = 0x426; // says why OK stays disabled

// Dialog titles and hints.
inline constexpr std::uint32_t STR_EDIT_HOST_TITLE = 0x446;
inline constexpr std::uint32_t STR_NEW_HOST_TITLE = 0x447;
inline constexpr std::uint32_t STR_EDIT_GROUP_TITLE = 0x448;
inline constexpr std::uint32_t STR_NEW_GROUP_TITLE = 0x449;
inline constexpr std::uint32_t STR_GROUP_NAME_REFUSED = 0x5A0;
inline constexpr std::uint32_t STR_HOST_TEXT_REFUSED = 0x5A1;
inline constexpr std::uint32_t STR_CHOOSE_LOCAL_DIR_TITLE = 0x5A2;
inline constexpr std::uint32_t STR_CHOSEN_DIR_TOO_LONG = 0x5A3;

platform::MsgParam hostDialogProc(platform::WindowHandle window, platform::MsgId id,
                                  platform::MsgParam mp1, platform::MsgParam mp2);
platform::MsgParam groupDialogProc(platform::WindowHandle window, platform::MsgId id,
                                   platform::MsgParam mp1, platform::MsgParam mp2);

struct MainWindowData;
struct HostFields;

// The host dialog over fields of no entry in the tree, titled by string titleId:
// true when OK wrote what the user typed back into them.
bool editHostFieldsInDialog(MainWindowData* data, HostFields& fields, std::uint32_t titleId);
