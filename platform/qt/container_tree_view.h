#pragma once
// The view of a container. What the user does in it becomes the container's
// notifications: Enter, the context menu, help, a drag from it and a drop on it.
// Selection and expansion go through the container widget that owns the view.

#include "platform/container.h"

#include <QPersistentModelIndex>
#include <QTreeView>

namespace platform {
class QtBackend;
}

namespace platform::qt {

class ContainerModel;

class ContainerTreeView : public QTreeView {
    Q_OBJECT

  public:
    ContainerTreeView(QtBackend& backend, ContainerModel* model, QWidget* parent);

    // The record under a point of the viewport, or nullptr.
    ContainerRecord* recordAt(const QPoint& position) const;
    // Whether this pane shows itself as the one with the keyboard.
    bool showsFocus() const { return m_showsFocus; }

  signals:
    void focusShown(bool focused);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    MsgParam notify(std::uint16_t code, ContainerRecord* record);
    void showFocus(bool focused);

    QtBackend& m_backend;
    ContainerModel* m_model;
    QPersistentModelIndex m_pressed; // where a drag would start
    bool m_showsFocus = true;
};

} // namespace platform::qt
