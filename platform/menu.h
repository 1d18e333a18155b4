#pragma once
// Menus: the frame's menu bar and the context menus, loaded from the resource
// module. Items keep their command ids; check marks and enabling live here and a
// backend shows them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Menu;

struct MenuItem {
    std::uint32_t id = 0;
    std::string text; // "~" marks the mnemonic
    bool separator = false;
    bool checked = false;
    bool enabled = true;
    std::unique_ptr<Menu> submenu;
    std::string icon;     // the name of a desktop theme icon, or empty
    std::string shortcut; // a key that chooses the item anywhere in its window ("Ctrl+Q")
};

class MenuObserver {
  public:
    virtual ~MenuObserver() = default;
    virtual void menuChanged() = 0;
};

class Menu {
  public:
    explicit Menu(std::uint32_t id) : m_id(id) {}

    std::uint32_t id() const { return m_id; }
    std::vector<MenuItem>& items() { return m_items; }
    const std::vector<MenuItem>& items() const { return m_items; }

    // With searchSubmenus the item is looked for in every submenu as well.
    MenuItem* findItem(std::uint32_t itemId, bool searchSubmenus = true);
    const MenuItem* findItem(std::uint32_t itemId, bool searchSubmenus = true) const;
    bool setItemChecked(std::uint32_t itemId, bool checked, bool searchSubmenus = true);
    bool isItemChecked(std::uint32_t itemId) const;
    bool setItemEnabled(std::uint32_t itemId, bool enabled, bool searchSubmenus = true);
    // Removes the item with its submenu.
    bool deleteItem(std::uint32_t itemId, bool searchSubmenus = true);

    // Every command id in the menu and its submenus, in menu order.
    std::vector<std::uint32_t> commandIds() const;

    void setObserver(MenuObserver* observer) { m_observer = observer; }

  private:
    void changed();

    std::uint32_t m_id;
    std::vector<MenuItem> m_items;
    MenuObserver* m_observer = nullptr;
};

} // namespace platform
