/*
 * Drives the shell's settings through ShellFixture and checks the results. Each test either sends
 * menu commands or queues a dialog script on the test backend and then opens the dialog. It then
 * checks the MainWindowData fields, the menu check marks, the status text, and what closeWindow
 * wrote to the profile. Fixtures that override configure write a profile under the QORFtp name,
 * and their tests expect those values in data. The reply timeout also goes into the FTP library,
 * so tests that change it set the library back to 30000 ms at their end or in TearDown.
 */
#include "ftp/ftp_library.h"
#include "platform/profile.h"
#include "settings/connection_settings.h"
#include "settings/password_notice.h"
#include "settings/protected_password.h"
#include "settings/settings_commands.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "support/shell_fixture.h"

#include <cstring>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Replaces the file's content with text; the temporary stream is flushed and closed at the end of
// the statement. An empty text still creates the file, which lets the password test put a plain
// file where a directory is expected.
void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// True when the menu item of that command id is checked; each on/off pair of commands has two
// items, and the tests expect exactly one of them marked.
bool checked(MainWindowData* data, std::uint32_t item) {
    return data->Menu->isItemChecked(item);
}

// Starts from an empty profile, so every value read at startup is the default.
class FreshSettings : public ShellFixture {};

// Three settings default to 1 and three to 0, and the three strings start empty; each setting's
// mark sits on the item matching its value, and its partner item is unmarked.
TEST_F(FreshSettings, EmptyProfileGivesTheDefaultsAndTheirCheckMarks) {
    EXPECT_EQ(data->SecurityOn, 1u);
    EXPECT_EQ(data->DeleteContents, 1u);
    EXPECT_EQ(data->KeepGroups, 1u);
    EXPECT_EQ(data->AutomaticLogoff, 0u);
    EXPECT_EQ(data->GetUnique, 0u);
    EXPECT_EQ(data->PutUnique, 0u);
    EXPECT_STREQ(data->UserId, "");
    EXPECT_STREQ(data->Password, "");
    EXPECT_STREQ(data->Account, "");
    // The command id printed in hex in a failure message names the item that is wrong.
    for (std::uint32_t item : {CMD_SECURITY_ON, CMD_KEEP_GROUPS_ON, CMD_AUTOMATIC_LOGOFF_OFF,
                               CMD_GET_UNIQUE_OFF, CMD_PUT_UNIQUE_OFF}) {
        EXPECT_TRUE(checked(data, item)) << std::hex << item;
    }
    for (std::uint32_t item : {CMD_SECURITY_OFF, CMD_KEEP_GROUPS_OFF, CMD_AUTOMATIC_LOGOFF_ON,
                               CMD_GET_UNIQUE_ON, CMD_PUT_UNIQUE_ON}) {
        EXPECT_FALSE(checked(data, item)) << std::hex << item;
    }
}

TEST_F(FreshSettings, TogglesSetTheValueAndMoveTheMark) {
    // Each row names a command, the field it sets, the value it should store and the other item of
    // its pair; rows come in on/off pairs, so each field ends its pair at the value of the second
    // command.
    const struct {
        std::uint32_t command;
        // A pointer to an atomic member, read through data->*field and load.
        std::atomic<std::uint32_t> MainWindowData::*field;
        std::uint32_t value;
        std::uint32_t partner;
    } toggles[] = {
        {CMD_KEEP_GROUPS_OFF, &MainWindowData::KeepGroups, 0, CMD_KEEP_GROUPS_ON},
        {CMD_KEEP_GROUPS_ON, &MainWindowData::KeepGroups, 1, CMD_KEEP_GROUPS_OFF},
        {CMD_AUTOMATIC_LOGOFF_ON, &MainWindowData::AutomaticLogoff, 1, CMD_AUTOMATIC_LOGOFF_OFF},
        {CMD_AUTOMATIC_LOGOFF_OFF, &MainWindowData::AutomaticLogoff, 0, CMD_AUTOMATIC_LOGOFF_ON},
        {CMD_GET_UNIQUE_ON, &MainWindowData::GetUnique, 1, CMD_GET_UNIQUE_OFF},
        {CMD_GET_UNIQUE_OFF, &MainWindowData::GetUnique, 0, CMD_GET_UNIQUE_ON},
        {CMD_PUT_UNIQUE_ON, &MainWindowData::PutUnique, 1, CMD_PUT_UNIQUE_OFF},
        {CMD_PUT_UNIQUE_OFF, &MainWindowData::PutUnique, 0, CMD_PUT_UNIQUE_ON},
        {CMD_SECURITY_OFF, &MainWindowData::SecurityOn, 0, CMD_SECURITY_ON},
        {CMD_SECURITY_ON, &MainWindowData::SecurityOn, 1, CMD_SECURITY_OFF},
    };
    for (const auto& t : toggles) {
        for (int twice = 0; twice < 2; ++twice) { // choosing the marked item again changes nothing
            command(t.command);
            EXPECT_EQ((data->*t.field).load(), t.value) << std::hex << t.command;
            EXPECT_TRUE(checked(data, t.command)) << std::hex << t.command;
            EXPECT_FALSE(checked(data, t.partner)) << std::hex << t.partner;
        }
    }
}

// The script is queued before the command and runs while the dialog is up, so the checks after the
// command see only what OK stored. The password control must be masked, and with DeleteContents at
// 1 the with-contents button starts checked.
TEST_F(FreshSettings, DLG_DEFAULTSConfirmedStoresTheFields) {
    backend.queueDialogScript([](platform::Dialog& dialog) {
        EXPECT_TRUE(dialog.control(ID_DEFAULT_PASSWORD)->masked);
        EXPECT_TRUE(dialog.isChecked(ID_DELETE_WITH_CONTENTS));
        dialog.typeText(ID_DEFAULT_USERID, "alice");
        dialog.typeText(ID_DEFAULT_PASSWORD, "s3cret");
        dialog.typeText(ID_DEFAULT_ACCOUNT, "acct");
        dialog.click(ID_DELETE_WITHOUT_CONTENTS);
        dialog.click(platform::DID_OK);
    });
    command(CMD_DEFAULTS_DIALOG);
    // dialogsShown records each dialog id shown, so its last entry proves this command opened the
    // defaults dialog.
    ASSERT_EQ(backend.dialogsShown.back(), DLG_DEFAULTS);
    EXPECT_STREQ(data->UserId, "alice");
    EXPECT_STREQ(data->Password, "s3cret");
    EXPECT_STREQ(data->Account, "acct");
    EXPECT_EQ(data->DeleteContents, 0u);

    // Confirmed without changes: everything keeps its value.
    backend.queueDialogScript([](platform::Dialog& dialog) {
        // The second opening is filled from the stored values: the user id text and the
        // without-contents button reflect what the first OK saved.
        EXPECT_EQ(dialog.controlText(ID_DEFAULT_USERID), "alice");
        EXPECT_TRUE(dialog.isChecked(ID_DELETE_WITHOUT_CONTENTS));
        dialog.click(platform::DID_OK);
    });
    command(CMD_DEFAULTS_DIALOG);
    EXPECT_STREQ(data->UserId, "alice");
    EXPECT_EQ(data->DeleteContents, 0u);
}

// Cancel discards both the typed user id and the button change: UserId stays empty and
// DeleteContents keeps its default of 1.
TEST_F(FreshSettings, DLG_DEFAULTSCancelledChangesNothing) {
    backend.queueDialogScript([](platform::Dialog& dialog) {
        dialog.typeText(ID_DEFAULT_USERID, "mallory");
        dialog.click(ID_DELETE_WITHOUT_CONTENTS);
        dialog.click(platform::DID_CANCEL);
    });
    command(CMD_DEFAULTS_DIALOG);
    EXPECT_STREQ(data->UserId, "");
    EXPECT_EQ(data->DeleteContents, 1u);
}

// Settings change both by command and by writing straight into the data buffers, and closeWindow
// writes the profile. The raw file is searched to show the typed password never appears in it. The
// profile is then read back: the numbers as four-byte values, and the password as a string that
// isProtectedPassword accepts and unprotectPassword turns back into the typed text.
TEST_F(FreshSettings, CloseWritesTheProfileWithTheProtectedPassword) {
    command(CMD_SECURITY_OFF);
    command(CMD_AUTOMATIC_LOGOFF_ON);
    std::strcpy(data->UserId, "bob");
    std::strcpy(data->Password, "hunter2");
    closeWindow();

    std::ifstream in(profilePath());
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(text.str().find("hunter2"), std::string::npos) << "password stored in the clear";
    auto profile = platform::Profile::open(profilePath());
    // Seeded with 7, so a read that leaves value untouched cannot pass as 0.
    std::uint32_t value = 7;
    // The expected return equals the buffer size passed, the four bytes of a uint32.
    ASSERT_EQ(profile->queryData("QORFtp", "SecurityOn", &value, 4), 4u);
    EXPECT_EQ(value, 0u);
    profile->queryData("QORFtp", "AutomaticLogoff", &value, 4);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(profile->queryString("QORFtp", "UserId").value_or(""), "bob");
    const std::string stored = profile->queryString("QORFtp", "Password").value_or("");
    EXPECT_TRUE(isProtectedPassword(stored));
    EXPECT_EQ(unprotectPassword(stored), "hunter2");
}

// Without a key no password can be stored: the user learns it once, when typing
// one, and the other settings are written all the same.
TEST_F(FreshSettings, APasswordThatCannotBeKeptIsToldOnceAndNothingElseIsLost) {
    // A plain file stands where the key file's directory should be, so the key file path below it
    // cannot be created.
    writeTextFile(tempDir() + "/not-a-directory", "");
    ::setenv("QORFTP_KEY_FILE", (tempDir() + "/not-a-directory/password.key").c_str(), 1);
    // Two rounds, with the status field cleared before each: only the first OK shows
    // STR_PASSWORD_NOT_STORED, and the second leaves the field empty.
    for (const char* password : {"first", "second"}) {
        processValues().FrameWindow->setStatusText(STATUS_LOCAL, "");
        backend.queueDialogScript([password](platform::Dialog& dialog) {
            dialog.typeText(ID_DEFAULT_USERID, "alice");
            dialog.typeText(ID_DEFAULT_PASSWORD, password);
            dialog.click(platform::DID_OK);
        });
        command(CMD_DEFAULTS_DIALOG);
        EXPECT_EQ(statusText(STATUS_LOCAL),
                  password == std::string("first") ? loadString(STR_PASSWORD_NOT_STORED) : "")
            << password;
    }
    // The variable is still set while closing, so the profile write meets the same missing key.
    closeWindow();
    ::unsetenv("QORFTP_KEY_FILE");
    auto profile = platform::Profile::open(profilePath());
    EXPECT_EQ(profile->queryString("QORFtp", "UserId").value_or(""), "alice");
    // value_or("?") tells a missing key from an empty one: Password must be present and empty,
    // while UserId is still written.
    EXPECT_EQ(profile->queryString("QORFtp", "Password").value_or("?"), "");
}

// The dialog shows the timeout in seconds and the library keeps it in milliseconds: 30 is 30000
// and 90 is 90000. Each refused text disables OK. These are an empty field, 4 and 3601 outside the
// accepted range, trailing letters, a sign, and a number too large for 32 bits. Typing 90 enables
// OK again.
TEST_F(FreshSettings, TheConnectionDialogTakesOnlyWholeSecondsInRangeAndTheLibraryFollows) {
    EXPECT_EQ(data->ReplyTimeout, DEFAULT_REPLY_TIMEOUT_SECONDS);
    EXPECT_EQ(ftpReplyTimeout(), 30000);
    backend.queueDialogScript([](platform::Dialog& dialog) {
        EXPECT_EQ(dialog.controlText(ID_REPLY_TIMEOUT), "30");
        EXPECT_TRUE(dialog.isEnabled(platform::DID_OK));
        for (const char* refused : {"", "4", "3601", "12s", "-5", "99999999999"}) {
            dialog.typeText(ID_REPLY_TIMEOUT, refused);
            EXPECT_FALSE(dialog.isEnabled(platform::DID_OK)) << refused;
        }
        dialog.typeText(ID_REPLY_TIMEOUT, "90");
        EXPECT_TRUE(dialog.isEnabled(platform::DID_OK));
        dialog.click(platform::DID_OK);
    });
    command(CMD_CONNECTION_DIALOG);
    ASSERT_EQ(backend.dialogsShown.back(), DLG_CONNECTION);
    EXPECT_EQ(data->ReplyTimeout, 90u);
    EXPECT_EQ(ftpReplyTimeout(), 90000);

    // Cancel after typing 600 must leave both the field and the library at 90.
    backend.queueDialogScript([](platform::Dialog& dialog) {
        EXPECT_EQ(dialog.controlText(ID_REPLY_TIMEOUT), "90");
        dialog.typeText(ID_REPLY_TIMEOUT, "600");
        dialog.click(platform::DID_CANCEL);
    });
    command(CMD_CONNECTION_DIALOG);
    EXPECT_EQ(data->ReplyTimeout, 90u) << "Cancel keeps the value";
    EXPECT_EQ(ftpReplyTimeout(), 90000);

    closeWindow();
    auto profile = platform::Profile::open(profilePath());
    std::uint32_t stored = 0;
    ASSERT_EQ(profile->queryData("QORFtp", "ReplyTimeout", &stored, 4), 4u);
    EXPECT_EQ(stored, 90u);
    // The library's timeout outlives the fixture, so it is set back to the 30000 ms default for
    // later tests.
    ftpSetReplyTimeout(30000);
}

// DEFAULT_CONNECTIONS shows as "4". An empty field, 0, 11, a trailing letter and a sign disable
// OK, while both ends 1 and 10 and a middle 7 enable it. 7 is the value confirmed and written at
// close.
TEST_F(FreshSettings, TheConnectionsFieldTakesOneToTenAndKeepsItInTheProfile) {
    EXPECT_EQ(data->Connections, DEFAULT_CONNECTIONS);
    backend.queueDialogScript([](platform::Dialog& dialog) {
        EXPECT_EQ(dialog.controlText(ID_CONNECTIONS), "4");
        for (const char* refused : {"", "0", "11", "2x", "-1"}) {
            dialog.typeText(ID_CONNECTIONS, refused);
            EXPECT_FALSE(dialog.isEnabled(platform::DID_OK)) << refused;
        }
        for (const char* taken : {"1", "10", "7"}) {
            dialog.typeText(ID_CONNECTIONS, taken);
            EXPECT_TRUE(dialog.isEnabled(platform::DID_OK)) << taken;
        }
        dialog.click(platform::DID_OK);
    });
    command(CMD_CONNECTION_DIALOG);
    EXPECT_EQ(data->Connections, 7u);

    closeWindow();
    auto profile = platform::Profile::open(profilePath());
    std::uint32_t stored = 0;
    ASSERT_EQ(profile->queryData("QORFtp", "Connections", &stored, 4), 4u);
    EXPECT_EQ(stored, 7u);
}

// A profile from an earlier run: its values and marks come back.
class StoredSettings : public ShellFixture {
  protected:
    // Writes seven keys and leaves SecurityOn out, so the test compares a missing key with its
    // default; close must succeed for the values to reach the file.
    void configure() override {
        auto profile = platform::Profile::open(profilePath());
        const std::uint32_t one = 1;
        const std::uint32_t zero = 0;
        profile->writeData("QORFtp", "AutomaticLogoff", &one, 4);
        profile->writeData("QORFtp", "KeepGroups", &zero, 4);
        profile->writeData("QORFtp", "GetUnique", &one, 4);
        profile->writeString("QORFtp", "Account", "team");
        profile->writeString("QORFtp", "Password", "plain-old"); // an older, unprotected value
        const std::uint32_t replyTimeout = 120;
        profile->writeData("QORFtp", "ReplyTimeout", &replyTimeout, 4);
        const std::uint32_t connections = 9;
        profile->writeData("QORFtp", "Connections", &connections, 4);
        ASSERT_TRUE(profile->close());
    }
    // ShellFixture's TearDown runs first, then the library timeout taken from the stored 120
    // seconds is set back to 30000 ms.
    void TearDown() override {
        ShellFixture::TearDown();
        ftpSetReplyTimeout(30000);
    }
};

// An unprotected stored password is taken as it stands, and the stored 120 seconds reaches the
// library as 120000 ms.
TEST_F(StoredSettings, ValuesAndCheckMarksComeFromTheProfile) {
    EXPECT_EQ(data->AutomaticLogoff, 1u);
    EXPECT_TRUE(checked(data, CMD_AUTOMATIC_LOGOFF_ON));
    EXPECT_FALSE(checked(data, CMD_AUTOMATIC_LOGOFF_OFF));
    EXPECT_EQ(data->KeepGroups, 0u);
    EXPECT_TRUE(checked(data, CMD_KEEP_GROUPS_OFF));
    EXPECT_EQ(data->GetUnique, 1u);
    EXPECT_TRUE(checked(data, CMD_GET_UNIQUE_ON));
    EXPECT_EQ(data->SecurityOn, 1u) << "a missing key keeps its default";
    EXPECT_STREQ(data->Account, "team");
    EXPECT_STREQ(data->Password, "plain-old");
    EXPECT_EQ(data->ReplyTimeout, 120u);
    EXPECT_EQ(ftpReplyTimeout(), 120000) << "the library waits as long as the profile says";
    EXPECT_EQ(data->Connections, 9u);
}

// Numbers out of the dialog's range (an edited profile) are not taken.
class OutOfRangeConnectionSettings : public ShellFixture {
  protected:
    // 0 seconds and 11 connections both lie outside the ranges the dialog accepts, so startup
    // keeps each default and the library keeps 30000 ms.
    void configure() override {
        auto profile = platform::Profile::open(profilePath());
        const std::uint32_t never = 0;
        profile->writeData("QORFtp", "ReplyTimeout", &never, 4);
        const std::uint32_t tooMany = 11;
        profile->writeData("QORFtp", "Connections", &tooMany, 4);
        ASSERT_TRUE(profile->close());
    }
};

TEST_F(OutOfRangeConnectionSettings, KeepsTheDefault) {
    EXPECT_EQ(data->ReplyTimeout, DEFAULT_REPLY_TIMEOUT_SECONDS);
    EXPECT_EQ(data->Connections, DEFAULT_CONNECTIONS);
    EXPECT_EQ(ftpReplyTimeout(), 30000);
}

// A default password as long as the dialog takes it, stored protected by an
// earlier run: its protected form is longer than the field.
class LongStoredPassword : public ShellFixture {
  protected:
    // Protects the password with the same protectPassword the shell uses, so the profile reads as
    // if an earlier run had written it.
    void configure() override {
        auto profile = platform::Profile::open(profilePath());
        profile->writeString("QORFtp", "Password", protectPassword(password));
        ASSERT_TRUE(profile->close());
    }
    const std::string password = std::string(200, 'x');
};

// All 200 characters must survive both ways: unprotected into data at startup, and protected again
// at close.
TEST_F(LongStoredPassword, ComesBackWholeAndIsWrittenBackWhole) {
    EXPECT_EQ(std::string(data->Password), password);
    closeWindow();
    auto profile = platform::Profile::open(profilePath());
    EXPECT_EQ(unprotectPassword(profile->queryString("QORFtp", "Password").value_or("")), password);
}

} // namespace
