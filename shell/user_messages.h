#pragma once
// Messages of the client window beyond the window system's own.

#include "platform/messages.h"

inline constexpr platform::MsgId UM_INIT = 0x1438;
inline constexpr platform::MsgId UM_REFRESH = 0x144D;
inline constexpr platform::MsgId UM_LAYOUT = 0x144E;
inline constexpr platform::MsgId UM_FTPERROR = 0x144F;
// UM_FTPERROR's mp2 when the worker's status text already names the error.
inline constexpr platform::MsgParam FTPERROR_SHOWN = 1;
// WM_CLOSE's mp1 when nobody is to be asked: a termination signal, the end of
// the desktop session, a transfer list run that closes the program after it.
// (0, from the user's close box or File › Exit, asks first while transfers run.)
inline constexpr platform::MsgParam CLOSE_UNASKED = 1;
// Posted when lines start to wait for the log pane (shell/message_log.h).
inline constexpr platform::MsgId UM_LOG = 0x1460;
// Posted when the entries of the listed local directory changed, or it went
// (local/local_watch.h).
inline constexpr platform::MsgId UM_LOCAL_DIRECTORY_CHANGED = 0x1560;
// Posted when a copy open in the editor, or its directory, changed (remote/edit_back.h).
inline constexpr platform::MsgId UM_EDITED_FILE_CHANGED = 0x15A8;

// Posted to the registered window when a transfer starts or ends and while
// its data moves: mp1 = bytes of that transfer's local file so far, mp2 = 0.
// The window reads the sums of all running transfers (shell/transfer_activity.h).
inline constexpr platform::MsgId FTPM_PROGRESS = 0x13E8;

// View codes of UM_REFRESH: which pane to fill.
inline constexpr platform::MsgParam VIEW_LOCAL_FILES = 1;
inline constexpr platform::MsgParam VIEW_REMOTE_FILES = 2;
inline constexpr platform::MsgParam VIEW_LOCAL_DRIVES = 3;
inline constexpr platform::MsgParam VIEW_HOST_DIRECTORY = 4;

// The clock's timer.
inline constexpr std::uint32_t CLOCK_TIMER_ID = 2;
// The transfer bar's timer, running while transfers run: the rate and the
// time left move on also while no byte comes. (Timer 3 is the local listing's,
// ui/container_control.h.)
inline constexpr std::uint32_t PROGRESS_TIMER_ID = 4;
inline constexpr int PROGRESS_INTERVAL_MS = 1000;

// Status line fields.
inline constexpr int STATUS_LOCAL = 1;
inline constexpr int STATUS_FTP = 2;
inline constexpr int STATUS_CLOCK = 3;

// Strings of the status texts.
inline constexpr std::uint32_t STR_SUCCESS = 0x43C;
inline constexpr std::uint32_t STR_FAILURE = 0x43B;
inline constexpr std::uint32_t STR_TITLE = 0x454;
inline constexpr std::uint32_t STR_HELP_TITLE = 0x4B6;

// Posts a message to the client window.
bool postToClient(platform::MsgId id, platform::MsgParam mp1 = 0, platform::MsgParam mp2 = 0);
platform::MsgParam sendToClient(platform::MsgId id, platform::MsgParam mp1 = 0,
                                platform::MsgParam mp2 = 0);
