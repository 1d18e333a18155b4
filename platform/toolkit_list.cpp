/*
 * Keeps a list of fixed-size byte records that several threads may share. Each record can be found
 * by its position, by a text key or by a 32-bit value key, and the key sits at a fixed offset in
 * the record. ListCreate fixes the record size, key offset and key kind for the list's life.
 * ListCount, ListAdd and the selector functions take the list's mutex, find a record through find,
 * then copy bytes in or out or hand the record to a callback. A null list makes each call return 0
 * or do nothing.
 */
#include "platform/toolkit.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

// Items are copied in and out whole; one lock per list serialises every operation,
// so workers and the window thread may use a list at the same time.
class ToolkitList {
  public:
    ToolkitList(std::size_t itemSize, std::size_t keyOffset, std::uint32_t keyKind)
        : itemSize(itemSize), keyOffset(keyOffset), keyKind(keyKind) {}

    // Index of the selected item, or -1.
    long find(const ListSelector& which) const {
        if (which.kind == ListSelector::Kind::Index) {
            return which.index < items.size() ? static_cast<long>(which.index) : -1;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            const char* key = items[i].data() + keyOffset;
            // A selector whose kind differs from the list's key kind never matches, so the lookup
            // yields -1. Among duplicate keys the earliest record wins.
            if (which.kind == ListSelector::Kind::TextKey && keyKind == LIST_KEY_TEXT &&
                which.text) {
                // Only a key that ends inside the record is compared. With itemSize 32 and
                // keyOffset 8, room is 24, and a key with no terminator in those 24 bytes is
                // passed over, so strcmp stays within the record.
                const std::size_t room = itemSize - keyOffset;
                if (strnlen(key, room) < room && std::strcmp(key, which.text) == 0) {
                    return static_cast<long>(i);
                }
            } else if (which.kind == ListSelector::Kind::ValueKey && keyKind == LIST_KEY_VALUE) {
                std::uint32_t value = 0;
                std::memcpy(&value, key, sizeof value);
                if (value == which.value) {
                    return static_cast<long>(i);
                }
            }
        }
        return -1;
    }

    std::size_t itemSize;
    std::size_t keyOffset;
    std::uint32_t keyKind;
    mutable std::mutex mutex;
    std::vector<std::vector<char>> items;
};

ToolkitList* ListCreate(std::size_t itemSize, std::size_t keyOffset, std::uint32_t keyKind) {
    return new ToolkitList(itemSize, keyOffset, keyKind);
}

void ListDestroy(ToolkitList* list) {
    std::unique_ptr<ToolkitList> owned(list);
}

std::uint32_t ListCount(ToolkitList* list) {
    if (!list) {
        return 0;
    }
    std::lock_guard lock(list->mutex);
    return static_cast<std::uint32_t>(list->items.size());
}

void ListAdd(ToolkitList* list, const void* item) {
    if (!list || !item) {
        return;
    }
    std::lock_guard lock(list->mutex);
    const char* bytes = static_cast<const char*>(item);
    // Exactly itemSize bytes are read from item, so the caller must pass a whole record.
    list->items.emplace_back(bytes, bytes + list->itemSize);
}

std::uint32_t ListGet(ToolkitList* list, ListSelector which, void* buffer) {
    if (!list || !buffer) {
        return 0;
    }
    std::lock_guard lock(list->mutex);
    const long index = list->find(which);
    if (index < 0) {
        return 0;
    }
    std::memcpy(buffer, list->items[static_cast<std::size_t>(index)].data(), list->itemSize);
    return 1;
}

std::uint32_t ListReplace(ToolkitList* list, ListSelector which, const void* item) {
    if (!list || !item) {
        return 0;
    }
    std::lock_guard lock(list->mutex);
    const long index = list->find(which);
    if (index < 0) {
        return 0;
    }
    std::memcpy(list->items[static_cast<std::size_t>(index)].data(), item, list->itemSize);
    return 1;
}

std::uint32_t ListUpdate(ToolkitList* list, ListSelector which,
                         const std::function<void(void* item)>& change) {
    if (!list || !change) {
        return 0;
    }
    std::lock_guard lock(list->mutex);
    const long index = list->find(which);
    if (index < 0) {
        return 0;
    }
    // The callback runs under the list's mutex, so calling another List function on the same list
    // from inside it would block forever.
    change(list->items[static_cast<std::size_t>(index)].data());
    return 1;
}

std::uint32_t ListDelete(ToolkitList* list, ListSelector which) {
    if (!list) {
        return 0;
    }
    std::lock_guard lock(list->mutex);
    const long index = list->find(which);
    if (index < 0) {
        return 0;
    }
    // Later records move down one place, so an index selector taken before the delete may now name
    // another record.
    list->items.erase(list->items.begin() + index);
    return 1;
}

} // namespace platform
