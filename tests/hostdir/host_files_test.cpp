// Reading the two host files into a tree and writing the tree back.

#include "host_fields_printer.h"
#include "host_tree_fixture.h"

#include "hostdir/host_files.h"
#include "hostdir/host_lookup.h"
#include "settings/protected_password.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

// Each group line is "id;parent;name", with 0 as the parent of a top group. A blank line ends the
// text.
constexpr char ExampleGroups[] = "1;0;Servers\n2;1;Unix\n4;1;Mirrors\n\n";
// Host line fields in order: id, parent, name, host name, remote directory, pattern, local
// directory, mode, user, password and account. Here Archive's pattern and password are a single
// blank, which reads as empty.
constexpr char ExampleHosts[] = "3;2;Archive;archive;/pub; ;X:\\ARCHIVE;1;guest; ;dept\n"
                                "5;4;Copy;copy; ; ; ;0;anon; ;dept\n\n";

using HostFiles = HostTreeFixture;

TEST_F(HostFiles, TheExampleLoadsIntoItsTreeAndSavesByteForByte) {
    load(ExampleGroups, ExampleHosts);

    EXPECT_EQ(outline(tree.get()), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
    HostRecord* servers = asHostRecord(tree->firstRecord());
    // The top group is read-only, while its subgroup below is not.
    EXPECT_TRUE(servers->isReadOnly());
    EXPECT_FALSE(tree->firstChild(servers)->isReadOnly());

    // findHostRecord searches from the root, as nullptr is passed, for the entry with file id 3.
    const HostRecord* archive = findHostRecord(tree.get(), nullptr, 3);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->fields(), (HostFields{.transferMode = 1,
                                             .account = "dept",
                                             .localDir = "X:\\ARCHIVE",
                                             .remoteDir = "/pub",
                                             .hostName = "archive",
                                             .name = "Archive",
                                             .userId = "guest",
                                             .kind = HOST_ENTRY}));

    const HostFileTexts saved = hostFileTexts(tree.get(), false);
    // The example's ids are already in saving order, so both texts come back unchanged.
    EXPECT_EQ(saved.groups, ExampleGroups);
    EXPECT_EQ(saved.hosts, ExampleHosts);
}

// Ids are given in pre-order, groups before hosts at each level: Top 1, Sub 2, Deeper 3, Host 4,
// Child 5. Parents are rewritten to match, so 20 becomes 2 and 30 becomes 4.
TEST_F(HostFiles, SavingRenumbersIdsInPreOrderAndRewritesParents) {
    load("10;0;Top\n20;10;Sub\n40;20;Deeper\n\n",
         "30;20;Host;h; ; ; ;1; ; ; \n50;30;Child;c; ; ; ;0; ; ; \n\n");
    EXPECT_EQ(outline(tree.get()), "Top/0[Sub/1[Deeper/1 Host/2[Child/2]]]");

    const HostFileTexts saved = hostFileTexts(tree.get(), false);
    EXPECT_EQ(saved.groups, "1;0;Top\n2;1;Sub\n3;2;Deeper\n\n");
    EXPECT_EQ(saved.hosts, "4;2;Host;h; ; ; ;1; ; ; \n5;4;Child;c; ; ; ;0; ; ; \n\n");
    // savedId keeps the number that the save gave.
    EXPECT_EQ(asHostRecord(tree->firstRecord())->savedId, 1u);
}

TEST_F(HostFiles, ChildrenKeepTheirOrderThroughASaveAndALoad) {
    HostRecord* top = add(nullptr, HOST_TOP_GROUP, "Top");
    for (const char* name : {"c", "a", "b"}) {
        add(top, HOST_SUBGROUP, name);
    }
    HostRecord* host = add(top, HOST_ENTRY, "z-host");
    add(host, HOST_ENTRY, "y-child");
    add(top, HOST_ENTRY, "x-host");
    const std::string before = outline(tree.get());

    const HostFileTexts saved = hostFileTexts(tree.get(), false);
    tree->removeAll();
    load(saved.groups, saved.hosts);
    // Groups are read before hosts, so the hosts follow the subgroups of a level.
    EXPECT_EQ(before, "Top/0[c/1 a/1 b/1 z-host/2[y-child/2] x-host/2]");
    // The outline read back from the saved texts matches the one built by hand.
    EXPECT_EQ(outline(tree.get()), before);
}

TEST_F(HostFiles, EmptyTextsAreWrittenAsOneBlankAndReadBackEmpty) {
    HostRecord* top = add(nullptr, HOST_TOP_GROUP, "");
    HostRecord* sub = add(top, HOST_SUBGROUP, "");
    add(sub, HOST_ENTRY, "");

    const HostFileTexts saved = hostFileTexts(tree.get(), false);
    // A top-level group's name goes out unchanged, also when empty.
    EXPECT_EQ(saved.groups, "1;0;\n2;1; \n\n");
    // Every empty text of the host goes out as a single blank, and its mode as 0.
    EXPECT_EQ(saved.hosts, "3;2; ; ; ; ; ;0; ; ; \n\n");

    tree->removeAll();
    load(saved.groups, saved.hosts);
    EXPECT_EQ(outline(tree.get()), "/0[/1[/2]]");
    const HostRecord* host = findHostRecord(tree.get(), nullptr, 3);
    ASSERT_NE(host, nullptr);
    // On reading, each single blank becomes an empty text again.
    EXPECT_EQ(host->fields(), HostFields{.kind = HOST_ENTRY});
}

struct SkipCase {
    const char* groups;
    const char* hosts;
    const char* tree;
};

TEST_F(HostFiles, ShortLinesBlankLinesAndLinesStartingWithABlankMakeNoEntry) {
    // A group line needs at least 5 characters including its line feed, and a host line at least
    // 7. A line starting with a blank is skipped.
    const SkipCase cases[] = {
        {"\n\n\n", "\n", ""},
        {" 1;0;Indented\n", " 2;0;Indented;h; ; ; ;0; ; ; \n", ""},
        {"1;0\n", "", ""},       // 4 characters with the line feed
        {"5;0;\n", "", "/0"},    // 5 characters: a group with an empty name
        {"", "1;0;a\n", ""},     // a host line of 6 characters
        {"", "12;0;a\n", "a/2"}, // 7 characters: read as far as it goes
        {"1;0;Top\n", "2;1;a;host\n", "Top/0[a/2]"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(std::string(c.groups) + "|" + c.hosts);
        // The tree is emptied before each case so that earlier cases leave nothing behind.
        tree->removeAll();
        load(c.groups, c.hosts);
        EXPECT_EQ(outline(tree.get()), c.tree);
    }
}

TEST_F(HostFiles, APartLineKeepsTheFieldsUpToTheFirstThatDoesNotMatch) {
    // The first line has an empty pattern field. The second has "binary" where the mode number
    // should be.
    load("", "7;0;Name;host;/dir;;local;1;user;pw;acct\n8;0;Other;h2;/d; ; ;binary;u;p;a\n");
    const HostRecord* first = findHostRecord(tree.get(), nullptr, 7);
    ASSERT_NE(first, nullptr);
    // An empty field does not match: the pattern and all after it stay empty.
    EXPECT_EQ(
        first->fields(),
        (HostFields{.remoteDir = "/dir", .hostName = "host", .name = "Name", .kind = HOST_ENTRY}));
    const HostRecord* second = findHostRecord(tree.get(), nullptr, 8);
    ASSERT_NE(second, nullptr);
    // The transfer mode is not a number: it and the rest stay empty.
    EXPECT_EQ(
        second->fields(),
        (HostFields{.remoteDir = "/d", .hostName = "h2", .name = "Other", .kind = HOST_ENTRY}));
}

TEST_F(HostFiles, AHostWhoseParentIsMissingGoesToTheTopAndIsSavedWithParentZero) {
    // Parent 99 does not exist, so Orphan goes to the top level. Child still finds its parent, 5.
    load("1;0;Top\n", "5;99;Orphan;o; ; ; ;1; ; ; \n6;5;Child;c; ; ; ;1; ; ; \n");
    EXPECT_EQ(outline(tree.get()), "Top/0 Orphan/2[Child/2]");
    const HostFileTexts saved = hostFileTexts(tree.get(), false);
    // After renumbering, Top is 1, Orphan 2 with parent 0, and Child 3 with parent 2.
    EXPECT_EQ(saved.hosts, "2;0;Orphan;o; ; ; ;1; ; ; \n3;2;Child;c; ; ; ;1; ; ; \n\n");
}

TEST_F(HostFiles, CrLfFilesReadLikeLfFilesAndAreWrittenWithLf) {
    std::string groups = ExampleGroups;
    std::string hosts = ExampleHosts;
    auto toCrLf = [](std::string text) {
        std::string out;
        for (char c : text) {
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        return out;
    };
    load(toCrLf(groups) + "9;0;\r\n", toCrLf(hosts) + "1;0;a\r\n");
    // "9;0;" counts 5 characters with its line end and makes a group; "1;0;a" counts 6.
    EXPECT_EQ(outline(tree.get()), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]] /0");
    EXPECT_EQ(findHostRecord(tree.get(), nullptr, 5)->account, "dept"); // no CR in the last field

    const HostFileTexts saved = hostFileTexts(tree.get(), false);
    // The empty top group added after the example is saved as group 6, after Copy's 5 in
    // pre-order.
    EXPECT_EQ(saved.groups, std::string("1;0;Servers\n2;1;Unix\n4;1;Mirrors\n6;0;\n\n"));
    EXPECT_EQ(saved.hosts, ExampleHosts);
}

TEST_F(HostFiles, ALongLineIsReadWholeAndEachFieldIsCutAtTheLimit) {
    const std::string longName(3000, 'n');
    std::string wide;
    for (int i = 0; i < 200; ++i) {
        // 200 two-byte characters make 400 bytes. A cut after 259 bytes would fall inside one
        // character, so it is made after 258.
        wide += "\xC3\xA9"; // two bytes each: the limit falls inside one
    }
    const std::string line =
        "1;0;" + longName + ";host;" + wide + "; ; ;1;user; ;" + std::string(3000, 'a') + "\n";
    ASSERT_GT(line.size(), 6000u);
    // The child names the long line's id, 1, as its parent, which shows that the whole line was
    // read as one entry.
    load("", line + "2;1;Child;c; ; ; ;0; ; ; \n");

    const HostRecord* host = findHostRecord(tree.get(), nullptr, 1);
    ASSERT_NE(host, nullptr);
    // The remote directory is cut at 258 bytes, not inside a character.
    EXPECT_EQ(host->fields(), (HostFields{.transferMode = 1,
                                          .account = std::string(259, 'a'),
                                          .remoteDir = wide.substr(0, 258),
                                          .hostName = "host",
                                          .name = std::string(259, 'n'),
                                          .userId = "user",
                                          .kind = HOST_ENTRY}));
    // The name is cut to 259 bytes.
    EXPECT_EQ(outline(tree.get()), std::string(259, 'n') + "/2[Child/2]");
}

TEST_F(HostFiles, PlainAndProtectedPasswordsAreReadAndOnlyTheProtectedFormIsWritten) {
    const std::string longPassword(259, 'p');
    const std::string lines = "1;0;Old;h; ; ; ;1;u;plain-secret;a\n"
                              "2;0;New;h; ; ; ;1;u;" +
                              protectPassword("pa;ss word") +
                              ";a\n"
                              "3;0;Long;h; ; ; ;1;u;" +
                              protectPassword(longPassword) + ";a\n";
    load("", lines);
    EXPECT_EQ(findHostRecord(tree.get(), nullptr, 1)->password, "plain-secret");
    EXPECT_EQ(findHostRecord(tree.get(), nullptr, 2)->password, "pa;ss word");
    EXPECT_EQ(findHostRecord(tree.get(), nullptr, 3)->password, longPassword);

    const HostFileTexts saved = hostFileTexts(tree.get(), false);
    // Neither plain text appears in the saved hosts text.
    EXPECT_THAT(saved.hosts, ::testing::Not(HasSubstr("plain-secret")));
    EXPECT_THAT(saved.hosts, ::testing::Not(HasSubstr("pa;ss")));
    // Reading the saved text back turns each protected password into its plain form.
    const std::vector<HostFileEntry> entries = readHostFile(saved.hosts);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].fields.password, "plain-secret");
    EXPECT_EQ(entries[1].fields.password, "pa;ss word");
    EXPECT_EQ(entries[2].fields.password, longPassword);
    // The password field of a saved line is the protected form.
    const std::string firstLine = saved.hosts.substr(0, saved.hosts.find('\n'));
    const std::size_t end = firstLine.rfind(';');
    // The password field sits between the last two semicolons. For "...;u;P;a", end points to the
    // ';' before "a", and start follows the ';' before P.
    const std::size_t start = firstLine.rfind(';', end - 1) + 1;
    EXPECT_TRUE(isProtectedPassword(firstLine.substr(start, end - start))) << firstLine;
}

TEST_F(HostFiles, ServerNamesWithSeparatorsAndLoneBlanksSurviveASaveAndALoad) {
    HostRecord* top = add(nullptr, HOST_TOP_GROUP, "Top;level");
    HostRecord* sub = add(top, HOST_SUBGROUP, " ");
    HostRecord* host = add(sub, HOST_ENTRY, "semi;colon");
    host->hostName = "ftp.example.org";
    host->remoteDir = "/pub/semi;colon/50%";
    host->filePattern = " ";
    host->localDir = "/home/me/line\nbreak";
    host->userId = "me";
    host->account = " ";
    HostRecord* listed = add(host, HOST_ENTRY, "a;b");
    listed->autoAdded = 1;
    listed->remoteDir = "/pub/semi;colon/50%/a;b";

    // The encoding writes a semicolon as %3B, a lone blank as %20, % as %25 and a line feed as
    // %0A. An empty password is still written as a single blank.
    const HostFileTexts saved = hostFileTexts(tree.get(), true);
    EXPECT_EQ(saved.groups, "1;0;Top%3Blevel\n2;1;%20\n\n");
    EXPECT_THAT(saved.hosts,
                HasSubstr("3;2;semi%3Bcolon;ftp.example.org;/pub/semi%3Bcolon/50%25;%20;"
                          "/home/me/line%0Abreak;0;me; ;%20\n"));

    tree->removeAll();
    load(saved.groups, saved.hosts);
    // Every name is decoded back to its typed form.
    EXPECT_EQ(outline(tree.get()), "Top;level/0[ /1[semi;colon/2[a;b/2]]]");
    const HostRecord* read = findHostRecord(tree.get(), nullptr, 3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fields(), (HostFields{.account = " ",
                                          .localDir = "/home/me/line\nbreak",
                                          .remoteDir = "/pub/semi;colon/50%",
                                          .filePattern = " ",
                                          .hostName = "ftp.example.org",
                                          .name = "semi;colon",
                                          .userId = "me",
                                          .kind = HOST_ENTRY}));
    // The listed entry, saved as id 4, keeps its encoded remote directory through the round trip.
    EXPECT_EQ(findHostRecord(tree.get(), nullptr, 4)->remoteDir, "/pub/semi;colon/50%/a;b");
}

} // namespace
