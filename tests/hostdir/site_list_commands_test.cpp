// Hosts > Import... and Export... in the running program: FileZilla's site list
// into the host tree and a group back out, with the user's answers scripted.

#include "host_fields_printer.h"
#include "host_shell_support.h"

#include "hostdir/host_files.h"
#include "hostdir/site_list_commands.h"
#include "hostdir/site_list_import.h"
#include "platform/toolkit.h"
#include "settings/protected_password.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string siteListFixture(const std::string& name) {
    return std::string(QORFTP_TEST_SOURCE_DIR) + "/tests/hostdir/site_lists/" + name;
}

const HostFileEntry* hostLine(const std::vector<HostFileEntry>& lines, std::string_view name) {
    for (const HostFileEntry& line : lines) {
        if (line.fields.name == name) {
            return &line;
        }
    }
    return nullptr;
}

class SiteListCommands : public HostShell {
  protected:
    const platform::TestBackend::ShownMessageBox& lastBox() const {
        return backend.messageBoxes.back();
    }
};

TEST_F(SiteListCommands, FileZillasOwnListIsOfferedAndItsSitesJoinTheSelectedGroup) {
    const std::string own = tempDir() + "/config/filezilla/sitemanager.xml";
    fs::create_directories(fs::path(own).parent_path());
    fs::copy_file(siteListFixture("nested.xml"), own);
    select(3); // Archive, in Unix
    backend.queueFileChoice(own);
    command(CMD_IMPORT_SITE_LIST);

    ASSERT_EQ(backend.fileChoosers.size(), 1u);
    EXPECT_EQ(backend.fileChoosers[0].start, own);
    EXPECT_FALSE(backend.fileChoosers[0].save);
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2 FileZilla sites/1[Top site/2 Work/1[Build "
                          "box; the old one/2 Deep/1[Deeper/1[Asks for it/2] With account/2] "
                          "Public mirror/2] Odd ones/1[Key file/2 Not FTP/2 Garbled/2]]] "
                          "Mirrors/1[Copy/2]]");
    const HostRecord* selected = selectedHostRecord(data->HostTree);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->name, "FileZilla sites");

    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    const std::string& summary = lastBox().text;
    EXPECT_EQ(
        summary.rfind(fillIn(loadString(STR_IMPORT_SUMMARY), {"8", "4", "FileZilla sites"}), 0), 0u)
        << summary;
    EXPECT_NE(summary.find(fillIn(loadString(STR_NOTE_KEY_FILE),
                                  {"Odd ones / Key file", "/home/erin/.ssh/work_key"})),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Odd ones / Garbled: its " + loadString(STR_SITE_FIELD_FIRST + 1)),
              std::string::npos)
        << summary;

    // The passwords go into the host file only in the protected form.
    closeWindow();
    const std::string hosts = fileContent(tempDir() + "/QORFTPP.ASC");
    EXPECT_EQ(hosts.find("s3cret"), std::string::npos) << hosts;
    EXPECT_EQ(hosts.find("clear;text"), std::string::npos) << hosts;
    const std::vector<HostFileEntry> lines = readHostFile(hosts);
    ASSERT_NE(hostLine(lines, "Top site"), nullptr);
    EXPECT_EQ(hostLine(lines, "Top site")->fields.password, "s3cret;w0rd");
    EXPECT_EQ(hostLine(lines, "Build box; the old one")->fields.password, "old clear;text");
    EXPECT_EQ(hostLine(lines, "Build box; the old one")->fields.remoteDir, "/my dir/ünïcø");
}

TEST_F(SiteListCommands, AFileThatIsNoSiteListChangesNothingAndSaysWhy) {
    select(2);
    const std::string before = hostTree();
    struct Case {
        std::string file;
        std::uint32_t textId;
    };
    const Case cases[] = {
        {siteListFixture("malformed.xml"), STR_SITE_LIST_NOT_XML},
        {siteListFixture("doctype.xml"), STR_SITE_LIST_DOCUMENT_TYPE},
        {siteListFixture("settings.xml"), STR_SITE_LIST_NO_SERVERS},
        {tempDir() + "/missing.xml", STR_SITE_LIST_UNREADABLE},
    };
    for (const Case& c : cases) {
        backend.queueFileChoice(c.file);
        command(CMD_IMPORT_SITE_LIST);
        EXPECT_EQ(hostTree(), before) << c.file;
        ASSERT_FALSE(backend.messageBoxes.empty());
        // The text up to the reader's own words, which are Qt's or the system's.
        const std::string pattern = loadString(c.textId);
        const std::string named = fillIn(pattern.substr(0, pattern.find("%2")), {c.file});
        EXPECT_EQ(lastBox().text.substr(0, named.size()), named);
        EXPECT_EQ(lastBox().style, platform::MB_ERROR);
    }
    EXPECT_NE(backend.messageBoxes[0].text.find("(line 12,"), std::string::npos)
        << backend.messageBoxes[0].text;

    // Without FileZilla's own list the chooser opens at home; Cancel does nothing.
    command(CMD_IMPORT_SITE_LIST);
    EXPECT_EQ(backend.fileChoosers.back().start, std::getenv("HOME"));
    EXPECT_EQ(hostTree(), before);
}

TEST_F(SiteListCommands, ExportWritesTheGroupAndPasswordsOnlyWhenTheUserSaysSo) {
    entry(3)->password = "pw;1";
    select(3); // the group of the selected entry goes out
    const std::string file = tempDir() + "/unix.xml";
    for (const std::uint32_t answer : {platform::MBID_NO, platform::MBID_YES}) {
        backend.queueMessageBoxAnswer(answer);
        backend.queueFileChoice(file);
        command(CMD_EXPORT_SITE_LIST);
        ASSERT_EQ(backend.fileChoosers.back().start,
                  std::string(std::getenv("HOME")) + "/Unix.xml");
        EXPECT_TRUE(backend.fileChoosers.back().save);
        EXPECT_EQ(lastBox().style, platform::MB_YESNO | platform::MB_ICONQUESTION);

        const ImportedSiteList back = readSiteList(fileContent(file));
        ASSERT_EQ(back.error.kind, SiteListError::Kind::None);
        ASSERT_EQ(back.entries.size(), 1u);
        EXPECT_EQ(back.entries[0].fields.name, "Unix");
        ASSERT_EQ(back.entries[0].children.size(), 1u);
        const HostFields& archive = back.entries[0].children[0].fields;
        EXPECT_EQ(archive.hostName, "archive");
        EXPECT_EQ(archive.remoteDir, "/pub");
        EXPECT_EQ(archive.localDir, "/srv/archive");
        EXPECT_EQ(archive.account, "dept");
        EXPECT_EQ(archive.password, answer == platform::MBID_YES ? "pw;1" : "");
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(statusText(STATUS_LOCAL), fillIn(loadString(STR_EXPORTED), {"1", file}));
    }

    // No group: nothing to export, and the user is told.
    select(0);
    const std::size_t choosers = backend.fileChoosers.size();
    command(CMD_EXPORT_SITE_LIST);
    EXPECT_EQ(lastBox().text, loadString(STR_EXPORT_NO_GROUP));
    EXPECT_EQ(backend.fileChoosers.size(), choosers);
}

} // namespace
