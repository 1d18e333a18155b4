// What the quick connect bar's fields ask for: host texts and whole URLs.

#include "hostdir/quick_connect_target.h"

#include <gtest/gtest.h>

namespace {

using Problem = QuickConnectProblem;

struct Case {
    platform::QuickConnectFields typed;
    Problem problem;
    std::string hostText;
    std::string userId;
    std::string password;
    std::string remoteDir;
    std::string label;
};

TEST(QuickConnectTarget, HostTextsAndUrlsBecomeALogin) {
    const Case cases[] = {
        // A bare host, the fields filling what it leaves out.
        {{"ftp.example.org", "alice", "pw", ""},
         Problem::None,
         "ftp.example.org",
         "alice",
         "pw",
         "",
         "alice@ftp.example.org"},
        {{"  ftp.example.org  ", "alice", "pw", "2121"},
         Problem::None,
         "ftp.example.org:2121",
         "alice",
         "pw",
         "",
         "alice@ftp.example.org:2121"},
        // The default port is left out, so the session is the host's own.
        {{"ftp://ftp.example.org", "", "", "21"},
         Problem::None,
         "ftp://ftp.example.org",
         "anonymous",
         "",
         "",
         "ftp://anonymous@ftp.example.org"},
        // A whole URL: it wins over the fields.
        {{"ftp://user@host.example:2121/pub", "other", "pw", "99"},
         Problem::None,
         "ftp://host.example:2121",
         "user",
         "pw",
         "/pub",
         "ftp://user@host.example:2121/pub"},
        {{"FTPES://bob:s3%3Acret%40x@Secure.example/my%20dir/", "", "typed", ""},
         Problem::None,
         "ftpes://Secure.example",
         "bob",
         "s3:cret@x",
         "/my dir",
         "ftpes://bob@Secure.example/my dir"},
        // The last "@" ends the user part.
        {{"sftp://carol:p@ss@files.example:2222/home/carol", "", "", ""},
         Problem::None,
         "sftp://files.example:2222",
         "carol",
         "p@ss",
         "/home/carol",
         "sftp://carol@files.example:2222/home/carol"},
        // SFTP without a user logs in as the local user; ftps:// defaults to 990.
        {{"sftp://files.example", "", "", ""},
         Problem::None,
         "sftp://files.example",
         "",
         "",
         "",
         "sftp://files.example"},
        {{"ftps://files.example:990/", "dave", "", ""},
         Problem::None,
         "ftps://files.example",
         "dave",
         "",
         "/",
         "ftps://dave@files.example/"},
        // IPv6, with a port from the URL or from the field.
        {{"ftp://[2001:db8::1]:2121/x", "", "", ""},
         Problem::None,
         "ftp://[2001:db8::1]:2121",
         "anonymous",
         "",
         "/x",
         "ftp://anonymous@[2001:db8::1]:2121/x"},
        {{"2001:db8::1", "erin", "", "2121"},
         Problem::None,
         "[2001:db8::1]:2121",
         "erin",
         "",
         "",
         "erin@[2001:db8::1]:2121"},
        {{"user@host.example/pub", "", "", ""},
         Problem::None,
         "host.example",
         "user",
         "",
         "/pub",
         "user@host.example/pub"},
        // What opens nothing.
        {{"   ", "a", "b", "21"}, Problem::NoHost},
        {{"http://www.example.org/", "", "", ""}, Problem::UnknownScheme},
        {{"ftp://two words/", "", "", ""}, Problem::BadHost},
        {{"ftp://host.example:99999", "", "", ""}, Problem::BadHost},
        {{"ftp://host.example", "", "", "70000"}, Problem::BadPort},
        {{"ftp://host.example", "", "", "21x"}, Problem::BadPort},
        {{"ftp://host.example", "alice\r\nDELE x", "", ""}, Problem::ControlCharacter},
        {{"ftp://alice%0D%0ADELE%20x@host.example", "", "", ""}, Problem::ControlCharacter},
        {{"ftp://host.example/a%0Ab", "", "", ""}, Problem::ControlCharacter},
        {{"ftp://host.example", "alice", std::string("p\0w", 3), ""}, Problem::ControlCharacter},
    };
    for (const Case& c : cases) {
        QuickConnectTarget target;
        ASSERT_EQ(parseQuickConnect(c.typed, target), c.problem) << c.typed.host;
        if (c.problem != Problem::None) {
            continue;
        }
        EXPECT_EQ(target.hostText, c.hostText) << c.typed.host;
        EXPECT_EQ(target.userId, c.userId) << c.typed.host;
        EXPECT_EQ(target.password, c.password) << c.typed.host;
        EXPECT_EQ(target.remoteDir, c.remoteDir) << c.typed.host;
        EXPECT_EQ(quickConnectLabel(target), c.label) << c.typed.host;

        // The fields of a remembered session lead to the same login, but for the password.
        QuickConnectTarget again;
        ASSERT_EQ(parseQuickConnect(quickConnectFieldsOf(target), again), Problem::None);
        EXPECT_EQ(again.hostText, target.hostText) << c.typed.host;
        EXPECT_EQ(again.userId, target.userId) << c.typed.host;
        EXPECT_EQ(again.remoteDir, target.remoteDir) << c.typed.host;
        EXPECT_EQ(again.password, "") << c.typed.host;
    }
}

TEST(QuickConnectTarget, APercentOfThePathItselfSurvivesTheRoundTrip) {
    QuickConnectTarget target;
    ASSERT_EQ(parseQuickConnect({"ftp://h.example/100%25%20done%zz", "", "", ""}, target),
              Problem::None);
    EXPECT_EQ(target.remoteDir, "/100% done%zz");
    QuickConnectTarget again;
    ASSERT_EQ(parseQuickConnect(quickConnectFieldsOf(target), again), Problem::None);
    EXPECT_EQ(again.remoteDir, "/100% done%zz");
}

} // namespace
