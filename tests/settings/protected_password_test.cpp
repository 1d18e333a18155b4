/*
 * Checks `protectPassword`, `unprotectPassword` and `isProtectedPassword` against a key file whose
 * path comes from `QORFTP_KEY_FILE`. Each test gets a fresh temporary directory and points the
 * variable at sub/password.key inside it, where the sub directory does not exist yet, so the first
 * protection has to create both the directory and the key file. `TearDown` removes the variable
 * and the directory.
 */
#include "settings/protected_password.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ProtectedPassword : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qorftp-key-XXXXXX").string();
        // `mkdtemp` replaces the XXXXXX in place, so it needs the writable buffer from
        // `pattern.data()`; this gives each test its own directory.
        m_dir = ::mkdtemp(pattern.data());
        ::setenv("QORFTP_KEY_FILE", (m_dir + "/sub/password.key").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QORFTP_KEY_FILE");
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
};

TEST_F(ProtectedPassword, RoundTripsWithoutClearTextOrSeparators) {
    // The inputs cover separators, a line break, a single blank and a 259-character value.
    for (const std::string& plain : std::vector<std::string>{
             "secret", "with;semicolon", "two\nlines", " ", std::string(259, 'p')}) {
        const std::string stored = protectPassword(plain);
        EXPECT_TRUE(isProtectedPassword(stored));
        EXPECT_EQ(stored.find(';'), std::string::npos);
        EXPECT_EQ(stored.find('\n'), std::string::npos);
        EXPECT_EQ(stored.find('\r'), std::string::npos);
        EXPECT_EQ(stored.find(' '), std::string::npos);
        // Values of three characters or fewer are skipped because they could turn up in the stored
        // form by chance.
        if (plain.size() > 3) {
            EXPECT_EQ(stored.find(plain), std::string::npos)
                << "the password shows in the stored form";
        }
        EXPECT_EQ(unprotectPassword(stored), plain);
    }
    // Two protections of one password differ (a fresh nonce each time).
    EXPECT_NE(protectPassword("same"), protectPassword("same"));
}

TEST_F(ProtectedPassword, KeyFileIsPrivateAndPlainValuesAreStillRead) {
    protectPassword("x");
    struct stat info {};
    ASSERT_EQ(::stat((m_dir + "/sub/password.key").c_str(), &info), 0);
    // The key file is created readable and writable by its owner only (0600).
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Only a value that begins with the prefix is protected: anywhere else it is
    // part of a plain password.
    const std::string prefix = protectPassword("x").substr(0, 5);
    for (const std::string& plain : {std::string("plain-from-old-file"), "x" + prefix + "abc",
                                     " " + prefix, "pass" + prefix}) {
        EXPECT_FALSE(isProtectedPassword(plain)) << plain;
        EXPECT_EQ(unprotectPassword(plain), plain);
    }
    // An empty password stays empty in both directions.
    EXPECT_EQ(protectPassword(""), "");
    EXPECT_EQ(unprotectPassword(""), "");
}

TEST_F(ProtectedPassword, ADamagedOrForeignValueGivesNoPassword) {
    std::string stored = protectPassword("secret");
    // The character three from the end is always changed: 'A' becomes 'B', anything else becomes
    // 'A'.
    stored[stored.size() - 3] = stored[stored.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(unprotectPassword(stored), "");
    for (const char* damaged : {"QPW1:not base64!", "QPW1:", "QPW1:AAAA"}) {
        EXPECT_EQ(unprotectPassword(damaged), "") << damaged;
    }

    const std::string other = protectPassword("secret");
    ::setenv("QORFTP_KEY_FILE", (m_dir + "/other.key").c_str(), 1);
    protectPassword("creates another key");
    EXPECT_EQ(unprotectPassword(other), "") << "another user's key must not decrypt it";
}

} // namespace
