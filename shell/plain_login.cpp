#include "shell/plain_login.h"

#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/trust_store.h"

#include <set>

namespace {

// Servers the user let in without encryption until the program ends, with
// "Log in" and without "remember". Window thread only.
std::set<std::string>& allowedThisRun() {
    static std::set<std::string> servers;
    return servers;
}

struct PlainLoginRequest {
    const std::string* server = nullptr;
    bool remember = false;
};

struct PlainLoginDialogData {
    platform::DialogHeader header;
    PlainLoginRequest* request = nullptr;
};

platform::MsgParam plainLoginDialogProc(platform::WindowHandle window, platform::MsgId id,
                                        platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    if (id == platform::WM_INITDLG) {
        auto* own = dialog->allocWindowData<PlainLoginDialogData>();
        fillDialogHeader(own->header, platform::DID_OK);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        own->request = platform::fromParam<PlainLoginRequest>(mp2);
        dialog->setControlText(ID_PLAIN_HEADLINE,
                               fillIn(loadString(STR_PLAIN_QUESTION), {*own->request->server}));
        dialog->setControlText(ID_PLAIN_ADVICE, loadString(STR_PLAIN_ADVICE));
        return result;
    }
    if (id == platform::WM_COMMAND && (mp1 & 0xFFFF) == platform::DID_OK) {
        static_cast<PlainLoginDialogData*>(dialog->userPointer())->request->remember =
            dialog->isChecked(ID_PLAIN_REMEMBER);
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}

// The FTP library's plain login callback, on the worker whose connection met
// a server without TLS.
int answerPlainLogin(const FtpPlainLogin& login) {
    const std::string server(login.server);
    PlainLoginAnswer answer = PlainLoginAnswer::Refused;
    // A send: the worker waits while the window thread asks. Once the message
    // loop has ended nobody can answer, and the login is refused.
    platform::onWindowThread([&] { answer = askPlainLogin(server, login.passwordGoesOut); });
    switch (answer) {
    case PlainLoginAnswer::Allowed:
        return FTP_PLAIN_LOGIN_ALLOWED;
    case PlainLoginAnswer::Downgraded:
        return FTP_PLAIN_LOGIN_DOWNGRADED;
    case PlainLoginAnswer::Refused:
        break;
    }
    return FTP_PLAIN_LOGIN_REFUSED;
}

void answerTlsServer(std::string_view server) {
    const std::string text(server);
    platform::onWindowThread([&] { rememberTlsServer(text); });
}

} // namespace

PlainLoginAnswer askPlainLogin(const std::string& server, bool passwordGoesOut) {
    const std::string kept = trustedFingerprint(ProtectionKind, server);
    if (kept == SpokeTls) {
        return PlainLoginAnswer::Downgraded;
    }
    if (!passwordGoesOut || kept == PlainAllowed || allowedThisRun().count(server) != 0) {
        return PlainLoginAnswer::Allowed;
    }
    PlainLoginRequest request{&server};
    const ProcessValues& values = processValues();
    const platform::MsgParam result = platform::dialogBox(
        values.FrameWindow, plainLoginDialogProc, values.ResourceModule, DLG_PLAIN_LOGIN, &request);
    if (result != 1) {
        return PlainLoginAnswer::Refused;
    }
    // Until the program ends in any case: the connections of one transfer ask once.
    allowedThisRun().insert(server);
    if (request.remember) {
        // Not remembered (a full disk): allowed this run, and asked again next time.
        rememberTrust(ProtectionKind, server, PlainAllowed);
    }
    return PlainLoginAnswer::Allowed;
}

void rememberTlsServer(const std::string& server) {
    // Also over a plain allowance: a server that speaks TLS now may not fall back.
    allowedThisRun().erase(server);
    if (trustedFingerprint(ProtectionKind, server) != SpokeTls) {
        rememberTrust(ProtectionKind, server, SpokeTls);
    }
}

void registerPlainLoginQuestions() {
    ftpSetPlainLoginCallback(&answerPlainLogin);
    ftpSetTlsServerCallback(&answerTlsServer);
}
