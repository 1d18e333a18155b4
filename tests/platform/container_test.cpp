/*
 * Tests the Container model through a recording ContainerObserver and a minimal Named record.
 * Records inserted without a redraw stay hidden until invalidate(). Worker batches are applied on
 * the window thread and are dropped below removed parents through RecordRef. Selection, expansion,
 * sorting and view settings kept in the profile are checked too. The ContainerTest fixture sets up
 * the test application, a TestBackend and a WindowSystem, and tests that cross threads pump it
 * with processUntil.
 */
#include "platform/container.h"
#include "platform/profile.h"
#include "platform/record_order.h"
#include "platform/testing/test_backend.h"
#include "platform/window_system.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

// Minimal record: text() gives the name, and cellValue gives the size only for field 2, the field
// number the Size column is given in setColumns. Every other field is empty.
class Named : public ContainerRecord {
  public:
    explicit Named(std::string name, std::uint64_t size = 0)
        : m_name(std::move(name)), m_size(size) {}
    CellValue cellValue(std::uint32_t field) const override {
        return field == 2 ? CellValue{m_size} : CellValue{};
    }
    std::string_view text() const override { return m_name; }

  private:
    std::string m_name;
    std::uint64_t m_size;
};

// Records what a view would have been told, and checks it never hears of a
// record before its parent.
class RecordingObserver : public ContainerObserver {
  public:
    explicit RecordingObserver(Container& c) : container(c) {}
    // A parent that is not itself shown would mean the model announced children before the view
    // could have drawn their parent.
    void beginInsert(ContainerRecord* parent, int first, int last) override {
        if (parent && !known(parent)) {
            ADD_FAILURE() << "rows announced under a parent the view does not know";
        }
        // first and last are inclusive, so a single row counts as last - first + 1 = 1.
        inserted += last - first + 1;
    }
    void endInsert() override {}
    void beginRemove(ContainerRecord*, int first, int last) override {
        removed += last - first + 1;
    }
    void endRemove() override {}
    void beginReset() override {}
    void endReset() override { ++resets; }
    void recordsChanged() override { ++redraws; }
    void emphasisChanged(ContainerRecord*) override {}
    void expansionChanged(ContainerRecord*) override {}
    void allExpansionChanged(bool) override {}
    void titleChanged() override {}
    void layoutChanged() override {}
    void beginReorder() override { ++reorders; }
    void endReorder() override {}

    // A record is known when its row is below its parent's shown child count and, recursively, its
    // parent is known. A null parent ends the recursion at the top level.
    bool known(const ContainerRecord* record) const {
        const ContainerRecord* parent = record->parentRecord();
        const int row = container.rowOf(record);
        return row < container.shownChildCount(parent) && (!parent || known(parent));
    }

    Container& container;
    int inserted = 0;
    int removed = 0;
    int resets = 0;
    int redraws = 0;
    int reorders = 0;
};

class ContainerTest : public ::testing::Test {
  protected:
    void SetUp() override { ensureTestApplication(); }
    TestBackend backend;
    WindowSystem windowSystem{backend};
};

// insertRecord with false adds the record to the model but not to the shown rows, and with true
// shows it at once. invalidate() then announces the pending rows, parents first, and sends one
// recordsChanged.
TEST_F(ContainerTest, RecordsInsertedWithoutRedrawAppearAtTheRedrawParentsFirst) {
    Container tree(nullptr, 0x411, ContainerStyle{});
    RecordingObserver view(tree);
    tree.setContainerObserver(&view);
    ContainerRecord* root = tree.insertRecord(std::make_unique<Named>("root"), nullptr, true);
    EXPECT_EQ(tree.shownChildCount(nullptr), 1);

    ContainerRecord* a = tree.insertRecord(std::make_unique<Named>("a"), root, false);
    ContainerRecord* b = tree.insertRecord(std::make_unique<Named>("b"), a, false);
    tree.insertRecord(std::make_unique<Named>("c"), b, false);
    EXPECT_EQ(tree.shownChildCount(root), 0) << "drawn before the redraw";
    EXPECT_EQ(tree.recordCount(), 4u);
    tree.invalidate();
    EXPECT_EQ(tree.shownChildCount(root), 1);
    EXPECT_EQ(tree.shownChildCount(b), 1);
    // Four rows in all: root when it was inserted, then a, b and c at the redraw.
    EXPECT_EQ(view.inserted, 4);
    EXPECT_EQ(view.redraws, 1);

    // A large batch rebuilds the view once instead of announcing each row.
    std::vector<PendingInsert> batch;
    for (int i = 0; i < 1000; ++i) {
        batch.push_back({std::make_unique<Named>("x" + std::to_string(i)), b});
    }
    // With 1000 pending rows, invalidate() resets the view once (one endReset) rather than
    // announcing each row. b then shows 1001 children: c plus the batch.
    tree.insertRecords(std::move(batch), false);
    tree.invalidate();
    EXPECT_EQ(view.resets, 1);
    EXPECT_EQ(tree.shownChildCount(b), 1001);
}

// Removing a shown record also frees its hidden child. Only the shown row counts as removed, and
// kept moves up to row 0.
TEST_F(ContainerTest, RemovingASubtreeForgetsItsHiddenChildren) {
    Container tree(nullptr, 0x411, ContainerStyle{});
    RecordingObserver view(tree);
    tree.setContainerObserver(&view);
    ContainerRecord* root = tree.insertRecord(std::make_unique<Named>("root"), nullptr, true);
    ContainerRecord* gone = tree.insertRecord(std::make_unique<Named>("gone"), root, true);
    ContainerRecord* kept = tree.insertRecord(std::make_unique<Named>("kept"), root, true);
    tree.insertRecord(std::make_unique<Named>("hidden child"), gone, false);
    tree.removeRecord(gone);
    EXPECT_EQ(tree.firstChild(root), kept);
    EXPECT_EQ(tree.rowOf(kept), 0);
    EXPECT_EQ(view.removed, 1);
    tree.invalidate(); // must not touch the freed parent
    // Two records remain: root and kept.
    EXPECT_EQ(tree.recordCount(), 2u);
    tree.removeAll();
    EXPECT_EQ(tree.recordCount(), 0u);
    EXPECT_EQ(tree.firstRecord(), nullptr);
}

// A worker's batch names parents the user may have removed meanwhile: such a
// batch is dropped on the window thread, never attached to freed memory.
TEST_F(ContainerTest, ABatchBelowARemovedRecordIsDroppedWithEverythingBelowIt) {
    Container tree(nullptr, 0x411, ContainerStyle{});
    ContainerRecord* root = tree.insertRecord(std::make_unique<Named>("root"), nullptr, true);
    // The RecordRef is taken before removal, and afterwards the container resolves it to nothing.
    const RecordRef doomed = tree.insertRecord(std::make_unique<Named>("doomed"), root, true);
    ContainerRecord* kept = tree.insertRecord(std::make_unique<Named>("kept"), root, true);
    tree.removeRecord(doomed.record);

    std::vector<PendingInsert> batch;
    auto child = std::make_unique<Named>("child");
    // A reference to a record not yet in the tree, so that a later entry of the same batch can
    // name it as its parent.
    const RecordRef childRef(child.get());
    batch.push_back({std::move(child), doomed});
    batch.push_back({std::make_unique<Named>("grandchild"), childRef});
    batch.push_back({std::make_unique<Named>("sibling"), kept});
    batch.push_back({std::make_unique<Named>("top"), nullptr});
    // Only sibling and top are attached. child's parent is removed, and grandchild's parent is
    // child, which was dropped, so both go. The count of 4 is root, kept, sibling and top.
    EXPECT_EQ(tree.insertRecords(std::move(batch), false), 2u);
    EXPECT_EQ(tree.recordCount(), 4u);
    ASSERT_NE(tree.firstChild(kept), nullptr);
    EXPECT_EQ(tree.firstChild(kept)->text(), "sibling");
    // A single insert under a removed parent returns nullptr instead of a record.
    EXPECT_EQ(tree.insertRecord(std::make_unique<Named>("late"), doomed, true), nullptr);

    // A reference names one record only: not a record at the same address made later.
    struct Case {
        const char* what;
        RecordRef ref;
        ContainerRecord* expected;
    };
    // Raising the serial gives a reference to the same address that names some other record, and
    // resolve() must refuse it.
    RecordRef reused(kept);
    reused.serial += 1000;
    const Case cases[] = {{"in the tree", RecordRef(kept), kept},
                          {"removed", doomed, nullptr},
                          {"another serial at its address", reused, nullptr},
                          {"none", RecordRef(), nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(tree.resolve(c.ref), c.expected) << c.what;
    }
    const RecordRef rootRef(root);
    // removeAll() ends every reference, the top record's included.
    tree.removeAll();
    EXPECT_EQ(tree.resolve(rootRef), nullptr);
}

TEST_F(ContainerTest, SelectionSingleAndMultipleInPreOrder) {
    // In this test the tree built with {false, false} keeps one selection, and the list built with
    // {true, true} keeps several.
    Container tree(nullptr, 0x412, ContainerStyle{false, false});
    ContainerRecord* a = tree.insertRecord(std::make_unique<Named>("a"), nullptr, true);
    ContainerRecord* a1 = tree.insertRecord(std::make_unique<Named>("a1"), a, true);
    ContainerRecord* b = tree.insertRecord(std::make_unique<Named>("b"), nullptr, true);
    tree.setSelected(a1, true);
    tree.setSelected(b, true);
    EXPECT_FALSE(a1->isSelected()) << "a single-selection tree keeps one selected record";
    EXPECT_EQ(tree.firstSelected(), b);

    Container list(nullptr, 0x40F, ContainerStyle{true, true});
    std::vector<ContainerRecord*> files;
    for (const char* name : {"1", "2", "3", "4"}) {
        files.push_back(list.insertRecord(std::make_unique<Named>(name), nullptr, false));
    }
    list.setSelected(files[3], true);
    list.setSelected(files[1], true);
    // Selected records come back in container order, not selection order: files[1] comes first
    // though files[3] was selected first.
    EXPECT_EQ(list.firstSelected(), files[1]);
    EXPECT_EQ(list.nextSelected(files[1]), files[3]);
    EXPECT_EQ(list.nextSelected(files[3]), nullptr);
    list.removeRecord(files[1]);
    EXPECT_EQ(list.firstSelected(), files[3]);

    // expandTree() expands only records with children: a has a1, b has none.
    tree.expandTree();
    EXPECT_TRUE(a->isExpanded());
    EXPECT_FALSE(b->isExpanded());
}

// insertRecords called from the worker hands the work to the window thread and returns once it is
// done, so the worker already sees 100 records. The main thread pumps events with processUntil so
// that hand-off can run.
TEST_F(ContainerTest, WorkersChangeTheContainerOnTheWindowThread) {
    Container list(nullptr, 0x410, ContainerStyle{true, true});
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::vector<PendingInsert> batch;
        for (int i = 0; i < 100; ++i) {
            batch.push_back({std::make_unique<Named>(std::to_string(i)), nullptr});
        }
        list.insertRecords(std::move(batch), false); // waits until the window thread did it
        EXPECT_EQ(list.recordCount(), 100u);
        list.invalidate();
        done = true;
    });
    ASSERT_TRUE(windowSystem.processUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(list.shownChildCount(nullptr), 100);
}

} // namespace

namespace {

// Texts of the top-level records in the order topLevelRecords() walks them, which follows the
// current sort.
std::vector<std::string> shownOrder(const Container& list) {
    std::vector<std::string> names;
    for (const ContainerRecord* record : list.topLevelRecords()) {
        names.emplace_back(record->text());
    }
    return names;
}

std::vector<std::string> selectedOrder(const Container& list) {
    std::vector<std::string> names;
    for (const ContainerRecord* record : list.selectedRecords()) {
        names.emplace_back(record->text());
    }
    return names;
}

// The pairs show the ordering rules. Digit runs compare by value, so file2 comes before file10 and
// 99 before 100. Letters compare without case first, so a.txt comes before B.txt. Names that
// differ only in case put upper case first, as B before b. A prefix sorts first, and at equal
// value the run with leading zeros goes first, as img01 before img1.
TEST(RecordOrder, NamesCompareAsPeopleReadThem) {
    const struct {
        const char* a;
        const char* b;
    } before[] = {
        {"file2", "file10"}, {"a.txt", "B.txt"}, {"B", "b"},        {"x", "x1"},
        {"v1.9", "v1.10"},   {"007", "8"},       {"img01", "img1"}, {"", "a"},
        {"a b", "a.b"},      {"Zed", "zed.txt"}, {"99", "100"},     {"a1b2", "a1b10"},
    };
    for (const auto& pair : before) {
        // Both directions are checked for each pair, and one identical pair must compare equal.
        EXPECT_LT(compareNames(pair.a, pair.b), 0) << pair.a << " before " << pair.b;
        EXPECT_GT(compareNames(pair.b, pair.a), 0) << pair.b << " after " << pair.a;
    }
    EXPECT_EQ(compareNames("same", "same"), 0);
}

TEST_F(ContainerTest, AClickedColumnOrdersTheRecordsAndEveryWalkOverThem) {
    Container list(nullptr, 0x410, ContainerStyle{true, true});
    // Column 0 is Name over a string and column 1 is Size over field 2 as an unsigned long.
    // sortRecords is given the column index.
    list.setColumns({{"Name", CFA_STRING, 0, 1}, {"Size", CFA_ULONG, 0, 2}});
    list.setView(ContainerView::Detail, false, true, true);
    RecordingObserver view(list);
    list.setContainerObserver(&view);
    for (auto [name, size] : {std::pair{"file10", 5}, {"File2", 700}, {"file1", 5}}) {
        list.insertRecord(std::make_unique<Named>(name, size), nullptr, false);
    }
    list.invalidate();
    EXPECT_EQ(shownOrder(list), (std::vector<std::string>{"file10", "File2", "file1"}))
        << "no order until the user asks for one";
    EXPECT_EQ(view.reorders, 0);

    const struct {
        ContainerSort sort;
        std::vector<std::string> order;
    } cases[] = {
        {{0, true}, {"file1", "File2", "file10"}},
        {{0, false}, {"file10", "File2", "file1"}},
        {{1, true}, {"file1", "file10", "File2"}}, // equal sizes go by name
        {{1, false}, {"File2", "file10", "file1"}},
    };
    // Ties on Size follow the sort direction: ascending gives file1 before file10, and descending
    // gives file10 before file1.
    for (const auto& c : cases) {
        list.sortRecords(c.sort);
        EXPECT_EQ(shownOrder(list), c.order) << c.sort.column << c.sort.ascending;
    }
    // Selections are read in the order shown, so commands go that way.
    list.sortRecords({0, false});
    for (ContainerRecord* record : list.topLevelRecords()) {
        list.setSelected(record, true);
    }
    EXPECT_EQ(selectedOrder(list), (std::vector<std::string>{"file10", "File2", "file1"}));
    // Records of a new fill take their place when they are shown.
    list.removeAll();
    for (const char* name : {"b", "c", "a"}) {
        list.insertRecord(std::make_unique<Named>(name), nullptr, false);
    }
    list.invalidate();
    EXPECT_EQ(shownOrder(list), (std::vector<std::string>{"c", "b", "a"}));
    list.insertRecord(std::make_unique<Named>("bb"), nullptr, true);
    EXPECT_EQ(shownOrder(list), (std::vector<std::string>{"c", "bb", "b", "a"}));
    // rowOf and shownChild agree with the sorted walk, so a row taken from the view maps back to
    // the same record.
    for (const ContainerRecord* record : list.topLevelRecords()) {
        EXPECT_EQ(list.shownChild(nullptr, list.rowOf(record)), record);
    }
    // The observer is declared after the list and so is destroyed before it, which is why it is
    // detached here.
    list.setContainerObserver(nullptr);
}

TEST_F(ContainerTest, SortAndColumnWidthsAreKeptInTheProfile) {
    // mkdtemp replaces the XXXXXX in place, so the pattern is passed as a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "qorftp-view-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    const std::string path = dir + "/QORFtp.ini";
    const std::vector<ColumnInfo> columns = {{"Name", CFA_STRING, 0, 1}, {"Size", CFA_ULONG, 0, 2}};
    {
        auto profile = Profile::open(path);
        Container list(nullptr, 0x410, ContainerStyle{true, true});
        list.setColumns(columns);
        // Binds this container's sort and column widths to a key in the profile. Nothing is stored
        // under it yet, so the default sort is reported.
        list.rememberViewIn(profile.get(), "QORFtp", "RemoteFilesView");
        EXPECT_EQ(list.sort(), ContainerSort{}) << "nothing remembered yet";
        list.sortRecords({1, false});
        list.setColumnWidths({0, 123});
        // The profile is closed, and the close checked, before it is opened again, so the second
        // open reads what was written.
        ASSERT_TRUE(profile->close());
    }
    auto profile = Profile::open(path);
    Container again(nullptr, 0x410, ContainerStyle{true, true});
    again.setColumns(columns);
    again.rememberViewIn(profile.get(), "QORFtp", "RemoteFilesView");
    EXPECT_EQ(again.sort(), (ContainerSort{1, false}));
    EXPECT_EQ(again.columnWidths(), (std::vector<int>{0, 123}));
    // Another pane keeps its own.
    Container other(nullptr, 0x40F, ContainerStyle{true, true});
    other.setColumns(columns);
    // A different key in the same file gives the defaults.
    other.rememberViewIn(profile.get(), "QORFtp", "LocalFilesView");
    EXPECT_EQ(other.sort(), ContainerSort{});
    EXPECT_TRUE(other.columnWidths().empty());
    std::filesystem::remove_all(dir);
}

} // namespace
