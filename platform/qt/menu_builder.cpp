/*
 * Mirrors a Menu model into a QMenuBar or a QMenu and passes the id of each chosen item to a
 * handler. On each change, a fingerprint of the model (m_shape) decides whether the Qt menus are
 * rebuilt from scratch or only have their check marks and enabled states refreshed. A refresh
 * keeps the existing QAction pointers valid. Actions are indexed by command id in m_actions, which
 * rebuild() empties and fill() refills.
 */
#include "platform/qt/menu_builder.h"

#include "platform/qt/text.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace platform::qt {

namespace {

// The items in menu order with what decides the menus' structure: a change here
// needs new Qt menus, any other change an update.
void collectShape(const Menu& menu, std::vector<std::uint64_t>& shape) {
    for (const MenuItem& item : menu.items()) {
        // Each item adds two values: its kind in the high 32 bits with its id below, then a hash
        // of its text, so a changed label also forces a rebuild. A submenu's items follow the
        // submenu and a 0 closes them, which keeps "Y inside the submenu" apart from "Y after the
        // submenu".
        const std::uint64_t kind = item.separator ? 1 : item.submenu ? 2 : 3;
        shape.push_back((kind << 32) | item.id);
        shape.push_back(std::hash<std::string>{}(item.text));
        if (item.submenu) {
            collectShape(*item.submenu, shape);
            shape.push_back(0);
        }
    }
}

} // namespace

MenuView::MenuView(QMenuBar* bar, ChosenHandler chosen)
    : QObject(bar), m_bar(bar), m_chosen(std::move(chosen)) {}

MenuView::MenuView(QMenu* menu, ChosenHandler chosen)
    : QObject(menu), m_menu(menu), m_chosen(std::move(chosen)) {}

MenuView::~MenuView() {
    if (m_source) {
        m_source->setObserver(nullptr);
    }
}

void MenuView::setMenu(Menu* menu) {
    // A replaced menu is already gone when its successor arrives: it is only forgotten.
    m_source = menu;
    if (m_source) {
        m_source->setObserver(this);
    }
    rebuild();
}

QAction* MenuView::action(std::uint32_t id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void MenuView::sync() {
    std::vector<std::uint64_t> shape;
    if (m_source) {
        collectShape(*m_source, shape);
    }
    // Enabled and checked states are not part of the shape, so a change to only these takes the
    // cheaper update() path.
    if (shape != m_shape) {
        rebuild();
    } else if (m_source) {
        update(*m_source);
    }
}

void MenuView::rebuild() {
    // The Qt menus and the id index are emptied first, so with no source the bar or menu is left
    // blank.
    m_actions.clear();
    m_shape.clear();
    if (m_bar) {
        m_bar->clear();
    } else {
        m_menu->clear();
    }
    if (!m_source) {
        return;
    }
    collectShape(*m_source, m_shape);
    fill(m_bar ? static_cast<QWidget*>(m_bar) : m_menu, *m_source);
}

void MenuView::fill(QWidget* target, const Menu& menu) {
    auto* bar = qobject_cast<QMenuBar*>(target);
    auto* parentMenu = qobject_cast<QMenu*>(target);
    for (const MenuItem& item : menu.items()) {
        if (item.separator) {
            // Each separator goes to whichever kind of target is being filled.
            bar ? bar->addSeparator() : parentMenu->addSeparator();
            continue;
        }
        const QString text = mnemonicText(item.text);
        if (item.submenu) {
            QMenu* submenu = bar ? bar->addMenu(text) : parentMenu->addMenu(text);
            // Submenus carry no id and get no entry in m_actions; only their enabled state is set.
            submenu->setEnabled(item.enabled);
            fill(submenu, *item.submenu);
            continue;
        }
        QAction* action = bar ? bar->addAction(text) : parentMenu->addAction(text);
        action->setData(item.id);
        if (!item.icon.empty() && m_icons) {
            action->setIcon(m_icons(item.icon));
        }
        if (!item.shortcut.empty()) {
            action->setShortcut(QKeySequence(toQString(item.shortcut)));
            // With WindowShortcut, the key works anywhere in the window that holds the menu, not
            // only while the menu is open.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // An item is checkable only while it is checked, so an unchecked item shows no check
        // indicator.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [this, action] { choose(action); });
        // emplace keeps the first action for a duplicated id, so action() and update() reach only
        // that one.
        m_actions.emplace(item.id, action);
    }
}

void MenuView::update(const Menu& menu) {
    for (const MenuItem& item : menu.items()) {
        if (item.submenu) {
            update(*item.submenu);
        } else if (QAction* shown = action(item.id); shown && !item.separator) {
            shown->setCheckable(item.checked);
            shown->setChecked(item.checked);
            shown->setEnabled(item.enabled);
        }
    }
}

void MenuView::choose(QAction* action) {
    // fill() stored the item's id in the action's data.
    const auto id = action->data().toUInt();
    // Qt toggles a checkable item by itself; the mark belongs to the logic.
    if (m_source) {
        if (const MenuItem* item = m_source->findItem(id, true)) {
            action->setChecked(item->checked);
        }
    }
    // The handler runs after the mark has been restored, so it sees the model's state and may
    // change it.
    if (m_chosen) {
        m_chosen(id);
    }
}

} // namespace platform::qt
