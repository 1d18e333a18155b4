/*
 * Exercises downloads, uploads and editor launches against the fixture's FTP server, driving the
 * program through commands and reading back files, status lines, `refreshes` and `ftpErrors`.
 * `Transfers` seeds the server's /pub with a.txt and three.txt and gives each test an empty local
 * directory. `openPub` adds a host and lists it once so the connection exists, then clears what
 * that listing recorded, so each test sees only what its own command caused. `run` sends one
 * command and waits for the work to settle. `ScopedVariable` sets an environment variable for one
 * test and puts it back afterwards.
 */
#include "remote/remote_fixture.h"
#include "shell/command_ids.h"

#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "remote/existing_file_dialog.h"
#include "remote/remote_strings.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace {

using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

// Lists the direct entries of a directory, subdirectories included, sorted so that comparisons
// with expected vectors do not depend on the order `directory_iterator` yields them.
std::vector<fs::path> filesIn(const fs::path& directory) {
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(directory)) {
        files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class Transfers : public RemoteFixture {
  protected:
    // No missing.txt is ever written on the server, so a test that selects it gets a refused
    // download (a 550 reply and `FTP_ERR_REFUSED`).
    void SetUp() override {
        RemoteFixture::SetUp();
        pub = server.rootDir() / "pub";
        fs::create_directories(pub);
        writeFile(pub / "a.txt", "from the server\n");
        writeFile(pub / "three.txt", "third\n");
        local = fs::path(tempDir()) / "local";
        fs::create_directories(local);
    }

    // A host in /pub, listed once so that its connection is there.
    void openPub(std::uint32_t transferMode = 1) {
        // The default mode 1 keeps a file's bytes unchanged, as
        // `TheHostsTransferModeChoosesAsciiOrBinary` shows with CR LF line ends.
        addHost("/pub", transferMode);
        listRemote();
        // Clearing here keeps the first listing's own refresh and any errors out of what the tests
        // compare later.
        refreshes.clear();
        ftpErrors.clear();
    }

    // The question about an existing target is answered Overwrite.
    void answerOverwrite() {
        // The script is queued before the command and runs when the existing-file dialog opens: it
        // picks Overwrite, then confirms with OK.
        backend.queueDialogScript([](platform::Dialog& dialog) {
            dialog.click(ID_EXISTING_OVERWRITE);
            dialog.click(platform::DID_OK);
        });
    }

    void run(std::uint32_t commandId) {
        // A failed `ASSERT` in a void helper returns only from `run`, not from the calling test,
        // so the test carries on with its checks.
        command(commandId);
        ASSERT_TRUE(settle());
    }

    fs::path pub;
    fs::path local;
};

TEST_F(Transfers, DownloadIntoADirectoryOrAVolumeRootThenEdit) {
    RecordingEditor editor(tempDir());
    openPub();
    // A volume's path ends with "/": the file goes right below it.
    const struct {
        std::string directory;
        std::string expectedPath;
    } targets[] = {{local.string(), local.string() + "/a.txt"},
                   {(fs::path(tempDir()) / "volume").string() + "/", tempDir() + "/volume/a.txt"}};
    for (const auto& target : targets) {
        fs::create_directories(target.directory);
        selectLocalDirectory(target.directory);
        selectFiles(data->RemoteFiles, {"a.txt"});
        run(CMD_DOWNLOAD_AND_EDIT);
        EXPECT_EQ(readFile(target.expectedPath), "from the server\n");
        // The flag is back to 0 after each run, so the edit request is used up by the download it
        // came with.
        EXPECT_EQ(data->EditAfterDownload.load(), 0u);
    }
    // Editors start outside `settle`, so their calls are awaited; they are sorted because the two
    // launches may be recorded in either order.
    ASSERT_TRUE(waitFor([&] { return editor.calls().size() == 2; }));
    auto calls = editor.calls();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{targets[0].expectedPath},
                                                            {targets[1].expectedPath}}));
    EXPECT_EQ(statusText(STATUS_FTP), "Editing a.txt with editor.sh");
    // Each of the two downloads refreshes the local view once, and nothing else is refreshed.
    EXPECT_EQ(refreshes, (std::vector<platform::MsgParam>{VIEW_LOCAL_FILES, VIEW_LOCAL_FILES}));
}

// An environment variable set for one test, and as it was afterwards.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        // A null value removes the variable, so a test can make sure it is absent.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // `m_name` keeps the caller's pointer, which must outlive this object; the string literals
    // used here do.
    ~ScopedVariable() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Without an editor of the program's own, the user's $VISUAL runs in a
// terminal, and the status line says which editor was started.
TEST_F(Transfers, EditFilesRunsTheUsersEditorInATerminalAndSaysSo) {
    RecordingEditor terminal(tempDir()); // stands in for the terminal
    // Removing the program's own editor setting makes `$VISUAL` the editor that is used.
    const ScopedVariable own("QORFTP_EDITOR", nullptr);
    const ScopedVariable visual("VISUAL", "myvi -R");
    const ScopedVariable chosen("TERMINAL", (tempDir() + "/editor.sh").c_str());
    writeFile(local / "notes.txt", "n");
    selectLocalDirectory(local.string());
    selectFiles(data->LocalFiles, {"notes.txt"});
    command(CMD_EDIT_LOCAL_FILES);
    ASSERT_TRUE(waitFor([&] { return terminal.calls().size() == 1; }));
    // `$VISUAL` is split on blanks and passed after -e, with the file path last: "myvi -R" gives
    // -e, myvi, -R, path.
    EXPECT_EQ(terminal.calls()[0],
              (std::vector<std::string>{"-e", "myvi", "-R", (local / "notes.txt").string()}));
    // The status names the editor program, then the terminal's file name in parentheses.
    EXPECT_EQ(statusText(STATUS_LOCAL), "Editing notes.txt with myvi (editor.sh)");
}

TEST_F(Transfers, GetUniqueKeepsTheLocalFileAndTheEditorOpensTheNewOne) {
    openPub();
    selectLocalDirectory(local.string());
    selectFiles(data->RemoteFiles, {"a.txt"});

    // With a local a.txt present the download asks first; answering Overwrite replaces the file.
    writeFile(local / "a.txt", "local copy\n");
    answerOverwrite();
    run(CMD_DOWNLOAD);
    EXPECT_EQ(readFile(local / "a.txt"), "from the server\n")
        << "without GetUnique the file is replaced when the user says so";

    writeFile(local / "a.txt", "local copy\n");
    // With `GetUnique` set, the existing local file is kept and the download is written under a
    // new name.
    data->GetUnique = 1;
    RecordingEditor editor(tempDir());
    run(CMD_DOWNLOAD_AND_EDIT);
    EXPECT_EQ(readFile(local / "a.txt"), "local copy\n");
    const auto files = filesIn(local);
    ASSERT_EQ(files.size(), 2u);
    // The listing holds exactly two files, so whichever one is not a.txt is the new one.
    const fs::path fresh = files[0] == local / "a.txt" ? files[1] : files[0];
    EXPECT_EQ(readFile(fresh), "from the server\n");
    EXPECT_TRUE(fresh.filename().string().starts_with("a-") && fresh.extension() == ".txt")
        << fresh;
    ASSERT_TRUE(waitFor([&] { return editor.calls().size() == 1; }));
    // The editor gets the newly written file, not the kept local one.
    EXPECT_EQ(editor.calls()[0], std::vector<std::string>{fresh.string()});
}

TEST_F(Transfers, ANameWithBlanksAroundItIsDownloadedAsListed) {
    writeFile(pub / "  two leading spaces.txt", "blanks first\n");
    writeFile(pub / "one trailing ", "blank last\n");
    openPub();
    selectLocalDirectory(local.string());
    // Selection is set record by record from the listed text, so exactly the two names with a
    // blank at either end are picked, spelled as the listing shows them.
    for (platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
        const std::string_view name = record->text();
        data->RemoteFiles->setSelected(record, name.starts_with(' ') || name.ends_with(' '));
    }
    run(CMD_DOWNLOAD);
    // No error and both local files present show that the names were not trimmed on the way.
    EXPECT_TRUE(ftpErrors.empty());
    EXPECT_EQ(readFile(local / "  two leading spaces.txt"), "blanks first\n");
    EXPECT_EQ(readFile(local / "one trailing "), "blank last\n");
}

TEST_F(Transfers, AUniqueNameGetsTheModeOfAnOrdinaryDownload) {
    openPub();
    selectLocalDirectory(local.string());
    selectFiles(data->RemoteFiles, {"a.txt"});
    // Umask 027 clears group write and all bits for others, so a file created as 0666 ends as
    // 0640; both the plain and the unique-named download are expected to have that mode.
    const mode_t previous = ::umask(027);
    run(CMD_DOWNLOAD);
    data->GetUnique = 1;
    run(CMD_DOWNLOAD);
    ::umask(previous);
    const auto files = filesIn(local);
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) {
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << file;
    }
}

TEST_F(Transfers, ARefusedDownloadUnderAUniqueNameLeavesNoPlaceholder) {
    openPub();
    // The local missing.txt makes `GetUnique` pick another name; the server refuses, and only the
    // original file may remain, with no empty file left under the new name.
    writeFile(local / "missing.txt", "mine\n");
    selectLocalDirectory(local.string());
    selectFiles(data->RemoteFiles, {"missing.txt"});
    data->GetUnique = 1;
    run(CMD_DOWNLOAD);
    EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_REFUSED});
    EXPECT_EQ(filesIn(local), std::vector<fs::path>{local / "missing.txt"});
}

TEST_F(Transfers, TheHostsTransferModeChoosesAsciiOrBinary) {
    writeFile(pub / "lines.txt", "x\r\ny\r\n");
    const struct {
        std::uint32_t transferMode;
        std::string expected;
    } modes[] = {{0, "x\ny\n"}, {1, "x\r\ny\r\n"}, {3, "x\r\ny\r\n"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.transferMode);
        // Each pass adds a fresh host with its own mode and lists it before downloading.
        addHost("/pub", mode.transferMode);
        listRemote();
        selectLocalDirectory(local.string());
        selectFiles(data->RemoteFiles, {"lines.txt"});
        // Removing the previous result keeps the existing-file dialog from opening, so the content
        // comes from this mode alone.
        fs::remove(local / "lines.txt");
        run(CMD_DOWNLOAD);
        EXPECT_EQ(readFile(local / "lines.txt"), mode.expected);
    }
}

TEST_F(Transfers, AFailedDownloadStopsTheRestAndKeepsTheFirst) {
    openPub();
    selectLocalDirectory(local.string());
    // In the order a, missing, three: a.txt arrives, missing.txt fails, and three.txt is never
    // fetched.
    selectFiles(data->RemoteFiles, {"a.txt", "missing.txt", "three.txt"});
    run(CMD_DOWNLOAD);
    EXPECT_EQ(filesIn(local), std::vector<fs::path>{local / "a.txt"});
    // The file that failed and the server's reply line.
    const std::string failed =
        loadString(STR_DOWNLOADING) + "missing.txt" + loadString(STR_FAILURE) + ": 550 ";
    EXPECT_EQ(statusText(STATUS_FTP).substr(0, failed.size()), failed);
    // A longer status shows that the server's reply text follows the 550 code.
    EXPECT_GT(statusText(STATUS_FTP).size(), failed.size());
    EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_REFUSED});
    // The local view is still refreshed once after the failure.
    EXPECT_EQ(refreshes, std::vector<platform::MsgParam>{VIEW_LOCAL_FILES});
}

TEST_F(Transfers, NothingSelectedFetchesNothingAndStillListsTheLocalDirectory) {
    openPub();
    selectLocalDirectory(local.string());
    selectFiles(data->RemoteFiles, {});
    // With an empty selection nothing is fetched, the edit flag is cleared, and the local
    // directory is listed anyway.
    run(CMD_DOWNLOAD_AND_EDIT);
    EXPECT_TRUE(filesIn(local).empty());
    EXPECT_EQ(data->EditAfterDownload.load(), 0u);
    EXPECT_EQ(refreshes, std::vector<platform::MsgParam>{VIEW_LOCAL_FILES});
}

TEST_F(Transfers, ClosingStartsNoFurtherTransfer) {
    openPub();
    writeFile(local / "up.txt", "to the server\n");
    selectLocalDirectory(local.string());
    // `Closing` is set before both commands, so neither direction starts a transfer.
    data->Closing = 1;
    selectFiles(data->RemoteFiles, {"a.txt", "three.txt"});
    run(CMD_DOWNLOAD);
    selectFiles(data->LocalFiles, {"up.txt"});
    run(CMD_UPLOAD);
    EXPECT_EQ(filesIn(local), std::vector<fs::path>{local / "up.txt"});
    EXPECT_FALSE(fs::exists(pub / "up.txt"));
}

TEST_F(Transfers, EditLocalFilesOpensEachSelectedFileWithItsPathAsOneArgument) {
    RecordingEditor editor(tempDir());
    selectLocalDirectory(local.string());
    // The second name holds blanks, a semicolon and a $( ) substitution; it must reach the editor
    // as one argument, and the absence of a "pwned" file in either directory shows no shell ran
    // it.
    selectFiles(data->LocalFiles, {"plain.txt", "name with blanks; $(touch pwned).txt"});
    command(CMD_EDIT_LOCAL_FILES);
    ASSERT_TRUE(waitFor([&] { return editor.calls().size() == 2; }));
    auto calls = editor.calls();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{
                         {(local / "name with blanks; $(touch pwned).txt").string()},
                         {(local / "plain.txt").string()}}));
    EXPECT_FALSE(fs::exists(fs::path(tempDir()) / "pwned"));
    EXPECT_FALSE(fs::exists(local / "pwned"));
}

TEST_F(Transfers, AnUploadStopsAtAFileThatCannotBeReadAndListsTheRemoteDirectory) {
    openPub();
    for (const char* name : {"one.txt", "two.txt", "three-up.txt"}) {
        writeFile(local / name, std::string("content of ") + name);
    }
    selectLocalDirectory(local.string());
    selectFiles(data->LocalFiles, {"one.txt", "two.txt", "three-up.txt"});
    // Root reads any file, so the second one becomes a directory instead.
    fs::remove(local / "two.txt");
    // A directory under the selected name cannot be read as a file, so the upload stops there:
    // one.txt is sent and three-up.txt never is.
    fs::create_directory(local / "two.txt");
    run(CMD_UPLOAD);

    EXPECT_EQ(readFile(pub / "one.txt"), "content of one.txt");
    EXPECT_FALSE(fs::exists(pub / "two.txt"));
    EXPECT_FALSE(fs::exists(pub / "three-up.txt"));
    EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_LOCAL_FILE});
    // The remote view is refreshed and listed again even though the upload stopped.
    EXPECT_EQ(refreshes, std::vector<platform::MsgParam>{VIEW_REMOTE_FILES});
    const auto names = remoteFileNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "one.txt"), names.end())
        << "the remote list is listed again";
}

TEST_F(Transfers, PutUniqueLeavesTheRemoteFileOfTheSameName) {
    openPub();
    writeFile(local / "a.txt", "mine\n");
    selectLocalDirectory(local.string());
    selectFiles(data->LocalFiles, {"a.txt"});
    // With `PutUnique` set, the server's a.txt stays and the upload lands under another name;
    // exactly one server file holds "mine\n".
    data->PutUnique = 1;
    run(CMD_UPLOAD);
    EXPECT_EQ(readFile(pub / "a.txt"), "from the server\n");
    int copies = 0;
    for (const fs::path& file : filesIn(pub)) {
        copies += readFile(file) == "mine\n" ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    // The remote listing after the upload finishes last, so its done text is what the status line
    // shows.
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOTE_LISTING))
        << "the listing that follows ends last";

    // With `PutUnique` cleared and Overwrite answered, the upload replaces the server's a.txt.
    data->PutUnique = 0;
    answerOverwrite();
    run(CMD_UPLOAD);
    EXPECT_EQ(readFile(pub / "a.txt"), "mine\n");
}

TEST_F(Transfers, ATransferWithTheTopOfTheLocalTreeSelectedSaysWhy) {
    openPub();
    writeFile(local / "up.txt", "mine\n");
    // A `LOCAL_ROOT` record with an empty path, once selected, leaves no local directory for
    // either transfer to use.
    auto* top = data->LocalTree->insertRecord(
        std::make_unique<LocalDirRecord>("Local drives", "", LOCAL_ROOT), nullptr, true);
    data->LocalTree->setSelected(top, true);
    selectFiles(data->RemoteFiles, {"a.txt"});
    run(CMD_DOWNLOAD);
    // The local listing that follows writes field 1: the reason stands in field 2.
    EXPECT_EQ(statusText(STATUS_FTP), loadString(STR_NO_LOCAL_DIRECTORY));
    selectFiles(data->LocalFiles, {"up.txt"});
    run(CMD_UPLOAD);
    // The remote listing that follows writes field 2: the reason stands in field 1.
    EXPECT_EQ(statusText(STATUS_LOCAL), loadString(STR_NO_LOCAL_DIRECTORY));
    EXPECT_FALSE(fs::exists(pub / "up.txt"));
    // Both transfers still refresh their views, one each, in command order.
    EXPECT_EQ(refreshes, (std::vector<platform::MsgParam>{VIEW_LOCAL_FILES, VIEW_REMOTE_FILES}));
}

TEST_F(Transfers, AnUploadWithNothingSelectedStillListsTheRemoteDirectory) {
    openPub();
    selectLocalDirectory(local.string());
    selectFiles(data->LocalFiles, {});
    run(CMD_UPLOAD);
    // An upload with nothing selected still refreshes the remote view, and the new listing is not
    // empty.
    EXPECT_EQ(refreshes, std::vector<platform::MsgParam>{VIEW_REMOTE_FILES});
    EXPECT_FALSE(remoteFileNames().empty());
}

} // namespace
