// One row per command: the id and the function that carries it out. Each area
// declares its handlers in its own header.

#include "ui/commands.h"

#include "ftp/workers/download.h"
#include "ftp/workers/editor.h"
#include "ftp/workers/upload.h"
#include "hostdir/host_commands.h"
#include "local/local_commands.h"
#include "local/view_commands.h"
#include "settings/settings_commands.h"
#include "ui/help_about.h"

#include <array>
#include <utility>

namespace {

struct CommandRow {
    std::uint32_t id;
    CommandHandler handler;
};

constexpr CommandRow CommandTable[] = {
    // View and selection
    {0x3F1, collapseLocalTree},
    {0x3F2, collapseHostTree},
    {0x3F4, expandLocalTree},
    {0x3F5, expandHostTree},
    {0x466, selectAllLocalFiles},
    {0x467, deselectAllLocalFiles},
    {0x469, selectAllRemoteFiles},
    {0x46A, deselectAllRemoteFiles},
    {0x4AA, frameServiceCommand},
    // Settings
    {0x3FC, keepGroupsOn},
    {0x3FD, keepGroupsOff},
    {0x3FF, securityOn},
    {0x400, securityOff},
    {0x485, putUniqueOff},
    {0x486, putUniqueOn},
    {0x488, getUniqueOff},
    {0x489, getUniqueOn},
    {0x4AC, automaticLogoffOn},
    {0x4AD, automaticLogoffOff},
    {0x478, openDefaultsDialog},
    {0x483, logOff},
    // Help and About
    {0x3F7, showAbout},
    {0x3F8, showHelp},
    // Local files
    {0x46C, newDirectoryCommand},
    {0x4AF, deleteDirectoryCommand},
    {0x3EA, deleteLocalFilesCommand},
    {0x402, refreshLocalFilesCommand},
    // Host directory
    {CMD_NEW_GROUP, newHostGroup},
    {CMD_EDIT_HOST_ENTRY, editHostEntry},
    {CMD_DELETE_HOST_ENTRY, deleteHostEntry},
    {CMD_OPEN_HOST, openHost},
    {CMD_NEW_HOST, newHost},
    {CMD_SET_HOST_LOCAL_DIR, setHostLocalDirectory},
    // Remote files and transfers
    {CMD_DOWNLOAD, downloadCommand},
    {CMD_DOWNLOAD_AND_EDIT, downloadAndEditCommand},
    {CMD_EDIT_LOCAL_FILES, editLocalFiles},
    {CMD_UPLOAD, uploadCommand},
};

} // namespace

CommandHandler commandHandler(std::uint32_t commandId) {
    for (const CommandRow& row : CommandTable) {
        if (row.id == commandId) {
            return row.handler;
        }
    }
    return nullptr;
}
