/*
 * Shows TransferList as TransferRow records in a container and lets the user remove items, or mark
 * some and start them. transferListCommand opens the modal dialog. transferListDialogProc fills
 * the rows from the list at WM_INITDLG. On Start it rewrites every item's Selected mark, and the
 * default procedure then ends the dialog; a result of 1 starts runTransferList on a worker. A row
 * holds copies of its item's texts plus the item's Sequence, which is the only link back: removal
 * and marking reach the list by that key.
 */
#include "transfer/transfer_list_dialog.h"

#include "local/columns.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "shell/confirm.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/transfer_item.h"
#include "transfer/transfer_row.h"
#include "transfer/transfer_run.h"
#include "transfer/transfer_strings.h"

#include <vector>

namespace {

// Per-dialog state, reached through the dialog's user pointer; rows stays null until WM_INITDLG
// finds the container.
struct TransferDialogData : MainWindowDialogData {
    platform::Container* rows = nullptr;
};

// Rows are built from the list each time the dialog opens and are written to
// the list only by Remove and Start.
void fillRows(platform::Container* rows, MainWindowData* data) {
    // Columns and the detail view are set before any record goes in, and the container is redrawn
    // only once, after all rows are inserted.
    ToolkitSetColumns(rows, processValues().ResourceModule, transferColumns, TRANSFER_COLUMN_COUNT);
    rows->setView(platform::ContainerView::Detail, false, false, true);
    const std::uint32_t count = platform::ListCount(data->TransferList);
    TransferItem item;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (platform::ListGet(data->TransferList, platform::ListSelector::byIndex(i), &item)) {
            rows->insertRecord(makeTransferRow(item), nullptr, false);
        }
    }
    rows->invalidate();
}

// Keeps only records that are TransferRow, so any other record in the selection is ignored.
std::vector<TransferRow*> selectedRows(platform::Container* rows) {
    std::vector<TransferRow*> selected;
    for (platform::ContainerRecord* record : rows->selectedRecords()) {
        if (auto* row = dynamic_cast<TransferRow*>(record)) {
            selected.push_back(row);
        }
    }
    return selected;
}

void removeRows(platform::Dialog* dialog, const TransferDialogData& own) {
    // Returns before asking, so no question appears when nothing is selected.
    if (selectedRows(own.rows).empty()) {
        return;
    }
    if (!confirmed(own.data, dialog, STR_REMOVE_TRANSFERS)) {
        return;
    }
    // The selection is read again after the question. Each row leaves the list by its Sequence,
    // then leaves the container.
    for (TransferRow* row : selectedRows(own.rows)) {
        platform::ListDelete(own.data->TransferList, platform::ListSelector::byKey(row->Sequence));
        own.rows->removeRecord(row);
    }
}

// Start decides the mark of every item anew: set for the selected rows, clear
// for all others. A run already under way changes only results, never marks.
bool markSelectedRows(const TransferDialogData& own) {
    const std::vector<TransferRow*> selected = selectedRows(own.rows);
    if (selected.empty()) {
        return false;
    }
    platform::ToolkitList* list = own.data->TransferList;
    const std::uint32_t count = platform::ListCount(list);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Clearing every item first means an item marked at an earlier Start runs again only if it
        // is selected now.
        platform::ListUpdate(list, platform::ListSelector::byIndex(i),
                             [](void* item) { static_cast<TransferItem*>(item)->Selected = 0; });
    }
    for (const TransferRow* row : selected) {
        platform::ListUpdate(list, platform::ListSelector::byKey(row->Sequence),
                             [](void* item) { static_cast<TransferItem*>(item)->Selected = 1; });
    }
    return true;
}

void selectAllRows(platform::Container* rows, bool selected) {
    for (platform::ContainerRecord* row : rows->topLevelRecords()) {
        rows->setSelected(row, selected);
    }
}

void showRowsHelp() {
    if (platform::HelpInstance* help = processValues().HelpInstance) {
        help->displayHelp(ID_TRANSFER_ROWS);
    }
}

} // namespace

void transferListCommand(MainWindowData* data) {
    const ProcessValues& values = processValues();
    // Only a dialog that ends with result 1 starts the run; any other ending runs nothing.
    if (platform::dialogBox(values.FrameWindow, transferListDialogProc, values.ResourceModule,
                            DLG_TRANSFER_LIST, data) == 1) {
        startWorker(runTransferList, data);
    }
}

platform::MsgParam transferListDialogProc(platform::WindowHandle window, platform::MsgId id,
                                          platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = dynamic_cast<platform::Dialog*>(window);
    if (!dialog) {
        return 0;
    }
    switch (id) {
    case platform::WM_INITDLG: {
        // The default procedure's result is kept and returned after the rows are filled.
        auto* own = startMainWindowDialog<TransferDialogData>(dialog, ID_TRANSFER_START, mp2);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        own->rows = dialog->containerControl(ID_TRANSFER_ROWS);
        if (own->data && own->rows) {
            fillRows(own->rows, own->data);
        }
        return result;
    }
    case platform::WM_COMMAND: {
        // A handler that finishes its work returns 0, so the default procedure never sees that
        // command. Start with a selection, and any unknown command, break out to the default
        // procedure.
        const auto* own = static_cast<const TransferDialogData*>(dialog->userPointer());
        if (!own || !own->data || !own->rows) {
            break;
        }
        // The low 16 bits of mp1 carry the control ID, and the high 16 bits carry the notification
        // code.
        switch (mp1 & 0xFFFF) {
        case ID_TRANSFER_REMOVE:
            removeRows(dialog, *own);
            return 0;
        case ID_TRANSFER_START:
            if (!markSelectedRows(*own)) {
                // Nothing selected: the dialog stays open and says why.
                dialog->setControlText(ID_TRANSFER_PROBLEM, loadString(STR_NOTHING_TO_START));
                return 0;
            }
            break;
        case ID_TRANSFER_SELECT_ALL:
            selectAllRows(own->rows, true);
            return 0;
        case ID_TRANSFER_DESELECT_ALL:
            selectAllRows(own->rows, false);
            return 0;
        default:
            break;
        }
        break;
    }
    case platform::WM_CONTROL:
        if ((mp1 & 0xFFFF) != ID_TRANSFER_ROWS) {
            break;
        }
        if ((mp1 >> 16) == platform::CN_HELP) {
            showRowsHelp();
        } else if ((mp1 >> 16) == platform::CN_KEY) {
            const auto* note = platform::fromParam<platform::ContainerNotification>(mp2);
            // Select-all from the container's keyboard selects every top-level row of the
            // container that sent it.
            if (note && note->key == platform::ContainerKey::SelectAll) {
                selectAllRows(note->container, true);
            }
        }
        break;
    default:
        break;
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}
