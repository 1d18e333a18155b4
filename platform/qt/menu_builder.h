#pragma once
// Shows a window-system menu as Qt menus. Items keep their command ids; a check
// mark or an enabled state that the logic changes is updated in place, and the
// menus are rebuilt only when items come or go.

#include "platform/menu.h"

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform::qt {

class MenuView : public QObject, public MenuObserver {
    Q_OBJECT

  public:
    // `chosen` gets the command id of an item the user picks.
    using ChosenHandler = std::function<void(std::uint32_t)>;

    // Fills the menu bar or the menu with the items of `menu`.
    MenuView(QMenuBar* bar, ChosenHandler chosen);
    MenuView(QMenu* menu, ChosenHandler chosen);
    ~MenuView() override;

    // Shows this menu, observing it until another one is set (nullptr: none, for
    // example when the menu's owner is going away).
    void setMenu(Menu* menu);
    // Brings the Qt menus in line with the menu's items.
    void sync();
    // Where items that name an icon get it from.
    void setIconSource(std::function<QIcon(const std::string&)> icons) {
        m_icons = std::move(icons);
    }

    QAction* action(std::uint32_t id) const;

  private:
    void menuChanged() override { sync(); }
    void rebuild();
    void fill(QWidget* target, const Menu& menu);
    void update(const Menu& menu);
    void choose(QAction* action);

    QMenuBar* m_bar = nullptr;
    QMenu* m_menu = nullptr;
    ChosenHandler m_chosen;
    std::function<QIcon(const std::string&)> m_icons;
    Menu* m_source = nullptr;
    std::vector<std::uint64_t> m_shape; // what the Qt menus were built from
    std::map<std::uint32_t, QAction*> m_actions;
};

} // namespace platform::qt
