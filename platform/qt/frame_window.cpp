#include "platform/qt/frame_window.h"

#include "platform/qt/frame_tool_bar.h"
#include "platform/qt/geometry.h"
#include "platform/qt/log_dock.h"
#include "platform/qt/menu_builder.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/quick_connect_bar.h"
#include "platform/qt/status_line.h"
#include "platform/qt/text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>

namespace platform::qt {

namespace {

// Frame rectangles count from the lower left of the desktop, as every window's do.
int desktopHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry().height() : 0;
}

bool isOnAScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Enough of the title bar must be reachable to move the window back.
        const QRect visible = screen->availableVirtualGeometry().intersected(rect);
        if (visible.width() >= 64 && visible.height() >= 32) {
            return true;
        }
    }
    return false;
}

} // namespace

FrameWindow::FrameWindow(QtBackend& backend, Frame* frame)
    : m_backend(backend), m_frame(frame),
      m_menuView(new MenuView(menuBar(), [this](std::uint32_t command) { post(command); })),
      m_toolBar(new FrameToolBar({[this](const ToolBarEntry& row) { return rowIcon(row); },
                                  [this](std::uint32_t command) { return commandName(command); },
                                  [this](std::uint32_t command) { post(command); }},
                                 this)),
      m_statusLine(new StatusLine(this)),
      m_logDock(new LogDock(
          frame->logPane(), [this](std::uint32_t command) { post(command); }, this)),
      m_cancelKey(new QShortcut(QKeySequence(Qt::Key_Escape), this)),
      m_quickConnect(new QuickConnectToolBar({[this](const QuickConnectFields& fields) {
                                                  if (m_alive) {
                                                      m_frame->setQuickConnectFields(fields);
                                                  }
                                              },
                                              [this](std::uint32_t command) { post(command); }},
                                             this)) {
    m_menuView->setIconSource(
        [this](const std::string& name) { return m_backend.themedIcon(name); });
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_quickConnect);
    setStatusBar(m_statusLine);
    addDockWidget(Qt::BottomDockWidgetArea, m_logDock);
    // Esc stops the transfers only while they run; otherwise it is the focus widget's.
    m_cancelKey->setContext(Qt::WindowShortcut);
    m_cancelKey->setEnabled(false);
    const auto cancel = [this] {
        if (m_alive) {
            post(m_frame->transferBar().cancelCommand);
        }
    };
    connect(m_cancelKey, &QShortcut::activated, this, cancel);
    connect(m_statusLine, &StatusLine::cancelClicked, this, cancel);
    m_frame->setObserver(this);
    m_frame->setFrameObserver(this);
    titleChanged();
    menuChanged();
    toolBarChanged();
    statusFieldsChanged();
    busyChanged(m_frame->busyCount());
    transferBarChanged();
    quickConnectChanged();
    visibilityChanged();
}

FrameWindow::~FrameWindow() {
    if (m_alive) {
        m_menuView->setMenu(nullptr);
        m_logDock->detach();
        m_frame->setObserver(nullptr);
        m_frame->setFrameObserver(nullptr);
    }
}

void FrameWindow::destroyed() {
    // The frame's menu went before it; nothing of the frame may be touched now.
    m_alive = false;
    m_menuView->setMenu(nullptr);
    m_logDock->detach();
}

void FrameWindow::setClientWidget(QWidget* client) {
    setCentralWidget(client);
}

void FrameWindow::showFrame() {
    bool placed = false;
    if (m_frame->hasSavedGeometry()) {
        const QRect saved = toQtRect(m_frame->savedGeometry(), desktopHeight());
        if (isOnAScreen(saved)) {
            setGeometry(saved);
            placed = true;
        }
    }
    if (!placed) {
        // Without a remembered place the client gets the size the logic laid it out for.
        const Rect client = m_frame->client() ? m_frame->client()->rect() : Rect{};
        if (client.cx > 0 && client.cy > 0 && centralWidget()) {
            // Lay the frame out once to learn what the bars around the client take.
            const QSize wanted(client.cx, client.cy);
            resize(wanted);
            layout()->activate();
            resize(wanted + (size() - centralWidget()->size()).expandedTo(QSize(0, 0)));
        }
    }
    show();
}

void FrameWindow::titleChanged() {
    setWindowTitle(toQString(m_frame->text()));
}

void FrameWindow::menuChanged() {
    m_menuView->setMenu(m_frame->menu());
    // Tool-bar rows are named after their menu items.
    toolBarChanged();
}

void FrameWindow::toolBarChanged() {
    m_toolBar->setRows(m_frame->toolBar());
}

void FrameWindow::statusFieldsChanged() {
    m_statusLine->setFields(m_frame->statusFields());
    for (int field = 1; field <= StatusFieldCount; ++field) {
        statusTextChanged(field);
    }
}

void FrameWindow::statusTextChanged(int field) {
    m_statusLine->setFieldText(field, toQString(m_frame->statusText(field)));
}

void FrameWindow::busyChanged(int count) {
    const bool busy = count > 0;
    m_statusLine->setBusy(busy);
    // The pointer shows it too, for when the status line is hidden; the window stays usable.
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void FrameWindow::transferBarChanged() {
    const TransferBar& bar = m_frame->transferBar();
    m_statusLine->setTransferBar(bar);
    m_cancelKey->setEnabled(bar.shown && bar.cancelCommand != 0);
}

void FrameWindow::quickConnectChanged() {
    m_quickConnect->setBar(m_frame->quickConnectBar());
}

void FrameWindow::visibilityChanged() {
    m_toolBar->setVisible(m_frame->toolBarShown());
    m_quickConnect->setVisible(m_frame->quickConnectShown());
    m_statusLine->setVisible(m_frame->statusLineShown());
}

void FrameWindow::post(std::uint32_t command) {
    if (m_alive && command != 0 && m_frame->client()) {
        postMessage(m_frame->client(), WM_COMMAND, command, 0);
    }
}

// A row shows the icon its menu item names, else the one of its icon number.
QIcon FrameWindow::rowIcon(const ToolBarEntry& row) {
    const Menu* menu = m_frame->menu();
    const MenuItem* item =
        menu ? menu->findItem(static_cast<std::uint32_t>(row.command), true) : nullptr;
    if (item && !item->icon.empty()) {
        return m_backend.themedIcon(item->icon);
    }
    return m_backend.icon(static_cast<std::uint32_t>(row.icon));
}

QString FrameWindow::commandName(std::uint32_t command) const {
    return toQString(m_frame->commandName(command));
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    // The close box asks the client; the program ends its loop when it is done.
    event->ignore();
    if (m_alive && m_frame->client()) {
        postMessage(m_frame->client(), WM_CLOSE, 0, 0);
    }
}

void FrameWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    rememberGeometry();
}

void FrameWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    rememberGeometry();
}

void FrameWindow::rememberGeometry() {
    // Until it is shown the window has no place of its own, and a minimised or
    // maximised one keeps its normal place for the next start.
    if (!m_alive || !isVisible() || isMinimized()) {
        return;
    }
    const QRect rect = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (rect.isValid()) {
        m_frame->setSavedGeometry(fromQtRect(rect, desktopHeight()));
    }
}

} // namespace platform::qt
