#pragma once
// The frame's tool bar: rows with flag 1 stand on the bar, rows with flag 0 are
// offered in the overflow menu at its end. A click hands the row's command on.

#include "platform/frame.h"

#include <QToolBar>

#include <cstdint>
#include <functional>

class QMenu;
class QToolButton;

namespace platform::qt {

class FrameToolBar : public QToolBar {
    Q_OBJECT

  public:
    struct Callbacks {
        std::function<QIcon(const ToolBarEntry& row)> icon;
        std::function<QString(std::uint32_t command)> commandName;
        std::function<void(std::uint32_t command)> chosen;
    };

    FrameToolBar(Callbacks callbacks, QWidget* parent);

    void setRows(const std::vector<ToolBarEntry>& rows);

    // The overflow button and its menu (hidden when no row is left for it).
    QToolButton* overflowButton() const;
    QAction* overflowAction() const { return m_overflowAction; }
    QMenu* overflowMenu() const { return m_overflow; }

  private:
    QAction* rowAction(const ToolBarEntry& row);

    Callbacks m_callbacks;
    QMenu* m_overflow;
    QAction* m_overflowAction;
};

} // namespace platform::qt
