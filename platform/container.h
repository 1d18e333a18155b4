#pragma once
// The container control: records in a tree or a detail list, with selection,
// expansion and read-only state, a title that shows a buffer of its owner's data,
// and detail columns.
//
// The container's state belongs to the window thread. Its changing operations may
// be called from a worker: they then run on the window thread and the worker waits
// (one round trip per call, so fill a container with insertRecords in batches).
// Queries hand out record pointers, which are only valid on the window thread:
// a worker reads records inside onWindowThread() and keeps copies of what it needs.

#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct CDate {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    bool operator==(const CDate&) const = default;
};

struct CTime {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t reserved = 0;
    bool operator==(const CTime&) const = default;
};

// How much of the time of day a source gave: none (a date alone, as listings
// show for older files), the minute, or the second.
enum class TimePrecision : std::uint8_t { None, Minutes, Seconds };

// A date and time that two columns show, the date in one and the time of day in
// the other; either column sorts by the whole moment. The time shows only as
// precisely as its source gave it.
struct Moment {
    CDate date;
    CTime time;
    TimePrecision precision = TimePrecision::Seconds;
    bool timeOfDay = false; // this column shows the time of day, else the date
};

// The value a detail column shows for a record.
struct IconId {
    std::uint32_t id = 0;
};
using CellValue =
    std::variant<std::monostate, std::string_view, CDate, CTime, std::uint64_t, IconId, Moment>;

// Column data attributes.
inline constexpr std::uint32_t CFA_LEFT = 0x0001;
inline constexpr std::uint32_t CFA_RIGHT = 0x0002;
inline constexpr std::uint32_t CFA_CENTER = 0x0004;
inline constexpr std::uint32_t CFA_SEPARATOR = 0x0200;
inline constexpr std::uint32_t CFA_HORZSEPARATOR = 0x0400;
inline constexpr std::uint32_t CFA_STRING = 0x0800;
inline constexpr std::uint32_t CFA_BITMAPORICON = 0x0100;
inline constexpr std::uint32_t CFA_DATE = 0x2000;
inline constexpr std::uint32_t CFA_TIME = 0x4000;
inline constexpr std::uint32_t CFA_ULONG = 0x20000;
// How a column is shown, beyond the window system's own attributes.
inline constexpr std::uint32_t CFA_ELIDE_MIDDLE = 0x1000000; // a long text loses its middle, and
                                                             // the column fits a short one at most
inline constexpr std::uint32_t CFA_FILL = 0x2000000;         // takes the width the others leave

// One detail column as the container shows it.
struct ColumnInfo {
    std::string title;
    std::uint32_t flData = 0;
    std::uint32_t flTitle = 0;
    std::uint32_t field = 0; // passed to ContainerRecord::cellValue
};

class Container;
class ContainerRecord;
class Profile;

// Records are owned by the container from insertion on: each list of children
// owns its records.
using RecordList = std::vector<std::unique_ptr<ContainerRecord>>;

// A read-only view of a list of records, as plain pointers.
class RecordView {
  public:
    class iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ContainerRecord*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ContainerRecord*;

        iterator() = default;
        explicit iterator(RecordList::const_iterator at) : m_at(at) {}
        ContainerRecord* operator*() const { return m_at->get(); }
        iterator& operator++() {
            ++m_at;
            return *this;
        }
        iterator operator++(int) { return iterator(m_at++); }
        iterator& operator--() {
            --m_at;
            return *this;
        }
        difference_type operator-(const iterator& other) const { return m_at - other.m_at; }
        bool operator==(const iterator& other) const = default;

      private:
        RecordList::const_iterator m_at;
    };

    explicit RecordView(const RecordList& records) : m_records(&records) {}
    iterator begin() const { return iterator(m_records->begin()); }
    iterator end() const { return iterator(m_records->end()); }
    std::size_t size() const { return m_records->size(); }
    bool empty() const { return m_records->empty(); }
    ContainerRecord* operator[](std::size_t index) const { return (*m_records)[index].get(); }
    ContainerRecord* at(std::size_t index) const { return m_records->at(index).get(); }
    ContainerRecord* front() const { return m_records->front().get(); }
    ContainerRecord* back() const { return m_records->back().get(); }

  private:
    const RecordList* m_records;
};

// What a record stands for, so that a view can show the desktop's icon for it.
enum class RecordIcon : std::uint8_t {
    None,
    File,         // a file: its icon follows the type its name tells
    Link,         // a symbolic link to a file
    Folder,       // a directory
    ParentFolder, // the way up to the parent directory
    RemoteFolder,
    Volume,
    Computer, // the root of all volumes
    Group,
    Host,
};

// The container's part of a record; the logic derives its records from it.
class ContainerRecord {
  public:
    ContainerRecord();
    virtual ~ContainerRecord() = default;
    ContainerRecord(const ContainerRecord&) = delete;
    ContainerRecord& operator=(const ContainerRecord&) = delete;

    // The text shown in tree views and in a column that shows the record's text.
    virtual std::string_view text() const = 0;
    // The value of a detail column (ColumnInfo::field); the text column uses text().
    virtual CellValue cellValue(std::uint32_t field) const;
    // In-place editing stores the accepted new text here.
    virtual void setText(std::string_view) {}
    virtual RecordIcon icon() const { return RecordIcon::None; }
    // Records of a lower group stand before those of a higher one, whichever
    // column the container is sorted by and in either direction, and also while
    // it is not sorted (the way up, then directories, then files).
    virtual int sortGroup() const { return 0; }

    ContainerRecord* parentRecord() const { return m_parent; }
    RecordView childRecords() const { return RecordView(m_children); }
    bool isSelected() const { return m_selected; }
    bool isExpanded() const { return m_expanded; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Unique in the process and never given twice, so that no other record is ever
    // taken for this one, not even one that later takes its address.
    std::uint64_t serial() const { return m_serial; }

  private:
    friend class Container;
    const std::uint64_t m_serial;
    ContainerRecord* m_parent = nullptr;
    RecordList m_children;
    std::uint32_t m_indexInParent = 0;
    std::uint32_t m_shownChildren = 0; // children a view has been told about
    bool m_selected = false;
    bool m_expanded = false;
    bool m_readOnly = false;
    bool m_hasHiddenChildren = false;
};

// A record as a worker names it: its address and its serial, taken while the
// record was surely alive (made by the worker, or read on the window thread).
// Only the container follows it, on the window thread, once it knows the record
// is still there: a worker's record may be removed and freed at any time.
struct RecordRef {
    RecordRef() = default;
    RecordRef(std::nullptr_t) {}
    RecordRef(ContainerRecord* named) : record(named), serial(named ? named->serial() : 0) {}

    ContainerRecord* record = nullptr;
    std::uint64_t serial = 0;
};

struct PendingInsert {
    std::unique_ptr<ContainerRecord> record;
    RecordRef parent; // none: a top-level record
};

// What a backend learns about a container it shows. Rows are indexes among the
// children a view has been told about.
class ContainerObserver {
  public:
    virtual ~ContainerObserver() = default;
    virtual void beginInsert(ContainerRecord* parent, int first, int last) = 0;
    virtual void endInsert() = 0;
    virtual void beginRemove(ContainerRecord* parent, int first, int last) = 0;
    virtual void endRemove() = 0;
    virtual void beginReset() = 0;
    virtual void endReset() = 0;
    virtual void recordsChanged() = 0;
    virtual void emphasisChanged(ContainerRecord* record) = 0;
    virtual void expansionChanged(ContainerRecord* record) = 0;
    // Every record with children was expanded (or collapsed) at once: one call
    // for the whole tree, which a view follows in one step.
    virtual void allExpansionChanged(bool expanded) = 0;
    virtual void titleChanged() = 0;
    virtual void layoutChanged() = 0; // view, columns, styles, sort or column widths
    // The shown records change their order (not their number) between the two.
    virtual void beginReorder() = 0;
    virtual void endReorder() = 0;
};

enum class ContainerView { Tree, Detail };

// The order a user chose for a container: by one column, either way.
struct ContainerSort {
    int column = -1; // none: records stay in the order they came in (see ContainerStyle)
    bool ascending = true;
    bool operator==(const ContainerSort&) const = default;
};

struct ContainerStyle {
    bool multipleSelection = false;
    bool readOnly = false; // no in-place editing at all
    // While no column is chosen, records go by their text rather than in the
    // order they came in (a server's machine listing has no order of its own).
    bool namesWhenUnsorted = false;
};

// Container notifications (WM_CONTROL, mp1 = code << 16 | container id).
inline constexpr std::uint16_t CN_DRAGOVER = 1;
inline constexpr std::uint16_t CN_DROP = 2;
// The user changed the selection; the record is the one the change went to.
inline constexpr std::uint16_t CN_EMPHASIS = 4;
inline constexpr std::uint16_t CN_CONTEXTMENU = 5;
inline constexpr std::uint16_t CN_ENTER = 6;
// The user pressed one of the keys below; the record is the one with the cursor.
inline constexpr std::uint16_t CN_KEY = 7;
inline constexpr std::uint16_t CN_HELP = 9;
inline constexpr std::uint16_t CN_INITDRAG = 10;
// The user opened a record's branch; the record is the one opened.
inline constexpr std::uint16_t CN_EXPANDTREE = 11;
inline constexpr std::uint16_t CN_REALLOCPSZ = 12;

// The keys a container reports (CN_KEY), by what they mean on the desktop.
enum class ContainerKey : std::uint8_t {
    None,
    Delete,    // the Delete key
    Refresh,   // F5
    SelectAll, // Ctrl+A
    Parent,    // Backspace or Alt+Up: up to the parent
    NewFolder, // F7
};

// The data of a notification, passed as mp2. For CN_REALLOCPSZ `newTextSize`
// is the size of the new text with its terminating NUL, and `newText` the text
// (valid while the notification is handled): an owner that answers 0 keeps the
// record's text and may act on the new one itself, as a rename on disk does.
struct ContainerNotification {
    Container* container = nullptr;
    ContainerRecord* record = nullptr;
    std::size_t newTextSize = 0;
    ContainerKey key = ContainerKey::None;
    std::string_view newText;
};

// Answer of an accepted drag-over.
inline constexpr MsgParam DOR_DROP_COPY = 0x10001;

class Container : public Window {
  public:
    Container(Window* parent, std::uint32_t id, ContainerStyle style);
    ~Container() override;

    ContainerStyle style() const { return m_style; }

    // View settings.
    void setView(ContainerView view, bool treeLines, bool titleVisible, bool detailTitles);
    ContainerView view() const { return m_view; }
    bool titleVisible() const { return m_titleVisible; }
    bool detailTitles() const { return m_detailTitles; }
    void setColumns(std::vector<ColumnInfo> columns);
    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    // The value a detail column shows for a record: a string column whose record
    // gives no value of its own shows the record's text.
    CellValue cellOf(const ContainerRecord* record, std::size_t column) const;
    bool isTextColumn(const ContainerRecord* record, std::size_t column) const;

    // What the user chose for the view, kept in the profile once
    // rememberViewIn() named the place. Sorting orders the shown records by a
    // column; records that come later join in that order when they are shown,
    // so every walk over the records (selections too) goes in the order the
    // user sees. The records' sort groups come first, sorted or not.
    void sortRecords(ContainerSort sort);
    ContainerSort sort() const { return m_sort; }
    // Detail column widths in pixels, one per column (0: the view decides).
    void setColumnWidths(std::vector<int> widths);
    const std::vector<int>& columnWidths() const { return m_columnWidths; }
    // Reads the sort and the widths from the profile and writes them there
    // whenever they change.
    void rememberViewIn(Profile* profile, std::string app, std::string key);

    // The title shows the given buffer (owned by the caller); setting it again
    // after the buffer changed redraws the title.
    void setTitle(const char* buffer);
    std::string title() const;

    // Appends a record as the last child of parent (or the last top-level record).
    // Without redraw a view learns of it at the next redraw or invalidate().
    // A record whose parent is no longer in the container is dropped (freed):
    // the result is then nullptr.
    ContainerRecord* insertRecord(std::unique_ptr<ContainerRecord> record, RecordRef parent,
                                  bool redraw);
    // Appends many records in one step; parents may be earlier records of the batch.
    // Records whose parent has left the container meanwhile are dropped, and with
    // them the records of the batch below them. Returns how many were dropped.
    // `then` runs right after, in the same trip to the window thread: there a
    // worker can look at what it needs of the container as the batch left it.
    std::size_t insertRecords(std::vector<PendingInsert> batch, bool redraw,
                              const std::function<void()>& then = {});
    // Removes the record with its subtree and frees them.
    void removeRecord(ContainerRecord* record);
    void removeAll();
    // Redraws every record with its current texts (CMA_TEXTCHANGED), in the
    // order they now sort in.
    void invalidate();

    // Item order: top-level records, then children of a given record.
    ContainerRecord* firstRecord() const;
    ContainerRecord* nextRecord(const ContainerRecord* record) const; // next sibling
    ContainerRecord* firstChild(const ContainerRecord* record) const;
    std::size_t recordCount() const { return m_recordCount; }
    RecordView topLevelRecords() const { return RecordView(m_topLevel); }
    // True when the record is in this container; the record must be alive (a
    // pointer a worker kept is looked up with resolve()).
    bool contains(const ContainerRecord* record) const;
    // The named record while it is in this container, else nullptr. Never follows
    // the reference before it knows the record is alive. Window thread only.
    ContainerRecord* resolve(const RecordRef& ref) const;

    // Selected emphasis, in pre-order of the tree.
    ContainerRecord* firstSelected() const;
    ContainerRecord* nextSelected(const ContainerRecord* after) const;
    std::vector<ContainerRecord*> selectedRecords() const;
    // A single-selection container has exactly one selected record at a time.
    void setSelected(ContainerRecord* record, bool selected);

    // Expansion; no record: every record with children.
    void expandTree(ContainerRecord* record = nullptr);
    void collapseTree(ContainerRecord* record = nullptr);
    void setExpanded(ContainerRecord* record, bool expanded);

    // Sends a notification to the owner's window procedure (the client window).
    MsgParam notify(std::uint16_t code, ContainerRecord* record, std::size_t newTextSize = 0,
                    std::string_view newText = {});
    MsgParam notifyKey(ContainerKey key, ContainerRecord* record);
    // The client window that receives the notifications.
    void setOwner(WindowHandle owner) { m_owner = owner; }
    WindowHandle owner() const { return m_owner; }

    void setContainerObserver(ContainerObserver* observer) { m_containerObserver = observer; }

    // Rows as a view has been told about them.
    int shownChildCount(const ContainerRecord* parent) const;
    ContainerRecord* shownChild(const ContainerRecord* parent, int row) const;
    int rowOf(const ContainerRecord* record) const {
        return static_cast<int>(record->m_indexInParent);
    }

  private:
    void keepSorted();
    void sortLevel(RecordList& records);
    // What the chosen order reads of a record, taken once per record for a sort.
    struct SortKey {
        int group = 0;
        CellValue cell;
        std::string_view text;
    };
    SortKey sortKeyOf(const ContainerRecord* record) const;
    int compareKeys(const SortKey& a, const SortKey& b) const;
    int compareRecords(const ContainerRecord* a, const ContainerRecord* b) const;
    void saveView();
    void attach(std::unique_ptr<ContainerRecord> record, ContainerRecord* parent);
    bool holdsSerial(std::uint64_t serial) const;
    void forgetSerials(std::vector<std::uint64_t> serials);
    void publishHidden();
    ContainerRecord* nextInPreOrder(const ContainerRecord* from) const;
    void forEachPreOrder(const std::function<void(ContainerRecord*)>& visit) const;
    RecordList& siblingsOf(ContainerRecord* parent);
    void setExpandedAll(bool expanded);

    ContainerStyle m_style;
    ContainerView m_view = ContainerView::Tree;
    bool m_treeLines = false;
    bool m_titleVisible = false;
    bool m_detailTitles = false;
    std::vector<ColumnInfo> m_columns;
    ContainerSort m_sort;
    std::vector<int> m_columnWidths;
    Profile* m_profile = nullptr;
    std::string m_profileApp;
    std::string m_profileKey;
    const char* m_titleBuffer = nullptr;
    WindowHandle m_owner = nullptr;
    ContainerObserver* m_containerObserver = nullptr;

    RecordList m_topLevel;
    std::uint32_t m_shownTopLevel = 0;
    std::vector<ContainerRecord*> m_hiddenParents; // parents with children no view knows yet
    bool m_hiddenTopLevelPending = false;
    std::size_t m_recordCount = 0;
    std::size_t m_hiddenCount = 0;
    // The serials of every record in the container, ascending. Records mostly
    // arrive in the order they were made, so this is nearly always an append,
    // and it costs far less per record than a hash set.
    std::vector<std::uint64_t> m_serials;
};

} // namespace platform
