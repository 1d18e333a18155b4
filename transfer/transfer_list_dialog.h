#pragma once
// The transfer list dialog: one row per queued transfer. The user removes rows
// (and their items), or marks rows and starts them, which ends the dialog and
// runs exactly the marked items.

#include "shell/main_window_data.h"

#include <cstdint>

inline constexpr std::uint32_t DLG_TRANSFER_LIST = 0x48B;
inline constexpr std::uint32_t ID_TRANSFER_ROWS = 0x48C; // the container; also its help panel
inline constexpr std::uint32_t ID_TRANSFER_REMOVE = 0x48D;
inline constexpr std::uint32_t ID_TRANSFER_START = 0x48E; // confirms the dialog
inline constexpr std::uint32_t ID_TRANSFER_SELECT_ALL = 0x48F;
inline constexpr std::uint32_t ID_TRANSFER_DESELECT_ALL = 0x490;
// A label under the rows: why Start did nothing.
inline constexpr std::uint32_t ID_TRANSFER_PROBLEM = 0x79B;

// 0x491: the dialog; when it ends with Start, the run of the marked items.
void transferListCommand(MainWindowData* data);

platform::MsgParam transferListDialogProc(platform::WindowHandle window, platform::MsgId id,
                                          platform::MsgParam mp1, platform::MsgParam mp2);
