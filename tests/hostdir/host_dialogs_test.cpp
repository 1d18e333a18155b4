// The host and group dialogs, driven through their commands with the test
// backend filling in the fields.

#include "host_fields_printer.h"
#include "host_shell_support.h"
#include "shell/command_ids.h"

#include "hostdir/host_commands.h"
#include "hostdir/host_dialogs.h"
#include "hostdir/host_record.h"
#include "platform/dialog.h"
#include "settings/password_notice.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <array>
#include <optional>

namespace {

using platform::Dialog;
using platform::DID_OK;

// The eight text fields of the host dialog. The loops below fill each one alone, so they show that
// any single field enables OK. They also show that each field refuses a line break and that only
// the password field accepts a semicolon.
constexpr std::array<std::uint32_t, 8> HostEntryFields = {
    ID_HOST_NAME,     ID_HOST_HOSTNAME, ID_HOST_REMOTEDIR, ID_HOST_PATTERN,
    ID_HOST_LOCALDIR, ID_HOST_USERID,   ID_HOST_PASSWORD,  ID_HOST_ACCOUNT};

using HostDialog = HostShell;

// The user, password and account defaults are set in the shared data before the command runs. The
// dialog must open with them already filled in, Binary checked and OK enabled before anything is
// typed.
TEST_F(HostDialog, NewHostStartsFromTheDefaultsAndBecomesAChildOfTheSelectedEntry) {
    // snprintf bounded by sizeof writes into the fixed-size buffers of the shared data, cutting
    // any longer text. The dialog reads these buffers as its starting user, password and account.
    std::snprintf(data->UserId, sizeof data->UserId, "%s", "anonymous");
    std::snprintf(data->Password, sizeof data->Password, "%s", "me@example.org");
    std::snprintf(data->Account, sizeof data->Account, "%s", "acct");
    select(3); // a host: the new host becomes its child
    backend.queueDialogScript([](Dialog& dialog) {
        EXPECT_EQ(dialog.title(), loadString(STR_NEW_HOST_TITLE));
        EXPECT_EQ(dialog.controlText(ID_HOST_USERID), "anonymous");
        EXPECT_EQ(dialog.controlText(ID_HOST_PASSWORD), "me@example.org");
        EXPECT_TRUE(dialog.control(ID_HOST_PASSWORD)->masked);
        EXPECT_EQ(dialog.controlText(ID_HOST_ACCOUNT), "acct");
        EXPECT_EQ(dialog.controlText(ID_HOST_NAME), "");
        // Binary is the starting choice, which is why the stored fields below carry transferMode
        // 1.
        EXPECT_TRUE(dialog.isChecked(ID_HOST_BINARY));
        EXPECT_FALSE(dialog.isChecked(ID_HOST_ASCII));
        EXPECT_TRUE(dialog.isEnabled(DID_OK)); // the defaults already fill fields
        dialog.typeText(ID_HOST_NAME, "Incoming");
        dialog.typeText(ID_HOST_HOSTNAME, "archive");
        // Backslashes are typed here. When creating, they are stored unchanged, while the edit
        // test below shows them turned into slashes.
        dialog.typeText(ID_HOST_REMOTEDIR, "\\pub\\incoming");
        dialog.typeText(ID_HOST_PATTERN, "*.tar");
        dialog.typeText(ID_HOST_LOCALDIR, "/srv/in");
        dialog.click(DID_OK);
    });
    command(CMD_NEW_HOST);

    // Exactly one dialog, the host dialog, opens for the command.
    ASSERT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_HOST});
    // HostDialogMode keeps the command that opened the dialog, here the new-host command.
    EXPECT_EQ(data->HostDialogMode, CMD_NEW_HOST);
    // In the outline, /0, /1 and /2 mark a top group, a subgroup and a host, and brackets hold
    // children. Incoming appears inside Archive, the selected host (entry 3).
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2[Incoming/2]] Mirrors/1[Copy/2]]");
    // The new host is the first child of entry 3, which had no children before.
    const HostRecord* created = asHostRecord(data->HostTree->firstChild(entry(3)));
    ASSERT_NE(created, nullptr);
    // The remote directory is stored as typed when creating; user, password and
    // account come from the defaults.
    EXPECT_EQ(created->fields(), (HostFields{.transferMode = 1,
                                             .account = "acct",
                                             .localDir = "/srv/in",
                                             .remoteDir = "\\pub\\incoming",
                                             .filePattern = "*.tar",
                                             .hostName = "archive",
                                             .name = "Incoming",
                                             .password = "me@example.org",
                                             .userId = "anonymous",
                                             .kind = HOST_ENTRY}));
    // The created record's id stays 0.
    EXPECT_EQ(created->id, 0u);
}

// Without a key the password cannot be stored: the user is told when typing it,
// and the host is saved with everything else.
TEST_F(HostDialog, APasswordThatCannotBeKeptIsToldAndTheHostIsSavedWithoutIt) {
    // A plain file takes the name the key path needs as a directory, so the key file below it can
    // never be created.
    writeFile(tempDir() + "/not-a-directory", "");
    ::setenv("QORFTP_KEY_FILE", (tempDir() + "/not-a-directory/password.key").c_str(), 1);
    select(2);
    backend.queueDialogScript([](Dialog& dialog) {
        dialog.typeText(ID_HOST_NAME, "New");
        dialog.typeText(ID_HOST_HOSTNAME, "new.example.org");
        dialog.typeText(ID_HOST_PASSWORD, "secret");
        dialog.click(DID_OK);
    });
    command(CMD_NEW_HOST);
    // The notice goes to the local status field while the host is still being saved.
    EXPECT_EQ(statusText(STATUS_LOCAL), loadString(STR_PASSWORD_NOT_STORED));
    // Closing saves the files with ids renumbered in order: Servers 1, Unix 2, Archive 3, New 4,
    // Mirrors 5, Copy 6. So New is saved as "4;2" and Copy as "6;5". New's password field is
    // written as a single blank, like any empty text.
    closeWindow();
    ::unsetenv("QORFTP_KEY_FILE");
    EXPECT_EQ(fileContent(tempDir() + "/QORFTPP.ASC"),
              "3;2;Archive;archive;/pub; ;/srv/archive;1;guest; ;dept\n"
              "4;2;New;new.example.org; ; ; ;1; ; ; \n"
              "6;5;Copy;copy; ; ; ;0;anon; ;dept\n\n");
}

// Editing Copy (entry 5) opens with transfer mode 0, so ASCII is checked. Clicking Binary stores
// mode 1, and the typed backslashes come back as slashes.
TEST_F(HostDialog, EditShowsTheEntryAndStoresTheChangesWithSlashesInTheRemoteDirectory) {
    select(5);
    backend.queueDialogScript([](Dialog& dialog) {
        EXPECT_EQ(dialog.title(), loadString(STR_EDIT_HOST_TITLE));
        EXPECT_EQ(dialog.controlText(ID_HOST_NAME), "Copy");
        EXPECT_EQ(dialog.controlText(ID_HOST_HOSTNAME), "copy");
        // The file holds a single blank for this field, and the dialog shows it as empty.
        EXPECT_EQ(dialog.controlText(ID_HOST_REMOTEDIR), "");
        EXPECT_EQ(dialog.controlText(ID_HOST_USERID), "anon");
        EXPECT_EQ(dialog.controlText(ID_HOST_ACCOUNT), "dept");
        EXPECT_TRUE(dialog.isChecked(ID_HOST_ASCII)); // transfer mode 0
        dialog.typeText(ID_HOST_REMOTEDIR, "\\pub\\incoming");
        // The semicolon is accepted because the password field is the one field that allows it.
        dialog.typeText(ID_HOST_PASSWORD, "semi;colon");
        dialog.click(ID_HOST_BINARY);
        dialog.click(DID_OK);
    });
    command(CMD_EDIT_HOST_ENTRY);

    ASSERT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_HOST});
    // The edit changes the existing record in place: entry 5 now holds the new fields.
    const HostRecord* copy = entry(5);
    // A password may hold ";": it is stored protected.
    EXPECT_EQ(copy->fields(), (HostFields{.transferMode = 1,
                                          .account = "dept",
                                          .remoteDir = "/pub/incoming",
                                          .hostName = "copy",
                                          .name = "Copy",
                                          .password = "semi;colon",
                                          .userId = "anon",
                                          .kind = HOST_ENTRY}));
    // An edit leaves the shape of the tree unchanged.
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
}

// The same script runs once in each mode on entry 3. It changes a text, the remote directory and
// the mode, then cancels.
TEST_F(HostDialog, CancelChangesNothingInEitherMode) {
    for (std::uint32_t command : {CMD_EDIT_HOST_ENTRY, CMD_NEW_HOST}) {
        select(3);
        backend.queueDialogScript([](Dialog& dialog) {
            dialog.typeText(ID_HOST_NAME, "Changed");
            dialog.typeText(ID_HOST_REMOTEDIR, "\\x");
            dialog.click(ID_HOST_ASCII);
            dialog.click(platform::DID_CANCEL);
        });
        // this-> is needed because the loop variable named command hides the fixture's command
        // function.
        this->command(command);
    }
    // Both dialogs opened, one for each mode.
    EXPECT_EQ(backend.dialogsShown.size(), 2u);
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
    // The typed "\x" and the click on ASCII were dropped, so entry 3 keeps "/pub" and transfer
    // mode 1.
    EXPECT_EQ(entry(3)->remoteDir, "/pub");
    EXPECT_EQ(entry(3)->transferMode, 1u);
}

TEST_F(HostDialog, OkIsEnabledByTextInAnyOneFieldAndRefusesLineBreaksAndSemicolons) {
    select(2);
    backend.queueDialogScript([](Dialog& dialog) {
        // No defaults are set: every field starts empty.
        EXPECT_FALSE(dialog.isEnabled(DID_OK));
        // Each field is filled alone with "x": OK turns on and no hint shows. Clearing the field
        // turns OK off again, so at most one field ever holds text.
        for (std::uint32_t id : HostEntryFields) {
            dialog.typeText(id, "x");
            // The control id is printed in hex on a failure to name the field that failed.
            EXPECT_TRUE(dialog.isEnabled(DID_OK)) << std::hex << id;
            EXPECT_EQ(dialog.controlText(ID_HOST_HINT), "");
            dialog.typeText(id, "");
            EXPECT_FALSE(dialog.isEnabled(DID_OK)) << std::hex << id;
        }
        // A line break is refused in every field and shows the hint. A semicolon leaves OK enabled
        // only in the password field.
        for (std::uint32_t id : HostEntryFields) {
            dialog.typeText(id, "line\nbreak");
            EXPECT_FALSE(dialog.isEnabled(DID_OK)) << std::hex << id;
            EXPECT_EQ(dialog.controlText(ID_HOST_HINT), loadString(STR_HOST_TEXT_REFUSED));
            dialog.typeText(id, "semi;colon");
            EXPECT_EQ(dialog.isEnabled(DID_OK), id == ID_HOST_PASSWORD) << std::hex << id;
            // The field is cleared so the next field is tried alone.
            dialog.typeText(id, "");
        }
        // A press that reaches the dialog all the same leaves it open and changes nothing.
        dialog.typeText(ID_HOST_NAME, "a;b");
        // Sending WM_COMMAND straight to the dialog gets past the disabled button. The dialog
        // checks the text again and refuses it.
        dialog.dispatch(platform::WM_COMMAND, DID_OK, 0);
        EXPECT_FALSE(dialog.isDismissed());
        dialog.typeText(ID_HOST_NAME, "Fixed");
        EXPECT_TRUE(dialog.isEnabled(DID_OK));
        EXPECT_EQ(dialog.controlText(ID_HOST_HINT), "");
        dialog.click(DID_OK);
        EXPECT_TRUE(dialog.isDismissed());
    });
    command(CMD_NEW_HOST);
    // The selected entry is the Unix subgroup (entry 2), so Fixed becomes its last child, after
    // Archive.
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2 Fixed/2] Mirrors/1[Copy/2]]");
    // The refused text is checked to be non-empty, so the hint comparisons above cannot pass
    // against an empty hint.
    EXPECT_FALSE(loadString(STR_HOST_TEXT_REFUSED).empty());
}

TEST_F(HostDialog, AnOverLongTypedTextIsCutAtTheFieldLimit) {
    select(2);
    backend.queueDialogScript([](Dialog& dialog) {
        // 400 characters are typed, far more than the field takes.
        dialog.typeText(ID_HOST_NAME, std::string(400, 'n'));
        dialog.click(DID_OK);
    });
    command(CMD_NEW_HOST);
    // The new host is the record after Archive (entry 3) inside Unix.
    const HostRecord* created = asHostRecord(data->HostTree->nextRecord(entry(3)));
    ASSERT_NE(created, nullptr);
    // Only the first 259 characters of the typed name are kept.
    EXPECT_EQ(created->name, std::string(259, 'n'));
}

TEST_F(HostDialog, BrowseOpensTheChooserAtTheLocalDirectoryAndOkStoresTheChoice) {
    select(3);
    // The queued answer is what the next directory chooser returns.
    backend.queueDirectoryChoice("/home/ann/Downloads/archive mirror");
    backend.queueDialogScript([](Dialog& dialog) {
        // Browse leaves the dialog open and writes the choice into the local directory field.
        dialog.click(ID_HOST_BROWSE);
        EXPECT_FALSE(dialog.isDismissed());
        EXPECT_EQ(dialog.controlText(ID_HOST_LOCALDIR), "/home/ann/Downloads/archive mirror");
        dialog.click(DID_OK);
    });
    command(CMD_EDIT_HOST_ENTRY);

    ASSERT_EQ(backend.directoryChoosers.size(), 1u);
    // The chooser starts at the entry's stored local directory.
    EXPECT_EQ(backend.directoryChoosers[0].start, "/srv/archive");
    EXPECT_EQ(backend.directoryChoosers[0].title, loadString(STR_CHOOSE_LOCAL_DIR_TITLE));
    EXPECT_FALSE(loadString(STR_CHOOSE_LOCAL_DIR_TITLE).empty());
    // OK stores the chosen directory in the host entry.
    EXPECT_EQ(entry(3)->localDir, "/home/ann/Downloads/archive mirror");
}

// The chooser's answer decides what the field, OK and the hint show.
TEST_F(HostDialog, TheChoosersAnswerFillsTheFieldOrLeavesItWithTheReason) {
    // A path exactly HostTextLimit characters long: "/" followed by HostTextLimit - 1 copies of
    // 'd'. One more character no longer fits.
    const std::string longest = "/" + std::string(HostTextLimit - 1, 'd');
    // One chooser answer per case, with the field text, OK state and hint expected after Browse.
    struct Case {
        const char* what;
        std::optional<std::string> choice;
        std::string field;
        bool ok;
        std::uint32_t hint; // 0: none
    };
    const Case cases[] = {
        {"chosen", "/home/ann", "/home/ann", true, 0},
        {"cancelled", std::nullopt, "/srv/typed", true, 0},
        {"as long as the field holds", longest, longest, true, 0},
        {"longer than the field holds", longest + "x", "/srv/typed", true, STR_CHOSEN_DIR_TOO_LONG},
        {"with the files' separator", "/srv/a;b", "/srv/a;b", false, STR_HOST_TEXT_REFUSED},
    };
    // Unix is selected once, and each case opens its own new-host dialog on it.
    select(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // std::nullopt makes the chooser report a cancel.
        backend.queueDirectoryChoice(c.choice);
        // The script never clicks OK, and the final outline shows that none of the dialogs added a
        // host. c is captured by reference, which works because the script runs inside command()
        // while c is still alive.
        backend.queueDialogScript([&c](Dialog& dialog) {
            dialog.typeText(ID_HOST_LOCALDIR, "/srv/typed");
            dialog.click(ID_HOST_BROWSE);
            EXPECT_EQ(dialog.controlText(ID_HOST_LOCALDIR), c.field);
            EXPECT_EQ(dialog.isEnabled(DID_OK), c.ok);
            // A choice that is too long leaves the typed text and shows the too-long hint with OK
            // still enabled. A semicolon is copied into the field but turns OK off.
            EXPECT_EQ(dialog.controlText(ID_HOST_HINT), c.hint ? loadString(c.hint) : "");
        });
        command(CMD_NEW_HOST);
    }
    // Every case opened the chooser exactly once.
    EXPECT_EQ(backend.directoryChoosers.size(), std::size(cases));
    EXPECT_FALSE(loadString(STR_CHOSEN_DIR_TOO_LONG).empty());
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
}

using GroupDialog = HostShell;

// The top group Servers (entry 1) is selected. A name holding a semicolon, or a line break, keeps
// OK off; only the plain name enables it.
TEST_F(GroupDialog, NewGroupNeedsANameAndBecomesASubgroupOfTheSelectedEntry) {
    select(1);
    backend.queueDialogScript([](Dialog& dialog) {
        EXPECT_EQ(dialog.title(), loadString(STR_NEW_GROUP_TITLE));
        EXPECT_EQ(dialog.controlText(ID_GROUP_NAME), "");
        EXPECT_FALSE(dialog.isEnabled(DID_OK));
        dialog.typeText(ID_GROUP_NAME, "Work;old");
        EXPECT_FALSE(dialog.isEnabled(DID_OK));
        EXPECT_EQ(dialog.controlText(ID_GROUP_HINT), loadString(STR_GROUP_NAME_REFUSED));
        // A trailing CR LF is refused as well.
        dialog.typeText(ID_GROUP_NAME, "Work\r\n");
        EXPECT_FALSE(dialog.isEnabled(DID_OK));
        dialog.typeText(ID_GROUP_NAME, "Work");
        EXPECT_TRUE(dialog.isEnabled(DID_OK));
        EXPECT_EQ(dialog.controlText(ID_GROUP_HINT), "");
        dialog.click(DID_OK);
    });
    command(CMD_NEW_GROUP);

    ASSERT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_GROUP});
    // Work becomes the last child of Servers, a subgroup after Mirrors.
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2] Work/1]");
    // The record after Mirrors (entry 4) is Work. Unlike the read-only top group, it can be
    // changed.
    EXPECT_FALSE(data->HostTree->nextRecord(entry(4))->isReadOnly());
}

// A group stands only in a group: made on a host, it goes into the host's group.
TEST_F(GroupDialog, NewGroupOnAHostGoesIntoTheHostsGroup) {
    // Below is inserted as a child of the host Archive (entry 3) and then selected.
    auto below = std::make_unique<HostRecord>();
    below->name = "Below";
    below->kind = HOST_ENTRY;
    HostRecord* nested =
        asHostRecord(data->HostTree->insertRecord(std::move(below), entry(3), true));
    data->HostTree->setSelected(nested, true);
    backend.queueDialogScript([](Dialog& dialog) {
        dialog.typeText(ID_GROUP_NAME, "Work");
        dialog.click(DID_OK);
    });
    command(CMD_NEW_GROUP);
    // Work goes into Unix, the group that holds Archive, and not below either host.
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2[Below/2] Work/1] Mirrors/1[Copy/2]]");

    // A host with no group above it has no place for a group.
    auto lonely = std::make_unique<HostRecord>();
    lonely->name = "Lonely";
    lonely->kind = HOST_ENTRY;
    // Lonely is inserted with a null parent, so no group stands above it.
    data->HostTree->setSelected(data->HostTree->insertRecord(std::move(lonely), nullptr, true),
                                true);
    // The earlier dialog is cleared so that only this command's dialogs are counted.
    backend.dialogsShown.clear();
    command(CMD_NEW_GROUP);
    // No group dialog opens for a host without a group above it.
    EXPECT_TRUE(backend.dialogsShown.empty());
}

TEST_F(GroupDialog, EditRenamesASubgroupAndCancelKeepsTheName) {
    select(2);
    backend.queueDialogScript([](Dialog& dialog) {
        EXPECT_EQ(dialog.title(), loadString(STR_EDIT_GROUP_TITLE));
        EXPECT_EQ(dialog.controlText(ID_GROUP_NAME), "Unix");
        // OK is enabled at once because the name field already holds the group's name.
        EXPECT_TRUE(dialog.isEnabled(DID_OK));
        dialog.typeText(ID_GROUP_NAME, "");
        EXPECT_FALSE(dialog.isEnabled(DID_OK));
        dialog.typeText(ID_GROUP_NAME, "Linux");
        dialog.click(DID_OK);
    });
    command(CMD_EDIT_HOST_ENTRY);
    // The rename is stored in the group record.
    EXPECT_EQ(entry(2)->name, "Linux");

    backend.queueDialogScript([](Dialog& dialog) {
        dialog.typeText(ID_GROUP_NAME, "BSD");
        // cancel() closes the dialog without storing the typed name.
        dialog.cancel();
    });
    command(CMD_EDIT_HOST_ENTRY);
    EXPECT_EQ(entry(2)->name, "Linux");
    // Both edits used the group dialog.
    EXPECT_EQ(backend.dialogsShown, (std::vector<std::uint32_t>{DLG_GROUP, DLG_GROUP}));
}

TEST_F(GroupDialog, EachOpeningCommandPicksItsDialogAndNeedsASelectedEntry) {
    struct Case {
        std::uint32_t selected;
        std::uint32_t command;
        std::vector<std::uint32_t> shown;
    };
    // With 0 selected, none of the three commands opens a dialog. The edit command picks the host
    // dialog for a top group or a host and the group dialog for a subgroup.
    const Case cases[] = {
        {0, CMD_NEW_GROUP, {}},
        {0, CMD_NEW_HOST, {}},
        {0, CMD_EDIT_HOST_ENTRY, {}},
        {1, CMD_EDIT_HOST_ENTRY, {DLG_HOST}}, // a top-level group is edited in the host dialog
        {2, CMD_EDIT_HOST_ENTRY, {DLG_GROUP}},
        {3, CMD_EDIT_HOST_ENTRY, {DLG_HOST}},
        {3, CMD_NEW_GROUP, {DLG_GROUP}},
        {2, CMD_NEW_HOST, {DLG_HOST}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.command << " on " << c.selected);
        select(c.selected);
        // The list is cleared for each case so it holds only that case's dialogs.
        backend.dialogsShown.clear();
        command(c.command);
        EXPECT_EQ(backend.dialogsShown, c.shown);
    }
    // No script is queued, and the tree is unchanged after all the cases.
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
}

} // namespace
