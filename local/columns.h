#pragma once
// The detail-column tables of the two file lists and of the transfer list dialog.

#include "platform/toolkit.h"

inline constexpr std::uint32_t FILE_COLUMN_COUNT = 4;
// The remote list adds the permissions, which the user may hide.
inline constexpr std::uint32_t REMOTE_FILE_COLUMN_COUNT = 5;
inline constexpr std::uint32_t TRANSFER_COLUMN_COUNT = 7;

// Separate tables: the column set-up writes the loaded titles into them.
extern platform::DetailColumn localFileColumns[FILE_COLUMN_COUNT];
extern platform::DetailColumn remoteFileColumns[REMOTE_FILE_COLUMN_COUNT];
extern platform::DetailColumn transferColumns[TRANSFER_COLUMN_COUNT];

// Fields of a transfer row (TransferRow::cellValue).
enum TransferRowField : std::uint32_t {
    TRANSFER_FIELD_ICON = 1,
    TRANSFER_FIELD_LOCAL_DIRECTORY = 2,
    TRANSFER_FIELD_HOST = 3,
    TRANSFER_FIELD_REMOTE_DIRECTORY = 4,
    TRANSFER_FIELD_FILE_NAME = 5,
    TRANSFER_FIELD_SIZE = 6,
    TRANSFER_FIELD_RESULT = 7,
};
