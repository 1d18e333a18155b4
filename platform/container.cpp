/*
 * Keeps a container's records as a tree of owned lists and tells an attached observer of each
 * change in begin/end pairs. Inserted records are first attached hidden, counted in m_hiddenCount
 * and, for nested ones, listed through m_hiddenParents. publishHidden then announces them parent
 * by parent, or rebuilds the view past a threshold, and only afterwards sorts. Each record takes a
 * serial from a process-wide counter, and the sorted m_serials list is what contains and resolve
 * check. Changing calls run on the window thread, and sort and column widths persist through an
 * optional profile.
 */
#include "platform/container.h"

#include "platform/backend.h"
#include "platform/profile.h"
#include "platform/record_order.h"
#include "platform/window_system.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sstream>
#include <utility>

namespace platform {

namespace {

// Each record takes the next value once. Relaxed ordering is enough because only the uniqueness of
// the value matters.
std::atomic<std::uint64_t> g_nextSerial{1};

// Past this many records a redraw rebuilds the view instead of announcing rows.
constexpr std::size_t ResetThreshold = 256;

// Runs a changing operation on the window thread, waiting for it from a worker.
template <typename F> void onOwnerThread(F&& work) {
    // The callers' lambdas capture their locals by reference, so the work handed to the window
    // thread must finish before this returns.
    if (!WindowSystem::exists() || WindowSystem::instance().isWindowThread()) {
        work();
    } else {
        WindowSystem::instance().runOnWindowThread(work);
    }
}

} // namespace

ContainerRecord::ContainerRecord()
    : m_serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

// A base record has no cell values, so string columns fall back to the record's text in cellOf and
// isTextColumn.
CellValue ContainerRecord::cellValue(std::uint32_t) const {
    return std::monostate{};
}

Container::Container(Window* parent, std::uint32_t id, ContainerStyle style)
    : Window(WindowKind::Container, parent, id), m_style(style) {}

Container::~Container() = default;

void Container::setView(ContainerView view, bool treeLines, bool titleVisible, bool detailTitles) {
    onOwnerThread([&] {
        m_view = view;
        m_treeLines = treeLines;
        m_titleVisible = titleVisible;
        m_detailTitles = detailTitles;
        if (m_containerObserver) {
            m_containerObserver->layoutChanged();
        }
    });
}

void Container::setColumns(std::vector<ColumnInfo> columns) {
    onOwnerThread([&] {
        m_columns = std::move(columns);
        // A column hidden or shown again: the others keep their widths, and a
        // sort by a column that went is no sort.
        if (!m_columnWidths.empty()) {
            m_columnWidths.resize(m_columns.size(), 0);
        }
        if (m_sort.column >= static_cast<int>(m_columns.size())) {
            m_sort = {};
        }
        if (m_containerObserver) {
            m_containerObserver->layoutChanged();
        }
    });
}

void Container::setTitle(const char* buffer) {
    onOwnerThread([&] {
        m_titleBuffer = buffer;
        if (m_containerObserver) {
            m_containerObserver->titleChanged();
        }
    });
}

CellValue Container::cellOf(const ContainerRecord* record, std::size_t column) const {
    // A string column whose field has no value shows the record's text. Any other column shows the
    // field's cell.
    if (isTextColumn(record, column)) {
        return record->text();
    }
    return column < m_columns.size() ? record->cellValue(m_columns[column].field) : CellValue{};
}

bool Container::isTextColumn(const ContainerRecord* record, std::size_t column) const {
    // Without column info, column 0 still counts as the text column, so a list without columns
    // shows its names.
    if (column >= m_columns.size()) {
        return column == 0;
    }
    const ColumnInfo& info = m_columns[column];
    return (info.flData & CFA_STRING) &&
           std::holds_alternative<std::monostate>(record->cellValue(info.field));
}

void Container::sortRecords(ContainerSort sort) {
    onOwnerThread([&] {
        // An index past the last column is ignored. -1 passes and selects the unsorted order, in
        // which records keep their group and then their insertion order or name.
        if (sort.column >= static_cast<int>(m_columns.size())) {
            return;
        }
        m_sort = sort;
        // The sort is saved before sorting, so the profile holds the chosen order even while
        // keepSorted waits for hidden records to be shown.
        saveView();
        keepSorted();
    });
}

void Container::setColumnWidths(std::vector<int> widths) {
    onOwnerThread([&] {
        m_columnWidths = std::move(widths);
        saveView();
    });
}

void Container::rememberViewIn(Profile* profile, std::string app, std::string key) {
    onOwnerThread([&] {
        m_profile = profile;
        m_profileApp = std::move(app);
        m_profileKey = std::move(key);
        // The columns must be set before this call, because both stored values are checked against
        // m_columns.
        if (!m_profile) {
            return;
        }
        // The value is stored as "column ascending"; "2 0" means column 2, descending. A value
        // that does not parse as two numbers, or that names a column outside -1 to count-1, is
        // ignored and the current sort stays.
        if (auto text = m_profile->queryString(m_profileApp, m_profileKey + "Sort")) {
            ContainerSort stored;
            int ascending = 1;
            if (std::sscanf(text->c_str(), "%d %d", &stored.column, &ascending) == 2 &&
                stored.column >= -1 && stored.column < static_cast<int>(m_columns.size())) {
                stored.ascending = ascending != 0;
                m_sort = stored;
            }
        }
        if (auto text = m_profile->queryString(m_profileApp, m_profileKey + "Widths")) {
            std::vector<int> widths;
            std::istringstream in(*text);
            // Reading stops at the first non-number or at a width outside 0 to 99999. The list is
            // used only when it has exactly one width per current column.
            for (int width = 0; in >> width && width >= 0 && width < 100000;) {
                widths.push_back(width);
            }
            if (widths.size() == m_columns.size()) {
                m_columnWidths = std::move(widths);
            }
        }
        keepSorted();
        if (m_containerObserver) {
            m_containerObserver->layoutChanged();
        }
    });
}

void Container::saveView() {
    if (!m_profile) {
        return;
    }
    // Both keys are rewritten on every sort or width change; column 3 descending is written as "3
    // 0". An empty width list is written as an empty string.
    m_profile->writeString(m_profileApp, m_profileKey + "Sort",
                           std::to_string(m_sort.column) + (m_sort.ascending ? " 1" : " 0"));
    std::string widths;
    for (int width : m_columnWidths) {
        widths += (widths.empty() ? "" : " ") + std::to_string(width);
    }
    m_profile->writeString(m_profileApp, m_profileKey + "Widths", widths);
}

// Puts the shown records in the chosen order. Only once every record is shown:
// rows a view knows are the first of their list, so a record no view knows yet
// must not move among them.
void Container::keepSorted() {
    if (m_hiddenCount != 0) {
        return;
    }
    // Each sibling list is sorted on its own, so children never leave their parent.
    std::function<void(RecordList&)> sortTree = [&](RecordList& records) {
        sortLevel(records);
        for (const auto& record : records) {
            sortTree(record->m_children);
        }
    };
    // A view hears of the new order only when there is one.
    std::function<bool(const RecordList&)> inOrder = [&](const RecordList& records) {
        return std::is_sorted(records.begin(), records.end(),
                              [&](const auto& a, const auto& b) {
                                  return compareRecords(a.get(), b.get()) < 0;
                              }) &&
               std::all_of(records.begin(), records.end(),
                           [&](const auto& r) { return inOrder(r->m_children); });
    };
    // The check stops at the first level found out of order, so a tree that is already sorted
    // costs one pass and moves nothing.
    if (inOrder(m_topLevel)) {
        return;
    }
    if (m_containerObserver) {
        m_containerObserver->beginReorder();
    }
    sortTree(m_topLevel);
    if (m_containerObserver) {
        m_containerObserver->endReorder();
    }
}

Container::SortKey Container::sortKeyOf(const ContainerRecord* record) const {
    // The group always comes first and the text is kept as the tie-breaker. The cell is read only
    // when a column is sorted.
    SortKey key{record->sortGroup(), {}, record->text()};
    if (m_sort.column >= 0) {
        key.cell = cellOf(record, static_cast<std::size_t>(m_sort.column));
    }
    return key;
}

int Container::compareKeys(const SortKey& a, const SortKey& b) const {
    // Groups compare by number before the direction is applied, so a descending sort still puts
    // lower groups first and flips only the order inside a group.
    if (a.group != b.group) {
        return a.group < b.group ? -1 : 1;
    }
    if (m_sort.column < 0) {
        // Records of a group stay in the order they came in, or go by name.
        return m_style.namesWhenUnsorted ? compareNames(a.text, b.text) : 0;
    }
    // Equal cells fall back to the name; two files of the same size, for example, go by name. The
    // whole result then flips for a descending sort.
    int order = compareCells(a.cell, b.cell);
    if (order == 0) {
        order = compareNames(a.text, b.text);
    }
    return m_sort.ascending ? order : -order;
}

int Container::compareRecords(const ContainerRecord* a, const ContainerRecord* b) const {
    return compareKeys(sortKeyOf(a), sortKeyOf(b));
}

// The keys are read once per record, not once per comparison: a listing of
// 100,000 names makes nearly two million comparisons.
void Container::sortLevel(RecordList& records) {
    // Records are moved out into pairs with their keys, sorted stably and moved back. Each one is
    // then renumbered, because nextRecord, removeRecord and pre-order walks rely on
    // m_indexInParent matching its position.
    std::vector<std::pair<SortKey, std::unique_ptr<ContainerRecord>>> keyed;
    keyed.reserve(records.size());
    for (auto& record : records) {
        SortKey key = sortKeyOf(record.get());
        keyed.emplace_back(std::move(key), std::move(record));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return compareKeys(a.first, b.first) < 0;
    });
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i] = std::move(keyed[i].second);
        records[i]->m_indexInParent = static_cast<std::uint32_t>(i);
    }
}

std::string Container::title() const {
    return m_titleBuffer ? std::string(m_titleBuffer) : std::string();
}

RecordList& Container::siblingsOf(ContainerRecord* parent) {
    return parent ? parent->m_children : m_topLevel;
}

// This is the count a view may see. Records past it are attached but still hidden.
int Container::shownChildCount(const ContainerRecord* parent) const {
    return static_cast<int>(parent ? parent->m_shownChildren : m_shownTopLevel);
}

ContainerRecord* Container::shownChild(const ContainerRecord* parent, int row) const {
    // Rows beyond the shown count give null even when the record exists, so a view never reaches a
    // hidden record.
    if (row < 0 || row >= shownChildCount(parent)) {
        return nullptr;
    }
    const RecordList& siblings = parent ? parent->m_children : m_topLevel;
    return siblings[static_cast<std::size_t>(row)].get();
}

void Container::attach(std::unique_ptr<ContainerRecord> record, ContainerRecord* parent) {
    auto& siblings = siblingsOf(parent);
    record->m_parent = parent;
    // A new record always goes to the end of its siblings, so hidden records sit past the shown
    // ones. The shown counts depend on this.
    record->m_indexInParent = static_cast<std::uint32_t>(siblings.size());
    const std::uint64_t serial = record->m_serial;
    siblings.push_back(std::move(record));
    // Serials usually arrive in increasing order, so appending is the common path. A record
    // created earlier but attached later is inserted at its sorted place, which keeps
    // binary_search valid.
    if (m_serials.empty() || m_serials.back() < serial) {
        m_serials.push_back(serial);
    } else {
        m_serials.insert(std::lower_bound(m_serials.begin(), m_serials.end(), serial), serial);
    }
    ++m_recordCount;
    ++m_hiddenCount;
    bool& hidden = parent ? parent->m_hasHiddenChildren : m_hiddenTopLevelPending;
    // A parent enters m_hiddenParents only on its first hidden child until the next publish.
    // Top-level records use the flag alone.
    if (!hidden) {
        hidden = true;
        if (parent) {
            m_hiddenParents.push_back(parent);
        }
    }
}

// Tells the view about every record inserted without redraw. Parents enter the
// list before their children, so a view always learns of a parent first.
void Container::publishHidden() {
    if (m_hiddenCount == 0) {
        return;
    }
    // Above 256 hidden records, say a listing of 1,000 entries, the view is reset once instead of
    // being told of each range.
    const bool reset = m_hiddenCount > ResetThreshold;
    if (reset && m_containerObserver) {
        m_containerObserver->beginReset();
    }
    auto publish = [&](ContainerRecord* parent) {
        std::uint32_t& shown = parent ? parent->m_shownChildren : m_shownTopLevel;
        const auto total = static_cast<std::uint32_t>(siblingsOf(parent).size());
        // The hidden records are the tail from shown to the end, announced as one range. With 3
        // shown of 5, rows 3 to 4 are announced.
        if (shown < total) {
            if (!reset && m_containerObserver) {
                m_containerObserver->beginInsert(parent, static_cast<int>(shown),
                                                 static_cast<int>(total - 1));
            }
            shown = total;
            if (!reset && m_containerObserver) {
                m_containerObserver->endInsert();
            }
        }
    };
    if (m_hiddenTopLevelPending) {
        m_hiddenTopLevelPending = false;
        publish(nullptr);
    }
    for (ContainerRecord* parent : m_hiddenParents) {
        parent->m_hasHiddenChildren = false;
        publish(parent);
    }
    m_hiddenParents.clear();
    m_hiddenCount = 0;
    if (reset) {
        // A rebuilt view reads the records afresh: they can take their order first.
        ContainerObserver* observer = std::exchange(m_containerObserver, nullptr);
        keepSorted();
        m_containerObserver = observer;
        if (m_containerObserver) {
            m_containerObserver->endReset();
        }
        return;
    }
    keepSorted();
}

ContainerRecord* Container::insertRecord(std::unique_ptr<ContainerRecord> record, RecordRef parent,
                                         bool redraw) {
    ContainerRecord* raw = record.get();
    std::vector<PendingInsert> batch;
    batch.push_back({std::move(record), parent});
    // Unless redraw is set, the record stays hidden until a later redrawing insert or invalidate.
    // The pointer comes back only when the record was not dropped for a vanished parent.
    return insertRecords(std::move(batch), redraw) == 0 ? raw : nullptr;
}

std::size_t Container::insertRecords(std::vector<PendingInsert> batch, bool redraw,
                                     const std::function<void()>& then) {
    std::size_t dropped = 0;
    onOwnerThread([&] {
        for (PendingInsert& insert : batch) {
            ContainerRecord* parent = nullptr;
            // A null parent reference means top level. Any other reference must resolve by its
            // serial.
            if (insert.parent.record) {
                parent = resolve(insert.parent);
                if (!parent) {
                    // Freed here: a later record of the batch below it finds no
                    // parent either.
                    insert.record.reset();
                    ++dropped;
                    continue;
                }
            }
            attach(std::move(insert.record), parent);
        }
        if (redraw) {
            publishHidden();
        }
        if (then) {
            // then runs on the window thread after the batch is attached and, with redraw, shown.
            then();
        }
    });
    return dropped;
}

void Container::removeRecord(ContainerRecord* record) {
    onOwnerThread([&] {
        // A record this container does not hold, including one already removed, is ignored.
        if (!record || !contains(record)) {
            return;
        }
        ContainerRecord* parent = record->m_parent;
        auto& siblings = siblingsOf(parent);
        std::uint32_t& shown = parent ? parent->m_shownChildren : m_shownTopLevel;
        const auto row = static_cast<int>(record->m_indexInParent);
        // Only a row the view has been told of gets beginRemove/endRemove; a hidden one goes
        // silently. Because hidden rows sit past the shown ones, a shown row lies below shown, and
        // decrementing shown keeps that true.
        const bool known = record->m_indexInParent < shown;
        if (known && m_containerObserver) {
            m_containerObserver->beginRemove(parent, row, row);
        }
        // Freed with its subtree once the bookkeeping below no longer needs it.
        const std::unique_ptr<ContainerRecord> removedRecord = std::move(siblings[row]);
        siblings.erase(siblings.begin() + row);
        // The later siblings move up one, so their indexes are rewritten.
        for (std::size_t i = static_cast<std::size_t>(row); i < siblings.size(); ++i) {
            siblings[i]->m_indexInParent = static_cast<std::uint32_t>(i);
        }
        if (known) {
            --shown;
        }
        // Forget hidden-children bookkeeping inside the removed subtree.
        std::size_t removed = 0;
        std::vector<std::uint64_t> serials;
        // Walks the removed subtree to count its records and collect their serials, so that
        // afterwards resolve rejects every reference into it.
        std::function<void(ContainerRecord*)> count = [&](ContainerRecord* r) {
            ++removed;
            serials.push_back(r->m_serial);
            if (r->m_hasHiddenChildren) {
                m_hiddenParents.erase(
                    std::remove(m_hiddenParents.begin(), m_hiddenParents.end(), r),
                    m_hiddenParents.end());
            }
            for (const auto& child : r->m_children) {
                count(child.get());
            }
        };
        count(record);
        forgetSerials(std::move(serials));
        m_recordCount -= removed;
        if (known && m_containerObserver) {
            m_containerObserver->endRemove();
        }
        // The hidden count is recomputed from scratch rather than adjusted, because the removed
        // subtree may have held hidden children of its own.
        m_hiddenCount = 0;
        for (ContainerRecord* p : m_hiddenParents) {
            m_hiddenCount += p->m_children.size() - p->m_shownChildren;
        }
        m_hiddenCount += m_topLevel.size() - m_shownTopLevel;
    });
}

void Container::removeAll() {
    onOwnerThread([&] {
        if (m_containerObserver) {
            m_containerObserver->beginReset();
        }
        // Clearing frees every record, and clearing the serials makes every old reference fail to
        // resolve. shrink_to_fit gives back the storage of a large listing.
        m_topLevel.clear();
        m_shownTopLevel = 0;
        m_hiddenParents.clear();
        m_hiddenTopLevelPending = false;
        m_hiddenCount = 0;
        m_recordCount = 0;
        m_serials.clear();
        m_serials.shrink_to_fit();
        if (m_containerObserver) {
            m_containerObserver->endReset();
        }
    });
}

void Container::invalidate() {
    onOwnerThread([&] {
        publishHidden();
        keepSorted(); // a changed text may sort elsewhere
        if (m_containerObserver) {
            m_containerObserver->recordsChanged();
        }
    });
}

ContainerRecord* Container::firstRecord() const {
    return m_topLevel.empty() ? nullptr : m_topLevel.front().get();
}

// Steps among siblings only and never into children. A whole-tree walk uses nextInPreOrder
// instead.
ContainerRecord* Container::nextRecord(const ContainerRecord* record) const {
    if (!record) {
        return nullptr;
    }
    const auto& siblings = record->m_parent ? record->m_parent->m_children : m_topLevel;
    const std::size_t next = record->m_indexInParent + 1;
    return next < siblings.size() ? siblings[next].get() : nullptr;
}

ContainerRecord* Container::firstChild(const ContainerRecord* record) const {
    const auto& children = record ? record->m_children : m_topLevel;
    return children.empty() ? nullptr : children.front().get();
}

bool Container::contains(const ContainerRecord* record) const {
    return record && holdsSerial(record->m_serial);
}

ContainerRecord* Container::resolve(const RecordRef& ref) const {
    // A serial is never given twice, so while it is held here the record that got
    // it is alive, and the reference's address is still its address.
    return ref.record && holdsSerial(ref.serial) ? ref.record : nullptr;
}

bool Container::holdsSerial(std::uint64_t serial) const {
    // The lookup relies on m_serials staying sorted, which attach keeps up.
    return std::binary_search(m_serials.begin(), m_serials.end(), serial);
}

void Container::forgetSerials(std::vector<std::uint64_t> serials) {
    // The removed serials are sorted once, so each held serial is tested by binary search instead
    // of a linear scan.
    std::sort(serials.begin(), serials.end());
    std::erase_if(m_serials, [&](std::uint64_t serial) {
        return std::binary_search(serials.begin(), serials.end(), serial);
    });
}

void Container::forEachPreOrder(const std::function<void(ContainerRecord*)>& visit) const {
    std::function<void(ContainerRecord*)> walk = [&](ContainerRecord* record) {
        visit(record);
        for (const auto& child : record->m_children) {
            walk(child.get());
        }
    };
    for (const auto& record : m_topLevel) {
        walk(record.get());
    }
}

// The record after `from` in pre-order, or the first one.
ContainerRecord* Container::nextInPreOrder(const ContainerRecord* from) const {
    if (!from) {
        return firstRecord();
    }
    if (!from->m_children.empty()) {
        return from->m_children.front().get();
    }
    // With no children, the walk climbs until some ancestor has a next sibling: after the last
    // child of A comes A's next sibling.
    for (const ContainerRecord* current = from; current; current = current->m_parent) {
        const auto& siblings = current->m_parent ? current->m_parent->m_children : m_topLevel;
        if (current->m_indexInParent + 1 < siblings.size()) {
            return siblings[current->m_indexInParent + 1].get();
        }
    }
    return nullptr;
}

ContainerRecord* Container::firstSelected() const {
    return nextSelected(nullptr);
}

ContainerRecord* Container::nextSelected(const ContainerRecord* after) const {
    // In detail view, starting from the top level, only top-level records are visited. A nested
    // starting record falls through to the pre-order walk.
    if (m_view == ContainerView::Detail && (!after || !after->m_parent)) {
        // A flat list: walk the top level directly.
        std::size_t start = after ? after->m_indexInParent + 1 : 0;
        for (std::size_t i = start; i < m_topLevel.size(); ++i) {
            if (m_topLevel[i]->m_selected) {
                return m_topLevel[i].get();
            }
        }
        return nullptr;
    }
    for (ContainerRecord* record = nextInPreOrder(after); record; record = nextInPreOrder(record)) {
        if (record->m_selected) {
            return record;
        }
    }
    return nullptr;
}

std::vector<ContainerRecord*> Container::selectedRecords() const {
    std::vector<ContainerRecord*> result;
    for (ContainerRecord* record = firstSelected(); record; record = nextSelected(record)) {
        result.push_back(record);
    }
    return result;
}

void Container::setSelected(ContainerRecord* record, bool selected) {
    onOwnerThread([&] {
        if (!record || !contains(record)) {
            return;
        }
        // With single selection, every other selected record is cleared first, and each one gets
        // its own emphasisChanged.
        if (selected && !m_style.multipleSelection) {
            forEachPreOrder([&](ContainerRecord* other) {
                if (other != record && other->m_selected) {
                    other->m_selected = false;
                    if (m_containerObserver) {
                        m_containerObserver->emphasisChanged(other);
                    }
                }
            });
        }
        // No notice is sent when the state does not change, so selecting a record twice is quiet.
        if (record->m_selected != selected) {
            record->m_selected = selected;
            if (m_containerObserver) {
                m_containerObserver->emphasisChanged(record);
            }
        }
    });
}

void Container::setExpanded(ContainerRecord* record, bool expanded) {
    onOwnerThread([&] {
        if (!record || !contains(record) || record->m_expanded == expanded) {
            return;
        }
        record->m_expanded = expanded;
        if (m_containerObserver) {
            m_containerObserver->expansionChanged(record);
        }
    });
}

void Container::setExpandedAll(bool expanded) {
    // Hidden records are published first so the view knows every record whose expansion changes.
    // Only records with children change, and one allExpansionChanged stands in for per-record
    // notices.
    publishHidden();
    forEachPreOrder([&](ContainerRecord* record) {
        if (!record->m_children.empty()) {
            record->m_expanded = expanded;
        }
    });
    if (m_containerObserver) {
        m_containerObserver->allExpansionChanged(expanded);
    }
}

void Container::expandTree(ContainerRecord* record) {
    onOwnerThread([&] {
        // A null record means the whole tree.
        if (record) {
            setExpanded(record, true);
        } else {
            setExpandedAll(true);
        }
    });
}

void Container::collapseTree(ContainerRecord* record) {
    onOwnerThread([&] {
        if (record) {
            setExpanded(record, false);
        } else {
            setExpandedAll(false);
        }
    });
}

MsgParam Container::notify(std::uint16_t code, ContainerRecord* record, std::size_t newTextSize,
                           std::string_view newText) {
    // Without an owner window nothing is sent, and the result is 0.
    if (!m_owner) {
        return 0;
    }
    ContainerNotification data{this, record, newTextSize, ContainerKey::None, newText};
    // The code goes in the high 16 bits and the control id in the low ones. data lives on this
    // stack frame, so the owner must not keep its address after sendMessage returns.
    const MsgParam mp1 = (static_cast<MsgParam>(code) << 16) | id();
    return sendMessage(m_owner, WM_CONTROL, mp1, toParam(&data));
}

MsgParam Container::notifyKey(ContainerKey key, ContainerRecord* record) {
    if (!m_owner) {
        return 0;
    }
    // A key notice carries only the key and the record, with no new text.
    ContainerNotification data{this, record, 0, key};
    const MsgParam mp1 = (static_cast<MsgParam>(CN_KEY) << 16) | id();
    return sendMessage(m_owner, WM_CONTROL, mp1, toParam(&data));
}

} // namespace platform
