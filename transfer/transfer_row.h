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
    std::string SizeText;   // shown instead of the size when it is not known (a download's)
    std::uint32_t icon = 0; // 0x4E upload, 0x21 download
};

inline constexpr std::uint32_t ICON_UPLOAD = 0x4E;
inline constexpr std::uint32_t ICON_DOWNLOAD = 0x21;

// The row of an item.
std::unique_ptr<TransferRow> makeTransferRow(const TransferItem& item);

// The text of an item's result: "done" after a successful run in this
// session; after a failure the server's reply line, else the FTP error text of
// a known error code (empty for any other code); string 0x49C ("not run yet")
// for an item that never failed.
std::string transferResultText(const TransferItem& item);
