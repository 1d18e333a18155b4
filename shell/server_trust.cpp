#include "shell/server_trust.h"

#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "shell/dialog_header.h"
#include "shell/plain_login.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/trust_store.h"

#include <set>
#include <string_view>
#include <tuple>

namespace {

// What the dialog's "Trust for this session" button ends it with.
constexpr platform::MsgParam TrustedForSessionResult = 2;

struct TrustDialogData {
    platform::DialogHeader header;
    const TrustQuestion* question = nullptr;
    std::string stored; // the fingerprint trusted before, if any
};

// Kind, server and fingerprint the user trusted until the program ends.
// Window thread only.
std::set<std::tuple<std::string, std::string, std::string>>& sessionTrust() {
    static std::set<std::tuple<std::string, std::string, std::string>> trusted;
    return trusted;
}

// A label of the template holds its caption; the value goes behind it.
void appendToLabel(platform::Dialog* dialog, std::uint32_t id, std::string_view value) {
    dialog->setControlText(id, dialog->controlText(id) + std::string(value));
}

std::string reasonsText(const std::vector<std::uint32_t>& reasonIds) {
    std::string text;
    for (const std::uint32_t reasonId : reasonIds) {
        if (!text.empty()) {
            text += loadString(STR_REASONS_SEPARATOR);
        }
        text += loadString(reasonId);
    }
    return text;
}

void fillCertificateDialog(platform::Dialog* dialog, const TrustDialogData& own) {
    const TrustQuestion& question = *own.question;
    const bool changed = !own.stored.empty();
    dialog->setControlText(ID_TRUST_HEADLINE,
                           changed ? fillIn(loadString(STR_TRUST_CHANGED), {question.server})
                                   : fillIn(loadString(STR_TRUST_QUESTION),
                                            {question.server, reasonsText(question.reasonIds)}));
    appendToLabel(dialog, ID_TRUST_SUBJECT, question.subject);
    appendToLabel(dialog, ID_TRUST_ISSUER, question.issuer);
    appendToLabel(
        dialog, ID_TRUST_VALIDITY,
        fillIn(loadString(STR_TRUST_VALIDITY), {question.validFrom, question.validUntil}));
    appendToLabel(dialog, ID_TRUST_FINGERPRINT, question.fingerprint);
    if (changed) {
        appendToLabel(dialog, ID_TRUST_STORED, own.stored);
        dialog->setControlText(ID_TRUST_ADVICE, fillIn(loadString(STR_TRUST_CHANGED_ADVICE),
                                                       {question.server, trustStorePath()}));
        // A changed certificate is never taken here: only a deliberate edit
        // of the trust store lets the new one in.
        dialog->enableControl(platform::DID_OK, false);
        dialog->enableControl(ID_TRUST_FOR_SESSION, false);
    } else {
        dialog->setControlText(ID_TRUST_STORED, "");
        dialog->setControlText(ID_TRUST_ADVICE, loadString(STR_TRUST_ADVICE));
    }
}

void fillHostKeyDialog(platform::Dialog* dialog, const TrustQuestion& question) {
    dialog->setControlText(ID_HOST_KEY_HEADLINE, fillIn(loadString(STR_HOST_KEY_QUESTION),
                                                        {question.server, question.keptByAsker}));
    appendToLabel(dialog, ID_HOST_KEY_TYPE, question.subject);
    appendToLabel(dialog, ID_HOST_KEY_FINGERPRINT, question.fingerprint);
    dialog->setControlText(ID_HOST_KEY_ADVICE,
                           fillIn(loadString(STR_HOST_KEY_ADVICE), {question.keptByAsker}));
}

platform::MsgParam trustDialogProc(platform::WindowHandle window, platform::MsgId id,
                                   platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    if (id == platform::WM_INITDLG) {
        auto* own = dialog->allocWindowData<TrustDialogData>();
        fillDialogHeader(own->header, platform::DID_OK);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        const auto* input = platform::fromParam<TrustDialogData>(mp2);
        own->question = input->question;
        own->stored = input->stored;
        if (dialog->templateId() == DLG_HOST_KEY) {
            fillHostKeyDialog(dialog, *own->question);
        } else {
            fillCertificateDialog(dialog, *own);
        }
        return result;
    }
    if (id == platform::WM_COMMAND && (mp1 & 0xFFFF) == ID_TRUST_FOR_SESSION) {
        if (dialog->isEnabled(ID_TRUST_FOR_SESSION)) {
            dialog->dismiss(TrustedForSessionResult);
        }
        return 0;
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}

// What the library hears of the user's answer.
int libraryAnswer(TrustAnswer answer) {
    switch (answer) {
    case TrustAnswer::Trusted:
        return FTP_CERTIFICATE_TRUSTED;
    case TrustAnswer::TrustedForSession:
        return FTP_CERTIFICATE_TRUSTED_FOR_SESSION;
    case TrustAnswer::Changed:
        return FTP_CERTIFICATE_CHANGED;
    case TrustAnswer::Refused:
        break;
    }
    return FTP_CERTIFICATE_REFUSED;
}

// The FTP library's certificate callback, on the worker that opens the connection.
int answerCertificate(const FtpCertificate& certificate) {
    TrustQuestion question;
    question.kind = "tls";
    question.server = certificate.server;
    question.subject = certificate.subject;
    question.issuer = certificate.issuer;
    question.validFrom = certificate.validFrom;
    question.validUntil = certificate.validUntil;
    question.fingerprint = certificate.sha256;
    // In the order a user should hear them: nobody vouches for it, then its
    // dates, then its name.
    for (const int problem : {FTP_TLS_UNTRUSTED, FTP_TLS_EXPIRED, FTP_TLS_NAME_MISMATCH}) {
        if ((certificate.problems & ftpProblemBit(problem)) != 0) {
            question.reasonIds.push_back(encryptionReasonId(static_cast<std::uint64_t>(problem)));
        }
    }
    if (question.reasonIds.empty()) {
        question.reasonIds.push_back(
            encryptionReasonId(static_cast<std::uint64_t>(certificate.problem)));
    }
    TrustAnswer answer = TrustAnswer::Refused;
    // A send: the worker waits while the window thread asks. Once the message
    // loop has ended nobody can answer, and the certificate is refused.
    platform::onWindowThread([&] { answer = askServerTrust(question); });
    return libraryAnswer(answer);
}

// The FTP library's host key callback, on the worker that opens an SFTP
// session whose host key the known_hosts file does not hold. The library
// writes the key there when it is trusted for good; a changed key never
// comes here.
int answerHostKey(const FtpHostKey& hostKey) {
    TrustQuestion question;
    question.kind = "ssh";
    question.server = hostKey.server;
    question.subject = hostKey.keyType;
    question.fingerprint = hostKey.sha256;
    question.reasonIds = {encryptionReasonId(FTP_SSH_HOST_KEY_UNKNOWN)};
    question.keptByAsker = hostKey.knownHosts;
    TrustAnswer answer = TrustAnswer::Refused;
    // A host key never comes back changed: the library refuses those itself.
    platform::onWindowThread([&] { answer = askServerTrust(question); });
    return libraryAnswer(answer);
}

} // namespace

TrustAnswer askServerTrust(const TrustQuestion& question) {
    const auto key = std::make_tuple(question.kind, question.server, question.fingerprint);
    if (sessionTrust().count(key) != 0) {
        return TrustAnswer::TrustedForSession;
    }
    TrustDialogData input;
    input.question = &question;
    const bool keptHere = question.keptByAsker.empty();
    if (keptHere) {
        input.stored = trustedFingerprint(question.kind, question.server);
    }
    if (!input.stored.empty() && input.stored == question.fingerprint) {
        return TrustAnswer::Trusted;
    }
    const ProcessValues& values = processValues();
    const platform::MsgParam result =
        platform::dialogBox(values.FrameWindow, trustDialogProc, values.ResourceModule,
                            keptHere ? DLG_SERVER_TRUST : DLG_HOST_KEY, &input);
    if (!input.stored.empty()) {
        return TrustAnswer::Changed;
    }
    if (result == TrustedForSessionResult) {
        sessionTrust().insert(key);
        return TrustAnswer::TrustedForSession;
    }
    if (result != 1) {
        return TrustAnswer::Refused;
    }
    if (keptHere) {
        // Not remembered (a full disk): trusted for this connection all the
        // same, and asked again next time.
        rememberTrust(question.kind, question.server, question.fingerprint);
    }
    return TrustAnswer::Trusted;
}

void registerCertificateQuestions() {
    ftpSetCertificateCallback(&answerCertificate);
    ftpSetHostKeyCallback(&answerHostKey);
    registerPlainLoginQuestions();
}
