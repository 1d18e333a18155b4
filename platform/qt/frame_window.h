#pragma once
// The main frame as a QMainWindow: title, menu bar, tool bar and status line
// around the client window, the log pane docked below it, all following the
// frame's state. Closing it asks the client (WM_CLOSE); the program decides
// when it ends. The transfer bar's Cancel and Esc post its command.

#include "platform/frame.h"

#include <QMainWindow>

class QShortcut;

namespace platform {
class QtBackend;
}

namespace platform::qt {

class FrameToolBar;
class LogDock;
class MenuView;
class QuickConnectToolBar;
class StatusLine;

class FrameWindow : public QMainWindow, public WindowObserver, public FrameObserver {
    Q_OBJECT

  public:
    FrameWindow(QtBackend& backend, Frame* frame);
    ~FrameWindow() override;

    Frame* frame() const { return m_frame; }
    void setClientWidget(QWidget* client);
    // Shows the frame where it was last time, or with its client at its own size.
    void showFrame();

    MenuView* menuView() const { return m_menuView; }
    FrameToolBar* toolBar() const { return m_toolBar; }
    StatusLine* statusLine() const { return m_statusLine; }
    LogDock* logDock() const { return m_logDock; }
    QuickConnectToolBar* quickConnectBar() const { return m_quickConnect; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

  private:
    // WindowObserver
    void textChanged() override { titleChanged(); }
    void destroyed() override;
    // FrameObserver
    void titleChanged() override;
    void menuChanged() override;
    void toolBarChanged() override;
    void statusFieldsChanged() override;
    void statusTextChanged(int field) override;
    void busyChanged(int count) override;
    void transferBarChanged() override;
    void quickConnectChanged() override;
    void visibilityChanged() override;
    void shown() override {}

    void post(std::uint32_t command);
    QString commandName(std::uint32_t command) const;
    QIcon rowIcon(const ToolBarEntry& row);
    void rememberGeometry();

    QtBackend& m_backend;
    Frame* m_frame;
    bool m_alive = true;
    MenuView* m_menuView;
    FrameToolBar* m_toolBar;
    StatusLine* m_statusLine;
    LogDock* m_logDock;
    QShortcut* m_cancelKey;
    QuickConnectToolBar* m_quickConnect;
};

} // namespace platform::qt
