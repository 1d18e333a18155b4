#include "app/frame_tables.h"

#include "platform/toolkit.h"
#include "shell/command_ids.h"

std::array<platform::ToolBarEntry, TOOLBAR_ROWS> toolBarTable() {
    // position, flag (1: on the bar), enabled, icon, command; icon and command 0: a
    // separator. The bar a user of other FTP clients knows comes first; the rest
    // waits in the bar's overflow menu until the user puts it on the bar.
    return {{
        {1, 1, 1, 0x36, CMD_OPEN_HOST},
        {2, 1, 1, 0x36, CMD_NEW_HOST},
        {3, 1, 1, 0x36, CMD_REFRESH_BOTH_SIDES},
        {4, 1, 1, 0, 0},
        {5, 1, 1, 0x21, CMD_DOWNLOAD},
        {6, 1, 1, 0x4E, CMD_UPLOAD},
        {7, 1, 1, 0, 0},
        {8, 1, 1, 0x36, CMD_TRANSFER_LIST},
        {9, 1, 1, 0x36, CMD_CANCEL_TRANSFERS},
        {10, 1, 1, 0, 0},
        {11, 1, 1, 0x14, CMD_LOG_OFF},
        {12, 1, 1, 0, 0},
        {13, 0, 1, 0x36, CMD_COLLAPSE_LOCAL_TREE},
        {14, 0, 1, 0x36, CMD_COLLAPSE_HOST_TREE},
        {15, 0, 1, 0x36, CMD_EXPAND_LOCAL_TREE},
        {16, 0, 1, 0x36, CMD_EXPAND_HOST_TREE},
        {17, 0, 1, 0x36, CMD_SEND_COMMAND},
        {18, 0, 1, 0x36, CMD_SEND_SITE_COMMAND},
        {19, 0, 1, 0, 0},
        {20, 0, 1, 0x36, CMD_KEEP_GROUPS_ON},
        {21, 0, 1, 0x36, CMD_KEEP_GROUPS_OFF},
        {22, 0, 1, 0x36, CMD_AUTOMATIC_LOGOFF_ON},
        {23, 0, 1, 0x36, CMD_AUTOMATIC_LOGOFF_OFF},
        {24, 0, 1, 0x0A, CMD_DEFAULTS_DIALOG},
        {25, 0, 1, 0x36, CMD_GET_UNIQUE_OFF},
        {26, 0, 1, 0x36, CMD_GET_UNIQUE_ON},
        {27, 0, 1, 0x36, CMD_PUT_UNIQUE_OFF},
        {28, 0, 1, 0x36, CMD_PUT_UNIQUE_ON},
        {29, 0, 1, 0x36, CMD_SECURITY_OFF},
        {30, 0, 1, 0x36, CMD_SECURITY_ON},
        {31, 0, 1, 0x10, CMD_FRAME_SERVICE},
        {32, 0, 1, 0, 0},
        {33, 0, 1, 0x27, CMD_HELP},
        {34, 0, 1, 0x2B, CMD_ABOUT},
        {35, 1, 1, 0x22, platform::TOOLBAR_CUSTOMIZE_COMMAND},
    }};
}

std::array<platform::StatusFieldDef, STATUS_FIELDS>
statusLineTable(const platform::ResourceModule* module) {
    std::array<platform::StatusFieldDef, STATUS_FIELDS> fields{};
    // width in characters (-1: the rest of the line), initial string, kind, style.
    const struct {
        std::int32_t width;
        std::uint32_t stringId;
        std::uint32_t kind;
    } rows[STATUS_FIELDS] = {{35, 0x45D, 1}, {35, 0x45F, 1}, {-1, 0x43E, 2}};
    for (std::size_t i = 0; i < STATUS_FIELDS; ++i) {
        fields[i].module = module;
        fields[i].width = rows[i].width;
        fields[i].stringId = rows[i].stringId;
        fields[i].kind = rows[i].kind;
        fields[i].style = 0x100;
    }
    return fields;
}
