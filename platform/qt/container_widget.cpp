/*
 * Connects one container to the Qt view that shows it, holding a title label above a
 * ContainerTreeView and a ContainerModel for that container. The container's notifications reach
 * the model's begin/end calls, then the container's selection and expansion are copied onto the
 * view. The user's selections, expansions, sorts and column widths go the other way, into the
 * container. Two flags stop each direction from echoing back: m_fromContainer marks changes the
 * widget makes for the container, and m_fromUser marks changes it passes on from the user. After
 * destroyed(), m_alive is false and nothing more is read from or sent to the container.
 */
#include "platform/qt/container_widget.h"

#include "platform/qt/container_model.h"
#include "platform/qt/container_tree_view.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/text.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace platform::qt {

namespace {

// The widest an eliding column fits its texts to, in average characters: both
// ends of a long directory stay, and the columns after it stay in sight.
constexpr int ElidedColumnChars = 28;

} // namespace

void MiddleElidingDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
    // The base fills the option from the index first; only then is the elide mode set, so every
    // cell in a column with this delegate is cut in the middle.
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideMiddle;
}

namespace {

// Runs `work` with `flag` set, restoring it afterwards.
template <typename F> void withFlag(bool& flag, F&& work) {
    // The old value is restored rather than cleared, so a nested withFlag call leaves an outer one
    // still in force.
    const bool before = flag;
    flag = true;
    work();
    flag = before;
}

} // namespace

ContainerWidget::ContainerWidget(QtBackend& backend, Container* container, QWidget* parent)
    : QWidget(parent), m_backend(backend), m_container(container),
      m_model(new ContainerModel(
          container, [&backend](std::uint32_t id) { return backend.icon(id); },
          [&backend](RecordIcon kind, std::string_view name) {
              // These lambdas hold a reference to backend, so the backend has to outlive the model
              // and this widget.
              return backend.recordIcon(kind, name);
          },
          this)),
      m_title(new QLabel(this)), m_view(new ContainerTreeView(backend, m_model, this)),
      m_middleEliding(new MiddleElidingDelegate(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);
    // Focus given to the pane goes to the view, so the view's focus events (and the title's bold)
    // follow it.
    setFocusProxy(m_view);
    // The title of the pane with the keyboard stands out too.
    connect(m_view, &ContainerTreeView::focusShown, this, [this](bool focused) {
        QFont font = m_title->font();
        font.setBold(focused);
        m_title->setFont(font);
    });

    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ContainerWidget::userSelectionChanged);
    QHeaderView* header = m_view->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                // The indicator is also set by applyColumnWidths under m_fromContainer; that
                // change must not come back as a new sort.
                if (!m_fromContainer && m_alive) {
                    m_container->sortRecords({column, order == Qt::AscendingOrder});
                }
            });
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int) { userResizedColumn(column); });
    connect(m_view, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { userExpansionChanged(index, true); });
    connect(m_view, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { userExpansionChanged(index, false); });

    // The observers are set before the first layout, so the record state applied below is already
    // the container's.
    m_container->setObserver(this);
    m_container->setContainerObserver(this);
    applyViewSettings();
    applyAllRecordState();
}

ContainerWidget::~ContainerWidget() {
    // QWidget's own destructor still moves the focus off the view, and the
    // view would then report it to this half-destroyed pane.
    m_view->disconnect(this);
    m_view->selectionModel()->disconnect(this);
    m_view->header()->disconnect(this);
    // Once the container has reported destroyed, it is not touched again, not even to remove this
    // widget as its observer.
    if (m_alive) {
        m_container->setObserver(nullptr);
        m_container->setContainerObserver(nullptr);
    }
}

void ContainerWidget::geometryChanged() {
    m_backend.place(m_container);
}

void ContainerWidget::destroyed() {
    // The records are already freed: the view lets go of every index first.
    m_alive = false;
    // Under m_fromContainer, anything the view does while letting go of the indexes is not sent
    // back to the container.
    withFlag(m_fromContainer, [&] { m_model->detach(); });
}

void ContainerWidget::beginInsert(ContainerRecord* parent, int first, int last) {
    // endInsert takes no arguments, so the inserted range is kept here for it.
    m_insertParent = parent;
    m_insertFirst = first;
    m_insertLast = last;
    m_model->beginInsert(parent, first, last);
}

void ContainerWidget::endInsert() {
    m_model->endInsert();
    // Records may have been selected or expanded before the view learnt of them.
    applyRecordState(m_model->indexOf(m_insertParent), m_insertFirst, m_insertLast);
    // A view neither opens nor closes a record without children (the model calls
    // it a leaf), so the parent that just got them takes the container's state now.
    if (m_insertParent) {
        withFlag(m_fromContainer, [&] {
            m_view->setExpanded(m_model->indexOf(m_insertParent), m_insertParent->isExpanded());
        });
    }
}

void ContainerWidget::beginRemove(ContainerRecord* parent, int first, int last) {
    m_model->beginRemove(parent, first, last);
}

void ContainerWidget::endRemove() {
    m_model->endRemove();
}

void ContainerWidget::beginReset() {
    m_model->beginReset();
}

void ContainerWidget::endReset() {
    m_model->endReset();
    applyAllRecordState();
}

void ContainerWidget::recordsChanged() {
    m_model->refreshAll();
    // Columns fit the first records shown; after that the user's widths stay.
    if (!m_columnsFitted && m_container->view() == ContainerView::Detail &&
        m_model->rowCount() > 0) {
        withFlag(m_fromContainer, [&] {
            // Example: an average character of 7 pixels gives 196; an eliding column that fits its
            // texts at 300 pixels is cut to 196, and one at 150 keeps its 150.
            const int elidedWidth = m_view->fontMetrics().averageCharWidth() * ElidedColumnChars;
            for (int column = 0; column < m_model->columnCount(); ++column) {
                // The stretch column takes whatever width is left, so fitting it would mean
                // nothing.
                if (column == m_stretchColumn) {
                    continue;
                }
                m_view->resizeColumnToContents(column);
                if (columnFlags(column) & CFA_ELIDE_MIDDLE &&
                    m_view->header()->sectionSize(column) > elidedWidth) {
                    m_view->header()->resizeSection(column, elidedWidth);
                }
            }
        });
        m_columnsFitted = true;
    }
    // Texts may have changed without any change of rows, so the cells are repainted.
    m_view->viewport()->update();
}

void ContainerWidget::beginReorder() {
    m_model->beginReorder();
}

void ContainerWidget::endReorder() {
    // The view's reactions while the model moves its indexes are kept from being sent back to the
    // container as the user's doing.
    withFlag(m_fromContainer, [&] { m_model->endReorder(); });
}

std::uint32_t ContainerWidget::columnFlags(int column) const {
    const auto& columns = m_container->columns();
    const auto at = static_cast<std::size_t>(column);
    // A column past the end, or a negative one (which becomes a huge size_t), has no flags.
    return at < columns.size() ? columns[at].flData : 0;
}

// The first CFA_FILL column, otherwise the first CFA_STRING one, otherwise column 0, or -1 with no
// columns. Example: flags {number, string, fill} give 2; {number, string} give 1.
int ContainerWidget::stretchColumn() const {
    const auto& columns = m_container->columns();
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (columns[column].flData & CFA_FILL) {
            return static_cast<int>(column);
        }
    }
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (columns[column].flData & CFA_STRING) {
            return static_cast<int>(column);
        }
    }
    return columns.empty() ? -1 : 0;
}

// Detail columns: the name column takes the width the others leave; the others
// fit their contents once, or take the widths the user gave them.
void ContainerWidget::applyColumnWidths() {
    QHeaderView* header = m_view->header();
    const bool detail = m_container->view() == ContainerView::Detail;
    m_stretchColumn = detail ? stretchColumn() : -1;
    // Outside detail, or in detail with no columns, the last section stretches instead of a chosen
    // column.
    header->setStretchLastSection(!detail || m_stretchColumn < 0);
    if (!detail) {
        return;
    }
    const std::vector<int>& widths = m_container->columnWidths();
    // A saved width counts as fitted, so recordsChanged will not refit columns over the widths the
    // user gave.
    m_columnsFitted = false;
    withFlag(m_fromContainer, [&] {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            m_view->setItemDelegateForColumn(
                column, columnFlags(column) & CFA_ELIDE_MIDDLE ? m_middleEliding : nullptr);
            const bool stretch = column == m_stretchColumn;
            header->setSectionResizeMode(column,
                                         stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
            const auto at = static_cast<std::size_t>(column);
            // A width of 0, as userResizedColumn stores for the stretch column, is skipped, and
            // the column keeps its fitted or default width.
            if (!stretch && at < widths.size() && widths[at] > 0) {
                header->resizeSection(column, widths[at]);
                m_columnsFitted = true;
            }
        }
        const ContainerSort sort = m_container->sort();
        header->setSortIndicator(sort.column,
                                 sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
}

void ContainerWidget::userResizedColumn(int column) {
    if (m_fromContainer || !m_alive || column == m_stretchColumn ||
        m_container->view() != ContainerView::Detail) {
        return;
    }
    std::vector<int> widths;
    for (int section = 0; section < m_model->columnCount(); ++section) {
        // The stretch column is stored as 0 because its width only follows the others. Example:
        // three columns with stretch column 0, sized 120 and 80, give {0, 120, 80}.
        widths.push_back(section == m_stretchColumn ? 0 : m_view->header()->sectionSize(section));
    }
    m_container->setColumnWidths(std::move(widths));
}

void ContainerWidget::emphasisChanged(ContainerRecord* record) {
    // The container is only reflecting a change the user just made in this view.
    if (m_fromUser) {
        return;
    }
    const QModelIndex index = m_model->indexOf(record);
    if (!index.isValid()) {
        return; // shown with its state once the view learns of it
    }
    withFlag(m_fromContainer, [&] {
        const auto rows = QItemSelectionModel::Rows;
        if (record->isSelected()) {
            // In single selection, the cursor moves to the record and every other row is
            // deselected; in multiple selection, the row is added to the rows already selected.
            if (!m_container->style().multipleSelection) {
                m_view->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | rows);
            } else {
                m_view->selectionModel()->select(index, QItemSelectionModel::Select | rows);
            }
        } else {
            m_view->selectionModel()->select(index, QItemSelectionModel::Deselect | rows);
        }
    });
}

void ContainerWidget::expansionChanged(ContainerRecord* record) {
    if (m_fromUser) {
        return;
    }
    const QModelIndex index = m_model->indexOf(record);
    if (index.isValid()) {
        withFlag(m_fromContainer, [&] { m_view->setExpanded(index, record->isExpanded()); });
    }
}

void ContainerWidget::allExpansionChanged(bool expanded) {
    if (!m_alive) {
        return;
    }
    // The view's own walk over the whole tree, instead of one expansion (and one
    // layout) per record; the per-record signals it sends would only come back.
    withFlag(m_fromContainer, [&] {
        const QSignalBlocker quiet(m_view);
        if (expanded) {
            m_view->expandAll();
        } else {
            m_view->collapseAll();
        }
    });
}

void ContainerWidget::titleChanged() {
    m_title->setText(toQString(m_container->title()));
}

void ContainerWidget::layoutChanged() {
    applyViewSettings();
    applyAllRecordState();
}

void ContainerWidget::applyViewSettings() {
    const bool detail = m_container->view() == ContainerView::Detail;
    // The model relayouts first, because the column count that applyColumnWidths walks comes from
    // it.
    withFlag(m_fromContainer, [&] { m_model->relayout(); });
    // Detail view is a flat list with no branch handles; the other views show a tree.
    m_view->setRootIsDecorated(!detail);
    m_view->setItemsExpandable(!detail);
    m_view->setHeaderHidden(!detail || !m_container->detailTitles());
    applyColumnWidths();
    m_view->setSelectionMode(m_container->style().multipleSelection
                                 ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    m_title->setVisible(m_container->titleVisible());
    // The label text is refreshed here too, since the title may have changed along with the rest
    // of the layout.
    titleChanged();
}

void ContainerWidget::applyRecordState(const QModelIndex& parent, int first, int last) {
    if (!m_alive) {
        return;
    }
    QItemSelection selection;
    std::vector<QModelIndex> expanded;
    // Each selected row runs from column 0 to the last column, so the whole row is selected, as
    // the view's SelectRows behaviour expects.
    const int columns = m_model->columnCount();
    // Depth first over what the view knows below the given rows.
    std::vector<QModelIndex> pending;
    // With last below first, as when the model has no rows, nothing is walked and nothing changes.
    for (int row = first; row <= last; ++row) {
        pending.push_back(m_model->index(row, 0, parent));
    }
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const ContainerRecord* record = m_model->record(index);
        if (!record) {
            continue;
        }
        if (record->isSelected()) {
            selection.select(index, m_model->index(index.row(), columns - 1, index.parent()));
        }
        if (record->isExpanded()) {
            expanded.push_back(index);
        }
        // Children are walked whether or not their parent is expanded, so collapsed branches also
        // get their selection.
        for (int row = 0, rows = m_model->rowCount(index); row < rows; ++row) {
            pending.push_back(m_model->index(row, 0, index));
        }
    }
    // Everything is gathered first and applied together, so the view gets a single selection
    // change instead of one per record.
    withFlag(m_fromContainer, [&] {
        for (const QModelIndex& index : expanded) {
            m_view->expand(index);
        }
        if (!selection.isEmpty()) {
            m_view->selectionModel()->select(selection, QItemSelectionModel::Select);
            if (!m_container->style().multipleSelection) {
                // NoUpdate only moves the cursor onto the first selected row, leaving the
                // selection just made as it is.
                m_view->selectionModel()->setCurrentIndex(selection.indexes().front(),
                                                          QItemSelectionModel::NoUpdate);
            }
        }
    });
}

void ContainerWidget::applyAllRecordState() {
    // Any selection left from before a reset or relayout is dropped, so only the container's own
    // state remains.
    withFlag(m_fromContainer, [&] { m_view->selectionModel()->clearSelection(); });
    applyRecordState({}, 0, m_model->rowCount() - 1);
}

void ContainerWidget::userSelectionChanged(const QItemSelection& selected,
                                           const QItemSelection& deselected) {
    // Changes this widget made, changes after destroyed, and the view's reactions during a change
    // of rows are not the user's doing.
    if (m_fromContainer || !m_alive || m_model->isChanging()) {
        return;
    }
    auto tell = [&](const QItemSelection& ranges, bool select) {
        for (const QItemSelectionRange& range : ranges) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (ContainerRecord* record =
                        m_model->record(m_model->index(row, 0, range.parent()))) {
                    m_container->setSelected(record, select);
                }
            }
        }
    };
    // Under m_fromUser, the container's emphasisChanged callbacks for these records are ignored.
    // The deselection goes first, so when a selection moves, the container holds neither record
    // for a moment rather than both.
    withFlag(m_fromUser, [&] {
        tell(deselected, false);
        tell(selected, true);
    });
    // The owner hears of a new selection once the container holds it.
    if (!selected.isEmpty()) {
        ContainerRecord* record = m_model->record(m_view->currentIndex());
        // The current row is named only if the container has it selected; otherwise the first
        // newly selected row is named. Either can still be null.
        if (!record || !record->isSelected()) {
            record = m_model->record(selected.indexes().front());
        }
        m_container->notify(CN_EMPHASIS, record);
    }
}

void ContainerWidget::userExpansionChanged(const QModelIndex& index, bool expanded) {
    if (m_fromContainer || !m_alive || m_model->isChanging()) {
        return;
    }
    if (ContainerRecord* record = m_model->record(index)) {
        withFlag(m_fromUser, [&] { m_container->setExpanded(record, expanded); });
        if (expanded) {
            // Only an opening is reported, and only after the container already holds the new
            // state.
            m_container->notify(CN_EXPANDTREE, record);
        }
    }
}

} // namespace platform::qt
