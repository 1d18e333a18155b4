// Quick connect in the running program against a real FTP server: what the bar's
// fields open, the session in the host tree, the remembered sessions and their
// passwords, and "Save as host".

#include "remote/remote_fixture.h"

#include "ftp/ftp_library.h"
#include "hostdir/host_dialogs.h"
#include "hostdir/host_files.h"
#include "hostdir/host_lookup.h"
#include "hostdir/quick_connect.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/profile.h"
#include "settings/protected_password.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using platform::QuickConnectFields;
using qorftp::test::writeFile;

// Each test starts with "top.txt" at the server's root and "a.txt" in "pub", so the listing shows
// which directory was opened.
class QuickConnect : public RemoteFixture {
  protected:
    void SetUp() override {
        RemoteFixture::SetUp();
        writeFile(server.rootDir() / "top.txt", "top");
        std::filesystem::create_directories(server.rootDir() / "pub");
        writeFile(server.rootDir() / "pub" / "a.txt", "a");
    }

    platform::Frame* frame() const { return processValues().FrameWindow; }
    const platform::QuickConnectBar& bar() const { return frame()->quickConnectBar(); }

    // Types the fields and presses Enter, then waits for the listing.
    void connect(const QuickConnectFields& typed) {
        // Sets all four bar fields at once, so nothing from an earlier connect carries over.
        frame()->setQuickConnectFields(typed);
        command(CMD_QUICK_CONNECT);
        ASSERT_TRUE(settle());
    }

    // The URL carries user and password. label is the same text without the password, as the
    // session name and the bar's history show it.
    std::string url(const std::string& path = {}) const {
        return "ftp://" + server.user() + ":" + server.password() + "@" + server.host() + path;
    }
    std::string label(const std::string& path = {}) const {
        return "ftp://" + server.user() + "@" + server.host() + path;
    }

    // Walks the whole host tree depth first from the children of parent and collects every record
    // marked as a quick session, at any depth.
    std::vector<HostRecord*> sessions(platform::ContainerRecord* parent = nullptr) const {
        std::vector<HostRecord*> found;
        for (platform::ContainerRecord* child = data->HostTree->firstChild(parent); child;
             child = data->HostTree->nextRecord(child)) {
            if (HostRecord* entry = asHostRecord(child); entry && entry->quickSession) {
                found.push_back(entry);
            }
            for (HostRecord* inside : sessions(child)) {
                found.push_back(inside);
            }
        }
        return found;
    }

    std::string profileText(const std::string& key) const {
        return data->Profile->queryString("QORFtp", key).value_or("<none>");
    }

    // The first record anywhere in the tree whose text equals name, or null.
    HostRecord* group(std::string_view name) const {
        for (platform::ContainerRecord* record = data->HostTree->firstRecord(); record;
             record = data->HostTree->nextRecord(record)) {
            if (record->text() == name) {
                return asHostRecord(record);
            }
        }
        return nullptr;
    }
};

TEST_F(QuickConnect, AUrlOpensTheServerAsAHostDoesAndIsNeverSaved) {
    HostRecord* servers = group("Servers");
    ASSERT_NE(servers, nullptr);
    selectHost(servers);
    // Only the host field is typed; the URL's path, user and password fill the session.
    connect({url("/pub"), "", "", ""});

    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"a.txt"});
    const std::vector<HostRecord*> open = sessions();
    ASSERT_EQ(open.size(), 1u);
    HostRecord* session = open[0];
    EXPECT_EQ(selectedHostRecord(data->HostTree), session);
    EXPECT_EQ(session->parentRecord(), servers); // in the group that was selected
    EXPECT_EQ(session->name, label("/pub"));
    // The host name keeps the scheme but not the path, which goes to remoteDir instead.
    EXPECT_EQ(session->hostName, "ftp://" + server.host());
    EXPECT_EQ(session->userId, server.user());
    EXPECT_EQ(session->remoteDir, "/pub");
    ASSERT_EQ(bar().history.size(), 1u);
    EXPECT_EQ(bar().history[0].label, label("/pub"));
    EXPECT_EQ(bar().history[0].fields.password, ""); // not kept unless asked

    // After closing, the host file must not mention the server, while the profile keeps the host
    // with its path, the user, and an empty password.
    closeWindow();
    std::ifstream hosts(tempDir() + "/QORFTPP.ASC");
    std::stringstream content;
    content << hosts.rdbuf();
    EXPECT_EQ(content.str().find(server.host()), std::string::npos) << content.str();
    EXPECT_EQ(profileText("QuickConnectHost1"), "ftp://" + server.host() + "/pub");
    EXPECT_EQ(profileText("QuickConnectUser1"), server.user());
    EXPECT_EQ(profileText("QuickConnectPassword1"), "");
}

TEST_F(QuickConnect, TheFieldsFillWhatTheHostLeavesOutAndANewSessionReplacesTheOld) {
    const std::string port = std::to_string(server.port());
    // The user, password and port fields supply what the URL leaves out.
    connect({"ftp://127.0.0.1", server.user(), server.password(), port});
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"top.txt"});
    connect({"ftp://127.0.0.1/pub", server.user(), server.password(), port});
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"a.txt"});

    // The second connect replaced the first session instead of adding one; the history keeps both,
    // newest first.
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions()[0]->remoteDir, "/pub");
    ASSERT_EQ(bar().history.size(), 2u);
    EXPECT_EQ(bar().history[0].label, label("/pub"));
    EXPECT_EQ(bar().history[1].label, label());
}

TEST_F(QuickConnect, AWrongPasswordSaysSoAndListsNothing) {
    // A refused login records FTP_ERR_LOGIN, leaves the file list empty, and puts the server's 530
    // reply (FTP's "not logged in") in the status.
    connect({"ftp://" + server.host(), server.user(), "wrong", ""});
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_NE(std::find(ftpErrors.begin(), ftpErrors.end(), FTP_ERR_LOGIN), ftpErrors.end());
    // The server's own refusal, as for any host.
    EXPECT_NE(statusText(STATUS_FTP).find(loadString(STR_FAILURE) + ": 530 "), std::string::npos)
        << statusText(STATUS_FTP);
}

TEST_F(QuickConnect, TextThatIsNoHostOpensNothingAndSaysWhy) {
    // Each kind of bad input has its own status text: an empty host, a scheme other than ftp, a
    // host with a blank, port 0, and a line break in the user.
    const std::pair<QuickConnectFields, std::uint32_t> cases[] = {
        {{"", "", "", ""}, STR_QUICK_NO_HOST},
        {{"http://" + server.host(), "", "", ""}, STR_QUICK_UNKNOWN_SCHEME},
        {{"ftp://two words", "", "", ""}, STR_QUICK_BAD_HOST},
        {{"ftp://127.0.0.1", "", "", "0"}, STR_QUICK_BAD_PORT},
        {{"ftp://127.0.0.1", "a\nb", "", ""}, STR_QUICK_LINE_BREAK},
    };
    for (const auto& [typed, text] : cases) {
        connect(typed);
        EXPECT_EQ(statusText(STATUS_FTP), loadString(text)) << typed.host;
    }
    // None of the refused inputs made a session, a history entry or a refresh.
    EXPECT_TRUE(sessions().empty());
    EXPECT_TRUE(bar().history.empty());
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(QuickConnect, TheLastTenSessionsAreRememberedNewestFirst) {
    // Eleven connects, d0 to d10. The history holds ten, so d0 falls out; connecting d5 again
    // moves it to the front without growing the list, and the profile's numbered keys follow the
    // same order starting at 1.
    for (int i = 0; i <= 10; ++i) {
        std::filesystem::create_directories(server.rootDir() / ("d" + std::to_string(i)));
        connect({url("/d" + std::to_string(i)), "", "", ""});
    }
    ASSERT_EQ(bar().history.size(), 10u);
    EXPECT_EQ(bar().history.front().label, label("/d10"));
    EXPECT_EQ(bar().history.back().label, label("/d1"));
    connect({url("/d5"), "", "", ""});
    ASSERT_EQ(bar().history.size(), 10u);
    EXPECT_EQ(bar().history[0].label, label("/d5"));
    EXPECT_EQ(bar().history[1].label, label("/d10"));
    EXPECT_EQ(profileText("QuickConnectHost1"), "ftp://" + server.host() + "/d5");
    EXPECT_EQ(profileText("QuickConnectHost10"), "ftp://" + server.host() + "/d1");

    // A remembered session's fields open it again: the bar shows them when chosen.
    const QuickConnectFields again = bar().history[9].fields;
    EXPECT_EQ(again.user, server.user());
    // The password is typed because kept passwords are off in this test.
    frame()->setQuickConnectFields({again.host, again.user, server.password(), again.port});
    command(CMD_QUICK_CONNECT);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sessions().at(0)->remoteDir, "/d1");
}

TEST_F(QuickConnect, KeptPasswordsAreStoredOnlyProtectedAndForgottenWhenTurnedOff) {
    // With keeping on, the profile holds the password only in protected form, which
    // unprotectPassword turns back into the plain one.
    command(CMD_KEEP_QUICK_PASSWORDS_ON);
    EXPECT_TRUE(data->Menu->isItemChecked(CMD_KEEP_QUICK_PASSWORDS_ON));
    connect({"ftp://" + server.host(), server.user(), server.password(), ""});
    const std::string stored = profileText("QuickConnectPassword1");
    EXPECT_TRUE(isProtectedPassword(stored)) << stored;
    EXPECT_EQ(stored.find(server.password()), std::string::npos);
    EXPECT_EQ(unprotectPassword(stored), server.password());
    ASSERT_EQ(bar().history.size(), 1u);
    EXPECT_EQ(bar().history[0].fields.password, server.password());

    // The kept password serves when the password field is left empty.
    connect({"ftp://" + server.host(), server.user(), "", ""});
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"top.txt"});
    EXPECT_EQ(sessions().at(0)->password, server.password());

    // Turning keeping off clears the password in both the profile and the history, so the next
    // connect with an empty password field lists nothing.
    command(CMD_KEEP_QUICK_PASSWORDS_OFF);
    EXPECT_TRUE(data->Menu->isItemChecked(CMD_KEEP_QUICK_PASSWORDS_OFF));
    EXPECT_EQ(profileText("QuickConnectPassword1"), "");
    EXPECT_EQ(bar().history[0].fields.password, "");
    connect({"ftp://" + server.host(), server.user(), "", ""});
    EXPECT_TRUE(remoteFileNames().empty()); // nothing kept to log in with
}

TEST_F(QuickConnect, SaveAsHostMakesAnOrdinaryHostOfTheSessionInItsGroup) {
    // With no session open, saving only sets a status text.
    command(CMD_SAVE_QUICK_SESSION);
    EXPECT_EQ(statusText(STATUS_FTP), loadString(STR_QUICK_NOTHING_TO_SAVE));

    HostRecord* servers = group("Servers");
    selectHost(servers);
    connect({url("/pub"), "", "", ""});
    // The dialog opens filled from the session: the host without its scheme, and the remote
    // directory. The script renames the host and confirms.
    backend.queueDialogScript([](platform::Dialog& dialog) {
        EXPECT_EQ(dialog.controlText(ID_HOST_NAME), "127.0.0.1");
        EXPECT_EQ(dialog.controlText(ID_HOST_REMOTEDIR), "/pub");
        dialog.typeText(ID_HOST_NAME, "Saved server");
        dialog.click(platform::DID_OK);
    });
    command(CMD_SAVE_QUICK_SESSION);

    // The session is replaced by an ordinary, selected host (quickSession 0) in the same group,
    // and the host keeps the password.
    EXPECT_TRUE(sessions().empty());
    HostRecord* saved = selectedHostRecord(data->HostTree);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->name, "Saved server");
    EXPECT_EQ(saved->parentRecord(), servers);
    EXPECT_EQ(saved->quickSession, 0u);
    EXPECT_EQ(saved->hostName, "ftp://" + server.host());
    EXPECT_EQ(saved->password, server.password());
    EXPECT_EQ(saved->remoteDir, "/pub");

    closeWindow();
    std::ifstream in(tempDir() + "/QORFTPP.ASC");
    std::stringstream content;
    content << in.rdbuf();
    // The saved line's password reads back through readHostFile, yet the plain password appears
    // nowhere in the file's text.
    const std::vector<HostFileEntry> lines = readHostFile(content.str());
    const auto line = std::find_if(lines.begin(), lines.end(), [](const HostFileEntry& entry) {
        return entry.fields.name == "Saved server";
    });
    ASSERT_NE(line, lines.end()) << content.str();
    EXPECT_EQ(line->fields.password, server.password());
    EXPECT_EQ(content.str().find(server.password()), std::string::npos); // protected
}

} // namespace
