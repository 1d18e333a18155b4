// Finding entries of the host tree and of the local tree.

#include "host_tree_fixture.h"
#include "shell/main_window_data.h"

#include "hostdir/host_lookup.h"

#include <atomic>
#include <thread>

namespace {

using HostLookup = HostTreeFixture;

TEST_F(HostLookup, FindsByIdOrByHostAndDirectoryDepthFirstInPreOrder) {
    load("1;0;Top\n2;1;Sub\n6;0;Other\n", "3;2;First;ftp.a;/pub; ; ;1; ; ; \n"
                                          "4;3;Deep;ftp.a;/pub/deep; ; ;1; ; ; \n"
                                          "5;6;Second;ftp.a;/pub; ; ;1; ; ; \n");
    HostRecord* other = findHostRecord(tree.get(), nullptr, 6);
    HostRecord* made = add(other, HOST_ENTRY, "Made during the run");
    made->hostName = "ftp.b";
    made->remoteDir = "/x";

    struct Case {
        const char* what;
        HostRecord* start;
        std::uint32_t id;
        std::optional<std::string_view> host;
        std::optional<std::string_view> dir;
        const char* found; // name, or nullptr for none
    };
    const Case cases[] = {
        {"a host by id", nullptr, 4, {}, {}, "Deep"},
        {"a group by id", nullptr, 2, {}, {}, "Sub"},
        {"an unknown id", nullptr, 99, {}, {}, nullptr},
        {"the first of two equal hosts", nullptr, 0, "ftp.a", "/pub", "First"},
        {"below a start entry only", other, 0, "ftp.a", "/pub", "Second"},
        {"an entry made during the run", nullptr, 0, "ftp.b", "/x", "Made during the run"},
        {"the first match in pre-order wins, by id or by strings", nullptr, 5, "ftp.a", "/pub",
         "First"},
        {"case matters", nullptr, 0, "FTP.A", "/pub", nullptr},
        {"one string alone finds nothing", nullptr, 0, "ftp.a", {}, nullptr},
        {"id 0 matches no entry", nullptr, 0, {}, {}, nullptr},
        {"the start entry itself is not a candidate",
         findHostRecord(tree.get(), nullptr, 3),
         3,
         {},
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRecord* hit = findHostRecord(tree.get(), c.start, c.id, c.host, c.dir);
        if (c.found) {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->name, c.found);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
}

TEST_F(HostLookup, AWorkerGetsACopyOfTheSelectedEntry) {
    load("1;0;Top\n", "2;1;Host;ftp.example.org;/pub;*.txt;/tmp;1;user;secret;acct\n");
    EXPECT_EQ(selectedHostRecord(tree.get()), nullptr);
    HostRecord* host = findHostRecord(tree.get(), nullptr, 2);
    tree->setSelected(host, true);
    EXPECT_EQ(selectedHostRecord(tree.get()), host);

    std::optional<HostFields> copy;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        copy = selectedHostFields(tree.get());
        done = true;
    });
    // The copy is taken on the window thread, so it must keep handling messages.
    EXPECT_TRUE(windowSystem->processUntil([&] { return done.load(); }));
    worker.join();

    tree->removeAll(); // the entry is gone; the copy is not
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->hostName, "ftp.example.org");
    EXPECT_EQ(copy->userId, "user");
    EXPECT_EQ(copy->password, "secret");
    EXPECT_EQ(copy->account, "acct");
    EXPECT_EQ(copy->remoteDir, "/pub");
    EXPECT_EQ(copy->filePattern, "*.txt");
    EXPECT_EQ(copy->transferMode, 1u);
    EXPECT_EQ(copy->kind, HOST_ENTRY);
    EXPECT_FALSE(selectedHostFields(tree.get()).has_value());
}

class LocalLookup : public HostTreeFixture {
  protected:
    LocalDirRecord* addDir(LocalDirRecord* parent, std::string_view name, std::string path,
                           LocalDirKind kind) {
        return static_cast<LocalDirRecord*>(localTree->insertRecord(
            std::make_unique<LocalDirRecord>(name, std::move(path), kind), parent, true));
    }
    void SetUp() override {
        HostTreeFixture::SetUp();
        localTree = std::make_unique<platform::Container>(nullptr, ID_LOCALTREE,
                                                          platform::ContainerStyle{});
    }
    void TearDown() override {
        localTree.reset();
        HostTreeFixture::TearDown();
    }
    std::unique_ptr<platform::Container> localTree;
};

TEST_F(LocalLookup, FindsADriveOrDirectoryAndExpandsOnlyTheWayToIt) {
    LocalDirRecord* root = addDir(nullptr, "Computer", "", LOCAL_ROOT);
    LocalDirRecord* drive = addDir(root, "/", "/", LOCAL_DRIVE);
    LocalDirRecord* srv = addDir(drive, "srv", "/srv", LOCAL_DIRECTORY);
    LocalDirRecord* ftp = addDir(srv, "ftp", "/srv/ftp", LOCAL_DIRECTORY);
    LocalDirRecord* deep = addDir(ftp, "in", "/srv/ftp/in", LOCAL_DIRECTORY);
    addDir(deep, "x", "/srv/ftp/in/x", LOCAL_DIRECTORY);
    LocalDirRecord* usb = addDir(root, "usb", "/media/usb/", LOCAL_DRIVE);
    LocalDirRecord* usbDir = addDir(usb, "in", "/media/usb/in", LOCAL_DIRECTORY);

    EXPECT_EQ(findLocalDirRecord(localTree.get(), nullptr, "/srv/ftp/in"), deep);
    for (LocalDirRecord* expanded : {root, drive, srv, ftp}) {
        EXPECT_TRUE(expanded->isExpanded()) << expanded->path();
    }
    EXPECT_FALSE(deep->isExpanded());
    EXPECT_FALSE(usb->isExpanded());

    EXPECT_EQ(findLocalDirRecord(localTree.get(), nullptr, "/media/usb/"), usb);
    EXPECT_FALSE(usb->isExpanded());
    EXPECT_EQ(findLocalDirRecord(localTree.get(), usb, "/media/usb/in"), usbDir);
    EXPECT_FALSE(usb->isExpanded()); // the start entry itself is not expanded

    // The root is neither a drive nor a directory; paths are compared exactly.
    EXPECT_EQ(findLocalDirRecord(localTree.get(), nullptr, ""), nullptr);
    EXPECT_EQ(findLocalDirRecord(localTree.get(), nullptr, "/SRV"), nullptr);
    EXPECT_EQ(findLocalDirRecord(localTree.get(), nullptr, "/srv/"), nullptr);
}

TEST_F(LocalLookup, AMissYieldsNothingAndExpandsNothing) {
    LocalDirRecord* root = addDir(nullptr, "Computer", "", LOCAL_ROOT);
    LocalDirRecord* drive = addDir(root, "/", "/", LOCAL_DRIVE);
    addDir(drive, "srv", "/srv", LOCAL_DIRECTORY);
    EXPECT_EQ(findLocalDirRecord(localTree.get(), nullptr, "/srv/missing"), nullptr);
    EXPECT_FALSE(root->isExpanded());
    EXPECT_FALSE(drive->isExpanded());
}

} // namespace
