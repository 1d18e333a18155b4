#pragma once
// The message log pane as a dock below the panes: a read-only text view of the
// pane's lines, errors in red, that follows the end unless the user scrolled
// away. While the pane is hidden nothing is drawn or kept here: the view is
// filled again from the pane's lines when it shows.

#include "platform/log_pane.h"

#include <QDockWidget>

#include <cstdint>
#include <functional>

class QPlainTextEdit;

namespace platform::qt {

class LogDock : public QDockWidget, public LogPaneObserver {
    Q_OBJECT

  public:
    // post sends a command of the pane's menu to the client.
    LogDock(LogPane& pane, std::function<void(std::uint32_t)> post, QWidget* parent);
    ~LogDock() override;

    // The pane is going away: nothing of it may be touched from now on.
    void detach();
    QPlainTextEdit* view() const { return m_view; }

  private:
    // LogPaneObserver
    void linesAdded(std::size_t count) override;
    void cleared() override;
    void shownChanged() override;

    void appendLines(std::size_t first);
    void showMenu(const QPoint& position);

    LogPane* m_pane;
    std::function<void(std::uint32_t)> m_post;
    QPlainTextEdit* m_view;
    bool m_stale = false;
};

} // namespace platform::qt
