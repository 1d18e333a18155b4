// One row per command: the id and the function that carries it out. Each area
// declares its handlers in its own header.

#include "shell/command_ids.h"
#include "ui/commands.h"

#include "hostdir/host_commands.h"
#include "hostdir/quick_connect.h"
#include "hostdir/site_list_commands.h"
#include "local/local_commands.h"
#include "local/local_navigation.h"
#include "local/view_commands.h"
#include "remote/command_dialog.h"
#include "remote/download.h"
#include "remote/edit_back.h"
#include "remote/editor.h"
#include "remote/folder_transfer.h"
#include "remote/remote_commands.h"
#include "remote/remote_names.h"
#include "remote/remote_navigation.h"
#include "remote/remote_permissions.h"
#include "remote/remote_tree_delete.h"
#include "remote/upload.h"
#include "settings/connection_settings.h"
#include "settings/settings_commands.h"
#include "transfer/folder_queue.h"
#include "transfer/transfer_list_dialog.h"
#include "transfer/transfer_queue.h"
#include "ui/activity_view.h"
#include "ui/help_about.h"
#include "ui/shell_lifecycle.h"

#include <array>
#include <utility>

namespace {

// One row pairs a command id with its handler; onCommand calls the handler with the main window's
// data.
struct CommandRow {
    std::uint32_t id;
    CommandHandler handler;
};

// Rows are searched in order, so if an id appeared twice only its first row would ever run. A new
// command needs a row here with the id it is posted with, since ids are compared exactly.
constexpr CommandRow CommandTable[] = {
    // View and selection
    {CMD_COLLAPSE_LOCAL_TREE, collapseLocalTree},
    {CMD_COLLAPSE_HOST_TREE, collapseHostTree},
    {CMD_EXPAND_LOCAL_TREE, expandLocalTree},
    {CMD_EXPAND_HOST_TREE, expandHostTree},
    {CMD_SELECT_ALL_LOCAL_FILES, selectAllLocalFiles},
    {CMD_DESELECT_ALL_LOCAL_FILES, deselectAllLocalFiles},
    {CMD_SELECT_ALL_REMOTE_FILES, selectAllRemoteFiles},
    {CMD_DESELECT_ALL_REMOTE_FILES, deselectAllRemoteFiles},
    {CMD_FRAME_SERVICE, frameServiceCommand},
    // Settings
    {CMD_KEEP_GROUPS_ON, keepGroupsOn},
    {CMD_KEEP_GROUPS_OFF, keepGroupsOff},
    {CMD_SECURITY_ON, securityOn},
    {CMD_SECURITY_OFF, securityOff},
    {CMD_PUT_UNIQUE_OFF, putUniqueOff},
    {CMD_PUT_UNIQUE_ON, putUniqueOn},
    {CMD_GET_UNIQUE_OFF, getUniqueOff},
    {CMD_GET_UNIQUE_ON, getUniqueOn},
    {CMD_AUTOMATIC_LOGOFF_ON, automaticLogoffOn},
    {CMD_AUTOMATIC_LOGOFF_OFF, automaticLogoffOff},
    {CMD_EXISTING_FILES_ASK, existingFilesAsk},
    {CMD_EXISTING_FILES_OVERWRITE, existingFilesOverwrite},
    {CMD_EXISTING_FILES_IF_NEWER, existingFilesIfNewer},
    {CMD_EXISTING_FILES_RESUME, existingFilesResume},
    {CMD_EXISTING_FILES_RENAME, existingFilesRename},
    {CMD_EXISTING_FILES_SKIP, existingFilesSkip},
    {CMD_DEFAULTS_DIALOG, openDefaultsDialog},
    {CMD_CONNECTION_DIALOG, openConnectionDialog},
    {CMD_LOG_OFF, logOff},
    {CMD_EXIT, exitCommand},
    // Help and About
    {CMD_ABOUT, showAbout},
    {CMD_HELP, showHelp},
    // Local files
    {CMD_NEW_DIRECTORY, newDirectoryCommand},
    {CMD_DELETE_DIRECTORY, deleteDirectoryCommand},
    {CMD_DELETE_LOCAL_FILES, deleteLocalFilesCommand},
    {CMD_REFRESH_LOCAL_FILES, refreshLocalFilesCommand},
    {CMD_OPEN_LOCAL_DIRECTORY_ROW, openLocalDirectoryRow},
    {CMD_LOCAL_PARENT_DIRECTORY, goToLocalParent},
    // Host directory
    {CMD_NEW_GROUP, newHostGroup},
    {CMD_EDIT_HOST_ENTRY, editHostEntry},
    {CMD_DELETE_HOST_ENTRY, deleteHostEntry},
    {CMD_OPEN_HOST, openHost},
    {CMD_NEW_HOST, newHost},
    {CMD_SET_HOST_LOCAL_DIR, setHostLocalDirectory},
    {CMD_IMPORT_SITE_LIST, importSiteList},
    {CMD_EXPORT_SITE_LIST, exportSiteList},
    {CMD_QUICK_CONNECT, quickConnect},
    {CMD_SAVE_QUICK_SESSION, saveQuickSession},
    {CMD_KEEP_QUICK_PASSWORDS_ON, keepQuickConnectPasswordsOn},
    {CMD_KEEP_QUICK_PASSWORDS_OFF, keepQuickConnectPasswordsOff},
    // Remote files and transfers
    {CMD_DOWNLOAD, downloadSelectionCommand},
    {CMD_DOWNLOAD_AND_EDIT, downloadAndEditSelectionCommand},
    {CMD_EDIT_LOCAL_FILES, editLocalFiles},
    {CMD_UPLOAD, uploadSelectionCommand},
    {CMD_DELETE_REMOTE_FILES, deleteRemoteSelectionCommand},
    {CMD_REMOVE_REMOTE_DIRECTORY, removeRemoteDirectoryCommand},
    {CMD_OPEN_REMOTE_DIRECTORY_ROW, openRemoteDirectoryRow},
    {CMD_REMOTE_PARENT_DIRECTORY, goToRemoteParent},
    {CMD_OPEN_REMOTE_LINK, openRemoteLinkRow},
    {CMD_REFRESH_BOTH_SIDES, refreshBothSides},
    {CMD_SEND_COMMAND, sendCommandDialog},
    {CMD_SEND_SITE_COMMAND, sendSiteCommandDialog},
    {CMD_DOWNLOAD_FOLDER, downloadFolderCommand},
    {CMD_UPLOAD_FOLDER, uploadFolderCommand},
    {CMD_QUEUE_DOWNLOAD_FOLDER, queueDownloadFolderCommand},
    {CMD_QUEUE_UPLOAD_FOLDER, queueUploadFolderCommand},
    {CMD_NEW_REMOTE_DIRECTORY, newRemoteDirectoryCommand},
    {CMD_RENAME_REMOTE, renameRemoteCommand},
    {CMD_REMOTE_PERMISSIONS, remotePermissionsCommand},
    {CMD_PERMISSIONS_COLUMN, togglePermissionsColumn},
    // Transfer list
    {CMD_TRANSFER_LIST, transferListCommand},
    {CMD_QUEUE_UPLOAD, queueUpload},
    {CMD_QUEUE_DOWNLOAD, queueDownload},
    // Running transfers and the message log
    {CMD_CANCEL_TRANSFERS, cancelTransfersCommand},
    {CMD_VIEW_LOG, toggleLogCommand},
    {CMD_CLEAR_LOG, clearLogCommand},
    // Edit and upload back
    {CMD_EDIT_REMOTE_FILES, editRemoteFilesCommand},
    {CMD_STOP_WATCHING_EDITED_FILES, stopWatchingEditedFilesCommand},
};

} // namespace

// A linear scan over the table on each WM_COMMAND; the scan's cost grows with the number of rows.
CommandHandler commandHandler(std::uint32_t commandId) {
    for (const CommandRow& row : CommandTable) {
        if (row.id == commandId) {
            // The first row whose id matches wins.
            return row.handler;
        }
    }
    // Unlisted ids return null, and onCommand then hands the message to ToolkitDefWindowProc.
    return nullptr;
}
