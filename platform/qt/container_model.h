#pragma once
// One item model per container that reads the container lazily: rows are the
// records a view has been told about, an index carries its record. The container's
// notifications arrive through the begin/end calls, exactly as the container makes them.

#include "platform/container.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::qt {

// A byte count as people read it ("5.0 GiB", "712 KiB", "300 bytes"), and the
// exact count for its tooltip.
QString sizeText(std::uint64_t bytes);
QString exactSizeText(std::uint64_t bytes);

class ContainerModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    using IconSource = std::function<QIcon(std::uint32_t id)>;
    using RecordIconSource = std::function<QIcon(RecordIcon kind, std::string_view name)>;

    ContainerModel(Container* container, IconSource icons, RecordIconSource recordIcons,
                   QObject* parent);

    Container* container() const { return m_container; }
    // The container is going away: the model becomes empty and reads nothing more.
    void detach();

    ContainerRecord* record(const QModelIndex& index) const;
    // The index of a record a view has been told about; invalid for any other.
    QModelIndex indexOf(const ContainerRecord* record, int column = 0) const;
    // Inside a change of rows: a view's reactions to it are not the user's doing.
    bool isChanging() const { return m_changing > 0; }
    // Whether the column shows the record's own (editable) text.
    bool isTextColumn(const ContainerRecord* record, int column) const;

    // From the container's observer.
    void beginInsert(ContainerRecord* parent, int first, int last);
    void endInsert();
    void beginRemove(ContainerRecord* parent, int first, int last);
    void endRemove();
    void beginReset();
    void endReset();
    // The records take a new order; views keep what they show on the same records.
    void beginReorder();
    void endReorder();
    // Every shown text may have changed.
    void refreshAll();
    // The view or its columns changed.
    void relayout();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

  private:
    bool isDetail() const;
    const ColumnInfo* column(int section) const;
    CellValue cell(const ContainerRecord* record, int column) const;
    void refreshChildren(const ContainerRecord* parent);

    Container* m_container;
    IconSource m_icons;
    RecordIconSource m_recordIcons;
    int m_changing = 0;
    QModelIndexList m_reordered;
    std::vector<const ContainerRecord*> m_reorderedRecords;
};

} // namespace platform::qt
