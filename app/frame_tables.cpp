#include "app/frame_tables.h"

#include "platform/toolkit.h"
#include "shell/command_ids.h"

std::array<platform::ToolBarEntry, TOOLBAR_ROWS> toolBarTable() {
    // position, flag (1: on the bar), enabled, icon, command; icon and command 0: a separator.
    return {{
        {1, 0, 1, 0x36, CMD_TRANSFER_LIST},
        {2, 1, 1, 0x14, CMD_LOG_OFF},
        {3, 1, 1, 0, 0},
        {4, 0, 1, 0x36, CMD_COLLAPSE_LOCAL_TREE},
        {5, 0, 1, 0x36, CMD_COLLAPSE_HOST_TREE},
        {6, 0, 1, 0x36, CMD_EXPAND_LOCAL_TREE},
        {7, 0, 1, 0x36, CMD_EXPAND_HOST_TREE},
        {8, 0, 1, 0x36, CMD_SEND_COMMAND},
        {9, 0, 1, 0x36, CMD_SEND_SITE_COMMAND},
        {10, 0, 1, 0, 0},
        {11, 0, 1, 0x36, CMD_KEEP_GROUPS_ON},
        {12, 0, 1, 0x36, CMD_KEEP_GROUPS_OFF},
        {13, 0, 1, 0x36, CMD_AUTOMATIC_LOGOFF_ON},
        {14, 0, 1, 0x36, CMD_AUTOMATIC_LOGOFF_OFF},
        {15, 1, 1, 0x0A, CMD_DEFAULTS_DIALOG},
        {16, 0, 1, 0x36, CMD_GET_UNIQUE_OFF},
        {17, 0, 1, 0x36, CMD_GET_UNIQUE_ON},
        {18, 0, 1, 0x36, CMD_PUT_UNIQUE_OFF},
        {19, 0, 1, 0x36, CMD_PUT_UNIQUE_ON},
        {20, 0, 1, 0x36, CMD_SECURITY_OFF},
        {21, 0, 1, 0x36, CMD_SECURITY_ON},
        {22, 1, 1, 0x10, CMD_FRAME_SERVICE},
        {23, 1, 1, 0, 0},
        {24, 1, 1, 0x21, CMD_DOWNLOAD},
        {25, 1, 1, 0x4E, CMD_UPLOAD},
        {26, 1, 1, 0, 0},
        {27, 1, 1, 0x22, platform::TOOLBAR_CUSTOMIZE_COMMAND},
        {28, 1, 1, 0x27, CMD_HELP},
        {29, 1, 1, 0x2B, CMD_ABOUT},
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
