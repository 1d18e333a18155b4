#pragma once
// One queued transfer: everything needed to log on and move one file, copied
// when it was queued. Items are copied whole in and out of the toolkit list.

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct TransferItem {
    std::uint32_t Selected = 0; // marked for the next run; never stored
    std::uint32_t Binary = 0;   // nonzero: binary (type 3), else ASCII (type 1)
    char Account[260] = {};
    char FileName[260] = {};
    char LocalDirectory[260] = {};
    char RemoteDirectory[260] = {};
    char Host[260] = {};
    char Password[260] = {};
    char UserId[260] = {};
    std::uint32_t Result = 0;   // 0, or the result of the last failed attempt
    std::uint8_t Direction = 0; // 0 upload, 1 download
    std::uint32_t Sequence = 0; // the list's key; new in every run, never stored
    // What the dialog tells of the last run of the item in this session; never stored.
    std::uint32_t Done = 0; // nonzero: it succeeded
    char Reply[260] = {};   // the server's reply line to its failure, when it gave one
};

static_assert(std::is_trivially_copyable_v<TransferItem>);

inline constexpr std::uint8_t TRANSFER_UPLOAD = 0;
inline constexpr std::uint8_t TRANSFER_DOWNLOAD = 1;
inline constexpr std::size_t TRANSFER_KEY_OFFSET = offsetof(TransferItem, Sequence);
