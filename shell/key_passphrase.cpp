#include "shell/key_passphrase.h"

#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"

#include <string.h> // explicit_bzero

#include <algorithm>
#include <cstring>

namespace {

// What the dialog is asked and where the answer goes.
struct PassphraseRequest {
    const KeyPassphraseQuestion* question = nullptr;
    char* passphrase = nullptr;
    std::size_t capacity = 0;
    bool given = false;
};

struct PassphraseDialogData {
    platform::DialogHeader header;
    PassphraseRequest* request = nullptr;
};

// Moves the typed passphrase into the caller's buffer and wipes the field's
// copy, so that it does not linger in freed memory.
void takePassphrase(platform::Dialog* dialog, PassphraseRequest& request) {
    platform::Control* entry = dialog->control(ID_PASSPHRASE_ENTRY);
    if (entry == nullptr) {
        return;
    }
    std::string& typed = entry->text;
    if (request.capacity > 0) {
        const std::size_t length = std::min(typed.size(), request.capacity - 1);
        std::memcpy(request.passphrase, typed.data(), length);
        request.passphrase[length] = '\0';
        request.given = true;
    }
    explicit_bzero(typed.data(), typed.size());
    typed.clear();
}

platform::MsgParam passphraseDialogProc(platform::WindowHandle window, platform::MsgId id,
                                        platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    if (id == platform::WM_INITDLG) {
        auto* own = dialog->allocWindowData<PassphraseDialogData>();
        fillDialogHeader(own->header, platform::DID_OK);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        own->request = platform::fromParam<PassphraseRequest>(mp2);
        const KeyPassphraseQuestion& question = *own->request->question;
        dialog->setControlText(ID_PASSPHRASE_HEADLINE,
                               fillIn(loadString(question.attempt > 1 ? STR_PASSPHRASE_WRONG
                                                                      : STR_PASSPHRASE_QUESTION),
                                      {question.keyFile, question.server}));
        // The key's format takes this much (an OpenSSH-format key 127 bytes):
        // more would be cut off and then called wrong, so the field takes no more.
        const std::size_t limit = own->request->capacity > 0 ? own->request->capacity - 1 : 0;
        dialog->setControlLimit(ID_PASSPHRASE_ENTRY, limit);
        dialog->setControlText(ID_PASSPHRASE_ADVICE,
                               fillIn(loadString(STR_PASSPHRASE_LIMIT), {std::to_string(limit)}) +
                                   " " + loadString(STR_PASSPHRASE_ADVICE));
        return result;
    }
    if (id == platform::WM_COMMAND && (mp1 & 0xFFFF) == platform::DID_OK) {
        takePassphrase(dialog, *static_cast<PassphraseDialogData*>(dialog->userPointer())->request);
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}

// The FTP library's passphrase callback, on the worker whose SFTP login met
// an encrypted key that the server takes.
int answerKeyPassphrase(const FtpKeyPassphraseQuestion& key, char* passphrase,
                        std::size_t capacity) {
    const KeyPassphraseQuestion question{std::string(key.server), std::string(key.keyFile),
                                         key.attempt};
    bool given = false;
    // A send: the worker waits while the window thread asks. Once the message
    // loop has ended nobody can answer, and the key is left out.
    platform::onWindowThread([&] { given = askKeyPassphrase(question, passphrase, capacity); });
    return given ? FTP_PASSPHRASE_GIVEN : FTP_PASSPHRASE_SKIPPED;
}

} // namespace

bool askKeyPassphrase(const KeyPassphraseQuestion& question, char* passphrase,
                      std::size_t capacity) {
    PassphraseRequest request{&question, passphrase, capacity};
    const ProcessValues& values = processValues();
    const platform::MsgParam result =
        platform::dialogBox(values.FrameWindow, passphraseDialogProc, values.ResourceModule,
                            DLG_KEY_PASSPHRASE, &request);
    return result == 1 && request.given;
}

void registerKeyPassphraseQuestions() {
    ftpSetPassphraseCallback(&answerKeyPassphrase);
}
