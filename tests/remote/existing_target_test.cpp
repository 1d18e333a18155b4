// Downloads and uploads whose target exists, against a real server with real
// files: the user's answer decides, and nothing is replaced without it.

#include "remote/remote_fixture.h"

#include "remote/existing_file_dialog.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

namespace {

using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

// Every file of a directory and what it holds.
std::map<std::string, std::string> contentsOf(const fs::path& directory) {
    // Only regular files count, and names beginning with a dot are left out. The map holds the
    // visible files of this one directory without descending, and an empty directory gives an
    // empty map.
    std::map<std::string, std::string> contents;
    for (const auto& item : fs::directory_iterator(directory)) {
        if (item.is_regular_file() && !item.path().filename().string().starts_with('.')) {
            contents[item.path().filename().string()] = readFile(item.path());
        }
    }
    return contents;
}

// The time_t is carried into the filesystem clock by its distance from the present: the file
// clock's now plus (when minus the current time_t). For a time one day back the file gets now
// minus 86400 seconds, so the two clocks' epochs never need converting.
void setModified(const fs::path& path, std::time_t when) {
    fs::last_write_time(path, fs::file_time_type::clock::now() +
                                  std::chrono::seconds(when - std::time(nullptr)));
}

// The test's clock runs in a zone far from UTC, so that a time read as local
// instead of UTC (or the reverse) is hours off and compares the wrong way.
class FarTimeZone {
  public:
    // The previous TZ is kept before it is replaced, and tzset makes the C library take up the new
    // zone at once, so every local-time conversion after construction uses it.
    FarTimeZone() {
        if (const char* zone = std::getenv("TZ")) {
            m_previous = zone;
        }
        ::setenv("TZ", "Asia/Kolkata", 1);
        ::tzset();
    }
    // Puts back the TZ seen at construction, or removes it when there was none, and calls tzset
    // again so later code does not keep the test's zone.
    ~FarTimeZone() {
        if (m_previous) {
            ::setenv("TZ", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    // Empty when TZ was unset at construction, which tells the destructor to unset it rather than
    // set it.
    std::optional<std::string> m_previous;
};

class ExistingTargets : public RemoteFixture {
  protected:
    // The server's pub directory must exist before addHost and listRemote, so the remote list has
    // rows to show. The local directory is selected last, as download target and upload source.
    void SetUp() override {
        RemoteFixture::SetUp();
        pub = server.rootDir() / "pub";
        fs::create_directories(pub);
        local = fs::path(tempDir()) / "local";
        fs::create_directories(local);
        addHost("/pub");
        listRemote();
        selectLocalDirectory(local.string());
    }

    // Queues a script for the next dialog shown: it picks the answer, optionally ticks the box
    // that applies it to the rest of the selection, then presses OK.
    void answerNext(std::uint32_t button, bool forTheRest = false) {
        backend.queueDialogScript([=](platform::Dialog& dialog) {
            dialog.click(button);
            if (forTheRest) {
                dialog.click(ID_EXISTING_FOR_THE_REST);
            }
            dialog.click(platform::DID_OK);
        });
    }
    // Cancels the dialog instead of answering it, for the answer case whose button is 0.
    void stopAtTheQuestion() {
        backend.queueDialogScript([](platform::Dialog& dialog) { dialog.cancel(); });
    }

    // An ASSERT inside a void helper only leaves the helper, so the caller's checks still run
    // after a transfer that did not settle.
    void download(const std::vector<std::string>& names) {
        selectFiles(data->RemoteFiles, names);
        command(CMD_DOWNLOAD);
        ASSERT_TRUE(settle());
    }
    void upload(const std::vector<std::string>& names) {
        selectFiles(data->LocalFiles, names);
        command(CMD_UPLOAD);
        ASSERT_TRUE(settle());
    }

    // Counts every existing-file dialog shown so far; tests take the count before a transfer and
    // compare the difference.
    std::size_t questionsAsked() const {
        return static_cast<std::size_t>(std::count(backend.dialogsShown.begin(),
                                                   backend.dialogsShown.end(), DLG_EXISTING_FILE));
    }

    fs::path pub;
    fs::path local;
};

// What each answer does to the file there, downloading and uploading alike.
// The file there begins otherwise than the new one, so that a resume shows it
// added only the missing bytes.
struct AnswerCase {
    const char* what;
    std::uint32_t button; // 0: stop at the question
    std::map<std::string, std::string> there;
};
// The new a.bin is 16 bytes and the edited one 7, so resume sends from offset 7: "my edit" plus
// "789abcdef" gives "my edit789abcdef". Rename keeps the edit and adds "a (1).bin". Skip still
// moves b.bin, while stop leaves it unmoved.
const AnswerCase answerCases[] = {
    {"skip", ID_EXISTING_SKIP, {{"a.bin", "my edit"}, {"b.bin", "second"}}},
    {"rename",
     ID_EXISTING_RENAME,
     {{"a.bin", "my edit"}, {"a (1).bin", "0123456789abcdef"}, {"b.bin", "second"}}},
    {"overwrite", ID_EXISTING_OVERWRITE, {{"a.bin", "0123456789abcdef"}, {"b.bin", "second"}}},
    {"resume", ID_EXISTING_RESUME, {{"a.bin", "my edit789abcdef"}, {"b.bin", "second"}}},
    {"stop", 0, {{"a.bin", "my edit"}}},
};

// Each direction runs all five answer cases, and the path references bind to the fixture's
// members. Only a.bin exists on both sides, so each run must ask exactly once.
TEST_F(ExistingTargets, ADownloadOrAnUploadOverAnEditedFileDoesWhatTheUserSaid) {
    const struct {
        const char* direction;
        fs::path& from;
        fs::path& to;
        std::function<void(const std::vector<std::string>&)> transfer;
    } directions[] = {{"download", pub, local, [this](const auto& names) { download(names); }},
                      {"upload", local, pub, [this](const auto& names) { upload(names); }}};
    for (const auto& d : directions) {
        for (const AnswerCase& c : answerCases) {
            SCOPED_TRACE(std::string(d.direction) + ", " + c.what);
            // The target is emptied and recreated so files from the previous case, such as a
            // renamed copy, do not change what this case finds.
            fs::remove_all(d.to);
            fs::create_directories(d.to);
            writeFile(d.from / "a.bin", "0123456789abcdef");
            writeFile(d.from / "b.bin", "second");
            writeFile(d.to / "a.bin", "my edit");
            if (c.button != 0) {
                answerNext(c.button);
            } else {
                stopAtTheQuestion();
            }
            const std::size_t before = questionsAsked();
            d.transfer({"a.bin", "b.bin"});
            EXPECT_EQ(contentsOf(d.to), c.there);
            EXPECT_EQ(questionsAsked() - before, 1u);
            EXPECT_TRUE(ftpErrors.empty());
        }
    }
}

// Three conflicts but one dialog: the first answer, with the for-the-rest box ticked, overwrites
// all three local files.
TEST_F(ExistingTargets, OneAnswerForTheRestOfTheSelection) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        writeFile(pub / name, std::string("server ") + name);
        writeFile(local / name, "mine");
    }
    answerNext(ID_EXISTING_OVERWRITE, true);
    download({"a.txt", "b.txt", "c.txt"});
    EXPECT_EQ(contentsOf(local), (std::map<std::string, std::string>{{"a.txt", "server a.txt"},
                                                                     {"b.txt", "server b.txt"},
                                                                     {"c.txt", "server c.txt"}}));
    EXPECT_EQ(questionsAsked(), 1u);
}

// The user stops the transfers while the question about the first file is up:
// it is skipped as answered, and none of the files after it starts.
TEST_F(ExistingTargets, ACancelWhileAFileIsAskedAboutStartsNoFurtherFile) {
    const struct {
        const char* direction;
        fs::path& from;
        fs::path& to;
        std::uint32_t command;
        platform::Container* list;
    } directions[] = {{"download", pub, local, CMD_DOWNLOAD, data->RemoteFiles},
                      {"upload", local, pub, CMD_UPLOAD, data->LocalFiles}};
    for (const auto& d : directions) {
        SCOPED_TRACE(d.direction);
        fs::remove_all(d.to);
        fs::create_directories(d.to);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            writeFile(d.from / name, name);
        }
        writeFile(d.to / "a.txt", "mine");
        backend.queueDialogScript([this](platform::Dialog& dialog) {
            command(CMD_CANCEL_TRANSFERS);
            dialog.click(ID_EXISTING_SKIP);
            dialog.click(platform::DID_OK);
        });
        selectFiles(d.list, {"a.txt", "b.txt", "c.txt"});
        command(d.command);
        ASSERT_TRUE(settle());
        EXPECT_EQ(contentsOf(d.to), (std::map<std::string, std::string>{{"a.txt", "mine"}}));
    }
}

// Each case writes and dates both sides, downloads, then rewrites and uploads. The newer side's
// text must end up on the target either way, so with the remote newer "server" is fetched down and
// survives the upload.
TEST_F(ExistingTargets, OverwriteIfNewerComparesTheTimesOfBothSides) {
    // The default chosen in Options: nothing is asked.
    command(CMD_EXISTING_FILES_IF_NEWER);
    // Lives until the test ends, so every comparison below runs in the far zone and TZ is restored
    // afterwards.
    const FarTimeZone zone;
    // A day back, so neither side's time, at most base plus an hour, lies in the future.
    const std::time_t base = std::time(nullptr) - 86400;
    const struct {
        const char* what;
        std::time_t remote;
        std::time_t local;
        bool remoteWins;
    } cases[] = {
        {"remote an hour newer", base + 3600, base, true},
        {"local an hour newer", base, base + 3600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bothSides = [&] {
            writeFile(pub / "t.txt", "server");
            writeFile(local / "t.txt", "local");
            setModified(pub / "t.txt", c.remote);
            setModified(local / "t.txt", c.local);
        };
        bothSides();
        download({"t.txt"});
        EXPECT_EQ(readFile(local / "t.txt"), c.remoteWins ? "server" : "local");
        bothSides();
        upload({"t.txt"});
        EXPECT_EQ(readFile(pub / "t.txt"), c.remoteWins ? "server" : "local");
    }
    EXPECT_EQ(questionsAsked(), 0u);
    EXPECT_TRUE(ftpErrors.empty());
}

TEST_F(ExistingTargets, UniqueNamesTakeAFreeNameUnasked) {
    writeFile(pub / "a.txt", "server");
    writeFile(local / "a.txt", "mine");
    data->GetUnique = 1;
    download({"a.txt"});
    data->GetUnique = 0;
    EXPECT_EQ(readFile(local / "a.txt"), "mine");
    EXPECT_EQ(contentsOf(local).size(), 2u);

    writeFile(local / "up.txt", "mine");
    writeFile(pub / "up.txt", "server");
    data->PutUnique = 1;
    upload({"up.txt"});
    data->PutUnique = 0;
    EXPECT_EQ(readFile(pub / "up.txt"), "server");
    EXPECT_EQ(contentsOf(pub).size(), 3u);

    EXPECT_EQ(questionsAsked(), 0u);
}

} // namespace
