/*
 * Opens one of two entry dialogs and, on OK, checks the text, copies it into CommandText and
 * starts a worker that sends it with ftpQuote or ftpSite. The dialog's template id picks both the
 * entry field and the worker, so one dialog procedure serves both dialogs. The worker copies
 * CommandText and the selected host on the window thread, sends from its own thread, then drops
 * the login's cached directory.
 */
#include "remote/command_dialog.h"

#include "ftp/ftp_library.h"
#include "hostdir/host_lookup.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/ftp_login.h"
#include "remote/remote_strings.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

using SendFunction = int (*)(std::string_view, std::string_view, std::string_view, std::string_view,
                             std::string_view);

std::uint32_t entryOf(const platform::Dialog* dialog) {
    // Any template other than the SITE dialog's reads the raw command field.
    return dialog->templateId() == DLG_SEND_SITE_COMMAND ? ID_SITE_COMMAND_TEXT : ID_COMMAND_TEXT;
}

void openDialog(MainWindowData* data, std::uint32_t templateId) {
    const ProcessValues& values = processValues();
    platform::dialogBox(values.FrameWindow, commandDialogProc, values.ResourceModule, templateId,
                        data);
}

// Takes OK's text into CommandText and starts its worker; false (the dialog
// stays open) for a text that cannot go out as one command.
bool sendFromDialog(platform::Dialog* dialog, MainWindowData* data) {
    const std::string text = dialog->controlText(entryOf(dialog));
    if (!isSendableCommandText(text)) {
        setStatusText(STATUS_FTP, loadString(ftpErrorStringId(FTP_ERR_NOT_SENT)));
        return false;
    }
    // One byte is kept for the terminator: a buffer of N bytes holds at most N-1 characters of the
    // text, and longer text goes out cut to that length.
    const std::size_t length = std::min(text.size(), sizeof data->CommandText - 1);
    std::memcpy(data->CommandText, text.data(), length);
    data->CommandText[length] = '\0';
    startWorker(dialog->templateId() == DLG_SEND_SITE_COMMAND ? sendSiteCommand : sendRawCommand,
                data);
    return true;
}

void sendText(MainWindowData* data, std::uint32_t statusId, SendFunction send) {
    WorkerScope scope(data, STATUS_FTP, statusId);
    std::string text;
    std::optional<HostFields> host;
    // Both values are copied here so the send below works on copies, not on the window's data.
    platform::onWindowThread([&] {
        text = data->CommandText;
        if (const HostRecord* entry = selectedHostRecord(data->HostTree)) {
            host = entry->fields();
        }
    });
    // With no host entry selected nothing is sent and the scope ends without a begin.
    if (!host) {
        return;
    }
    // The text itself is never shown: it may hold a secret (PASS, SITE commands).
    scope.begin({});
    const FtpLogin login = loginOf(*host);
    scope.setLogHost(login.host);
    const int result = send(login.host, login.userId, login.password, login.account, text);
    const std::uint32_t error = result != 0 ? ftpErrorCode() : 0;
    // Done after a failed send as well as a good one, since a command that failed may still have
    // moved the connection.
    forgetRemoteDirectory(login.host, login.userId, login.password, login.account, data);
    if (error != 0) {
        scope.failFtp(error);
    } else {
        scope.succeed();
    }
}

} // namespace

bool isSendableCommandText(std::string_view text) {
    // The length 3 makes the NUL one of the searched characters; a plain literal would end at it
    // and look only for CR and LF.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void sendCommandDialog(MainWindowData* data) {
    openDialog(data, DLG_SEND_COMMAND);
}

void sendSiteCommandDialog(MainWindowData* data) {
    openDialog(data, DLG_SEND_SITE_COMMAND);
}

platform::MsgParam commandDialogProc(platform::WindowHandle window, platform::MsgId id,
                                     platform::MsgParam mp1, platform::MsgParam mp2) {
    // Tells the shared entry dialog how to find its field and what OK does; OK returning false
    // keeps the dialog open.
    static constexpr EntryDialog kind{entryOf, sendFromDialog};
    return entryDialogProc(kind, window, id, mp1, mp2);
}

void sendRawCommand(MainWindowData* data) {
    sendText(data, STR_SENDING_COMMAND, ftpQuote);
}

void sendSiteCommand(MainWindowData* data) {
    sendText(data, STR_SENDING_SITE_COMMAND, ftpSite);
}
