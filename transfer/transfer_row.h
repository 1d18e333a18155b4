#pragma once
// A row of the transfer list dialog: copies of one queued transfer's texts, the
// text of its last result, the direction picture and, for an upload, the local
// file's present size. The row knows its item only by the item's Sequence.

#include "platform/container.h"
#include "transfer/transfer_item.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TransferRow : public platform::ContainerRecord {
  public:
    std::string_view text() const override { return FileName; }
    platform::CellValue cellValue(std::uint32_t field) const override;

    std::string LocalDirectory;
    std::string RemoteDirectory;
    std::string FileName;
    std::string ResultText;
    std::string Host;
    std::uint32_t Sequence = 0;
    std::uint64_t size = 0;
    std::uint32_t icon = 0; // 0x4E upload, 0x21 download
};

inline constexpr std::uint32_t ICON_UPLOAD = 0x4E;
inline constexpr std::uint32_t ICON_DOWNLOAD = 0x21;

// The row of an item.
std::unique_ptr<TransferRow> makeTransferRow(const TransferItem& item);

// The text of a result: string 0x49C for 0, the FTP error text of a known error
// code, empty for any other code.
std::string transferResultText(std::uint32_t result);
