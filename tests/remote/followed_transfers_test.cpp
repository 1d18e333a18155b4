// Transfers as the user follows and stops them through the window: the bar
// with the listing's size, the user's cancel within a second with the old
// local file intact, and the log of every transfer with the login masked.

#include "remote/remote_fixture.h"

#include "ftp/ftp_library.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using qorftp::test::pacedServer;
using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

class FollowedTransfers : public RemoteFixture {
  protected:
    FollowedTransfers() : RemoteFixture(pacedServer(10 * 1024 * 1024)) {}

    void SetUp() override {
        RemoteFixture::SetUp();
        pub = server.rootDir() / "pub";
        local = fs::path(tempDir()) / "local";
        fs::create_directories(pub);
        fs::create_directories(local);
    }

    // Lists /pub and selects the file as the listing shows it, size included.
    void selectListed(const std::string& name) {
        listRemote();
        for (platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
            data->RemoteFiles->setSelected(record, record->text() == name);
        }
        ASSERT_EQ(data->RemoteFiles->selectedRecords().size(), 1u) << name;
    }

    const platform::TransferBar& bar() const { return processValues().FrameWindow->transferBar(); }
    const std::deque<platform::LogLine>& logLines() const {
        return processValues().FrameWindow->logPane().lines();
    }
    // The log line that ends with text, or nullptr.
    const platform::LogLine* logLineEndingWith(const std::string& text) const {
        for (const platform::LogLine& line : logLines()) {
            if (line.text.ends_with(text)) {
                return &line;
            }
        }
        return nullptr;
    }
    bool logHas(const std::string& part) const {
        return std::any_of(logLines().begin(), logLines().end(),
                           [&](const platform::LogLine& line) {
                               return line.text.find(part) != std::string::npos;
                           });
    }
    // The last log line that holds part, or an empty text.
    std::string lastLogLineWith(const std::string& part) const {
        for (auto line = logLines().rbegin(); line != logLines().rend(); ++line) {
            if (line->text.find(part) != std::string::npos) {
                return line->text;
            }
        }
        return {};
    }
    // The bytes the hidden partial file beside big.bin holds (the largest
    // file there but big.bin; its record is small), 0 when there is none.
    std::uintmax_t partialBytes() const {
        std::uintmax_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(local)) {
            if (entry.path().filename() != "big.bin") {
                bytes = std::max(bytes, entry.file_size());
            }
        }
        return bytes;
    }
    std::vector<std::string> localNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(local)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path pub;
    fs::path local;
};

TEST_F(FollowedTransfers, CancelDuringA100MbDownloadEndsWithinASecondAndKeepsTheOldFile) {
    writeFile(pub / "big.bin", "");
    fs::resize_file(pub / "big.bin", 100 * 1024 * 1024);
    writeFile(local / "big.bin", "the old local file");
    addHost("/pub");
    selectLocalDirectory(local.string());
    // The user chose to replace existing files: nothing is asked first.
    command(CMD_EXISTING_FILES_OVERWRITE);

    // The user stopped it: no reply of the server is the reason.
    const std::string stopped = loadString(STR_DOWNLOADING) + "big.bin" + loadString(STR_FAILURE) +
                                ": " + loadString(ftpErrorStringId(FTP_ERR_ABORTED)) + " (" +
                                hostText() + ")";
    // The second run goes on from the partial file the first one kept. With
    // unique names on, the download goes to a made-up name: what it leaves
    // after a cancel goes with that name.
    constexpr std::uintmax_t MiB = 1024 * 1024;
    for (const bool unique : {false, false, true}) {
        data->GetUnique = unique ? 1 : 0;
        selectListed("big.bin");
        ftpErrors.clear();
        const std::uintmax_t keptBefore = partialBytes();
        command(CMD_DOWNLOAD);
        ASSERT_TRUE(waitFor([&] { return bar().shown && bar().permille > 0; })) << unique;
        EXPECT_NE(bar().text.find(" of 100.0 MiB"), std::string::npos) << bar().text;
        if (!unique) {
            ASSERT_TRUE(waitFor([&] { return partialBytes() >= keptBefore + 3 * MiB; }));
        }
        EXPECT_EQ(bar().cancelCommand, CMD_CANCEL_TRANSFERS);

        const auto start = std::chrono::steady_clock::now();
        command(CMD_CANCEL_TRANSFERS);
        ASSERT_TRUE(waitFor([&] { return statusText(STATUS_FTP) == stopped; }));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << unique;
        ASSERT_TRUE(settle());
        EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_ABORTED});
        EXPECT_FALSE(bar().shown);
        EXPECT_EQ(readFile(local / "big.bin"), "the old local file");
        // The partial file of big.bin and its record stay for a resume; nothing else.
        const std::vector<std::string> names = localNames();
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names.back(), "big.bin");

        // The log tells what this run moved and what the next start goes on from.
        const std::string line = lastLogLineWith("Download of big.bin stopped after ");
        ASSERT_FALSE(line.empty());
        if (unique) {
            EXPECT_EQ(line.find("kept"), std::string::npos) << line;
            continue;
        }
        const std::uintmax_t kept = partialBytes();
        EXPECT_TRUE(line.ends_with("; kept " + sizeText(kept) + " for resuming")) << line;
        // A resumed run moved only what it added, not what it started with.
        const std::size_t after =
            line.find("stopped after ") + std::string("stopped after ").size();
        const double movedMiB = std::stod(line.substr(after));
        ASSERT_NE(line.find(" MiB (", after), std::string::npos) << line;
        EXPECT_LE(movedMiB * MiB, static_cast<double>(kept - keptBefore) + 0.1 * MiB) << line;
        EXPECT_GT(movedMiB, 1.0) << line;
    }
    EXPECT_TRUE(logHas("  > ABOR"));
    EXPECT_TRUE(logHas("Download of big.bin stopped after "));
    const platform::LogLine* failure = logLineEndingWith("  ! " + stopped);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind, platform::LogLineKind::Error);
}

TEST_F(FollowedTransfers, EveryTransferIsLoggedWithItsBytesAndTheLoginMasked) {
    writeFile(pub / "a.txt", "from the server\n");
    writeFile(local / "up.txt", "to the server");
    const std::string hostText = addHost("/pub")->hostName;
    selectLocalDirectory(local.string());
    selectListed("a.txt");
    command(CMD_DOWNLOAD);
    ASSERT_TRUE(settle());
    selectFiles(data->LocalFiles, {"up.txt"});
    command(CMD_UPLOAD);
    ASSERT_TRUE(settle());
    selectFiles(data->RemoteFiles, {"missing.txt"});
    command(CMD_DOWNLOAD);
    ASSERT_TRUE(settle());

    const std::string host = "  " + hostText + "  ";
    EXPECT_NE(logLineEndingWith(host + "> USER " + server.user()), nullptr);
    EXPECT_NE(logLineEndingWith(host + "> PASS ****"), nullptr);
    for (const platform::LogLine& line : logLines()) {
        EXPECT_EQ(line.text.find(server.password()), std::string::npos) << line.text;
    }
    EXPECT_NE(logLineEndingWith(host + "  Download of a.txt started"), nullptr);
    EXPECT_TRUE(logHas(host + "  Download of a.txt done: 16 B in 0:00 ("));
    EXPECT_TRUE(logHas(host + "  Upload of up.txt done: 13 B in 0:00 ("));
    // The refusals and the worker's failure, which names the last, stand out.
    const std::string failure = host + "! " + loadString(STR_DOWNLOADING) + "missing.txt" +
                                loadString(STR_FAILURE) + ": 550 ";
    std::vector<const platform::LogLine*> errors;
    for (const platform::LogLine& line : logLines()) {
        if (line.text.find(host + "! 550 ") != std::string::npos ||
            line.text.find(failure) != std::string::npos) {
            errors.push_back(&line);
        }
    }
    // Looking for up.txt and missing.txt on the server (SIZE, MDTM: neither is
    // there) is no failure; RETR of missing.txt is.
    ASSERT_EQ(errors.size(), 2u) << "RETR refused, then the failure";
    for (const platform::LogLine* line : errors) {
        EXPECT_EQ(line->kind, platform::LogLineKind::Error) << line->text;
    }
    EXPECT_NE(errors.back()->text.find(failure), std::string::npos) << errors.back()->text;
}

} // namespace
