#pragma once
// The client window and the frame statics: plain areas whose children are placed
// by their rectangles. The frame's client is sized by the frame instead; when its
// size changes the client's window procedure hears of it (WM_SIZE), and it hears
// of the pointer where no child covers the client (WM_MOUSEMOVE, WM_BUTTON1DOWN,
// WM_BUTTON1UP), which shows the shape the procedure asks for (WM_CONTROLPOINTER).

#include "platform/window.h"

#include <QFrame>

namespace platform {
class QtBackend;
}

namespace platform::qt {

class ChildWidget : public QFrame, public WindowObserver {
    Q_OBJECT

  public:
    // `sizedByFrame`: the frame decides the size, not the window's rectangle.
    ChildWidget(QtBackend& backend, Window* window, bool sizedByFrame, QWidget* parent);
    ~ChildWidget() override;

    Window* window() const { return m_window; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void geometryChanged() override;
    // Tells the client where the pointer is (y from the lower edge) and shows
    // the pointer it asks for.
    MsgParam pointer(MsgId id, const QMouseEvent* event);
    void destroyed() override { m_alive = false; }

    QtBackend& m_backend;
    Window* m_window;
    bool m_sizedByFrame;
    bool m_alive = true;
};

} // namespace platform::qt
