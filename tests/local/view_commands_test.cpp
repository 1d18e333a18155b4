/*
 * Drives shell commands through the ShellFixture's command() helper and checks what they do to the
 * main window's containers and frame. Select-all and deselect-all run against both file lists, and
 * the expand and collapse commands run against the local tree. Each frame dialog is answered by a
 * script queued on the test backend before the command that opens it. The dialog tests then call
 * closeWindow() and only afterwards open the profile at profilePath(), to check that the choices
 * were written.
 */
#include "local/records.h"
#include "platform/frame.h"
#include "platform/profile.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

namespace {

using platform::ContainerRecord;

// Fixture with one helper that fills a file list with plain FileRecords.
class ViewCommands : public ShellFixture {
  protected:
    // Adds count top-level records named file0, file1, … with no redraw for each, then shows them
    // all with one invalidate(). It returns them in insertion order, the order the select-all
    // check expects back from selectedRecords(). With count 0 it only invalidates.
    std::vector<ContainerRecord*> fillFiles(platform::Container* list, int count) {
        std::vector<ContainerRecord*> records;
        for (int i = 0; i < count; ++i) {
            auto record = std::make_unique<FileRecord>();
            record->name = "file" + std::to_string(i);
            records.push_back(list->insertRecord(std::move(record), nullptr, false));
        }
        list->invalidate();
        return records;
    }
};

TEST_F(ViewCommands, SelectAndDeselectAllVisitEveryFile) {
    // Pairs each pane, reached by a member pointer into MainWindowData, with its select-all and
    // deselect-all command ids, so one loop checks both panes.
    const struct {
        platform::Container* MainWindowData::*list;
        std::uint32_t selectAll;
        std::uint32_t deselectAll;
    } lists[] = {
        {&MainWindowData::LocalFiles, CMD_SELECT_ALL_LOCAL_FILES, CMD_DESELECT_ALL_LOCAL_FILES},
        {&MainWindowData::RemoteFiles, CMD_SELECT_ALL_REMOTE_FILES, CMD_DESELECT_ALL_REMOTE_FILES}};
    for (const auto& l : lists) {
        platform::Container* list = data->*l.list;
        command(l.selectAll); // on an empty list: nothing to do
        EXPECT_EQ(list->firstSelected(), nullptr);
        const auto records = fillFiles(list, 3);
        // The way up is no entry of the directory: selecting all leaves it out.
        platform::ContainerRecord* up = list->insertRecord(makeParentRow(), nullptr, true);
        // One record is already selected before select-all, so the check shows that select-all
        // adds to the selection rather than toggling it: the result is all three records in order.
        list->setSelected(records[1], true);
        command(l.selectAll);
        EXPECT_EQ(list->selectedRecords(), records);
        EXPECT_FALSE(up->isSelected());
        command(l.deselectAll);
        EXPECT_EQ(list->firstSelected(), nullptr);
        // A second deselect-all with nothing selected must leave the selection empty.
        command(l.deselectAll);
        EXPECT_EQ(list->firstSelected(), nullptr);
    }
}

TEST_F(ViewCommands, ExpandAndCollapseEveryParentOfATree) {
    // The fixture's tree may already hold records; removeAll() leaves only the four-level chain
    // root, volume, dir, leaf built below.
    platform::Container* tree = data->LocalTree;
    tree->removeAll();
    auto* root =
        tree->insertRecord(std::make_unique<LocalDirRecord>("root", "", LOCAL_ROOT), nullptr, true);
    auto* volume =
        tree->insertRecord(std::make_unique<LocalDirRecord>("/", "/", LOCAL_DRIVE), root, false);
    auto* dir = tree->insertRecord(std::make_unique<LocalDirRecord>("a", "/a", LOCAL_DIRECTORY),
                                   volume, false);
    auto* leaf = tree->insertRecord(std::make_unique<LocalDirRecord>("b", "/a/b", LOCAL_DIRECTORY),
                                    dir, false);
    tree->invalidate();

    command(CMD_EXPAND_LOCAL_TREE);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(volume->isExpanded());
    EXPECT_TRUE(dir->isExpanded());
    // Expanding every parent skips the leaf because it has no children.
    EXPECT_FALSE(leaf->isExpanded()) << "a record without children is no parent";
    command(CMD_COLLAPSE_LOCAL_TREE);
    EXPECT_FALSE(root->isExpanded());
    EXPECT_FALSE(dir->isExpanded());

    // The host tree commands act on the host tree only.
    command(CMD_EXPAND_LOCAL_TREE);
    command(CMD_COLLAPSE_HOST_TREE);
    EXPECT_TRUE(root->isExpanded());
}

TEST_F(ViewCommands, FrameServiceDialogHidesTheToolBar) {
    // The frame comes from the process-wide values, and the tool bar must be shown at the start
    // for the toggle below to turn it off.
    platform::Frame* frame = processValues().FrameWindow;
    ASSERT_TRUE(frame->toolBarShown());
    // The script runs when the dialog opens: one click clears the tool-bar check box, then OK
    // applies the change.
    backend.queueDialogScript([](platform::Dialog& dialog) {
        dialog.click(platform::ID_SHOW_TOOLBAR);
        dialog.click(platform::DID_OK);
    });
    command(CMD_FRAME_SERVICE);
    EXPECT_FALSE(frame->toolBarShown());
    // The status line stays shown, so the dialog changed only the tool bar.
    EXPECT_TRUE(frame->statusLineShown());

    // The tool bar's own command moves a row off the bar; both are remembered.
    backend.queueDialogScript([](platform::Dialog& dialog) {
        dialog.click(platform::ID_FIRST_TOOLBAR_ROW + 1); // row 2, new host: on the bar until now
        dialog.click(platform::DID_OK);
    });
    command(2);
    // toolBar()[1] is the second row; its flag is 0 once it is off the bar.
    EXPECT_EQ(frame->toolBar()[1].flag, 0);
    closeWindow();
    auto profile = platform::Profile::open(profilePath());
    std::uint32_t shown = 1;
    // shown starts at 1, so a missing key leaves it nonzero and the check fails. queryData reads
    // four bytes into it.
    profile->queryData("QORFtp", "ToolBarShown", &shown, 4);
    EXPECT_EQ(shown, 0u);
    // The rows on the bar, by their commands: new host (0x40D) left it.
    const std::string buttons =
        " " + profile->queryString("QORFtp", "ToolBarButtons").value_or("") + " ";
    EXPECT_NE(buttons.find(" 0x40C "), std::string::npos);
    EXPECT_EQ(buttons.find(" 0x40D "), std::string::npos);
}

TEST_F(ViewCommands, FrameServiceDialogHidesTheQuickConnectBarAndRemembersIt) {
    platform::Frame* frame = processValues().FrameWindow;
    ASSERT_TRUE(frame->quickConnectShown());
    backend.queueDialogScript([](platform::Dialog& dialog) {
        // The box starts checked because the bar is shown, so one click clears it.
        EXPECT_TRUE(dialog.isChecked(platform::ID_SHOW_QUICK_CONNECT));
        dialog.click(platform::ID_SHOW_QUICK_CONNECT);
        dialog.click(platform::DID_OK);
    });
    command(CMD_FRAME_SERVICE);
    EXPECT_FALSE(frame->quickConnectShown());
    // The tool bar is unaffected by hiding the quick-connect bar.
    EXPECT_TRUE(frame->toolBarShown());
    closeWindow();
    auto profile = platform::Profile::open(profilePath());
    std::uint32_t shown = 1;
    profile->queryData("QORFtp", "QuickConnectShown", &shown, 4);
    EXPECT_EQ(shown, 0u);
}

} // namespace
