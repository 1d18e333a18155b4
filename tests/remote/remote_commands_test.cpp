// Deleting remote files, removing a remote directory and sending raw and SITE
// commands, against a real FTP server.

#include "remote/remote_fixture.h"

#include "ftp/ftp_library.h"
#include "platform/frame.h"
#include "platform/toolkit.h"
#include "remote/command_dialog.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using qorftp::test::FtpTestServer;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

// Every text status field 2 shows, in order.
class StatusRecorder : public platform::FrameObserver {
  public:
    // Registers itself as the frame's observer on construction and removes itself on destruction,
    // so it must not outlive the frame. It keeps the text of STATUS_FTP each time that field
    // changes and ignores every other notification.
    explicit StatusRecorder(platform::Frame* frame) : m_frame(frame) {
        m_frame->setFrameObserver(this);
    }
    ~StatusRecorder() override { m_frame->setFrameObserver(nullptr); }
    void statusTextChanged(int field) override {
        if (field == STATUS_FTP) {
            texts.push_back(m_frame->statusText(field));
        }
    }
    void titleChanged() override {}
    void menuChanged() override {}
    void toolBarChanged() override {}
    void statusFieldsChanged() override {}
    void busyChanged(int) override {}
    void visibilityChanged() override {}
    void shown() override {}

    // Each STATUS_FTP text in the order shown, repeats included.
    std::vector<std::string> texts;

  private:
    platform::Frame* m_frame;
};

class RemoteCommands : public RemoteFixture {
  protected:
    // transcript makes the server keep every command line it receives, which received then
    // filters.
    RemoteCommands() : RemoteFixture({.transcript = true}) {}

    void SetUp() override {
        RemoteFixture::SetUp();
        pub = server.rootDir() / "pub";
        fs::create_directories(pub);
    }

    // The command lines the server received that begin with `verb`.
    std::vector<std::string> received(const std::string& verb) const {
        std::vector<std::string> lines;
        for (const std::string& line : server.transcript()) {
            if (line.starts_with(verb)) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    std::vector<std::string> selectedRemoteNames() const {
        std::vector<std::string> names;
        for (platform::ContainerRecord* record : data->RemoteFiles->selectedRecords()) {
            names.emplace_back(record->text());
        }
        return names;
    }

    // The dialog of `command` with this text typed, confirmed with OK.
    void sendThroughDialog(std::uint32_t command, std::uint32_t entry, const std::string& text) {
        backend.queueDialogScript([=](platform::Dialog& dialog) {
            dialog.typeText(entry, text);
            dialog.click(platform::DID_OK);
        });
        this->command(command);
        ASSERT_TRUE(settle());
    }

    fs::path pub;
};

TEST_F(RemoteCommands, DeletingStopsAtTheFirstFailureAndRemovesOnlyTheDeletedRecords) {
    for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
        writeFile(pub / name, name);
    }
    addHost("/pub");
    listRemote();
    // With 2.txt gone, its DELE fails.
    fs::remove(pub / "2.txt"); // gone on the server behind the list's back
    command(CMD_SELECT_ALL_REMOTE_FILES);
    // SecurityOn 0: no confirmation box.
    data->SecurityOn = 0;
    // Created after listing, so its texts start with the deletion.
    StatusRecorder status(processValues().FrameWindow);
    ftpErrors.clear();
    command(CMD_DELETE_REMOTE_FILES);
    ASSERT_TRUE(settle());

    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_FALSE(fs::exists(pub / "1.txt"));
    EXPECT_TRUE(fs::exists(pub / "3.txt"));
    // Deleting stops at 2.txt: 1.txt goes and 3.txt is never tried. The list and the selection
    // keep 2.txt and 3.txt.
    EXPECT_EQ(remoteFileNames(), (std::vector<std::string>{"2.txt", "3.txt"}));
    EXPECT_EQ(selectedRemoteNames(), (std::vector<std::string>{"2.txt", "3.txt"}));
    EXPECT_EQ(received("DELE"), (std::vector<std::string>{"DELE 1.txt", "DELE 2.txt"}));
    EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_REFUSED});
    const std::string deleting = loadString(STR_DELETING_REMOTE_FILE);
    // Expected order: deleting 1.txt, done, deleting 2.txt, then the failure text, which stays
    // last.
    ASSERT_GE(status.texts.size(), 4u);
    EXPECT_EQ(status.texts[0], deleting + "1.txt");
    EXPECT_EQ(status.texts[1], doneText(STR_DELETING_REMOTE_FILE, "1.txt"));
    EXPECT_EQ(status.texts[2], deleting + "2.txt");
    EXPECT_TRUE(status.texts[3].starts_with(deleting + "2.txt" + loadString(STR_FAILURE)))
        << status.texts[3];
    EXPECT_EQ(status.texts.back(), status.texts[3]) << "the error text follows, not the next file";
}

TEST_F(RemoteCommands, TheDeletionQuestionNamesRemoteFilesAndNoDeletesNothing) {
    writeFile(pub / "keep.txt", "keep");
    addHost("/pub");
    listRemote();
    data->SecurityOn = 1;
    // Nothing selected: no question.
    command(CMD_DELETE_REMOTE_FILES);
    EXPECT_TRUE(backend.messageBoxes.empty());

    // With everything selected and No answered, the box appears with No as default and no DELE
    // reaches the server.
    command(CMD_SELECT_ALL_REMOTE_FILES);
    backend.queueMessageBoxAnswer(platform::MBID_NO);
    command(CMD_DELETE_REMOTE_FILES);
    ASSERT_TRUE(settle());
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0].title, loadString(STR_TITLE));
    EXPECT_EQ(backend.messageBoxes[0].text, loadString(STR_CONFIRM_DELETE_REMOTE_FILES));
    EXPECT_NE(backend.messageBoxes[0].text.find("remote"), std::string::npos);
    EXPECT_EQ(backend.messageBoxes[0].style,
              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    EXPECT_TRUE(fs::exists(pub / "keep.txt"));
    EXPECT_TRUE(received("DELE").empty());
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"keep.txt"});

    // Yes deletes the file and empties the list.
    backend.queueMessageBoxAnswer(platform::MBID_YES);
    command(CMD_DELETE_REMOTE_FILES);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(fs::exists(pub / "keep.txt"));
    EXPECT_TRUE(remoteFileNames().empty());
}

TEST_F(RemoteCommands, RemovingADirectoryTakesOnlyItsEntriesOutOfTheTree) {
    fs::create_directories(pub / "empty" / "was-inside");
    fs::create_directories(pub / "full");
    writeFile(pub / "full" / "inside.txt", "x");
    HostRecord* host = addHost("/pub");
    listRemote();
    std::vector<HostRecord*> found = children(host);
    ASSERT_EQ(found.size(), 2u);
    // The listing order of the two entries is not relied on; they are told apart by remoteDir.
    HostRecord* empty = found[0]->remoteDir == "/pub/empty" ? found[0] : found[1];
    HostRecord* full = empty == found[0] ? found[1] : found[0];
    selectHost(empty);
    listRemote();
    // The child entry for "was-inside". The server directory is removed next, so only the tree
    // still remembers it.
    ASSERT_EQ(children(empty).size(), 1u);
    fs::remove(pub / "empty" / "was-inside"); // the entry below stays in the tree
    // Changes of the tree that no file holds yet.
    host->name = "renamed, not saved";
    // This unsaved record and the rename must both survive the removals, which shows the tree is
    // changed in place rather than reloaded from the file.
    auto added = std::make_unique<HostRecord>();
    added->kind = HOST_ENTRY;
    added->name = "new, not saved";
    data->HostTree->insertRecord(std::move(added), nullptr, true);
    // The count before any removal; later checks subtract the entries taken out.
    const std::size_t entries = data->HostTree->recordCount();

    // While confirmations are on the removal asks first, naming the directory
    // and what it holds, with No the default; No deletes nothing.
    data->SecurityOn = 1;
    // No answer is queued: the box is shown, and the directory and its file stay.
    selectHost(full);
    command(CMD_REMOVE_REMOTE_DIRECTORY);
    ASSERT_TRUE(settle());
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    // "1 file" counts inside.txt in full.
    EXPECT_EQ(backend.messageBoxes[0].text,
              "Remove the remote directory \u201c/pub/full\u201d and its 1 file?");
    EXPECT_EQ(backend.messageBoxes[0].style,
              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    EXPECT_TRUE(fs::exists(pub / "full" / "inside.txt"));
    EXPECT_TRUE(ftpErrors.empty());

    // A subdirectory entry leaves with the entry below it.
    data->SecurityOn = 0;
    selectHost(empty);
    command(CMD_REMOVE_REMOTE_DIRECTORY);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(fs::exists(pub / "empty"));
    // Two entries go: "empty" and its child.
    EXPECT_EQ(data->HostTree->recordCount(), entries - 2);
    EXPECT_EQ(children(host), std::vector<HostRecord*>{full});
    EXPECT_EQ(host->name, "renamed, not saved");
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOVING_REMOTE_DIRECTORY));

    // Yes: a directory that still holds something goes with all of it.
    data->SecurityOn = 1;
    backend.queueMessageBoxAnswer(platform::MBID_YES);
    selectHost(full);
    command(CMD_REMOVE_REMOTE_DIRECTORY);
    ASSERT_TRUE(settle());
    // A second box; Yes removes full and its file.
    EXPECT_EQ(backend.messageBoxes.size(), 2u);
    EXPECT_FALSE(fs::exists(pub / "full"));
    EXPECT_TRUE(children(host).empty());
    EXPECT_TRUE(ftpErrors.empty());

    // A host profile is the user's own entry: it stays, and only the entries the
    // listing added below it go.
    data->SecurityOn = 0;
    // Removing at the host deletes pub on the server. In all, the count drops by three: empty, its
    // child and full.
    selectHost(host);
    command(CMD_REMOVE_REMOTE_DIRECTORY);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(fs::exists(pub));
    const auto top = data->HostTree->topLevelRecords();
    ASSERT_NE(std::find(top.begin(), top.end(), host), top.end());
    EXPECT_TRUE(children(host).empty());
    EXPECT_EQ(data->HostTree->recordCount(), entries - 3);
}

// For both the raw and the SITE dialog, OK is enabled only while the field holds text, a click on
// it while disabled leaves the dialog open, and CommandText stays empty.
TEST_F(RemoteCommands, CommandDialogsEnableOkExactlyWhileTheFieldHoldsText) {
    const struct {
        std::uint32_t command;
        std::uint32_t dialogId;
        std::uint32_t entry;
    } dialogs[] = {{CMD_SEND_COMMAND, DLG_SEND_COMMAND, ID_COMMAND_TEXT},
                   {CMD_SEND_SITE_COMMAND, DLG_SEND_SITE_COMMAND, ID_SITE_COMMAND_TEXT}};
    for (const auto& d : dialogs) {
        backend.queueDialogScript([&](platform::Dialog& dialog) {
            EXPECT_EQ(dialog.templateId(), d.dialogId);
            EXPECT_FALSE(dialog.isEnabled(platform::DID_OK));
            dialog.typeText(d.entry, "N");
            EXPECT_TRUE(dialog.isEnabled(platform::DID_OK));
            dialog.typeText(d.entry, "");
            EXPECT_FALSE(dialog.isEnabled(platform::DID_OK));
            dialog.click(platform::DID_OK); // disabled: nothing happens
            EXPECT_FALSE(dialog.isDismissed());
        });
        command(d.command);
    }
    ASSERT_TRUE(settle());
    EXPECT_STREQ(data->CommandText, "");
}

TEST_F(RemoteCommands, ATextWithALineBreakIsNeverSentAndTheStatusSaysWhy) {
    addHost("/pub");
    writeFile(pub / "victim", "still here");
    // Both a CR LF and a bare LF keep the dialog open with the not-sent status, so the server gets
    // neither the NOOP nor the DELE, and "victim" stays.
    for (const char* text : {"NOOP\r\nDELE /pub/victim", "NOOP\nDELE /pub/victim"}) {
        backend.queueDialogScript([&](platform::Dialog& dialog) {
            dialog.typeText(ID_COMMAND_TEXT, text);
            dialog.click(platform::DID_OK);
            EXPECT_FALSE(dialog.isDismissed()) << "the text can still be mended";
            EXPECT_EQ(statusText(STATUS_FTP), loadString(ftpErrorStringId(FTP_ERR_NOT_SENT)));
        });
        command(CMD_SEND_COMMAND);
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(fs::exists(pub / "victim"));
    EXPECT_TRUE(received("NOOP").empty());
    EXPECT_STREQ(data->CommandText, "");
    EXPECT_NE(loadString(ftpErrorStringId(FTP_ERR_NOT_SENT)), loadString(0x443))
        << "a refusal of our own does not blame the server";
}

TEST_F(RemoteCommands, ALongSiteCommandIsSentWhole) {
    // "CHMOD 644 " and a name that make 259 characters together.
    const std::string name(259 - std::strlen("CHMOD 644 "), 'n');
    writeFile(pub / name, "x");
    addHost("/pub");
    listRemote();
    const std::string text = "CHMOD 644 " + name;
    ASSERT_EQ(text.size(), 259u);
    sendThroughDialog(CMD_SEND_SITE_COMMAND, ID_SITE_COMMAND_TEXT, text);
    // Sent as one line behind "SITE ", and kept whole in CommandText.
    EXPECT_EQ(received("SITE"), std::vector<std::string>{"SITE " + text});
    EXPECT_STREQ(data->CommandText, text.c_str());
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_SENDING_SITE_COMMAND));
}

TEST_F(RemoteCommands, ARawCwdDoesNotLeaveTheListingInTheWrongDirectory) {
    writeFile(pub / "in-pub.txt", "x");
    fs::create_directories(server.rootDir() / "other");
    writeFile(server.rootDir() / "other" / "in-other.txt", "x");
    addHost("/pub");
    listRemote();
    ASSERT_EQ(remoteFileNames(), std::vector<std::string>{"in-pub.txt"});
    // The raw CWD moves the server to /other, yet the next listing still shows /pub and the title
    // reads host "::/pub".
    sendThroughDialog(CMD_SEND_COMMAND, ID_COMMAND_TEXT, "CWD /other");
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_SENDING_COMMAND));
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"in-pub.txt"});
    EXPECT_EQ(std::string(data->RemoteTitle), hostText() + "::/pub");
}

TEST_F(RemoteCommands, TheContextMenuItemsReachTheirCommands) {
    fs::create_directories(pub / "old");
    writeFile(pub / "down.txt", "x");
    writeFile(pub / "gone.txt", "x");
    HostRecord* host = addHost("/pub");
    listRemote();
    const fs::path local = fs::path(tempDir()) / "local";
    fs::create_directories(local);
    selectLocalDirectory(local.string());
    selectFiles(data->LocalFiles, {"up.txt"});
    data->SecurityOn = 0;
    // The first top-level record with this text, or null.
    auto recordNamed = [](platform::Container* list, const std::string& name) {
        for (platform::ContainerRecord* record : list->topLevelRecords()) {
            if (record->text() == name) {
                return record;
            }
        }
        return static_cast<platform::ContainerRecord*>(nullptr);
    };
    const struct {
        platform::Container* pane;
        // Looked up only when its choice runs, after the choices before it have changed the panes.
        std::function<platform::ContainerRecord*()> record;
        std::uint32_t item;
    } choices[] = {
        {data->RemoteFiles, [&] { return recordNamed(data->RemoteFiles, "down.txt"); },
         CMD_QUEUE_DOWNLOAD},
        {data->LocalFiles, [&] { return recordNamed(data->LocalFiles, "up.txt"); },
         CMD_QUEUE_UPLOAD},
        {data->RemoteFiles, [&] { return recordNamed(data->RemoteFiles, "gone.txt"); },
         CMD_DELETE_REMOTE_FILES},
        {data->HostTree, [&] { return children(host).front(); }, CMD_REMOVE_REMOTE_DIRECTORY},
    };
    // For each choice, the popup item is queued, the context menu is raised on the record, and the
    // popup must have listed the item.
    for (const auto& choice : choices) {
        platform::ContainerRecord* record = choice.record();
        ASSERT_NE(record, nullptr) << std::hex << choice.item;
        backend.queuePopupChoice(choice.item);
        choice.pane->notify(platform::CN_CONTEXTMENU, record);
        ASSERT_TRUE(settle());
        const auto& items = backend.popups.back().items;
        EXPECT_NE(std::find(items.begin(), items.end(), choice.item), items.end());
    }
    // Two transfers are queued, the download of down.txt and the upload of up.txt, and down.txt
    // stays on the server.
    ASSERT_EQ(platform::ListCount(data->TransferList), 2u);
    EXPECT_TRUE(fs::exists(pub / "down.txt"));
    EXPECT_FALSE(fs::exists(pub / "gone.txt"));
    EXPECT_FALSE(fs::exists(pub / "old"));
    // "old" is gone from the server and its entry from the tree.
    EXPECT_TRUE(children(host).empty());
}

class SharedLogin : public RemoteFixture {
  protected:
    // secondHome gives the server a second login, with its own password and root directory.
    SharedLogin() : RemoteFixture({.secondHome = true}) {}
};

// Two entries alike but for the password. Listing first, second, then first again shows that each
// listing comes from its own login and that the second does not carry over to the first.
TEST_F(SharedLogin, EntriesThatDifferOnlyInThePasswordEachListTheirOwnDirectory) {
    fs::create_directories(server.rootDir() / "pub");
    fs::create_directories(server.secondRootDir() / "pub");
    writeFile(server.rootDir() / "pub" / "first.txt", "x");
    writeFile(server.secondRootDir() / "pub" / "second.txt", "x");
    writeFile(server.secondRootDir() / "second-top.txt", "x");
    HostRecord* first = addHost("/pub");
    HostRecord* second = addHost("/pub");
    second->password = server.secondPassword();
    for (const auto& [entry, expected] :
         {std::pair{first, "first.txt"}, {second, "second.txt"}, {first, "first.txt"}}) {
        selectHost(entry);
        listRemote();
        EXPECT_EQ(remoteFileNames(), std::vector<std::string>{expected});
    }
}

} // namespace
