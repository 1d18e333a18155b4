#include "platform/qt/container_tree_view.h"

#include "platform/qt/container_model.h"
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform::qt {

namespace {

ContainerKey containerKey(const QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        return ContainerKey::SelectAll;
    }
    if (event->key() == Qt::Key_Up &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        return ContainerKey::Parent;
    }
    if (event->modifiers() & ~Qt::KeypadModifier) {
        return ContainerKey::None;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        return ContainerKey::Delete;
    case Qt::Key_F5:
        return ContainerKey::Refresh;
    case Qt::Key_Backspace:
        return ContainerKey::Parent;
    case Qt::Key_F7:
        return ContainerKey::NewFolder;
    default:
        return ContainerKey::None;
    }
}

} // namespace

ContainerTreeView::ContainerTreeView(QtBackend& backend, ContainerModel* model, QWidget* parent)
    : QTreeView(parent), m_backend(backend), m_model(model) {
    setModel(model);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // Double-click and Enter belong to the owner (CN_ENTER); expanding has its own handle.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    showFocus(false);
}

// The pane with the keyboard shows its selection in the active colour; the
// others show theirs muted, so that one look tells where keys go.
void ContainerTreeView::showFocus(bool focused) {
    if (focused == m_showsFocus) {
        return;
    }
    m_showsFocus = focused;
    QPalette palette = QApplication::palette(this);
    if (!focused) {
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            const QColor highlight = palette.color(group, QPalette::Highlight);
            const QColor base = palette.color(group, QPalette::Base);
            const QColor muted =
                QColor::fromRgbF(static_cast<float>(base.redF() * 0.7 + highlight.redF() * 0.3),
                                 static_cast<float>(base.greenF() * 0.7 + highlight.greenF() * 0.3),
                                 static_cast<float>(base.blueF() * 0.7 + highlight.blueF() * 0.3));
            palette.setColor(group, QPalette::Highlight, muted);
            palette.setColor(group, QPalette::HighlightedText,
                             palette.color(group, QPalette::Text));
        }
    }
    setPalette(palette);
    emit focusShown(focused);
}

void ContainerTreeView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    showFocus(true);
}

void ContainerTreeView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    // A menu or a dialog of this pane takes the keyboard only for a moment.
    if (event->reason() != Qt::PopupFocusReason) {
        showFocus(false);
    }
}

ContainerRecord* ContainerTreeView::recordAt(const QPoint& position) const {
    return m_model->record(indexAt(position));
}

MsgParam ContainerTreeView::notify(std::uint16_t code, ContainerRecord* record) {
    Container* container = m_model->container();
    return container ? container->notify(code, record) : 0;
}

void ContainerTreeView::keyPressEvent(QKeyEvent* event) {
    if (state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            notify(CN_ENTER, m_model->record(currentIndex()));
            event->accept();
            return;
        case Qt::Key_F1:
        case Qt::Key_Help:
            notify(CN_HELP, nullptr);
            event->accept();
            return;
        case Qt::Key_F2:
            // The row's editable text, whichever of its cells has the cursor.
            if (event->modifiers() == Qt::NoModifier) {
                const QModelIndex current = currentIndex();
                for (int column = 0;
                     current.isValid() && column < m_model->columnCount(current.parent());
                     ++column) {
                    const QModelIndex cell = current.siblingAtColumn(column);
                    if (m_model->flags(cell) & Qt::ItemIsEditable) {
                        edit(cell);
                        break;
                    }
                }
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
        // What these keys do in a pane is the owner's decision.
        if (const ContainerKey key = containerKey(event); key != ContainerKey::None) {
            if (Container* container = m_model->container()) {
                container->notifyKey(key, m_model->record(currentIndex()));
            }
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void ContainerTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The owner decides what a right click selects (CN_CONTEXTMENU follows);
        // the cursor goes to the row, as the keyboard would take it there.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        event->accept();
        return;
    }
    m_pressed = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
}

void ContainerTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    QTreeView::mouseDoubleClickEvent(event);
    // A double click on the branch handle only opens or closes the branch.
    const bool onHandle = index.isValid() && position.x() < visualRect(index).left();
    if (event->button() == Qt::LeftButton && !onHandle) {
        notify(CN_ENTER, m_model->record(index));
    }
}

void ContainerTreeView::contextMenuEvent(QContextMenuEvent* event) {
    ContainerRecord* record = nullptr;
    if (event->reason() == QContextMenuEvent::Mouse) {
        record = recordAt(event->pos());
        m_backend.setPopupPosition(event->globalPos());
    } else {
        // From the keyboard: the record with the cursor, and the menu beside it.
        const QModelIndex current = currentIndex();
        record = m_model->record(current);
        const QRect rect = current.isValid() ? visualRect(current) : viewport()->rect();
        m_backend.setPopupPosition(viewport()->mapToGlobal(rect.center()));
    }
    event->accept();
    notify(CN_CONTEXTMENU, record);
}

void ContainerTreeView::startDrag(Qt::DropActions) {
    const QModelIndex start = m_pressed.isValid() ? QModelIndex(m_pressed) : currentIndex();
    if (ContainerRecord* record = m_model->record(start)) {
        // The owner runs the drag (QtBackend::runDrag) if it wants one.
        notify(CN_INITDRAG, record);
    }
}

void ContainerTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_backend.isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accept the entry so that moves arrive; each move asks the owner.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ContainerTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_backend.isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    if (notify(CN_DRAGOVER, recordAt(event->position().toPoint())) == DOR_DROP_COPY) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ContainerTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
}

void ContainerTreeView::dropEvent(QDropEvent* event) {
    if (!m_backend.isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    notify(CN_DROP, recordAt(event->position().toPoint()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace platform::qt
