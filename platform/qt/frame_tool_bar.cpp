/*
 * Splits the frame's tool-bar rows between the bar and an overflow menu opened by a button at the
 * bar's end. Each row gets its own action, and triggering it passes the row's command to the
 * chosen callback. Every callback may be empty. setRows rebuilds the bar and the menu from scratch
 * on each call.
 */
#include "platform/qt/frame_tool_bar.h"

#include <QMenu>
#include <QToolButton>

#include <vector>

namespace platform::qt {

FrameToolBar::FrameToolBar(Callbacks callbacks, QWidget* parent)
    : QToolBar(parent), m_callbacks(std::move(callbacks)), m_overflow(new QMenu(this)),
      m_overflowAction(new QAction(QStringLiteral("\u00BB"), this)) {
    setObjectName(QStringLiteral("toolBar"));
    // Which rows stand on the bar is the frame's preference, changed by its own
    // command; the bar is not dragged or torn off.
    setMovable(false);
    setFloatable(false);
    // The menu is attached to the action, so the bar's button for it opens the menu.
    m_overflowAction->setMenu(m_overflow);
}

QToolButton* FrameToolBar::overflowButton() const {
    return qobject_cast<QToolButton*>(widgetForAction(m_overflowAction));
}

QAction* FrameToolBar::rowAction(const ToolBarEntry& row) {
    const auto command = static_cast<std::uint32_t>(row.command);
    const QString name = m_callbacks.commandName ? m_callbacks.commandName(command) : QString();
    auto* action = new QAction(name, this);
    if (m_callbacks.icon) {
        action->setIcon(m_callbacks.icon(row));
    }
    // The command's name serves as both the text and the tooltip; it is empty when there is no
    // commandName callback.
    action->setToolTip(name);
    action->setEnabled(row.enabled != 0);
    connect(action, &QAction::triggered, this, [this, command] {
        if (m_callbacks.chosen) {
            m_callbacks.chosen(command);
        }
    });
    return action;
}

void FrameToolBar::setRows(const std::vector<ToolBarEntry>& rows) {
    // Actions of earlier rows belong to the bar, which clear() does not free;
    // the menu frees its own separators.
    std::vector<QAction*> old;
    // The overflow action is kept, because it is reused on every rebuild.
    for (QAction* action : actions() + m_overflow->actions()) {
        if (action->parent() == this && action != m_overflowAction) {
            old.push_back(action);
        }
    }
    clear();
    m_overflow->clear();
    for (QAction* action : old) {
        // deleteLater rather than delete, so an action whose triggered signal is still being
        // handled is not freed under it.
        action->deleteLater();
    }
    for (const ToolBarEntry& row : rows) {
        // A row with neither a command nor an icon is a separator.
        const bool separator = row.command == 0 && row.icon == 0;
        if (row.flag != 0) {
            separator ? static_cast<void>(addSeparator()) : addAction(rowAction(row));
        } else {
            separator ? static_cast<void>(m_overflow->addSeparator())
                      : m_overflow->addAction(rowAction(row));
        }
    }
    // The overflow action is added last on each rebuild, so it always ends the bar. Its tool
    // button exists only after this call.
    addAction(m_overflowAction);
    if (QToolButton* button = overflowButton()) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // The button shows only if the menu holds a real row. A menu of separators alone leaves it
    // hidden.
    bool offered = false;
    for (QAction* action : m_overflow->actions()) {
        offered = offered || !action->isSeparator();
    }
    m_overflowAction->setVisible(offered);
}

} // namespace platform::qt
