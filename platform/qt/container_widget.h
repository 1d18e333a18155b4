#pragma once
// A container as a widget: its title above a tree or detail view. It keeps the
// view's selection and expansion and the container's in step, in both
// directions, without echoing a change back to where it came from.

#include "platform/container.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QItemSelection;
class QLabel;

namespace platform {
class QtBackend;
}

namespace platform::qt {

class ContainerModel;
class ContainerTreeView;

// Long texts lose their middle: the start and the end of a path tell more
// than its start alone.
class MiddleElidingDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class ContainerWidget : public QWidget, public WindowObserver, public ContainerObserver {
    Q_OBJECT

  public:
    ContainerWidget(QtBackend& backend, Container* container, QWidget* parent);
    ~ContainerWidget() override;

    Container* container() const { return m_container; }
    ContainerModel* model() const { return m_model; }
    ContainerTreeView* view() const { return m_view; }
    QLabel* titleLabel() const { return m_title; }

  private:
    // WindowObserver
    void geometryChanged() override;
    void destroyed() override;
    // ContainerObserver
    void beginInsert(ContainerRecord* parent, int first, int last) override;
    void endInsert() override;
    void beginRemove(ContainerRecord* parent, int first, int last) override;
    void endRemove() override;
    void beginReset() override;
    void endReset() override;
    void recordsChanged() override;
    void emphasisChanged(ContainerRecord* record) override;
    void expansionChanged(ContainerRecord* record) override;
    void allExpansionChanged(bool expanded) override;
    void titleChanged() override;
    void layoutChanged() override;
    void beginReorder() override;
    void endReorder() override;

    void applyViewSettings();
    int stretchColumn() const;
    std::uint32_t columnFlags(int column) const;
    void applyColumnWidths();
    void userResizedColumn(int column);
    // Shows the container's selection and expansion for the rows of `parent`
    // from `first` to `last` and everything shown below them.
    void applyRecordState(const QModelIndex& parent, int first, int last);
    void applyAllRecordState();
    void userSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void userExpansionChanged(const QModelIndex& index, bool expanded);

    QtBackend& m_backend;
    Container* m_container;
    bool m_alive = true;
    ContainerModel* m_model;
    QLabel* m_title;
    ContainerTreeView* m_view;
    ContainerRecord* m_insertParent = nullptr;
    int m_insertFirst = 0;
    int m_insertLast = -1;
    bool m_fromContainer = false;           // showing the container's state in the view
    bool m_fromUser = false;                // telling the container what the user did
    bool m_columnsFitted = false;           // detail columns sized to their first records
    int m_stretchColumn = -1;               // the detail column that takes the free width
    MiddleElidingDelegate* m_middleEliding; // for the columns that lose the middle of long texts
};

} // namespace platform::qt
