#include "remote/remote_fixture.h"

#include "platform/dialog.h"
#include "platform/frame.h"
#include "remote/edit_back.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

namespace {

using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

// Bytes an ASCII transfer or a careless copy would change: line ends, a NUL, high bytes.
const std::string Awkward("line one\r\nline two\n\0tail \xC3\xA9\xFF", 28);

class EditBack : public RemoteFixture {
  protected:
    void SetUp() override {
        RemoteFixture::SetUp();
        pub = server.rootDir() / "pub";
        fs::create_directories(pub);
        writeFile(pub / "a.txt", "from the server\n");
        addHost("/pub");
        listRemote();
        selectFiles(data->RemoteFiles, {"a.txt"});
    }
    void TearDown() override {
        command(CMD_STOP_WATCHING_EDITED_FILES);
        RemoteFixture::TearDown();
    }

    // "Edit" on a.txt: the copy the editor was started on.
    fs::path edit() {
        // A log of its own for each call: the one before is not this one's.
        RecordingEditor editor(fs::path(tempDir()) / ("editor-" + std::to_string(++edits)));
        command(CMD_EDIT_REMOTE_FILES);
        EXPECT_TRUE(waitFor([&] { return editor.calls().size() == 1; }));
        EXPECT_TRUE(settle());
        return editor.calls().empty() ? fs::path() : fs::path(editor.calls()[0].at(0));
    }

    std::size_t questions() const {
        return std::count(backend.dialogsShown.begin(), backend.dialogsShown.end(), DLG_EDIT_BACK);
    }
    // The next question is answered with this button; what it said is kept.
    void answer(std::uint32_t button) {
        backend.queueDialogScript([this, button](platform::Dialog& dialog) {
            asked = dialog.controlText(ID_EDIT_BACK_QUESTION);
            serverNote = dialog.controlText(ID_EDIT_BACK_SERVER_CHANGED);
            dialog.click(button);
        });
    }
    // Waits until the questions asked reach `count` and the upload (if any) is over.
    void waitForQuestions(std::size_t count) {
        ASSERT_TRUE(waitFor([&] { return questions() >= count; })) << questions();
        ASSERT_TRUE(settle());
        EXPECT_EQ(questions(), count);
    }
    // An editor's save by a new file renamed over the old one.
    static void saveByRename(const fs::path& file, const std::string& content) {
        const fs::path fresh = file.parent_path() / (".new-" + file.filename().string());
        writeFile(fresh, content);
        fs::rename(fresh, file);
    }
    bool logHas(const std::string& part) const {
        const auto& lines = processValues().FrameWindow->logPane().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const platform::LogLine& line) {
            return line.text.find(part) != std::string::npos;
        });
    }
    std::string place() const { return hostText() + "/pub/a.txt"; }

    fs::path pub;
    int edits = 0;
    std::string asked;
    std::string serverNote;
};

TEST_F(EditBack, ASaveGoesBackByteForByteWhenTheUserSaysUpload) {
    const fs::path copy = edit();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(readFile(copy), "from the server\n");
    // The copy is private: the file and the directories above it only the user's.
    struct stat facts {};
    ASSERT_EQ(::stat(copy.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    for (const fs::path& directory : {copy.parent_path(), copy.parent_path().parent_path()}) {
        ASSERT_EQ(::stat(directory.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 0777, 0700u) << directory;
    }
    EXPECT_EQ(watchedEditedFiles(), std::vector<std::string>{copy.string()});

    // Not now: the server keeps its file.
    answer(platform::DID_CANCEL);
    writeFile(copy, "not yet\n");
    waitForQuestions(1);
    EXPECT_EQ(asked, "Upload the changed file back to " + place() + "?");
    EXPECT_EQ(serverNote, "");
    EXPECT_EQ(readFile(pub / "a.txt"), "from the server\n");
    // The save passed over is not asked about again when the copies are looked at.
    checkEditedFiles(data);
    ASSERT_TRUE(settle());
    EXPECT_EQ(questions(), 1u);

    // Several saves in a row make one question, and the last one goes.
    answer(platform::DID_OK);
    writeFile(copy, "first save\n");
    writeFile(copy, "second save\n");
    writeFile(copy, Awkward);
    waitForQuestions(2);
    EXPECT_EQ(readFile(pub / "a.txt"), Awkward);
    EXPECT_TRUE(logHas("Uploaded the edited file back to " + place()));
}

TEST_F(EditBack, AlwaysUploadsTheNextSavesUnaskedAlsoThoseMadeByRename) {
    const fs::path copy = edit();
    answer(ID_EDIT_BACK_ALWAYS);
    saveByRename(copy, "renamed over\n");
    waitForQuestions(1);
    EXPECT_EQ(readFile(pub / "a.txt"), "renamed over\n");

    // The watch outlived the rename: the next save, in place, goes unasked.
    writeFile(copy, "in place\n");
    ASSERT_TRUE(waitFor([&] { return readFile(pub / "a.txt") == "in place\n"; }));
    // The same size as the save before: only its time and its inode tell.
    saveByRename(copy, "renamed!\n");
    ASSERT_TRUE(waitFor([&] { return readFile(pub / "a.txt") == "renamed!\n"; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(questions(), 1u);

    // A change somebody else made on the server is asked about all the same.
    writeFile(pub / "a.txt", "changed on the server meanwhile\n");
    answer(platform::DID_CANCEL);
    writeFile(copy, "mine\n");
    waitForQuestions(2);
    EXPECT_NE(serverNote, "");
    EXPECT_EQ(readFile(pub / "a.txt"), "changed on the server meanwhile\n");
}

TEST_F(EditBack, WatchingEndsWhenTheUserSaysSo) {
    // From the question, for one file: a later save is not asked about.
    const fs::path first = edit();
    answer(ID_EDIT_BACK_STOP);
    writeFile(first, "edited\n");
    waitForQuestions(1);
    EXPECT_TRUE(watchedEditedFiles().empty());
    EXPECT_TRUE(fs::exists(first)) << "a copy with a save the server lacks stays";

    // By the command, for every file: a copy with nothing new goes.
    const fs::path second = edit();
    ASSERT_NE(second, first);
    ASSERT_EQ(watchedEditedFiles().size(), 1u);
    command(CMD_STOP_WATCHING_EDITED_FILES);
    EXPECT_TRUE(watchedEditedFiles().empty());
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(fs::exists(second.parent_path()));

    writeFile(first, "edited again\n");
    checkEditedFiles(data);
    ASSERT_TRUE(settle());
    EXPECT_EQ(questions(), 1u);
    EXPECT_EQ(readFile(pub / "a.txt"), "from the server\n");
    fs::remove_all(first.parent_path()); // the copy the user kept
}

TEST_F(EditBack, DownloadAndEditWatchesTheFilesPickedAlsoBesideAFolder) {
    fs::create_directories(pub / "site");
    writeFile(pub / "site" / "inner.txt", "inside the folder\n");
    const struct {
        const char* name;
        std::vector<std::string> rows;
    } cases[] = {
        {"files", {"a.txt"}},
        // A folder goes whole; only the file picked beside it opens and is watched.
        {"folder", {"site/", "a.txt"}},
    };
    std::size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path local = fs::path(tempDir()) / c.name;
        fs::create_directories(local);
        selectLocalDirectory(local.string());
        selectFiles(data->RemoteFiles, c.rows);
        RecordingEditor editor(fs::path(tempDir()) / ("editor-" + std::string(c.name)));
        command(CMD_DOWNLOAD_AND_EDIT);
        ASSERT_TRUE(waitFor([&] { return editor.calls().size() == 1; }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(editor.calls().size(), 1u);
        EXPECT_EQ(watchedEditedFiles(), std::vector<std::string>{(local / "a.txt").string()});
        if (c.rows.size() > 1) {
            EXPECT_EQ(readFile(local / "site" / "inner.txt"), "inside the folder\n");
        }

        answer(platform::DID_OK);
        const std::string edited = std::string("edited after the download of ") + c.name + "\n";
        writeFile(local / "a.txt", edited);
        waitForQuestions(++asked);
        EXPECT_EQ(readFile(pub / "a.txt"), edited);
        command(CMD_STOP_WATCHING_EDITED_FILES);
    }
}

TEST_F(EditBack, ASaveWrittenAnewAfterTheOldFileWentAsideIsSeenByItsFoldersWatch) {
    const fs::path copy = edit();
    // The editor keeps a backup: the old file is moved aside, which ends the
    // watch on it, and the look at the copies that follows finds none.
    fs::rename(copy, copy.string() + "~");
    const auto aside = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    waitFor([&] { return std::chrono::steady_clock::now() >= aside; });
    ASSERT_TRUE(settle());
    EXPECT_EQ(questions(), 0u);
    // Only the folder's watch sees the file made anew.
    answer(platform::DID_OK);
    writeFile(copy, "written anew\n");
    waitForQuestions(1);
    EXPECT_EQ(readFile(pub / "a.txt"), "written anew\n");
    fs::remove(copy.string() + "~");
}

TEST_F(EditBack, ASaveGoesBackAfterALogOffAndSaysWhyWhenTheServerIsGone) {
    const fs::path copy = edit();
    command(CMD_LOG_OFF);
    ASSERT_TRUE(settle());
    // A new login carries the save.
    answer(platform::DID_OK);
    writeFile(copy, "after the log off\n");
    waitForQuestions(1);
    EXPECT_EQ(readFile(pub / "a.txt"), "after the log off\n");
    EXPECT_TRUE(logHas("Uploaded the edited file back to " + place()));

    server.stop();
    answer(platform::DID_OK);
    writeFile(copy, "while the server is gone\n");
    waitForQuestions(2);
    // The status line and the log name the file and the reason; the copy keeps the save.
    EXPECT_NE(statusText(STATUS_FTP).find("/pub/a.txt"), std::string::npos)
        << statusText(STATUS_FTP);
    EXPECT_NE(statusText(STATUS_FTP).find(": "), std::string::npos) << statusText(STATUS_FTP);
    EXPECT_TRUE(logHas(statusText(STATUS_FTP)));
    EXPECT_EQ(watchedEditedFiles(), std::vector<std::string>{copy.string()});
    command(CMD_STOP_WATCHING_EDITED_FILES);
    EXPECT_EQ(readFile(copy), "while the server is gone\n") << "a save the server lacks stays";
    std::error_code ignored;
    fs::remove_all(copy.parent_path(), ignored);
}

TEST_F(EditBack, TheRunsFolderGoesAtTheEndOnceNoCopyWithAnUnsentSaveIsLeftInIt) {
    const fs::path unsent = edit();
    answer(platform::DID_CANCEL);
    writeFile(unsent, "not sent\n");
    waitForQuestions(1);
    const fs::path clean = edit();
    const fs::path root = unsent.parent_path().parent_path();
    ASSERT_EQ(clean.parent_path().parent_path(), root);

    endEditWatch();
    EXPECT_FALSE(fs::exists(clean.parent_path()));
    EXPECT_EQ(readFile(unsent), "not sent\n");
    ASSERT_TRUE(fs::exists(root));

    // Once the user has taken the copy away, the next end takes the folder too.
    fs::remove_all(unsent.parent_path());
    endEditWatch();
    EXPECT_FALSE(fs::exists(root));
}

} // namespace
