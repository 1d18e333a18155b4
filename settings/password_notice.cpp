/*
 * Shows the password-not-stored notice at most once per run, and only for a non-empty password
 * when no key can be loaded or created.
 */
#include "settings/password_notice.h"

#include "settings/protected_password.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

void checkPasswordCanBeStored(MainWindowData* data, std::string_view password) {
    if (password.empty() || data->PasswordNoticeShown || canProtectPasswords()) {
        return;
    }
    data->PasswordNoticeShown = true;
    setStatusText(STATUS_LOCAL, loadString(STR_PASSWORD_NOT_STORED));
}
