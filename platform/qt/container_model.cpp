/*
 * Presents a Container's records to Qt views as a tree model. Each index carries its
 * ContainerRecord pointer; rows and children come from what the container reports as shown, and
 * columns from its column list in the detail view, otherwise a single text column. Cells are read
 * as typed values and turned here into text, tooltips, icons and alignment, while an edit goes to
 * the container's owner before the record's text changes. Structural changes must be bracketed by
 * the matching begin and end calls, counted in m_changing; after detach no rows remain.
 */
#include "platform/qt/container_model.h"

#include "platform/qt/text.h"

#include <QIcon>
#include <QLocale>

#include <cstdio>
#include <iterator>

namespace platform::qt {

namespace {

// The all-default date stands for unknown and shows empty; others print zero-padded as
// year-month-day.
QString dateText(const CDate& date) {
    if (date == CDate{}) {
        return {};
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month},
                  unsigned{date.day});
    return QString::fromLatin1(text);
}

// Plain CTime cells always use seconds; only moments pass a coarser precision.
QString timeText(const CTime& time, TimePrecision precision = TimePrecision::Seconds) {
    char text[16];
    switch (precision) {
    case TimePrecision::None:
        return {};
    case TimePrecision::Minutes:
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned{time.hours}, unsigned{time.minutes});
        break;
    case TimePrecision::Seconds:
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{time.hours},
                      unsigned{time.minutes}, unsigned{time.seconds});
        break;
    }
    return QString::fromLatin1(text);
}

// A moment whose date is unknown has no time of day either.
QString momentText(const Moment& moment) {
    // A moment with a time of day shows only that time, and nothing while its date is unknown.
    if (!moment.timeOfDay) {
        return dateText(moment.date);
    }
    return moment.date == CDate{} ? QString() : timeText(moment.time, moment.precision);
}

Qt::Alignment alignment(std::uint32_t attributes, Qt::Alignment otherwise) {
    // The first of right, center and left that is set wins; with none the caller's default
    // applies.
    if (attributes & CFA_RIGHT) {
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    if (attributes & CFA_CENTER) {
        return Qt::AlignHCenter | Qt::AlignVCenter;
    }
    if (attributes & CFA_LEFT) {
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
    return otherwise;
}

} // namespace

QString sizeText(std::uint64_t bytes) {
    // Three figures at most: "5.0 GiB", "712 KiB"; below 1 KiB the bytes.
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) {
        return exactSizeText(bytes);
    }
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Divides until below 1024 or out of units: 5368709120 bytes is 5242880 KiB, then 5120 MiB,
    // then 5.0 GiB.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // Values from 99.95 up would reach 100.0 or more with one decimal, so they show none: 712.4
    // gives 712.
    const int decimals = value < 99.95 ? 1 : 0;
    return QStringLiteral("%1 %2").arg(QLocale().toString(value, 'f', decimals),
                                       QLatin1String(units[unit]));
}

QString exactSizeText(std::uint64_t bytes) {
    return QStringLiteral("%1 bytes").arg(QLocale().toString(static_cast<qulonglong>(bytes)));
}

ContainerModel::ContainerModel(Container* container, IconSource icons, RecordIconSource recordIcons,
                               QObject* parent)
    : QAbstractItemModel(parent), m_container(container), m_icons(std::move(icons)),
      m_recordIcons(std::move(recordIcons)) {}

// The reset tells views that all rows are gone; with no container rowCount is 0 and index is
// invalid.
void ContainerModel::detach() {
    beginResetModel();
    m_container = nullptr;
    endResetModel();
}

ContainerRecord* ContainerModel::record(const QModelIndex& index) const {
    // Indexes of other models are refused, so their internal pointers are never taken for records.
    return index.isValid() && index.model() == this
               ? static_cast<ContainerRecord*>(index.internalPointer())
               : nullptr;
}

QModelIndex ContainerModel::indexOf(const ContainerRecord* record, int column) const {
    if (!m_container || !record) {
        return {};
    }
    // Shown only when it and every ancestor lie within what views were told.
    for (const ContainerRecord* r = record; r; r = r->parentRecord()) {
        const int row = m_container->rowOf(r);
        // Each level must be the record that shownChild returns at its row, so a record hidden at
        // any level gives an invalid index.
        if (m_container->shownChild(r->parentRecord(), row) != r) {
            return {};
        }
    }
    return createIndex(m_container->rowOf(record), column, const_cast<ContainerRecord*>(record));
}

bool ContainerModel::isDetail() const {
    return m_container && m_container->view() == ContainerView::Detail;
}

const ColumnInfo* ContainerModel::column(int section) const {
    // Null outside the detail view or past the column list; callers then use no header and default
    // alignment.
    if (!isDetail() || section < 0 ||
        static_cast<std::size_t>(section) >= m_container->columns().size()) {
        return nullptr;
    }
    return &m_container->columns()[static_cast<std::size_t>(section)];
}

bool ContainerModel::isTextColumn(const ContainerRecord* record, int section) const {
    // Outside the detail view only column 0, the record's text, is a text column.
    if (!isDetail()) {
        return section == 0;
    }
    return section >= 0 && m_container->isTextColumn(record, static_cast<std::size_t>(section));
}

CellValue ContainerModel::cell(const ContainerRecord* record, int section) const {
    if (!isDetail()) {
        return section == 0 ? CellValue{record->text()} : CellValue{};
    }
    return section >= 0 ? m_container->cellOf(record, static_cast<std::size_t>(section))
                        : CellValue{};
}

QModelIndex ContainerModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 has children; a row past the shown children gets a null child and an invalid
    // index.
    if (!m_container || column < 0 || column >= columnCount(parent) ||
        (parent.isValid() && parent.column() != 0)) {
        return {};
    }
    ContainerRecord* child = m_container->shownChild(record(parent), row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ContainerModel::parent(const QModelIndex& child) const {
    const ContainerRecord* r = record(child);
    if (!m_container || !r || !r->parentRecord()) {
        return {};
    }
    ContainerRecord* parentRecord = r->parentRecord();
    // Parents are always reported in column 0, matching the column rule in index.
    return createIndex(m_container->rowOf(parentRecord), 0, parentRecord);
}

int ContainerModel::rowCount(const QModelIndex& parent) const {
    if (!m_container || (parent.isValid() && parent.column() != 0)) {
        return 0;
    }
    return m_container->shownChildCount(record(parent));
}

int ContainerModel::columnCount(const QModelIndex&) const {
    // One column also stands in when the detail view has no columns.
    if (!isDetail() || m_container->columns().empty()) {
        return 1;
    }
    return static_cast<int>(m_container->columns().size());
}

QVariant ContainerModel::data(const QModelIndex& index, int role) const {
    const ContainerRecord* r = record(index);
    if (!r) {
        return {};
    }
    // The cell is read once; each role takes only the alternatives it knows and answers empty for
    // the rest.
    const CellValue value = cell(r, index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (const auto* text = std::get_if<std::string_view>(&value)) {
            return toQString(*text);
        }
        if (const auto* date = std::get_if<CDate>(&value)) {
            return dateText(*date);
        }
        if (const auto* time = std::get_if<CTime>(&value)) {
            return timeText(*time);
        }
        if (const auto* moment = std::get_if<Moment>(&value)) {
            return momentText(*moment);
        }
        // Sizes show rounded and the tooltip gives them exact: 1536 shows as 1.5 KiB, with the
        // full byte count in the tooltip.
        if (const auto* size = std::get_if<std::uint64_t>(&value)) {
            return sizeText(*size);
        }
        return {};
    case Qt::ToolTipRole:
        if (const auto* size = std::get_if<std::uint64_t>(&value)) {
            return exactSizeText(*size);
        }
        return {};
    case Qt::DecorationRole:
        // An icon cell without an icon source falls through to the record icon, which only column
        // 0 shows.
        if (const auto* icon = std::get_if<IconId>(&value); icon && m_icons) {
            return m_icons(icon->id);
        }
        // The record's own icon stands at the start of its row.
        if (m_recordIcons && r->icon() != RecordIcon::None && index.column() == 0) {
            return m_recordIcons(r->icon(), r->text());
        }
        return {};
    case Qt::TextAlignmentRole: {
        const ColumnInfo* info = column(index.column());
        // Sizes default to the right and everything else to the left; a column's data attributes
        // override both, and outside the detail view only the defaults apply.
        const Qt::Alignment otherwise = std::holds_alternative<std::uint64_t>(value)
                                            ? (Qt::AlignRight | Qt::AlignVCenter)
                                            : (Qt::AlignLeft | Qt::AlignVCenter);
        return static_cast<int>(alignment(info ? info->flData : 0, otherwise));
    }
    default:
        return {};
    }
}

bool ContainerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    ContainerRecord* r = record(index);
    // Editing also needs the editable flag, which already excludes read-only containers, read-only
    // records and non-text columns.
    if (!r || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const std::string text = toStdString(value.toString());
    // The owner decides whether the new text fits; its size counts the terminating NUL.
    if (!m_container->notify(CN_REALLOCPSZ, r, text.size() + 1, text)) {
        return false;
    }
    // Reached only when the owner accepts the text; a refusal leaves the record unchanged.
    r->setText(text);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ContainerModel::flags(const QModelIndex& index) const {
    const ContainerRecord* r = record(index);
    if (!r) {
        return Qt::NoItemFlags;
    }
    // Every record can be selected, enabled and dragged; only the leaf and edit flags vary.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Read afresh on every call, so a record that gains children loses the flag.
    // A view takes a record with the flag for a leaf: expand all then keeps no
    // expanded state (a persistent index) for each of the many records without
    // children, and collapse all has none of them to drop.
    if (m_container->shownChildCount(r) == 0) {
        result |= Qt::ItemNeverHasChildren;
    }
    if (!m_container->style().readOnly && !r->isReadOnly() && isTextColumn(r, index.column())) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

QVariant ContainerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const ColumnInfo* info = orientation == Qt::Horizontal ? column(section) : nullptr;
    if (!info) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return plainText(info->title);
    }
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(alignment(info->flTitle, Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

void ContainerModel::beginInsert(ContainerRecord* parent, int first, int last) {
    // m_changing counts begin calls not yet ended, and each begin needs its matching end; the
    // parent index is computed before the rows change.
    ++m_changing;
    beginInsertRows(indexOf(parent), first, last);
}

void ContainerModel::endInsert() {
    endInsertRows();
    --m_changing;
}

void ContainerModel::beginRemove(ContainerRecord* parent, int first, int last) {
    ++m_changing;
    beginRemoveRows(indexOf(parent), first, last);
}

void ContainerModel::endRemove() {
    endRemoveRows();
    --m_changing;
}

void ContainerModel::beginReset() {
    ++m_changing;
    beginResetModel();
}

void ContainerModel::endReset() {
    endResetModel();
    --m_changing;
}

void ContainerModel::beginReorder() {
    ++m_changing;
    // An empty parent list means rows under any parent may move; the hint marks the change as a
    // vertical sort.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Views keep their selection and cursor on the same records.
    m_reordered = persistentIndexList();
    // Each persistent index keeps its record beside it, so endReorder can rebuild the index from
    // the record's new row.
    m_reorderedRecords.clear();
    for (const QModelIndex& index : m_reordered) {
        m_reorderedRecords.push_back(record(index));
    }
}

void ContainerModel::endReorder() {
    QModelIndexList moved;
    for (qsizetype i = 0; i < m_reordered.size(); ++i) {
        // A record no longer shown maps to an invalid index, which drops it from selections.
        moved.push_back(
            indexOf(m_reorderedRecords[static_cast<std::size_t>(i)], m_reordered[i].column()));
    }
    changePersistentIndexList(m_reordered, moved);
    m_reordered.clear();
    m_reorderedRecords.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    --m_changing;
}

void ContainerModel::relayout() {
    // An empty reset: views drop every index and read rows and columns afresh.
    beginReset();
    endReset();
}

void ContainerModel::refreshAll() {
    if (m_container) {
        refreshChildren(nullptr);
    }
}

void ContainerModel::refreshChildren(const ContainerRecord* parent) {
    // Recurses only into expanded records; a parent without shown children sends nothing.
    const int rows = m_container->shownChildCount(parent);
    if (rows == 0) {
        return;
    }
    const QModelIndex parentIndex = indexOf(parent);
    // rows is at least 1 here; one signal covers the whole block from the first cell to the last.
    emit dataChanged(index(0, 0, parentIndex), index(rows - 1, columnCount() - 1, parentIndex));
    // Collapsed children are read afresh when they are expanded: only what can
    // show needs the signal, which keeps the redraw after a big scan short.
    for (int row = 0; row < rows; ++row) {
        const ContainerRecord* child = m_container->shownChild(parent, row);
        if (child->isExpanded()) {
            refreshChildren(child);
        }
    }
}

} // namespace platform::qt
