// FileZilla's site list: reading the files users bring (fixtures in site_lists/,
// made from the file's published format), the pieces of a site's host text and
// remote directory, and writing a group back.

#include "host_fields_printer.h"
#include "host_tree_fixture.h"

#include "hostdir/site_list_export.h"
#include "hostdir/site_list_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads a fixture below the source tree in binary mode, so its bytes arrive as stored, line ends
// included.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QORFTP_TEST_SOURCE_DIR) + "/tests/hostdir/site_lists/" + name,
                     std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The nodes as "name[children]" with sites as "name", in order.
std::string outline(const std::vector<SiteListNode>& nodes) {
    // Each name is separated by one blank, so names that hold blanks, such as "Top site", make the
    // outline readable but not reversible.
    std::string text;
    for (const SiteListNode& node : nodes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += node.fields.name;
        // Every node that is not a host entry counts as a folder, so an empty folder still shows
        // as "name[]".
        if (node.fields.kind != HOST_ENTRY) {
            text += '[' + outline(node.children) + ']';
        }
    }
    return text;
}

// Depth-first search that looks at each node before its children and returns the first host entry
// with this name. Folders with the same name are passed over. It returns nullptr when no site
// matches.
const HostFields* site(const std::vector<SiteListNode>& nodes, std::string_view name) {
    for (const SiteListNode& node : nodes) {
        if (node.fields.kind == HOST_ENTRY && node.fields.name == name) {
            return &node.fields;
        }
        if (const HostFields* inside = site(node.children, name)) {
            return inside;
        }
    }
    return nullptr;
}

// Builds the fields an imported or exported site is expected to carry. remoteDir defaults to empty
// and transferMode to 1, and every other field keeps its default, so a test sets extras such as
// account or localDir afterwards.
HostFields host(std::string name, std::string hostName, std::string user, std::string password,
                std::string remoteDir = {}, std::uint32_t mode = 1) {
    HostFields f;
    f.kind = HOST_ENTRY;
    f.name = std::move(name);
    f.hostName = std::move(hostName);
    f.userId = std::move(user);
    f.password = std::move(password);
    f.remoteDir = std::move(remoteDir);
    f.transferMode = mode;
    return f;
}

TEST(SiteListPieces, RemoteDirectoriesDecodeByCharacterCountsAndRefuseOtherForms) {
    struct Case {
        std::string encoded;
        std::optional<std::string> path;
    };
    // An encoded directory is a type, a prefix length, then each segment as its character count
    // and text, joined by single blanks. For example "1 0 3 pub 4 docs" reads type 1, no prefix,
    // then pub (3) and docs (4), giving "/pub/docs". nullopt marks a refused form, while the empty
    // text decodes to an empty path.
    const Case cases[] = {
        {"1 0 3 pub 4 docs", "/pub/docs"},
        {"1 0", "/"},
        {"", ""},
        {"0 0 6 my dir", "/my dir"},     // the length holds the blank
        {"1 0 5 ünïcø 1 x", "/ünïcø/x"}, // characters, not bytes
        {"1 0 13 a b c d e f g", "/a b c d e f g"},
        {"1 0 4 pub", std::nullopt},         // shorter than its length
        {"1 0 2 pub", std::nullopt},         // longer: no blank after the segment
        {"1 0 3 a/b", std::nullopt},         // a segment never holds "/"
        {"8 0 5 DKA0: 3 dir", std::nullopt}, // another server's path type
        {"1 2 C: 3 pub", std::nullopt},      // a prefix
        {"1 0 0 ", std::nullopt},
        {"one 0", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeSiteRemoteDir(c.encoded), c.path) << c.encoded;
    }
    // Round trip: encoding then decoding gives each path back, blanks and non-ASCII characters
    // included, so the encoder counts characters the same way the decoder does.
    for (const std::string path : {"/", "/pub/docs", "/my dir/ünïcø", "/a b c d e f g"}) {
        EXPECT_EQ(decodeSiteRemoteDir(encodeSiteRemoteDir(path)), path) << path;
    }
    EXPECT_EQ(encodeSiteRemoteDir("/pub/docs"), "1 0 3 pub 4 docs");
    EXPECT_EQ(encodeSiteRemoteDir(""), "");
}

TEST(SiteListPieces, HostTextsCarryTheSchemeAndOnlyAPortThatIsNotTheDefault) {
    struct Case {
        int protocol;
        std::string host;
        int port;
        std::string text;
    };
    const Case cases[] = {
        {0, "ftp.example.org", 21, "ftp.example.org"},
        {0, "ftp.example.org", 2121, "ftp.example.org:2121"},
        {1, "sftp.example.org", 22, "sftp://sftp.example.org"},
        {1, "sftp.example.org", 21, "sftp://sftp.example.org:21"},
        {3, "secure.example.org", 990, "ftps://secure.example.org"},
        {4, "secure.example.org", 21, "ftpes://secure.example.org"},
        {6, "plain.example.org", 0, "ftp://plain.example.org"},
        {3, "2001:db8::7", 990, "ftps://[2001:db8::7]"},
        {0, "2001:db8::7", 2121, "[2001:db8::7]:2121"},
        {7, "bucket.example.com", 443, "bucket.example.com:443"},
        {7, "bucket.example.com", 21, "bucket.example.com:21"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(siteHostText(c.protocol, c.host, c.port), c.text);
        // Protocol 7's text carries no scheme of its own, so only the writing direction is checked
        // for it.
        if (c.protocol == 7) {
            continue;
        }
        const std::optional<SiteAddress> back = siteAddressOf(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->protocol, c.protocol) << c.text;
        EXPECT_EQ(back->host, c.host) << c.text;
        // A port of 0 is expected back as that protocol's default, since its text carried no port.
        EXPECT_EQ(back->port, c.port ? c.port : siteProtocolDefaultPort(c.protocol)) << c.text;
    }
}

TEST(SiteListImport, FoldersNestAndEverySiteBecomesAHostWithNotesForWhatWeLack) {
    const ImportedSiteList list = readSiteList(fixture("nested.xml"));
    ASSERT_EQ(list.error.kind, SiteListError::Kind::None) << list.error.detail;
    // Folders print with their children in file order, so this one string checks both the nesting
    // and the order of the whole tree.
    EXPECT_EQ(outline(list.entries),
              "Top site Work[Build box; the old one Deep[Deeper[Asks for it] With account] "
              "Public mirror] Odd ones[Key file Not FTP Garbled]");
    // Eight sites and four folders: Work, Deep, Deeper and Odd ones.
    EXPECT_EQ(list.sites, 8u);
    EXPECT_EQ(list.folders, 4u);

    HostFields top = host("Top site", "ftp.example.org", "alice", "s3cret;w0rd", "/pub/docs");
    top.localDir = "/home/alice/www"; // the bookmark's name and directories stay out
    HostFields account = host("With account", "ftpes://files.example.net", "dave", "pass");
    account.account = "billing";
    // Each expected site is looked up by name anywhere in the tree and compared field by field.
    // Host texts are already in the scheme-and-port form that siteHostText writes, and remote
    // directories are decoded. "Asks for it" is the only site expected with transfer mode 0.
    const HostFields expected[] = {
        top,
        host("Build box; the old one", "sftp://sftp.example.org:2222", "bob", "old clear;text",
             "/my dir/ünïcø"),
        host("Asks for it", "ftps://[2001:db8::7]", "carol", "", "/", 0),
        account,
        host("Public mirror", "mirror.example.com", "anonymous", ""),
        host("Key file", "ftp://plain.example.com:2121", "erin", ""),
        host("Not FTP", "bucket.example.com:443", "frank", ""),
        host("Garbled", "two words.example", "", "pw"),
    };
    for (const HostFields& want : expected) {
        const HostFields* got = site(list.entries, want.name);
        ASSERT_NE(got, nullptr) << want.name;
        EXPECT_EQ(*got, want);
    }

    using Kind = SiteListNote::Kind;
    // Notes are compared in order. Each note names its site by folder path joined with " / ", a
    // kind, and a detail such as the value that could not be read. One site can give several
    // notes: Not FTP gives three.
    const std::vector<SiteListNote> notes = {
        {"Work / Deep / Deeper / Asks for it", Kind::PasswordAsked, ""},
        {"Odd ones / Key file", Kind::KeyFile, "/home/erin/.ssh/work_key"},
        {"Odd ones / Not FTP", Kind::UnknownProtocol, "7"},
        {"Odd ones / Not FTP", Kind::PasswordUnreadable, ""},
        {"Odd ones / Not FTP", Kind::RemoteDirUnreadable, "8 0 5 DKA0: 3 dir"},
        {"Odd ones / Garbled", Kind::InvalidHost, "two words.example"},
        {"Odd ones / Garbled", Kind::FieldLeftEmpty, "User"},
        {"Odd ones / Garbled", Kind::UnknownLogonType, "9"},
    };
    EXPECT_EQ(list.notes, notes);
}

TEST(SiteListImport, AFileThatIsNoSiteListGivesAnErrorAndNothingElse) {
    struct Case {
        std::string content;
        SiteListError::Kind kind;
        std::int64_t line;
    };
    // Each case must fail with its kind and, when line is nonzero, at that line. A zero line is
    // not checked.
    const Case cases[] = {
        // Cut short after a complete site: not even that one comes.
        {fixture("malformed.xml"), SiteListError::Kind::NotXml, 12},
        // Entities are never expanded, external ones never fetched.
        {fixture("doctype.xml"), SiteListError::Kind::DocumentType, 6},
        {fixture("settings.xml"), SiteListError::Kind::NotASiteList, 0},
        {"<Sites><Servers/></Sites>", SiteListError::Kind::NotASiteList, 1},
        {"", SiteListError::Kind::NotXml, 0},
        {"not xml at all", SiteListError::Kind::NotXml, 1},
    };
    for (const Case& c : cases) {
        const ImportedSiteList list = readSiteList(c.content);
        EXPECT_EQ(list.error.kind, c.kind) << c.content.substr(0, 60);
        if (c.line) {
            EXPECT_EQ(list.error.line, c.line) << c.content.substr(0, 60);
        }
        // A failed read leaves no entries, notes or sites, even when complete sites came before
        // the fault.
        EXPECT_TRUE(list.entries.empty());
        EXPECT_TRUE(list.notes.empty());
        EXPECT_EQ(list.sites, 0u);
    }
    // An empty Servers element under the right root is a valid, empty list. The case above, with a
    // Sites root instead, is refused.
    const ImportedSiteList empty = readSiteList("<FileZilla3><Servers/></FileZilla3>");
    EXPECT_EQ(empty.error.kind, SiteListError::Kind::None);
    EXPECT_TRUE(empty.entries.empty());
}

class SiteListExport : public HostTreeFixture {
  protected:
    // Servers > Unix (Archive > made on it; listed subdirectory) and a quick session.
    HostRecord* build() {
        HostRecord* top = add(nullptr, HOST_TOP_GROUP, "Servers");
        HostRecord* unix = add(top, HOST_SUBGROUP, "Unix & <friends>");
        HostRecord* archive = add(unix, HOST_ENTRY, "Archive");
        // The cast assigns only the HostFields part of the record, so the record keeps its place
        // in the tree while its fields take the expected values. localDir is set afterwards
        // because host() leaves it empty.
        static_cast<HostFields&>(*archive) =
            host("Archive", "sftp://archive.example.org:2222", "guest", "pä;ss", "/pub/my dir");
        archive->localDir = "/srv/archive";
        HostRecord* onIt = add(archive, HOST_ENTRY, "Made on it");
        static_cast<HostFields&>(*onIt) = host("Made on it", "ftp.example.org", "anonymous", "");
        onIt->transferMode = 0;
        HostRecord* listed = add(archive, HOST_ENTRY, "listed");
        // The autoAdded record and the quickSession record do not appear in the exported outline.
        // The host added below Archive comes out beside it in the folder.
        listed->autoAdded = 1;
        HostRecord* quick = add(top, HOST_ENTRY, "quick");
        quick->quickSession = 1;
        HostRecord* accountHost = add(top, HOST_ENTRY, "Billing");
        static_cast<HostFields&>(*accountHost) =
            host("Billing", "ftpes://[2001:db8::9]", "dave", "x", "/");
        accountHost->account = "acct";
        return top;
    }
};

TEST_F(SiteListExport, AGroupGoesOutAsAFolderAndComesBackTheSame) {
    const HostRecord* top = build();
    const SiteListNode folder = siteListFolder(tree.get(), top);
    EXPECT_EQ(outline({folder}), "Servers[Unix & <friends>[Archive Made on it] Billing]");

    // Written with passwords and read back, the list must give the same outline, equal fields for
    // each site and no notes. This shows that names with & and < survive the XML.
    const ImportedSiteList back = readSiteList(writeSiteList({folder}, true));
    ASSERT_EQ(back.error.kind, SiteListError::Kind::None) << back.error.detail;
    EXPECT_EQ(outline(back.entries), outline({folder}));
    for (const char* name : {"Archive", "Made on it", "Billing"}) {
        EXPECT_EQ(*site(back.entries, name), *site({folder}, name));
    }
    EXPECT_TRUE(back.notes.empty());
}

TEST_F(SiteListExport, PasswordsStayOutUnlessAskedAndFileZillaThenAsksForThem) {
    const SiteListNode folder = siteListFolder(tree.get(), build());
    // Three sites are counted: Archive, Made on it and Billing. The two left-out records are not
    // among them.
    EXPECT_TRUE(anySitePassword({folder}));
    EXPECT_EQ(siteCount({folder}), 3u);

    const std::string without = writeSiteList({folder}, false);
    // Without passwords, no Pass element is written at all.
    EXPECT_EQ(without.find("<Pass"), std::string::npos);
    const ImportedSiteList back = readSiteList(without);
    EXPECT_EQ(site(back.entries, "Archive")->password, "");
    EXPECT_EQ(site(back.entries, "Archive")->userId, "guest");
    EXPECT_EQ(back.notes.size(), 1u); // Archive asks; the anonymous and the account host do not
    EXPECT_EQ(back.notes.at(0).kind, SiteListNote::Kind::PasswordAsked);
    EXPECT_EQ(back.notes.at(0).site, "Servers / Unix & <friends> / Archive");

    const std::string with = writeSiteList({folder}, true);
    // With passwords, each one is written base64-encoded. The root carries an empty version and
    // the "*nix" platform.
    EXPECT_NE(with.find("<Pass encoding=\"base64\">cMOkO3Nz</Pass>"), std::string::npos) << with;
    EXPECT_NE(with.find("<FileZilla3 version=\"\" platform=\"*nix\">"), std::string::npos);
}

} // namespace
