// Queueing transfers and the transfer list dialog, in the running program with
// the test backend.

#include "hostdir/host_record.h"
#include "local/records.h"
#include "platform/toolkit.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "support/shell_fixture.h"
#include "transfer/transfer_item.h"
#include "transfer/transfer_list_dialog.h"
#include "transfer/transfer_row.h"
#include "transfer/transfer_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <variant>

namespace {

using platform::ListSelector;

// Each test starts the program in an empty temporary directory; the helpers put records straight
// into the trees and lists that the queue commands and the transfer list dialog read.
class TransferList : public ShellFixture {
  protected:
    // The password holds the separator and a blank, and transferMode is 1, so a queued item shows
    // whether these are copied unchanged.
    HostRecord* addHost() {
        auto record = std::make_unique<HostRecord>();
        record->kind = HOST_ENTRY;
        record->name = "Archive";
        record->hostName = "ftp.example.org:2121";
        record->userId = "guest";
        record->password = "pa;ss word";
        record->account = "dept";
        record->remoteDir = "/pub";
        record->transferMode = 1;
        auto* host = static_cast<HostRecord*>(
            data->HostTree->insertRecord(std::move(record), nullptr, true));
        data->HostTree->setSelected(host, true);
        return host;
    }
    void selectLocalDirectory(const std::string& path) {
        // Each call inserts another directory record and selects it; the queue commands take the
        // local directory from the tree selection at the moment they run.
        auto* dir = data->LocalTree->insertRecord(
            std::make_unique<LocalDirRecord>("dir", path, LOCAL_DIRECTORY), nullptr, true);
        data->LocalTree->setSelected(dir, true);
    }
    // File records in the list; those named in `selected` are selected.
    void showFiles(platform::Container* list, const std::vector<std::string>& names,
                   const std::vector<std::string>& selected) {
        // Clearing first makes each call replace the shown files rather than add to them.
        list->removeAll();
        for (const std::string& name : names) {
            auto record = std::make_unique<FileRecord>();
            record->name = name;
            auto* shown = list->insertRecord(std::move(record), nullptr, true);
            if (std::find(selected.begin(), selected.end(), name) != selected.end()) {
                list->setSelected(shown, true);
            }
        }
    }
    std::vector<TransferItem> items() const {
        std::vector<TransferItem> result;
        TransferItem item;
        // Copies every entry by index, in list order, so tests compare whole snapshots of the
        // program's list.
        for (std::uint32_t i = 0; i < platform::ListCount(data->TransferList); ++i) {
            platform::ListGet(data->TransferList, ListSelector::byIndex(i), &item);
            result.push_back(item);
        }
        return result;
    }
    // An item as a file would give it, added to the list with the next sequence number.
    void addItem(std::uint8_t direction, const char* file, std::uint32_t result,
                 const std::string& localDirectory = "/nowhere") {
        TransferItem item;
        item.Direction = direction;
        item.Result = result;
        std::strcpy(item.FileName, file);
        std::strcpy(item.LocalDirectory, localDirectory.c_str());
        std::strcpy(item.RemoteDirectory, "/pub");
        std::strcpy(item.Host, "127.0.0.1:1"); // refuses connections at once
        std::strcpy(item.UserId, "guest");
        // Counting up from LastSequence as the program does keeps the keys 1, 2, 3 that the
        // byKey() lookups in the tests rely on.
        item.Sequence = ++data->LastSequence;
        platform::ListAdd(data->TransferList, &item);
    }
    static std::vector<TransferRow*> rows(platform::Dialog& dialog) {
        std::vector<TransferRow*> result;
        for (auto* record : dialog.containerControl(ID_TRANSFER_ROWS)->topLevelRecords()) {
            // dynamic_cast gives null for any top-level record that is not a TransferRow.
            result.push_back(dynamic_cast<TransferRow*>(record));
        }
        return result;
    }
    static void selectRows(platform::Dialog& dialog, const std::vector<std::size_t>& indexes) {
        platform::Container* container = dialog.containerControl(ID_TRANSFER_ROWS);
        for (std::size_t index : indexes) {
            // Indexes count top-level records in display order; each one adds to the selection
            // already there.
            container->setSelected(container->topLevelRecords()[index], true);
        }
    }
    // Reads the program's list, not the dialog, so a test sees whether a dialog action reached the
    // stored items.
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const TransferItem& item : items()) {
            names.emplace_back(item.FileName);
        }
        return names;
    }
};

TEST_F(TransferList, QueueingCopiesTheLoginAndTheDirectoryOfTheMoment) {
    addHost();
    selectLocalDirectory("/srv/first");
    // skipped.txt is shown but not selected, so two of the three files queue.
    showFiles(data->RemoteFiles, {"a.txt", "skipped.txt", "b;c.txt"}, {"a.txt", "b;c.txt"});
    command(CMD_QUEUE_DOWNLOAD);
    // Changing directory between the commands shows that each item keeps the directory selected
    // when it was queued.
    selectLocalDirectory("/srv/second");
    showFiles(data->LocalFiles, {"up.txt"}, {"up.txt"});
    command(CMD_QUEUE_UPLOAD);

    const std::vector<TransferItem> queued = items();
    ASSERT_EQ(queued.size(), 3u);
    const struct {
        const char* file;
        std::uint8_t direction;
        const char* localDirectory;
    } expected[] = {{"a.txt", TRANSFER_DOWNLOAD, "/srv/first"},
                    {"b;c.txt", TRANSFER_DOWNLOAD, "/srv/first"},
                    {"up.txt", TRANSFER_UPLOAD, "/srv/second"}};
    for (std::size_t i = 0; i < queued.size(); ++i) {
        const TransferItem& item = queued[i];
        SCOPED_TRACE(expected[i].file);
        // Sequences run 1, 2, 3 across both commands.
        EXPECT_EQ(item.Sequence, i + 1);
        EXPECT_STREQ(item.FileName, expected[i].file);
        EXPECT_EQ(item.Direction, expected[i].direction);
        EXPECT_STREQ(item.LocalDirectory, expected[i].localDirectory);
        EXPECT_STREQ(item.RemoteDirectory, "/pub");
        EXPECT_STREQ(item.Host, "ftp.example.org:2121");
        EXPECT_STREQ(item.UserId, "guest");
        // The item holds the host's password exactly, separator and blank included.
        EXPECT_STREQ(item.Password, "pa;ss word");
        EXPECT_STREQ(item.Account, "dept");
        EXPECT_EQ(item.Binary, 1u);
        EXPECT_EQ(item.Selected, 0u);
        EXPECT_EQ(item.Result, 0u);
    }
    EXPECT_EQ(data->LastSequence, 3u);
    EXPECT_TRUE(backend.messageBoxes.empty());
    // Filled with 1 and 3: the last command queued one item and the list holds three.
    EXPECT_EQ(statusText(STATUS_FTP), fillIn(loadString(STR_QUEUED), {"1", "3"}));

    // Files whose directory does not fit an item are left out, and said so.
    selectLocalDirectory("/srv/" + std::string(260, 'd'));
    showFiles(data->LocalFiles, {"one", "two"}, {"one", "two"});
    command(CMD_QUEUE_UPLOAD);
    EXPECT_EQ(items().size(), 3u);
    // 0 queued, the list still at 3, followed by the note that 2 were left out.
    EXPECT_EQ(statusText(STATUS_FTP), fillIn(loadString(STR_QUEUED), {"0", "3"}) +
                                          fillIn(loadString(STR_NOT_QUEUED_TOO_LONG), {"2"}));
}

TEST_F(TransferList, NothingIsQueuedWhenTheHostTheDirectoryOrTheFileIsMissing) {
    const struct {
        const char* missing;
        bool host;
        bool directory;
        bool file;
        std::uint32_t reason;
    } cases[] = {{"host", false, true, true, STR_NO_HOST_SELECTED},
                 {"local directory", true, false, true, STR_NO_LOCAL_DIRECTORY},
                 {"file", true, true, false, STR_NO_FILES_SELECTED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // Both trees are cleared so each case starts with only what it adds.
        data->HostTree->removeAll();
        data->LocalTree->removeAll();
        if (c.host) {
            addHost();
        }
        if (c.directory) {
            selectLocalDirectory("/srv/first");
        }
        showFiles(data->RemoteFiles, {"a.txt"},
                  c.file ? std::vector<std::string>{"a.txt"} : std::vector<std::string>{});
        showFiles(data->LocalFiles, {"a.txt"},
                  c.file ? std::vector<std::string>{"a.txt"} : std::vector<std::string>{});
        for (const std::uint32_t queue : {CMD_QUEUE_DOWNLOAD, CMD_QUEUE_UPLOAD}) {
            // The status is cleared first so the text checked is the one this command set;
            // download and upload must give the same reason.
            setStatusText(STATUS_FTP, "");
            command(queue);
            EXPECT_EQ(statusText(STATUS_FTP), loadString(c.reason));
        }
        EXPECT_TRUE(items().empty());
    }
    // The top of the local tree stands for all volumes: no place for files.
    data->LocalTree->removeAll();
    // A root record with an empty path is refused as a directory even while it is selected.
    auto* top = data->LocalTree->insertRecord(
        std::make_unique<LocalDirRecord>("Local drives", "", LOCAL_ROOT), nullptr, true);
    data->LocalTree->setSelected(top, true);
    command(CMD_QUEUE_DOWNLOAD);
    EXPECT_EQ(statusText(STATUS_FTP), loadString(STR_NO_LOCAL_DIRECTORY));
    EXPECT_TRUE(items().empty());
}

// A row as its seven columns show it, in column order.
std::vector<std::string> shownRow(const platform::Container& rows, const TransferRow& row) {
    std::vector<std::string> cells;
    for (const platform::ColumnInfo& column : rows.columns()) {
        const platform::CellValue value = row.cellValue(column.field);
        // Icons become up or down, text is copied, sizes are written in decimal and any other cell
        // kind becomes ?, so a wrong type shows as a mismatch.
        if (const auto* icon = std::get_if<platform::IconId>(&value)) {
            cells.push_back(icon->id == ICON_UPLOAD     ? "up"
                            : icon->id == ICON_DOWNLOAD ? "down"
                                                        : "?");
        } else if (const auto* text = std::get_if<std::string_view>(&value)) {
            cells.emplace_back(*text);
        } else if (const auto* size = std::get_if<std::uint64_t>(&value)) {
            cells.push_back(std::to_string(*size));
        } else {
            cells.push_back("?");
        }
    }
    return cells;
}

TEST_F(TransferList, DialogRowsShowDirectionSizeAndResult) {
    // present.txt has 5 bytes; fetched.txt exists too, but as a download its size is not shown.
    std::ofstream(tempDir() + "/present.txt") << "12345";
    std::ofstream(tempDir() + "/fetched.txt") << "already here";
    addItem(TRANSFER_UPLOAD, "present.txt", 0, tempDir());
    addItem(TRANSFER_UPLOAD, "gone.txt", 5, tempDir());
    addItem(TRANSFER_DOWNLOAD, "fetched.txt", 99, tempDir());
    addItem(TRANSFER_DOWNLOAD, "refused.txt", 9, tempDir());
    addItem(TRANSFER_DOWNLOAD, "again.txt", 9, tempDir());
    // What the runs of this session left: the server's words for a failure, and a
    // success after it.
    platform::ListUpdate(data->TransferList, ListSelector::byKey(4u), [](void* item) {
        std::strcpy(static_cast<TransferItem*>(item)->Reply, "550 refused.txt: No such file");
    });
    // Key 5 is again.txt, whose result 9 then shows as done instead.
    platform::ListUpdate(data->TransferList, ListSelector::byKey(5u),
                         [](void* item) { static_cast<TransferItem*>(item)->Done = 1; });

    bool inspected = false;
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        const platform::Container& container = *dialog.containerControl(ID_TRANSFER_ROWS);
        std::vector<std::string> titles;
        for (const platform::ColumnInfo& column : container.columns()) {
            titles.push_back(column.title);
        }
        // The column titles come from the string table in this order; the loop after the dialog
        // checks that none of them is empty.
        EXPECT_EQ(titles,
                  (std::vector<std::string>{loadString(0x499), loadString(0x494), loadString(0x496),
                                            loadString(0x495), loadString(0x441), loadString(0x45C),
                                            loadString(0x49B)}));
        const auto shown = rows(dialog);
        ASSERT_EQ(shown.size(), 5u);
        const std::string pub = "/pub";
        const std::string host = "127.0.0.1:1";
        EXPECT_EQ(shownRow(container, *shown[0]),
                  (std::vector<std::string>{"up", tempDir(), host, pub, "present.txt", "5",
                                            loadString(0x49C)}));
        // gone.txt is not in the directory, so its size shows as 0.
        EXPECT_EQ(shownRow(container, *shown[1]),
                  (std::vector<std::string>{"up", tempDir(), host, pub, "gone.txt", "0",
                                            loadString(0x44C)}));
        // A download's size is not known before it runs.
        const std::string unknown = loadString(STR_SIZE_UNKNOWN);
        EXPECT_EQ(
            shownRow(container, *shown[2]),
            (std::vector<std::string>{"down", tempDir(), host, pub, "fetched.txt", unknown, ""}));
        EXPECT_EQ(shown[2]->Sequence, 3u);
        // The server's reply stands in the result column in place of the text for result 9.
        EXPECT_EQ(shownRow(container, *shown[3]).back(), "550 refused.txt: No such file");
        EXPECT_EQ(shownRow(container, *shown[4]).back(), loadString(STR_TRANSFER_DONE));
        inspected = true;
    });
    command(CMD_TRANSFER_LIST);
    EXPECT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_TRANSFER_LIST});
    EXPECT_TRUE(inspected);
    // Without this check, two empty strings would let the title and result comparisons pass
    // without testing anything.
    for (std::uint32_t id :
         {0x499u, 0x494u, 0x496u, 0x495u, 0x49Bu, 0x49Cu, STR_TRANSFER_DONE, STR_SIZE_UNKNOWN}) {
        EXPECT_FALSE(loadString(id).empty()) << std::hex << id;
    }
}

TEST_F(TransferList, RemoveAsksWhileDeletionsAreConfirmed) {
    for (const char* file : {"one", "two", "three", "four"}) {
        addItem(TRANSFER_DOWNLOAD, file, 0);
    }
    // With SecurityOn set, removing asks first; the queued answers are used in order, No then Yes.
    data->SecurityOn = 1;
    backend.queueMessageBoxAnswer(platform::MBID_NO);
    backend.queueMessageBoxAnswer(platform::MBID_YES);
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        dialog.click(ID_TRANSFER_REMOVE); // nothing selected: no question
        EXPECT_TRUE(backend.messageBoxes.empty());
        selectRows(dialog, {0, 2});
        dialog.click(ID_TRANSFER_REMOVE); // answered No
        EXPECT_EQ(rows(dialog).size(), 4u);
        EXPECT_EQ(fileNames(), (std::vector<std::string>{"one", "two", "three", "four"}));
        dialog.click(ID_TRANSFER_REMOVE); // answered Yes
        ASSERT_EQ(rows(dialog).size(), 2u);
        EXPECT_EQ(rows(dialog)[0]->FileName, "two");
        // Removal reaches the program's list as well; rows 0 and 2 were one and three.
        EXPECT_EQ(fileNames(), (std::vector<std::string>{"two", "four"}));
        // Removing leaves the dialog open.
        EXPECT_FALSE(dialog.isDismissed());
    });
    command(CMD_TRANSFER_LIST);
    ASSERT_EQ(backend.messageBoxes.size(), 2u);
    EXPECT_EQ(backend.messageBoxes[0].title, loadString(STR_TITLE));
    EXPECT_EQ(backend.messageBoxes[0].text, loadString(0x49A));
    EXPECT_FALSE(backend.messageBoxes[0].text.empty());
    EXPECT_EQ(backend.messageBoxes[0].style,
              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);

    // Without SecurityOn the row goes at once: row 1 of two, four is four.
    data->SecurityOn = 0;
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        selectRows(dialog, {1});
        dialog.click(ID_TRANSFER_REMOVE);
        EXPECT_EQ(fileNames(), std::vector<std::string>{"two"});
    });
    command(CMD_TRANSFER_LIST);
    // Still the two boxes from the first dialog, none added by the second.
    EXPECT_EQ(backend.messageBoxes.size(), 2u) << "no question without SecurityOn";
}

TEST_F(TransferList, StartMarksExactlyTheSelectedRowsAndRunsThem) {
    for (const char* file : {"one", "two", "three", "four", "five"}) {
        addItem(TRANSFER_DOWNLOAD, file, 0);
    }
    // A mark from an earlier start that this one does not repeat.
    platform::ListUpdate(data->TransferList, ListSelector::byKey(2u),
                         [](void* item) { static_cast<TransferItem*>(item)->Selected = 1; });
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        EXPECT_EQ(dialog.controlText(ID_TRANSFER_PROBLEM), "");
        dialog.click(ID_TRANSFER_START);
        EXPECT_FALSE(dialog.isDismissed()) << "nothing selected: the dialog stays";
        EXPECT_EQ(dialog.controlText(ID_TRANSFER_PROBLEM), loadString(STR_NOTHING_TO_START));
        platform::Container* rowsShown = dialog.containerControl(ID_TRANSFER_ROWS);
        dialog.click(ID_TRANSFER_SELECT_ALL);
        EXPECT_EQ(rowsShown->selectedRecords().size(), 5u);
        dialog.click(ID_TRANSFER_DESELECT_ALL);
        EXPECT_TRUE(rowsShown->selectedRecords().empty());
        // The container's select-all key selects the same rows as the button.
        rowsShown->notifyKey(platform::ContainerKey::SelectAll, nullptr); // Ctrl+A
        EXPECT_EQ(rowsShown->selectedRecords().size(), 5u);
        dialog.click(ID_TRANSFER_DESELECT_ALL);
        // The order of selection does not matter: the marks follow list order.
        selectRows(dialog, {4, 2, 0});
        dialog.click(ID_TRANSFER_START);
        EXPECT_TRUE(dialog.isDismissed());
        // Start dismisses the dialog with result 1.
        EXPECT_EQ(dialog.result(), 1u);
    });
    command(CMD_TRANSFER_LIST);
    // settle waits until the workers that Start launched have finished.
    ASSERT_TRUE(settle());
    std::vector<std::uint32_t> marks;
    std::vector<std::uint32_t> results;
    for (const TransferItem& item : items()) {
        marks.push_back(item.Selected);
        results.push_back(item.Result);
    }
    // Rows 0, 2 and 4 carry the mark and two's old mark is gone; the results below show that only
    // these rows ran.
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{1, 0, 1, 0, 1}));
    // Only the marked items ran: their host refuses the connection.
    EXPECT_EQ(results, (std::vector<std::uint32_t>{4, 0, 4, 0, 4}));
}

TEST_F(TransferList, CancelRunsNothingAndContainerHelpShowsItsPanel) {
    addItem(TRANSFER_DOWNLOAD, "one", 0);
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        selectRows(dialog, {0});
        // The help notification from the container shows the panel named by the container's own
        // id.
        dialog.containerControl(ID_TRANSFER_ROWS)->notify(platform::CN_HELP, nullptr);
        dialog.click(platform::DID_CANCEL);
    });
    command(CMD_TRANSFER_LIST);
    ASSERT_TRUE(settle());
    // Cancel leaves the mark and the result as they were, so nothing ran.
    EXPECT_EQ(items()[0].Selected, 0u);
    EXPECT_EQ(items()[0].Result, 0u);
    EXPECT_EQ(backend.helpPanelsShown, std::vector<std::uint32_t>{ID_TRANSFER_ROWS});
}

} // namespace
