/*
 * Static tables of the detail columns for the local file list, the remote file list and the
 * transfer list, each row giving a column's flags, a number and the row field it shows. The first
 * member of each row starts empty; the column set-up writes the loaded title into it. The remote
 * table repeats the local one and adds a permissions column.
 */
#include "local/columns.h"

#include "local/records.h"

using namespace platform;

namespace {

// Every column kind draws both separators, so each flag set below ORs them in.
constexpr std::uint32_t Separators = CFA_SEPARATOR | CFA_HORZSEPARATOR;
constexpr std::uint32_t TextColumn = CFA_STRING | CFA_LEFT | Separators;         // 0xE01
constexpr std::uint32_t DateColumn = CFA_DATE | CFA_CENTER | Separators;         // 0x2604
constexpr std::uint32_t TimeColumn = CFA_TIME | CFA_CENTER | Separators;         // 0x4604
constexpr std::uint32_t SizeColumn = CFA_ULONG | CFA_RIGHT | Separators;         // 0x20602
constexpr std::uint32_t IconColumn = CFA_BITMAPORICON | CFA_CENTER | Separators; // 0x704

// Pins each combined flag value, so a change to any toolkit flag constant fails the build instead
// of quietly changing the columns.
static_assert(TextColumn == 0xE01 && DateColumn == 0x2604 && TimeColumn == 0x4604 &&
              SizeColumn == 0x20602 && IconColumn == 0x704);

} // namespace

DetailColumn localFileColumns[FILE_COLUMN_COUNT] = {
    {{}, TextColumn, CFA_CENTER, 0x441, FIELD_NAME},
    {{}, DateColumn, CFA_CENTER, 0x43D, FIELD_DATE},
    {{}, TimeColumn, CFA_CENTER, 0x45E, FIELD_TIME},
    {{}, SizeColumn, CFA_CENTER, 0x45C, FIELD_SIZE},
};

// Each field keeps the same number in every table: the name column and the file name column both
// use 0x441, and size uses 0x45C.
DetailColumn remoteFileColumns[REMOTE_FILE_COLUMN_COUNT] = {
    {{}, TextColumn, CFA_CENTER, 0x441, FIELD_NAME},
    {{}, DateColumn, CFA_CENTER, 0x43D, FIELD_DATE},
    {{}, TimeColumn, CFA_CENTER, 0x45E, FIELD_TIME},
    {{}, SizeColumn, CFA_CENTER, 0x45C, FIELD_SIZE},
    {{}, TextColumn, CFA_CENTER, 0x8CE, FIELD_PERMISSIONS},
};

// The two directory columns elide in the middle and the result column takes the leftover width.
DetailColumn transferColumns[TRANSFER_COLUMN_COUNT] = {
    {{}, IconColumn, CFA_CENTER, 0x499, TRANSFER_FIELD_ICON},
    {{}, TextColumn | CFA_ELIDE_MIDDLE, CFA_CENTER, 0x494, TRANSFER_FIELD_LOCAL_DIRECTORY},
    {{}, TextColumn, CFA_CENTER, 0x496, TRANSFER_FIELD_HOST},
    {{}, TextColumn | CFA_ELIDE_MIDDLE, CFA_CENTER, 0x495, TRANSFER_FIELD_REMOTE_DIRECTORY},
    {{}, TextColumn, CFA_CENTER, 0x441, TRANSFER_FIELD_FILE_NAME},
    {{}, SizeColumn, CFA_CENTER, 0x45C, TRANSFER_FIELD_SIZE},
    {{}, TextColumn | CFA_FILL, CFA_CENTER, 0x49B, TRANSFER_FIELD_RESULT},
};
