// The trust store: one line per server and kind in a private file that a
// later version (or the user) may have written to as well.

#include "fixtures/ftp_test_server.h"
#include "shell/trust_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace qorftp::test;

namespace {

class TrustStore : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    TempDir m_dir;
};

} // namespace

TEST_F(TrustStore, KeepsOneFingerprintPerKindAndServerAndEveryOtherLine) {
    EXPECT_EQ(trustedFingerprint("tls", "example.org:21"), "");
    ASSERT_TRUE(rememberTrust("tls", "example.org:21", "AA:01"));
    struct stat info {};
    ASSERT_EQ(::stat(trustStorePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((m_dir.path() / "config" / "QORFtp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // What the user or another kind of session put there stays.
    writeFile(trustStorePath(), readFile(trustStorePath()) + "# my servers\n"
                                                             "ssh example.org:21 SHA256:abc\n"
                                                             "tls example.org:990 BB:02\n"
                                                             "a line of some later kind\n");
    ASSERT_TRUE(rememberTrust("tls", "example.org:21", "CC:03"));
    EXPECT_EQ(readFile(trustStorePath()), "# my servers\n"
                                          "ssh example.org:21 SHA256:abc\n"
                                          "tls example.org:990 BB:02\n"
                                          "a line of some later kind\n"
                                          "tls example.org:21 CC:03\n");
    EXPECT_EQ(trustedFingerprint("tls", "example.org:21"), "CC:03");
    EXPECT_EQ(trustedFingerprint("tls", "example.org:990"), "BB:02");
    EXPECT_EQ(trustedFingerprint("ssh", "example.org:21"), "SHA256:abc");
    EXPECT_EQ(trustedFingerprint("tls", "example.org"), "");

    // A blank or line break would make a line of its own.
    EXPECT_FALSE(rememberTrust("tls", "example.org:21", "DD:04\ntls evil.org:21 EE:05"));
    EXPECT_FALSE(rememberTrust("tls", "", "DD:04"));
    EXPECT_EQ(trustedFingerprint("tls", "example.org:21"), "CC:03");
    EXPECT_EQ(trustedFingerprint("tls", "evil.org:21"), "");
}
