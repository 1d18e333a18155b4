/*
 * Shows a logic Window as a Qt frame. As the window's observer it re-places itself when the
 * window's geometry changes, and each Qt resize re-places the window's children. A widget sized by
 * the frame also sends its size, pointer movement and left-button presses and releases to the
 * window procedure, then shows the cursor the procedure asks for. After the window reports its
 * destruction, events go to QFrame unhandled.
 */
#include "platform/qt/child_widget.h"

#include "platform/qt/qt_backend.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace platform::qt {

ChildWidget::ChildWidget(QtBackend& backend, Window* window, bool sizedByFrame, QWidget* parent)
    : QFrame(parent), m_backend(backend), m_window(window), m_sizedByFrame(sizedByFrame) {
    if (window->kind() == WindowKind::FrameStatic) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    m_window->setObserver(this);
    // Moves without a button held reach mouseMoveEvent only with tracking on, which only
    // frame-sized widgets use.
    setMouseTracking(sizedByFrame);
}

ChildWidget::~ChildWidget() {
    // Once the window has reported its destruction it is not touched again.
    if (m_alive) {
        m_window->setObserver(nullptr);
    }
}

void ChildWidget::geometryChanged() {
    if (!m_sizedByFrame) {
        m_backend.place(m_window);
    }
}

void ChildWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!m_alive) {
        return;
    }
    // Children keep their distance from the lower edge, so a new height moves them all.
    m_backend.placeChildren(m_window);
    if (m_sizedByFrame) {
        const int width = event->size().width();
        const int height = event->size().height();
        // The logic asks the window for its size, so the rectangle is set first.
        m_window->setRect({0, 0, width, height});
        // Height above bit 16 and width below: 300 wide by 200 high gives (200 << 16) | 300 in
        // mp2.
        const MsgParam size = (static_cast<MsgParam>(height) << 16) | static_cast<MsgParam>(width);
        sendMessage(m_window, WM_SIZE, 0, size);
    }
}

MsgParam ChildWidget::pointer(MsgId id, const QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Flips y to count from the lower edge: y 0 in a 200-high widget becomes 199.
    const MsgParam position = pointerPosition(at.x(), height() - 1 - at.y());
    const MsgParam answer = sendMessage(m_window, id, position, 0);
    // Asked after the event itself, at the same position; any answer but the two sizing shapes
    // restores the inherited cursor.
    switch (sendMessage(m_window, WM_CONTROLPOINTER, position, 0)) {
    case POINTER_SIZE_WE:
        setCursor(Qt::SplitHCursor);
        break;
    case POINTER_SIZE_NS:
        setCursor(Qt::SplitVCursor);
        break;
    default:
        unsetCursor();
        break;
    }
    return answer;
}

void ChildWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_alive || !m_sizedByFrame) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    pointer(WM_MOUSEMOVE, event);
}

void ChildWidget::mousePressEvent(QMouseEvent* event) {
    if (!m_alive || !m_sizedByFrame || event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    pointer(WM_BUTTON1DOWN, event);
}

void ChildWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_alive || !m_sizedByFrame || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    pointer(WM_BUTTON1UP, event);
}

} // namespace platform::qt
