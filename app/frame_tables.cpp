#include "app/frame_tables.h"

std::array<platform::ToolBarEntry, TOOLBAR_ROWS> toolBarTable() {
    // position, flag (1: on the bar), enabled, icon, command; icon and command 0: a separator.
    return {{
        {1, 0, 1, 0x36, 0x491},  {2, 1, 1, 0x14, 0x483},  {3, 1, 1, 0, 0},         {4, 0, 1, 0x36, 0x3F1},
        {5, 0, 1, 0x36, 0x3F2},  {6, 0, 1, 0x36, 0x3F4},  {7, 0, 1, 0x36, 0x3F5},  {8, 0, 1, 0x36, 0x479},
        {9, 0, 1, 0x36, 0x47A},  {10, 0, 1, 0, 0},        {11, 0, 1, 0x36, 0x3FC}, {12, 0, 1, 0x36, 0x3FD},
        {13, 0, 1, 0x36, 0x4AC}, {14, 0, 1, 0x36, 0x4AD}, {15, 1, 1, 0x0A, 0x478}, {16, 0, 1, 0x36, 0x488},
        {17, 0, 1, 0x36, 0x489}, {18, 0, 1, 0x36, 0x485}, {19, 0, 1, 0x36, 0x486}, {20, 0, 1, 0x36, 0x400},
        {21, 0, 1, 0x36, 0x3FF}, {22, 1, 1, 0x10, 0x4AA}, {23, 1, 1, 0, 0},        {24, 1, 1, 0x21, 0x3EE},
        {25, 1, 1, 0x4E, 0x3EB}, {26, 1, 1, 0, 0},        {27, 1, 1, 0x22, 2},     {28, 1, 1, 0x27, 0x3F8},
        {29, 1, 1, 0x2B, 0x3F7},
    }};
}

std::array<platform::StatusFieldDef, STATUS_FIELDS> statusLineTable(const platform::ResourceModule* module) {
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
