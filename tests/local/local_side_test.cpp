// The local side in a running shell: the start-up scan, listings and the local commands.

#include "local/drive_scan.h"
#include "local/local_commands.h"
#include "local/local_strings.h"
#include "local/local_test_support.h"
#include "local/volumes.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "shell/command_ids.h"
#include "shell/confirm.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using localtest::findDirectory;
using localtest::TreeEntry;

class LocalSideTest : public ShellFixture {
  protected:
    // Runs the shell fixture's set-up first, so the shared data exists before the two settings are
    // changed. With DeleteContents at 0, a directory delete removes only empty directories until a
    // test turns the setting back on.
    void SetUp() override {
        ShellFixture::SetUp();
        // Each test asks for the questions it wants.
        data->SecurityOn = 0;
        data->DeleteContents = 0;
    }

    // The tree that the start-up scan finds below the temporary directory.
    void configure() override {
        fs::create_directories(tempDir() + "/work/a");
        // .cache is hidden, so the scan must leave it and its deep child out; the start-up scan
        // test checks that work has a as its only child.
        fs::create_directories(tempDir() + "/work/.cache/deep");
        fs::create_directories(tempDir() + "/empty");
        // up resolves to the temporary directory itself, so following it would reach work again.
        fs::create_symlink("..", tempDir() + "/work/up");
        // Three regular files whose contents are their own names; the rename test reads two back
        // to check that it was not overwritten.
        for (const char* name : {"one", "two", "three"}) {
            std::ofstream(tempDir() + "/work/" + name) << name;
        }
        // .dot is hidden and must never appear as a row in a listing.
        std::ofstream(tempDir() + "/work/.dot") << "dot";
        // A link whose target does not exist: listings still show it as a file row, and file
        // deletion removes the link itself.
        fs::create_symlink("gone", tempDir() + "/work/dangling");
    }

    // Looks a directory record up by its full path below the temporary directory; an empty
    // relative path means the temporary directory itself. The result is null when the tree holds
    // no such record, which tests use to check that a branch was dropped.
    LocalDirRecord* tree(const std::string& relative) const {
        return findDirectory(*data->LocalTree,
                             relative.empty() ? tempDir() : tempDir() + "/" + relative);
    }
    // The first top-level record of the tree is the root entry; the start-up scan test checks its
    // kind before other tests rely on this cast.
    LocalDirRecord* root() const {
        return static_cast<LocalDirRecord*>(data->LocalTree->firstRecord());
    }
    // Fails the current test when the lookup found nothing, and only then marks the record
    // selected in the tree.
    void select(platform::ContainerRecord* record) {
        ASSERT_NE(record, nullptr);
        data->LocalTree->setSelected(record, true);
    }
    // Selects the entry and lists it as the refresh command does.
    void list(platform::ContainerRecord* record) {
        select(record);
        command(CMD_REFRESH_LOCAL_FILES);
        // The refresh command hands the listing on; settle must return true before the rows are
        // read, or the test stops here.
        ASSERT_TRUE(settle());
    }
    // Names of file rows only, gathered as a set so order does not matter; directory rows such as
    // ".." are left out because fileNames keeps only rows that asFileRow accepts.
    std::set<std::string> listed() const {
        const auto names = localtest::fileNames(*data->LocalFiles);
        return {names.begin(), names.end()};
    }
    // Sets the selection of every top-level row, so rows not named are deselected, and a name can
    // match directory rows as well as files.
    void selectFiles(const std::set<std::string>& names) {
        for (platform::ContainerRecord* record : data->LocalFiles->topLevelRecords()) {
            data->LocalFiles->setSelected(record, names.count(std::string(record->text())) > 0);
        }
    }
    // Names come in the order selectedRecords gives them; DeleteFilesTest uses that order to know
    // which file the command reaches second.
    std::vector<std::string> selectedFiles() const {
        std::vector<std::string> names;
        for (platform::ContainerRecord* record : data->LocalFiles->selectedRecords()) {
            names.emplace_back(record->text());
        }
        return names;
    }
    // done and failed build the status text a command leaves: its own string followed by the
    // success or failure string. After the start-up scan, for example, the status is the scan
    // string plus the success string.
    std::string text(std::uint32_t id) const { return loadString(id); }
    std::string done(std::uint32_t id) const { return text(id) + text(STR_SUCCESS); }
    std::string failed(std::uint32_t id) const { return text(id) + text(STR_FAILURE); }
};

TEST_F(LocalSideTest, StartUpScanBuildsRootVolumeAndDirectories) {
    const auto entries = localtest::treeEntries(*data->LocalTree);
    ASSERT_GE(entries.size(), 3u);
    // The root entry comes first, with no path and no parent.
    EXPECT_EQ(entries[0], (TreeEntry{text(STR_LOCAL_ROOT), "", LOCAL_ROOT, ""}));
    // A non-empty label keeps the comparison above from passing on two empty names.
    ASSERT_FALSE(text(STR_LOCAL_ROOT).empty());

    // One volume: the one that holds the /I path, named by its mount point.
    const auto& volumes = root()->childRecords();
    ASSERT_EQ(volumes.size(), 1u);
    const auto* volume = static_cast<const LocalDirRecord*>(volumes[0]);
    EXPECT_EQ(volume->kind(), LOCAL_DRIVE);
    EXPECT_TRUE(mountPointHolds(volume->name(), tempDir()));
    // A volume's path is its mount point with a trailing slash, except "/", which already ends in
    // one: "/home" gives "/home/", while "/" stays "/".
    EXPECT_EQ(volume->path(), volume->name() == "/" ? "/" : std::string(volume->name()) + "/");

    // Every directory record is on the /I path or below it, with its parent above it.
    for (const TreeEntry& entry : entries) {
        if (entry.kind != LOCAL_DIRECTORY) {
            continue;
        }
        // A volume's path already ends in "/", other directories' paths do not, so a slash is
        // added only when missing. For example, parent /tmp/x and path /tmp/x/work pass through
        // the prefix "/tmp/x/".
        const std::string above =
            entry.parentPath.ends_with('/') ? entry.parentPath : entry.parentPath + "/";
        EXPECT_TRUE(entry.path.starts_with(above)) << entry.path;
        // A directory either lies on the way down to the temporary directory, as a prefix of it,
        // or inside it; anything else means the scan went off that path.
        EXPECT_TRUE(tempDir().starts_with(entry.path) || entry.path.starts_with(tempDir()))
            << entry.path;
    }
    ASSERT_NE(tree(""), nullptr);
    std::vector<std::string> children = localtest::childNames(tree(""));
    EXPECT_EQ(std::set<std::string>(children.begin(), children.end()),
              (std::set<std::string>{"work", "empty"}));
    // Neither the hidden directory nor the link back up is followed.
    EXPECT_EQ(localtest::childNames(tree("work")), std::vector<std::string>{"a"});
    // Once the start-up scan is done, the status line carries the scan string plus the success
    // string.
    EXPECT_EQ(statusText(STATUS_LOCAL), done(STR_LOCAL_SCAN));
}

TEST_F(LocalSideTest, ListsTheSelectedDirectory) {
    list(tree("work"));
    // Only the three files and the dangling link are file rows; .dot is hidden, and a, .cache and
    // up are directories.
    EXPECT_EQ(listed(), (std::set<std::string>{"one", "two", "three", "dangling"}));
    EXPECT_EQ(std::string(data->LocalTitle), tempDir() + "/work");
    // The stored title and the file container's title both show the listed path.
    EXPECT_EQ(data->LocalFiles->title(), tempDir() + "/work");
    EXPECT_EQ(statusText(STATUS_LOCAL), done(STR_LOCAL_LISTING));

    // A new listing replaces the old one.
    list(tree("empty"));
    // empty holds no files, so all four earlier rows must be gone.
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(std::string(data->LocalTitle), tempDir() + "/empty");
}

// Closing the window sets the stop flag: a listing or a scan adds nothing more,
// instead of keeping the shut-down waiting.
TEST_F(LocalSideTest, ClosingStopsTheListingAndTheScan) {
    // Closing is set before the command, so the listing starts already stopped.
    data->Closing = 1;
    list(tree("work"));
    EXPECT_TRUE(listed().empty());
    // A drive rescan with Closing set keeps the root's single volume but walks nothing below it.
    post(UM_REFRESH, VIEW_LOCAL_DRIVES);
    ASSERT_TRUE(settle());
    ASSERT_EQ(root()->childRecords().size(), 1u);
    EXPECT_TRUE(root()->childRecords()[0]->childRecords().empty()) << "the volume was walked";
}

TEST_F(LocalSideTest, ListsAVolumeAndTheRoot) {
    // at(0) throws instead of reading past the end if the scan found no volume.
    auto* volume = static_cast<LocalDirRecord*>(root()->childRecords().at(0));
    list(volume);
    EXPECT_EQ(std::string(data->LocalTitle), volume->path());
    std::set<std::string> expected;
    // Builds the expected rows by reading the volume's top directory with the same rules the
    // listing applies.
    for (const auto& entry : fs::directory_iterator(volume->path())) {
        const std::string name = entry.path().filename().string();
        // Regular files, links to them, and links that lead nowhere.
        const bool dangling = entry.is_symlink() && !fs::exists(entry.path());
        // Hidden entries are skipped; directories, links to directories and other special files
        // give no file row.
        if (name[0] != '.' && (entry.is_regular_file() || dangling)) {
            expected.insert(name);
        }
    }
    EXPECT_EQ(listed(), expected);

    // The root stands for the current directory, with an empty title.
    fs::current_path(tempDir() + "/work");
    list(root());
    fs::current_path(tempDir());
    // The root's title stays empty even though the root lists work.
    EXPECT_EQ(std::string(data->LocalTitle), "");
    EXPECT_EQ(listed(), (std::set<std::string>{"one", "two", "three", "dangling"}));
}

TEST_F(LocalSideTest, ListsSubdirectoriesFirstBelowTheWayUp) {
    list(tree("work"));
    // The hidden directory stays out; the link to a directory is one.
    const std::vector<std::string> rows = localtest::directoryRows(*data->LocalFiles);
    // ".." comes first and the other two follow in any order, hence the set below.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "..");
    EXPECT_EQ(std::set<std::string>(rows.begin() + 1, rows.end()),
              (std::set<std::string>{"a", "up"}));
    const auto all = data->LocalFiles->topLevelRecords();
    // is_partitioned with the directory-row test proves that every directory row comes before
    // every file row.
    EXPECT_TRUE(std::is_partitioned(all.begin(), all.end(),
                                    [](const auto* record) { return asDirectoryRow(record); }));
    // The tree's root lists the current directory, which has no way up.
    fs::current_path(tempDir() + "/work");
    list(root());
    fs::current_path(tempDir());
    const std::vector<std::string> rootRows = localtest::directoryRows(*data->LocalFiles);
    // No ".." row here, only a and up.
    EXPECT_EQ(std::set<std::string>(rootRows.begin(), rootRows.end()),
              (std::set<std::string>{"a", "up"}));
}

// Enter on a directory row lists it and the tree selects it; Backspace and ".."
// lead back up.
TEST_F(LocalSideTest, DirectoryRowsLeadDownAndUp) {
    // Finds the row by its shown name, the last match winning, and sends the enter notification
    // for it, then waits for the listing that this starts.
    const auto enter = [&](const std::string& name) {
        platform::ContainerRecord* row = nullptr;
        for (platform::ContainerRecord* record : data->LocalFiles->topLevelRecords()) {
            if (record->text() == name) {
                row = record;
            }
        }
        ASSERT_NE(row, nullptr) << name;
        data->LocalFiles->notify(platform::CN_ENTER, row);
        ASSERT_TRUE(settle());
    };
    // Checks that the list and the tree agree: the title is the expected path, and the selected
    // tree record has that same path.
    const auto at = [&](const std::string& relative) {
        EXPECT_EQ(std::string(data->LocalTitle),
                  relative.empty() ? tempDir() : tempDir() + "/" + relative);
        const auto* selected = dynamic_cast<LocalDirRecord*>(data->LocalTree->firstSelected());
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->path(), std::string(data->LocalTitle));
    };
    list(tree("work"));
    enter("a");
    at("work/a");
    // work/a holds no subdirectories, so ".." is its only directory row.
    EXPECT_EQ(localtest::directoryRows(*data->LocalFiles), std::vector<std::string>{".."});
    EXPECT_EQ(data->LocalTree->firstSelected(), tree("work/a"));

    // The parent key with no row goes up one level, to the directory above the listed one.
    data->LocalFiles->notifyKey(platform::ContainerKey::Parent, nullptr);
    ASSERT_TRUE(settle());
    at("work");
    EXPECT_EQ(data->LocalTree->firstSelected(), tree("work"));
    // ".." from work leads to the temporary directory itself, which is the empty relative path.
    enter("..");
    at("");

    // A link to a directory is entered by the path the user sees, and the tree
    // shows it there.
    list(tree("work"));
    enter("up");
    // The title keeps work/up instead of the path the link resolves to.
    at("work/up");
    // The tree gains a record for up below work, and that record is the one selected.
    EXPECT_EQ(data->LocalTree->firstSelected()->parentRecord(), tree("work"));
    const std::vector<std::string> upRows = localtest::directoryRows(*data->LocalFiles);
    // Listing through the link shows the temporary directory's contents, so work appears among its
    // rows.
    EXPECT_NE(std::find(upRows.begin(), upRows.end(), "work"), upRows.end());
    // up joins work's branch after a, so the tree now holds the link at the path the user took.
    EXPECT_EQ(localtest::childNames(tree("work")), (std::vector<std::string>{"a", "up"}));
}

// F5 reads the listed directory again, and its branch of the tree with it: what
// a shell made since joins, what it removed leaves.
TEST_F(LocalSideTest, RefreshReadsTheDirectoryAndItsBranchAgain) {
    list(tree("work"));
    // made and below are created after the listing, so only the refresh can find them; checking
    // made/below shows the branch is read in depth, not one level only.
    fs::create_directories(tempDir() + "/work/made/below");
    // A hidden directory, which must stay out of both the branch and the rows.
    fs::create_directories(tempDir() + "/work/.hidden-made");
    // a goes away, so its tree record must leave on refresh.
    fs::remove_all(tempDir() + "/work/a");
    data->LocalFiles->notifyKey(platform::ContainerKey::Refresh, nullptr);
    ASSERT_TRUE(settle());
    // work's children are now made alone: a is dropped and .hidden-made is not added.
    EXPECT_EQ(localtest::childNames(tree("work")), std::vector<std::string>{"made"});
    ASSERT_NE(tree("work/made/below"), nullptr);
    const std::vector<std::string> rows = localtest::directoryRows(*data->LocalFiles);
    // up is still a directory row even though the tree keeps it out of work's branch.
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
              (std::set<std::string>{"..", "made", "up"}));
}

TEST_F(LocalSideTest, OpeningABranchOfTheTreeReadsItAgain) {
    // Two new levels are made before the branch is opened.
    fs::create_directories(tempDir() + "/work/a/new/deeper");
    // Sends the tree's expand notification for work/a, as opening the branch would.
    data->LocalTree->notify(platform::CN_EXPANDTREE, tree("work/a"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(localtest::childNames(tree("work/a")), std::vector<std::string>{"new"});
    // The re-read goes below the opened level as well.
    EXPECT_NE(tree("work/a/new/deeper"), nullptr);
    EXPECT_TRUE(listed().empty()) << "opening a branch lists nothing";
}

// The listed directory is watched: the list follows what changes on disk,
// keeping the user's selection, and empties when the directory goes.
TEST_F(LocalSideTest, TheListFollowsTheDiskAndEmptiesWhenItsDirectoryGoes) {
    list(tree("work"));
    // Selecting one before the change lets the test see that the selection survives the update.
    selectFiles({"one"});
    std::ofstream(tempDir() + "/work/four") << "4";
    // The watch reports on its own schedule, so the test polls for up to ten seconds for the new
    // row and then settles.
    ASSERT_TRUE(waitFor([&] { return listed().count("four") == 1; }, std::chrono::seconds(10)));
    ASSERT_TRUE(settle());
    // one remains the only selected row after four is added.
    EXPECT_EQ(selectedFiles(), std::vector<std::string>{"one"});

    fs::create_directories(tempDir() + "/work/a/inner");
    list(tree("work/a"));
    ASSERT_EQ(localtest::directoryRows(*data->LocalFiles),
              (std::vector<std::string>{"..", "inner"}));
    // Removing the listed directory, with a child branch inside it, must drop its tree record and
    // empty the list.
    fs::remove_all(tempDir() + "/work/a");
    ASSERT_TRUE(waitFor([&] { return tree("work/a") == nullptr; }, std::chrono::seconds(10)));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(data->LocalFiles->topLevelRecords().empty());
}

// Two listings that overlap (F5 during a listing) show every row once.
TEST_F(LocalSideTest, TwoListingsAtOnceShowEachRowOnce) {
    const std::string many = tempDir() + "/many";
    fs::create_directory(many);
    // 3000 files give the listing enough rows for the three refresh requests to overlap.
    for (int i = 0; i < 3000; ++i) {
        std::ofstream(many + "/f" + std::to_string(i)) << "";
    }
    // many is added to the tree by hand, below the temporary directory's record, because the
    // start-up scan ran before it existed.
    auto* record = data->LocalTree->insertRecord(
        std::make_unique<LocalDirRecord>("many", many, LOCAL_DIRECTORY), tree(""), true);
    select(record);
    // Three refresh messages in a row; each may start a listing before the previous one ends.
    post(UM_REFRESH, VIEW_LOCAL_FILES);
    post(UM_REFRESH, VIEW_LOCAL_FILES);
    post(UM_REFRESH, VIEW_LOCAL_FILES);
    ASSERT_TRUE(settle());
    // The rows are counted with duplicates and then as a set, and both must give 3000, so no row
    // was added twice.
    EXPECT_EQ(localtest::fileNames(*data->LocalFiles).size(), 3000u);
    EXPECT_EQ(listed().size(), 3000u);
    EXPECT_EQ(localtest::directoryRows(*data->LocalFiles), std::vector<std::string>{".."});
}

TEST_F(LocalSideTest, ListingWithNothingSelectedEmptiesTheListAndKeepsTheTitle) {
    list(tree("work"));
    ASSERT_FALSE(listed().empty());
    // Deselects work, so the tree has no selection at all.
    data->LocalTree->setSelected(tree("work"), false);
    ASSERT_EQ(data->LocalTree->firstSelected(), nullptr);
    // A refresh message with nothing selected clears the rows but keeps the previous title.
    post(UM_REFRESH, VIEW_LOCAL_FILES);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(std::string(data->LocalTitle), tempDir() + "/work");
    // The refresh command itself does nothing without a selection: no listing runs.
    setStatusText(STATUS_LOCAL, "unchanged");
    command(CMD_REFRESH_LOCAL_FILES);
    ASSERT_TRUE(settle());
    EXPECT_EQ(statusText(STATUS_LOCAL), "unchanged");
}

TEST_F(LocalSideTest, ScanOfOneDirectoryAddsItsSubtree) {
    fs::create_directories(tempDir() + "/empty/n1/n2");
    fs::create_directories(tempDir() + "/empty/.n3");
    // Called directly, not through a command: it takes the path, the shared data and the record to
    // fill, and it finishes before the checks run.
    scanDirectoryTree((tempDir() + "/empty").c_str(), data, tree("empty"));
    // Only n1 is added below empty; the hidden .n3 is skipped.
    EXPECT_EQ(localtest::childNames(tree("empty")), std::vector<std::string>{"n1"});
    ASSERT_NE(tree("empty/n1/n2"), nullptr);
    // The deep record is named by its last component only.
    EXPECT_EQ(tree("empty/n1/n2")->name(), "n2");
}

// What the new-directory dialog showed around typing a name and pressing OK.
struct NewDirectoryRun {
    // These two defaults are the opposite of what a successful run records, so a dialog script
    // that never runs fails the checks on them.
    bool okEnabledAtStart = true;
    bool okEnabledAfterTyping = false;
    bool openAfterOk = false;
    // The name field's text after OK; a failure must leave the typed name in place.
    std::string fieldAfterOk;
};

class NewDirectoryTest : public LocalSideTest {
  protected:
    // Queues a dialog script before issuing the command, and the backend runs it when the
    // new-directory dialog opens. The script records OK's state before and after typing, clicks
    // OK, and notes whether the dialog stayed open and what the field held. run is captured by
    // reference, so it is filled only if the dialog opens during the command.
    NewDirectoryRun create(const std::string& name) {
        NewDirectoryRun run;
        backend.queueDialogScript([&](platform::Dialog& dialog) {
            run.okEnabledAtStart = dialog.isEnabled(platform::DID_OK);
            dialog.typeText(ID_NEW_DIRECTORY_NAME, name);
            run.okEnabledAfterTyping = dialog.isEnabled(platform::DID_OK);
            dialog.click(platform::DID_OK);
            // A dialog that is not dismissed after OK means the creation failed and the name can
            // still be changed.
            run.openAfterOk = !dialog.isDismissed();
            run.fieldAfterOk = dialog.controlText(ID_NEW_DIRECTORY_NAME);
        });
        command(CMD_NEW_DIRECTORY);
        return run;
    }
    // Counts message boxes that match the creation error exactly: its text, the program title and
    // the OK-plus-error style. Counting every box so far lets a test compare the count before and
    // after one attempt.
    std::size_t errorBoxes() const {
        std::size_t count = 0;
        for (const auto& box : backend.messageBoxes) {
            count += box.text == text(STR_DIRECTORY_NOT_CREATED) && box.title == text(STR_TITLE) &&
                     box.style == (platform::MB_OK | platform::MB_ERROR);
        }
        return count;
    }
};

TEST_F(NewDirectoryTest, CreatesBelowADirectoryAndShowsItLast) {
    select(tree("work"));
    const NewDirectoryRun run = create("new");
    EXPECT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_NEW_DIRECTORY});
    // OK starts disabled while the name field is empty and is enabled once a name is typed.
    EXPECT_FALSE(run.okEnabledAtStart);
    EXPECT_TRUE(run.okEnabledAfterTyping);
    EXPECT_FALSE(run.openAfterOk);
    EXPECT_TRUE(fs::is_directory(tempDir() + "/work/new"));
    // The new record comes after a, at the end of work's branch.
    EXPECT_EQ(localtest::childNames(tree("work")), (std::vector<std::string>{"a", "new"}));
    EXPECT_EQ(tree("work/new")->kind(), LOCAL_DIRECTORY);
    EXPECT_EQ(errorBoxes(), 0u);
}

TEST_F(NewDirectoryTest, CreatesBelowAVolume) {
    // Below a volume the path gets no second "/"; a volume other than "/" would need a
    // writable mount point of its own, so this uses the tree's own volume record.
    auto* volume = static_cast<LocalDirRecord*>(root()->childRecords().at(0));
    // The name is the temporary directory's path with the volume's path cut off, plus /fresh; a
    // volume at "/" and /tmp/abc, for example, give "tmp/abc/fresh".
    const std::string relative = tempDir().substr(volume->path().size()) + "/fresh";
    select(volume);
    create(relative);
    EXPECT_TRUE(fs::is_directory(tempDir() + "/fresh"));
    // The new record is the volume's last child and keeps the typed name, slashes included.
    auto* record = static_cast<LocalDirRecord*>(volume->childRecords().back());
    EXPECT_EQ(record->name(), relative);
    EXPECT_EQ(record->path(), tempDir() + "/fresh");
}

TEST_F(NewDirectoryTest, NestedNameNeedsItsParent) {
    select(tree(""));
    // x does not exist yet, so creating x/y fails: one error box, the dialog stays open with the
    // name kept, and x is not made on the way.
    NewDirectoryRun run = create("x/y");
    EXPECT_TRUE(run.openAfterOk);
    EXPECT_EQ(run.fieldAfterOk, "x/y");
    EXPECT_EQ(errorBoxes(), 1u);
    EXPECT_FALSE(fs::exists(tempDir() + "/x"));

    // Once x exists, the same name goes through.
    fs::create_directory(tempDir() + "/x");
    run = create("x/y");
    EXPECT_FALSE(run.openAfterOk);
    EXPECT_TRUE(fs::is_directory(tempDir() + "/x/y"));
    // Shown as typed, below the selected entry.
    auto* record = static_cast<LocalDirRecord*>(tree("")->childRecords().back());
    EXPECT_EQ(record->name(), "x/y");
    EXPECT_EQ(record->path(), tempDir() + "/x/y");
}

TEST_F(NewDirectoryTest, FailuresKeepTheDialogOpen) {
    struct Case {
        const char* what;
        std::string selected; // relative to the temporary directory; "(root)" for the root entry
        std::string name;
    };
    std::ofstream(tempDir() + "/empty/file") << "f";
    // Each case must fail: an existing directory, an existing file, a path through a file, the
    // root entry, and a 255-character name added below work.
    const Case cases[] = {
        {"existing name", "", "work"},
        {"name of a file", "empty", "file"},
        {"below a file", "empty", "file/sub"},
        {"root entry", "(root)", "anything"},
        {"path over the limit", "work", std::string(255, 'L')},
    };
    for (const Case& c : cases) {
        // Counts every tree record beforehand, so a record added by a failed attempt would show.
        const std::size_t childrenBefore = localtest::treeEntries(*data->LocalTree).size();
        const std::size_t boxesBefore = errorBoxes();
        // The root entry is reached through root(), because tree() never returns the LOCAL_ROOT
        // record.
        select(c.selected == "(root)" ? static_cast<platform::ContainerRecord*>(root())
                                      : tree(c.selected));
        const NewDirectoryRun run = create(c.name);
        EXPECT_TRUE(run.openAfterOk) << c.what;
        EXPECT_EQ(run.fieldAfterOk, c.name) << c.what;
        EXPECT_EQ(errorBoxes(), boxesBefore + 1) << c.what;
        EXPECT_EQ(localtest::treeEntries(*data->LocalTree).size(), childrenBefore) << c.what;
    }
    EXPECT_FALSE(fs::exists(tempDir() + "/work/" + std::string(255, 'L')));
}

TEST_F(NewDirectoryTest, NoSelectionOpensNoDialog) {
    // Selecting and then deselecting work leaves no selection, so the command must open no dialog.
    data->LocalTree->setSelected(tree("work"), true);
    data->LocalTree->setSelected(tree("work"), false);
    command(CMD_NEW_DIRECTORY);
    EXPECT_TRUE(backend.dialogsShown.empty());
}

class DeleteDirectoryTest : public LocalSideTest {};

TEST_F(DeleteDirectoryTest, RemovesOnlyWhatTheContentsSettingAllows) {
    fs::create_directories(tempDir() + "/work/a/inner");
    std::ofstream(tempDir() + "/work/a/inner/file") << "f";
    // Outside the tree, reached by a link inside it: never followed.
    fs::create_directories(tempDir() + "/keep");
    std::ofstream(tempDir() + "/keep/precious") << "p";
    // to-keep is a link inside the branch being deleted that points outside it; after the
    // recursive delete, precious must still exist.
    fs::create_symlink(tempDir() + "/keep", tempDir() + "/work/a/to-keep");

    select(tree("work/a"));
    // With the contents setting off, a directory holding files is kept, its record stays, and the
    // status reports failure.
    data->DeleteContents = 0;
    command(CMD_DELETE_DIRECTORY);
    EXPECT_TRUE(fs::exists(tempDir() + "/work/a/inner/file"));
    EXPECT_NE(tree("work/a"), nullptr);
    EXPECT_EQ(statusText(STATUS_LOCAL), failed(STR_DELETE_DIRECTORY));

    // The same selection is used again, now with the contents setting on, and the whole branch
    // goes.
    data->DeleteContents = 1;
    command(CMD_DELETE_DIRECTORY);
    EXPECT_FALSE(fs::exists(tempDir() + "/work/a"));
    EXPECT_EQ(tree("work/a"), nullptr);
    EXPECT_TRUE(localtest::childNames(tree("work")).empty());
    EXPECT_EQ(statusText(STATUS_LOCAL), done(STR_DELETE_DIRECTORY));
    EXPECT_TRUE(fs::exists(tempDir() + "/keep/precious"));
}

TEST_F(DeleteDirectoryTest, EmptyDirectoryGoesWithoutTheContentsSetting) {
    select(tree("empty"));
    data->DeleteContents = 0;
    // An empty directory goes even with the contents setting off.
    command(CMD_DELETE_DIRECTORY);
    EXPECT_FALSE(fs::exists(tempDir() + "/empty"));
    EXPECT_EQ(tree("empty"), nullptr);
}

TEST_F(DeleteDirectoryTest, VolumesAndTheRootAreRefused) {
    // Should the refusal fail, the question (answered No) and the contents setting
    // keep the volume safe.
    data->DeleteContents = 0;
    data->SecurityOn = 1;
    const std::string before = statusText(STATUS_LOCAL);
    // The record count is taken before both commands: neither the volume nor the root may lose or
    // gain a record.
    const std::size_t records = data->LocalTree->recordCount();
    select(root()->childRecords().at(0));
    command(CMD_DELETE_DIRECTORY);
    select(root());
    command(CMD_DELETE_DIRECTORY);
    EXPECT_EQ(data->LocalTree->recordCount(), records);
    // No message box appears at all, so the refusal comes before the security question.
    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_EQ(statusText(STATUS_LOCAL), before);
    EXPECT_TRUE(fs::exists(tempDir() + "/work/one"));
}

TEST_F(DeleteDirectoryTest, SecurityQuestionDecides) {
    data->SecurityOn = 1;
    select(tree("empty"));
    // Answers are queued before the command; the first question gets No.
    backend.queueMessageBoxAnswer(platform::MBID_NO);
    command(CMD_DELETE_DIRECTORY);
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    // The question quotes the full path between curly quotes.
    EXPECT_EQ(backend.messageBoxes[0].text,
              "Delete the local directory \u201c" + tempDir() + "/empty\u201d?");
    EXPECT_EQ(backend.messageBoxes[0].title, text(STR_TITLE));
    // Yes/No buttons with a question icon, and the second button, No, as the default.
    EXPECT_EQ(backend.messageBoxes[0].style,
              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    EXPECT_TRUE(fs::exists(tempDir() + "/empty"));
    EXPECT_NE(tree("empty"), nullptr);

    // Yes this time, so the directory and its record both go.
    backend.queueMessageBoxAnswer(platform::MBID_YES);
    command(CMD_DELETE_DIRECTORY);
    EXPECT_FALSE(fs::exists(tempDir() + "/empty"));
    EXPECT_EQ(tree("empty"), nullptr);
}

// With the contents setting on, the question names what would go with the
// directory, every level of it, hidden entries and links too.
TEST_F(DeleteDirectoryTest, TheQuestionNamesWhatGoesWithTheDirectory) {
    fs::create_directories(tempDir() + "/work/a/inner/.deeper");
    std::ofstream(tempDir() + "/work/a/inner/file") << "f";
    std::ofstream(tempDir() + "/work/a/.hidden") << "h";
    fs::create_symlink(tempDir() + "/work", tempDir() + "/work/a/loop");
    data->SecurityOn = 1;
    data->DeleteContents = 1;
    select(tree("work/a"));
    command(CMD_DELETE_DIRECTORY);
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    // 3 files are inner/file, .hidden and the link loop, which is counted as an entry and not
    // followed; 2 folders are inner and inner/.deeper.
    EXPECT_EQ(backend.messageBoxes[0].text, "Delete the local directory \u201c" + tempDir() +
                                                "/work/a\u201d and its 3 files and 2 folders?");
    EXPECT_TRUE(fs::exists(tempDir() + "/work/a/inner/file")) << "No is the default answer";

    // Without the contents setting only an empty directory can go: nothing is counted.
    data->DeleteContents = 0;
    // Same selection, with No as the default answer again.
    command(CMD_DELETE_DIRECTORY);
    EXPECT_EQ(backend.messageBoxes.back().text,
              "Delete the local directory \u201c" + tempDir() + "/work/a\u201d?");
}

TEST_F(DeleteDirectoryTest, CountsReadAsPeopleWriteThem) {
    // Each case pairs file and folder counts with the phrase they give: singulars drop the s, a
    // zero count is left out, and zero of both gives no phrase at all.
    const struct {
        DirectoryContents contents;
        const char* said;
    } cases[] = {
        {{0, 0}, ""},
        {{1, 0}, " and its 1 file"},
        {{0, 1}, " and its 1 folder"},
        {{12, 3}, " and its 12 files and 3 folders"},
        {{1, 1}, " and its 1 file and 1 folder"},
        {{5000000000ull, 0}, " and its 5000000000 files"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(directoryDeletionQuestion(STR_CONFIRM_DELETE_DIRECTORY, "/x", c.contents),
                  std::string("Delete the local directory \u201c/x\u201d") + c.said + "?");
    }
}

class DeleteFilesTest : public LocalSideTest {};

TEST_F(DeleteFilesTest, StopsAtTheFirstFailure) {
    list(tree("work"));
    selectFiles({"one", "two", "three"});
    // The command visits files in this order, so order[1] is the file it reaches second.
    const std::vector<std::string> order = selectedFiles();
    ASSERT_EQ(order.size(), 3u);
    // The second file is replaced by a directory that is not empty: it cannot be deleted.
    const std::string second = tempDir() + "/work/" + order[1];
    fs::remove(second);
    fs::create_directories(second + "/inside");

    command(CMD_DELETE_LOCAL_FILES);
    EXPECT_FALSE(fs::exists(tempDir() + "/work/" + order[0]));
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_TRUE(fs::exists(tempDir() + "/work/" + order[2]));
    // The first file's row and its selection go; the file that failed and the one after it stay
    // selected.
    EXPECT_EQ(selectedFiles(), (std::vector<std::string>{order[1], order[2]}));
    EXPECT_EQ(listed().count(order[0]), 0u);
    // The failure status names the file the command stopped at, between the command string and the
    // failure string.
    EXPECT_EQ(statusText(STATUS_LOCAL), text(STR_DELETE_FILES) + order[1] + text(STR_FAILURE));
}

TEST_F(DeleteFilesTest, EmptyDirectoryOfTheSameNameIsNotDeleted) {
    list(tree("work"));
    selectFiles({"one"});
    fs::remove(tempDir() + "/work/one");
    // An empty directory now has the file's name, and file deletion must leave it and its
    // selection alone.
    fs::create_directory(tempDir() + "/work/one");
    command(CMD_DELETE_LOCAL_FILES);
    EXPECT_TRUE(fs::is_directory(tempDir() + "/work/one"));
    EXPECT_EQ(selectedFiles(), std::vector<std::string>{"one"});
}

TEST_F(DeleteFilesTest, DeletesFromTheListedDirectoryWhereverTheTreeSelectionIs) {
    list(tree("work"));
    selectFiles({"one", "dangling"});
    // The tree selection moves to empty, yet deletion still acts in work, the listed directory.
    select(tree("empty"));
    command(CMD_DELETE_LOCAL_FILES);
    EXPECT_FALSE(fs::exists(tempDir() + "/work/one"));
    // is_symlink, not exists, is checked here, since exists is false for a dangling link even
    // before deletion.
    EXPECT_FALSE(fs::is_symlink(tempDir() + "/work/dangling"));
    EXPECT_EQ(listed(), (std::set<std::string>{"two", "three"}));
    EXPECT_TRUE(selectedFiles().empty());
    // rfind at position 0 checks that the status starts with the command string; the middle part
    // is not checked.
    EXPECT_EQ(statusText(STATUS_LOCAL).rfind(text(STR_DELETE_FILES), 0), 0u);
    EXPECT_TRUE(statusText(STATUS_LOCAL).ends_with(text(STR_SUCCESS)));
}

TEST_F(DeleteFilesTest, SecurityQuestionDecides) {
    data->SecurityOn = 1;
    list(tree("work"));
    selectFiles({"two"});
    backend.queueMessageBoxAnswer(platform::MBID_NO);
    command(CMD_DELETE_LOCAL_FILES);
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    // The files question is a fixed string, unlike the directory question, which names the path.
    EXPECT_EQ(backend.messageBoxes[0].text, text(STR_CONFIRM_DELETE_FILES));
    EXPECT_EQ(backend.messageBoxes[0].style,
              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    EXPECT_TRUE(fs::exists(tempDir() + "/work/two"));

    backend.queueMessageBoxAnswer(platform::MBID_YES);
    command(CMD_DELETE_LOCAL_FILES);
    EXPECT_FALSE(fs::exists(tempDir() + "/work/two"));
    EXPECT_EQ(listed().count("two"), 0u);
}

// Directory rows among the selection are no files: until the commands act on
// directories they are left alone, and a selection of directories alone asks nothing.
TEST_F(DeleteFilesTest, DirectoryRowsAreLeftAlone) {
    data->SecurityOn = 1;
    list(tree("work"));
    // Only directory rows are selected, with the question on: no box shows.
    selectFiles({"..", "a", "up"});
    command(CMD_DELETE_LOCAL_FILES);
    EXPECT_TRUE(backend.messageBoxes.empty());

    data->SecurityOn = 0;
    // Mixed with files, only one and two go; a and the link up stay, and all three directory rows
    // stay listed.
    selectFiles({"..", "a", "one", "up", "two"});
    command(CMD_DELETE_LOCAL_FILES);
    EXPECT_FALSE(fs::exists(tempDir() + "/work/one"));
    EXPECT_FALSE(fs::exists(tempDir() + "/work/two"));
    EXPECT_TRUE(fs::is_directory(tempDir() + "/work/a"));
    EXPECT_TRUE(fs::is_symlink(tempDir() + "/work/up"));
    EXPECT_EQ(localtest::directoryRows(*data->LocalFiles).size(), 3u);
    EXPECT_TRUE(statusText(STATUS_LOCAL).ends_with(text(STR_SUCCESS)));
}

TEST_F(DeleteFilesTest, NothingSelectedDoesNothing) {
    data->SecurityOn = 1;
    list(tree("work"));
    // With no rows selected there is no question, even with security on, and all four file rows
    // stay.
    command(CMD_DELETE_LOCAL_FILES);
    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_EQ(listed().size(), 4u);
}

// A name typed in place (F2) renames on disk, never over what exists and never
// out of the listed directory; a renamed directory's branch follows.
TEST_F(LocalSideTest, RenamingInPlaceRenamesOnDiskAndTheTreeFollows) {
    list(tree("work"));
    // Sends the in-place edit notification for the row shown as from, passing the new text and its
    // size including the terminator. Returns the notification's result, or 1 when no such row
    // exists.
    const auto rename = [&](const std::string& from, const std::string& to) {
        platform::ContainerRecord* row = nullptr;
        for (platform::ContainerRecord* record : data->LocalFiles->topLevelRecords()) {
            if (record->text() == from) {
                row = record;
            }
        }
        EXPECT_NE(row, nullptr) << from;
        return row ? data->LocalFiles->notify(platform::CN_REALLOCPSZ, row, to.size() + 1, to) : 1;
    };
    EXPECT_EQ(rename("one", "uno"), 0u) << "the row follows the disk, not the edit";
    EXPECT_EQ(listed().count("uno"), 1u);
    EXPECT_EQ(listed().count("one"), 0u);
    EXPECT_FALSE(fs::exists(tempDir() + "/work/one"));
    EXPECT_TRUE(statusText(STATUS_LOCAL).ends_with(text(STR_SUCCESS)));

    // Renaming a directory row renames its tree record as well; settle waits for that before the
    // branch is read.
    rename("a", "b");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(fs::is_directory(tempDir() + "/work/b"));
    EXPECT_EQ(localtest::childNames(tree("work")), std::vector<std::string>{"b"});

    // Each of these must fail: two already exists, and the others would leave work or reach into a
    // subdirectory.
    for (const std::string& name :
         {std::string("two"), std::string("../escaped"), std::string(".."), std::string("x/y")}) {
        rename("uno", name);
        EXPECT_TRUE(statusText(STATUS_LOCAL).ends_with(text(STR_FAILURE))) << name;
    }
    EXPECT_EQ(listed().count("uno"), 1u);
    // two still holds its own content, so it was not overwritten.
    std::ifstream two(tempDir() + "/work/two");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(two), {}), "two");
    EXPECT_FALSE(fs::exists(tempDir() + "/escaped"));
}

// Downloads that were never resumed leave partial files behind; a listing of
// their directory clears those not written for a week, and no other file.
TEST_F(LocalSideTest, ListingClearsPartialDownloadsLeftForAWeek) {
    const std::string work = tempDir() + "/work/";
    // Backdates a file's modification time by the given number of hours.
    const auto age = [](const std::string& path, std::chrono::hours hours) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - hours);
    };
    const std::chrono::hours week(24 * 7);
    for (const char* name :
         {".qorftp-partial-00000000000000aa", ".qorftp-partial-00000000000000aa.info",
          ".qorftp-partial-00000000000000bb"}) {
        std::ofstream(work + name) << "part";
    }
    // The first partial file and its .info file are one hour past a week old, the third partial
    // file is one hour short of a week, and one is four weeks old but is not a partial file.
    age(work + ".qorftp-partial-00000000000000aa", week + std::chrono::hours(1));
    age(work + ".qorftp-partial-00000000000000aa.info", week + std::chrono::hours(1));
    age(work + ".qorftp-partial-00000000000000bb", week - std::chrono::hours(1));
    age(work + "one", week * 4);

    list(tree("work"));
    EXPECT_FALSE(fs::exists(work + ".qorftp-partial-00000000000000aa"));
    EXPECT_FALSE(fs::exists(work + ".qorftp-partial-00000000000000aa.info"));
    EXPECT_TRUE(fs::exists(work + ".qorftp-partial-00000000000000bb"));
    EXPECT_TRUE(fs::exists(work + "one"));
    // The partial files are hidden, so none of them shows as a row whether or not it is cleared.
    EXPECT_EQ(listed(), (std::set<std::string>{"one", "two", "three", "dangling"}));
}

} // namespace
