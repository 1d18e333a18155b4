/*
 * Finds, checks, enables and removes menu items by command id, searching nested submenus when
 * asked, and tells the menu's observer after each change. setItemChecked and setItemEnabled notify
 * only the menu they were called on, even when the item sits in a submenu. A delete inside a
 * submenu notifies that submenu and then each enclosing menu on the way back. Each of them returns
 * false and notifies nobody when no item matches.
 */
#include "platform/menu.h"

#include <algorithm>

namespace platform {

namespace {

// Depth first in menu order: an item's own id is tested before its submenu, so the first match
// wins; separators never match.
template <typename MenuT, typename ItemT>
ItemT* find(MenuT& menu, std::uint32_t itemId, bool searchSubmenus) {
    for (auto& item : menu.items()) {
        if (!item.separator && item.id == itemId) {
            return &item;
        }
        if (searchSubmenus && item.submenu) {
            if (ItemT* found = find<MenuT, ItemT>(*item.submenu, itemId, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

// An item with a submenu adds its submenu's ids but not its own id.
void collectIds(const Menu& menu, std::vector<std::uint32_t>& ids) {
    for (const auto& item : menu.items()) {
        if (item.submenu) {
            collectIds(*item.submenu, ids);
        } else if (!item.separator) {
            ids.push_back(item.id);
        }
    }
}

} // namespace

MenuItem* Menu::findItem(std::uint32_t itemId, bool searchSubmenus) {
    return find<Menu, MenuItem>(*this, itemId, searchSubmenus);
}

const MenuItem* Menu::findItem(std::uint32_t itemId, bool searchSubmenus) const {
    return find<const Menu, const MenuItem>(*this, itemId, searchSubmenus);
}

bool Menu::setItemChecked(std::uint32_t itemId, bool checked, bool searchSubmenus) {
    MenuItem* item = findItem(itemId, searchSubmenus);
    if (!item) {
        return false;
    }
    item->checked = checked;
    changed();
    return true;
}

bool Menu::isItemChecked(std::uint32_t itemId) const {
    // Always searches submenus; a missing item reads as unchecked.
    const MenuItem* item = findItem(itemId, true);
    return item && item->checked;
}

bool Menu::setItemEnabled(std::uint32_t itemId, bool enabled, bool searchSubmenus) {
    MenuItem* item = findItem(itemId, searchSubmenus);
    if (!item) {
        return false;
    }
    item->enabled = enabled;
    changed();
    return true;
}

bool Menu::deleteItem(std::uint32_t itemId, bool searchSubmenus) {
    // Own items are searched first; erasing an item drops its submenu with it.
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const MenuItem& item) {
        return !item.separator && item.id == itemId;
    });
    if (it != m_items.end()) {
        m_items.erase(it);
        changed();
        return true;
    }
    if (searchSubmenus) {
        for (auto& item : m_items) {
            if (item.submenu && item.submenu->deleteItem(itemId, true)) {
                changed();
                return true;
            }
        }
    }
    return false;
}

std::vector<std::uint32_t> Menu::commandIds() const {
    std::vector<std::uint32_t> ids;
    collectIds(*this, ids);
    return ids;
}

void Menu::changed() {
    if (m_observer) {
        m_observer->menuChanged();
    }
}

} // namespace platform
