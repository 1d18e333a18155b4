// The hidden partial file beside a download's target is found by a name
// anyone who can write the directory could guess: the library takes it only
// when it is a plain file of the user's own with no other name, leaves
// anything else alone, and keeps partial files, their records and the
// finished file's permissions private where the target was private.

#include "ftp_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

struct stat statOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t modeOf(const fs::path& path) {
    return statOf(path).st_mode & 07777;
}

class PartialFileSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(m_server.rootDir() / "data.bin", m_bytes);
        fs::create_directory(m_downloads);
    }
    void TearDown() override { ftpLogoff(); }

    // A download of data.bin into downloads/, cancelled halfway: returns the
    // partial file it kept (its record is the same name with ".info").
    fs::path cancelledDownload() {
        {
            CancelWhenBytesArrive cancel([&] { return hiddenBytes(m_downloads); },
                                         m_bytes.size() / 4);
            EXPECT_NE(m_login.get(target().string(), "data.bin"), 0);
        }
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
        const std::vector<fs::path> kept = hiddenFiles(m_downloads);
        EXPECT_EQ(kept.size(), 2u);
        return kept.empty() ? fs::path() : kept.front();
    }
    fs::path target() const { return m_downloads / "data.bin"; }

    const std::string m_bytes = randomBytes(6 * 1024 * 1024, 51);
    FtpTestServer m_server{pacedServer(8 * 1024 * 1024)};
    FtpLogin m_login = FtpLogin::of(m_server);
    TempDir m_local;
    const fs::path m_downloads = m_local.path() / "downloads";
};

} // namespace

TEST_F(PartialFileSafety, ArePrivateWhileTheyWaitAndTheFinishedFileTakesTheModeItReplaces) {
    writeFile(target(), "the old file, private");
    ASSERT_EQ(::chmod(target().c_str(), 0600), 0);
    const fs::path partial = cancelledDownload();
    EXPECT_EQ(ftpPartialFileBytes(target().string()), sizeOf(partial)) << "offered for resuming";
    EXPECT_EQ(modeOf(partial), 0600u);
    EXPECT_EQ(modeOf(partial.string() + ".info"), 0600u);
    ASSERT_EQ(m_login.get(target().string(), "data.bin"), 0) << ftpLastReply();
    EXPECT_TRUE(readFile(target()) == m_bytes);
    EXPECT_EQ(modeOf(target()), 0600u) << "a private file stays private";

    // A new file gets the mode any new file of the user gets: 0666 less the
    // umask, downloads and listings alike.
    const mode_t old = ::umask(027);
    const fs::path fresh = m_downloads / "fresh.bin";
    const fs::path listing = m_downloads / "listing";
    const int downloaded = m_login.get(fresh.string(), "data.bin");
    const int listed = m_login.list(listing.string());
    ::umask(old);
    ASSERT_EQ(downloaded, 0) << ftpLastReply();
    ASSERT_EQ(listed, 0) << ftpLastReply();
    EXPECT_EQ(modeOf(fresh), 0640u);
    EXPECT_EQ(modeOf(listing), 0640u);
}

TEST_F(PartialFileSafety, WhatSomeoneElsePlantedAtTheirNamesIsLeftAlone) {
    const fs::path elsewhere = m_local.path() / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path victim = m_downloads / "victim.txt"; // beside, for a hard link
    const struct {
        const char* what;
        bool plantsRecord; // planted at the record's name instead of the partial file's
        std::function<void(const fs::path& at)> plant;
    } cases[] = {
        {"a symbolic link", false,
         [&](const fs::path& at) { fs::create_symlink(elsewhere / "victim.txt", at); }},
        {"a hard link", false, [&](const fs::path& at) { fs::create_hard_link(victim, at); }},
        {"a directory", false, [&](const fs::path& at) { fs::create_directory(at); }},
        {"a named pipe", false,
         [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a hard link as the record", true,
         [&](const fs::path& at) { fs::create_hard_link(victim, at); }},
        {"a symbolic link as the record", true,
         [&](const fs::path& at) { fs::create_symlink(elsewhere / "victim.txt", at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(victim, "the victim's data");
        writeFile(elsewhere / "victim.txt", "the victim's data");
        fs::remove(target());
        const fs::path partial = cancelledDownload();
        const fs::path planted = c.plantsRecord ? fs::path(partial.string() + ".info") : partial;
        fs::remove(planted);
        c.plant(planted);
        if (!c.plantsRecord) {
            EXPECT_EQ(ftpPartialFileBytes(target().string()), 0u) << "nothing of ours to resume";
        }

        ASSERT_EQ(m_login.get(target().string(), "data.bin"), 0) << ftpLastReply();
        EXPECT_TRUE(readFile(target()) == m_bytes);
        EXPECT_EQ(readFile(victim), "the victim's data");
        EXPECT_EQ(readFile(elsewhere / "victim.txt"), "the victim's data");
        if (!c.plantsRecord) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(planted))) << "left where it was";
        }
        for (const fs::path& file : hiddenFiles(m_downloads)) {
            fs::remove_all(file);
        }
    }
}

TEST_F(PartialFileSafety, AFileOfAnotherOwnerIsNeverTaken) {
    // A partial file that holds the right bytes but belongs to someone else:
    // going on with it would make the finished download theirs.
    const fs::path partial = cancelledDownload();
    const uid_t stranger = ::geteuid() == 65534 ? 65533 : 65534;
    if (::chown(partial.c_str(), stranger, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "cannot give a file to another user here (not root): the foreign-owner "
                        "case is not tested";
    }
    ASSERT_EQ(m_login.get(target().string(), "data.bin"), 0) << ftpLastReply();
    EXPECT_TRUE(readFile(target()) == m_bytes);
    EXPECT_EQ(statOf(target()).st_uid, ::geteuid());
    EXPECT_EQ(statOf(partial).st_uid, stranger) << "left alone";
    EXPECT_EQ(ftpPartialFileBytes(target().string()), 0u) << "and not offered for resuming";
}
