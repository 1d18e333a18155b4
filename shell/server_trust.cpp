#include "shell/server_trust.h"

#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/trust_store.h"

#include <initializer_list>
#include <string_view>

namespace {

struct TrustDialogData {
    platform::DialogHeader header;
    const TrustQuestion* question = nullptr;
    std::string stored; // the fingerprint trusted before, if any
};

// The string with %1, %2 ... replaced by the values.
std::string fillIn(std::string text, std::initializer_list<std::string_view> values) {
    int number = 1;
    for (const std::string_view value : values) {
        const std::string mark = "%" + std::to_string(number++);
        if (const auto at = text.find(mark); at != std::string::npos) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

// A label of the template holds its caption; the value goes behind it.
void appendToLabel(platform::Dialog* dialog, std::uint32_t id, std::string_view value) {
    dialog->setControlText(id, dialog->controlText(id) + std::string(value));
}

void fillTrustDialog(platform::Dialog* dialog, const TrustDialogData& own) {
    const TrustQuestion& question = *own.question;
    const bool changed = !own.stored.empty();
    dialog->setControlText(ID_TRUST_HEADLINE,
                           changed ? fillIn(loadString(STR_TRUST_CHANGED), {question.server})
                                   : fillIn(loadString(STR_TRUST_QUESTION),
                                            {question.server, loadString(question.reasonId)}));
    appendToLabel(dialog, ID_TRUST_SUBJECT, question.subject);
    if (question.issuer.empty()) {
        // A host key has no issuer and no validity.
        dialog->setControlText(ID_TRUST_ISSUER, "");
        dialog->setControlText(ID_TRUST_VALIDITY, "");
    } else {
        appendToLabel(dialog, ID_TRUST_ISSUER, question.issuer);
        appendToLabel(
            dialog, ID_TRUST_VALIDITY,
            fillIn(loadString(STR_TRUST_VALIDITY), {question.validFrom, question.validUntil}));
    }
    appendToLabel(dialog, ID_TRUST_FINGERPRINT, question.fingerprint);
    if (changed) {
        appendToLabel(dialog, ID_TRUST_STORED, own.stored);
        dialog->setControlText(ID_TRUST_ADVICE, fillIn(loadString(STR_TRUST_CHANGED_ADVICE),
                                                       {question.server, trustStorePath()}));
        // A changed certificate is never taken here: only a deliberate edit
        // of the trust store lets the new one in.
        dialog->enableControl(platform::DID_OK, false);
    } else {
        dialog->setControlText(ID_TRUST_STORED, "");
        dialog->setControlText(
            ID_TRUST_ADVICE,
            loadString(question.keptByAsker ? STR_TRUST_SSH_ADVICE : STR_TRUST_ADVICE));
    }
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
        fillTrustDialog(dialog, *own);
        return result;
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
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
    question.reasonId = encryptionReasonId(static_cast<std::uint64_t>(certificate.problem));
    TrustAnswer answer = TrustAnswer::Refused;
    // A send: the worker waits while the window thread asks. Once the message
    // loop has ended nobody can answer, and the certificate is refused.
    platform::onWindowThread([&] { answer = askServerTrust(question); });
    switch (answer) {
    case TrustAnswer::Trusted:
        return FTP_CERTIFICATE_TRUSTED;
    case TrustAnswer::Changed:
        return FTP_CERTIFICATE_CHANGED;
    case TrustAnswer::Refused:
        break;
    }
    return FTP_CERTIFICATE_REFUSED;
}

// The FTP library's host key callback, on the worker that opens an SFTP
// session whose host key ~/.ssh/known_hosts does not hold. The library
// writes the key there when it is trusted; a changed key never comes here.
int answerHostKey(const FtpHostKey& hostKey) {
    TrustQuestion question;
    question.kind = "ssh";
    question.server = hostKey.server;
    question.subject = fillIn(loadString(STR_TRUST_SSH_KEY), {hostKey.keyType});
    question.fingerprint = hostKey.sha256;
    question.reasonId = encryptionReasonId(FTP_SSH_HOST_KEY_UNKNOWN);
    question.keptByAsker = true;
    TrustAnswer answer = TrustAnswer::Refused;
    platform::onWindowThread([&] { answer = askServerTrust(question); });
    return answer == TrustAnswer::Trusted ? FTP_CERTIFICATE_TRUSTED : FTP_CERTIFICATE_REFUSED;
}

} // namespace

TrustAnswer askServerTrust(const TrustQuestion& question) {
    TrustDialogData input;
    input.question = &question;
    if (!question.keptByAsker) {
        input.stored = trustedFingerprint(question.kind, question.server);
    }
    if (!input.stored.empty() && input.stored == question.fingerprint) {
        return TrustAnswer::Trusted;
    }
    const ProcessValues& values = processValues();
    const platform::MsgParam result = platform::dialogBox(
        values.FrameWindow, trustDialogProc, values.ResourceModule, DLG_SERVER_TRUST, &input);
    if (!input.stored.empty()) {
        return TrustAnswer::Changed;
    }
    if (result != 1) {
        return TrustAnswer::Refused;
    }
    if (question.keptByAsker) {
        return TrustAnswer::Trusted;
    }
    // Not remembered (a full disk): trusted for this connection all the same,
    // and asked again next time.
    rememberTrust(question.kind, question.server, question.fingerprint);
    return TrustAnswer::Trusted;
}

void registerCertificateQuestions() {
    ftpSetCertificateCallback(&answerCertificate);
    ftpSetHostKeyCallback(&answerHostKey);
}
