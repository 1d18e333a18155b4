// Containers shown by the real widgets: the lazy model, both directions of
// selection and expansion, the notifications of keyboard and mouse, in-place
// editing, detail columns, and drags between containers.

#include "qt_fixture.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace qttest {
namespace {

// What the model tester finds wrong while it watches a model.
class ModelCheck {
  public:
    // Clears failures left by an earlier check, then installs collect before creating the tester,
    // so that problems reported as soon as the tester attaches are caught too. Warning mode makes
    // the tester log its failures instead of aborting.
    explicit ModelCheck(QAbstractItemModel* model) {
        failures().clear();
        m_previous = qInstallMessageHandler(&collect);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester is destroyed first, while collect is still installed, and only then is the
    // earlier handler restored.
    ~ModelCheck() {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
    }
    // The list is a function-local static shared by every ModelCheck, because collect is a plain
    // function pointer and cannot reach an instance.
    static std::vector<std::string>& failures() {
        static std::vector<std::string> list;
        return list;
    }

  private:
    // Keeps only non-debug messages of the tester's qt.modeltest category. Every other message is
    // dropped here and is not passed on to the previous handler.
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && context.category &&
            std::string_view(context.category) == "qt.modeltest") {
            failures().push_back(message.toStdString());
        }
    }
    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Puts one failure on each line for the assertion message.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) {
        all += line + "\n";
    }
    return all;
}

QString shown(const qt::ContainerModel* model, const QModelIndex& index) {
    return model->data(index, Qt::DisplayRole).toString();
}

// The names are sorted so that comparisons ignore the order in which the selection model reports
// rows.
std::vector<std::string> selectedInView(qt::ContainerWidget* widget) {
    std::vector<std::string> names;
    for (const QModelIndex& index : widget->view()->selectionModel()->selectedRows()) {
        names.push_back(std::string(widget->model()->record(index)->text()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Sorted for the same reason as selectedInView, so the two lists can be compared directly.
std::vector<std::string> selectedInContainer(const Container* container) {
    std::vector<std::string> names;
    for (const ContainerRecord* record : container->selectedRecords()) {
        names.push_back(std::string(record->text()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Records added with a last argument of false are not told to the view until invalidate. With 3
// parents of 2 children each, the model emits one rowsInserted for the top level (null parent, 3
// rows) and then one per parent (2 rows each). With 20 parents of 15 children, 320 records in all,
// it resets once instead.
TEST_F(QtFixture, HiddenInsertsAppearAtInvalidateWithParentsBeforeChildren) {
    struct Case {
        const char* name;
        int parents;
        int childrenEach;
        bool rebuilt; // so many records that the view is rebuilt instead of told row by row
    };
    const Case cases[] = {{"announced rows", 3, 2, false}, {"rebuilt view", 20, 15, true}};
    auto frame = makeFrame();
    std::uint32_t id = 0x40F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container* container = addContainer(frame.get(), id++);
        qt::ContainerModel* model = widgetOf(container)->model();
        ModelCheck check(model);
        std::vector<std::pair<ContainerRecord*, int>> announced;
        int resets = 0;
        QObject listening; // ends the connections with this case
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &listening,
                         [&](const QModelIndex& parent, int first, int last) {
                             // The record of the invalid root index is expected to be null, which
                             // is how the top-level announcement is recognised in the checks.
                             announced.emplace_back(model->record(parent), last - first + 1);
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, &listening, [&] { ++resets; });

        std::vector<ContainerRecord*> parents;
        for (int p = 0; p < c.parents; ++p) {
            parents.push_back(add(container, "P" + std::to_string(p), nullptr, false));
            for (int k = 0; k < c.childrenEach; ++k) {
                add(container, "C" + std::to_string(p) + "." + std::to_string(k), parents.back(),
                    false);
            }
        }
        // Before invalidate, the hidden records are absent from the model entirely and nothing has
        // been announced.
        EXPECT_EQ(model->rowCount(), 0);
        EXPECT_TRUE(announced.empty());

        container->invalidate();

        ASSERT_EQ(model->rowCount(), c.parents);
        for (int p = 0; p < c.parents; ++p) {
            const QModelIndex parent = model->index(p, 0);
            EXPECT_EQ(shown(model, parent), QString("P%1").arg(p));
            ASSERT_EQ(model->rowCount(parent), c.childrenEach);
            EXPECT_EQ(shown(model, model->index(c.childrenEach - 1, 0, parent)),
                      QString("C%1.%2").arg(p).arg(c.childrenEach - 1));
        }
        if (c.rebuilt) {
            EXPECT_EQ(resets, 1);
            EXPECT_TRUE(announced.empty());
        } else {
            // There is one announcement per parent plus one for the top level, and the top level
            // comes first, so children never arrive under a row the view does not have yet.
            ASSERT_EQ(announced.size(), parents.size() + 1);
            EXPECT_EQ(announced[0],
                      std::make_pair(static_cast<ContainerRecord*>(nullptr), c.parents));
            for (std::size_t p = 0; p < parents.size(); ++p) {
                EXPECT_EQ(announced[p + 1], std::make_pair(parents[p], c.childrenEach));
            }
        }
        EXPECT_TRUE(ModelCheck::failures().empty()) << joined(ModelCheck::failures());
    }
}

TEST_F(QtFixture, RemovalsAndResetsKeepTheModelConsistent) {
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x412);
    qt::ContainerModel* model = widgetOf(container)->model();
    ModelCheck check(model);
    TestRecord* a = add(container, "a");
    TestRecord* a1 = add(container, "a1", a);
    add(container, "a2", a);
    TestRecord* b = add(container, "b");
    // Expanding everything means the view holds indexes under a, so the removals run against an
    // open parent.
    widgetOf(container)->view()->expandAll();

    container->removeRecord(a1);
    ASSERT_EQ(model->rowCount(model->indexOf(a)), 1);
    EXPECT_EQ(shown(model, model->index(0, 0, model->indexOf(a))), "a2");

    container->removeRecord(a); // with its subtree
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->record(model->index(0, 0)), b);

    // A record no view was told about leaves without a trace.
    TestRecord* hidden = add(container, "hidden", nullptr, false);
    // Removed before any invalidate, the record was never announced, so invalidate has nothing to
    // add and only b remains.
    container->removeRecord(hidden);
    container->invalidate();
    EXPECT_EQ(model->rowCount(), 1);

    // After removeAll the model takes new rows again. add announces by default, so "again" shows
    // without an invalidate.
    container->removeAll();
    EXPECT_EQ(model->rowCount(), 0);
    add(container, "again");
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(shown(model, model->index(0, 0)), "again");
    EXPECT_TRUE(ModelCheck::failures().empty()) << joined(ModelCheck::failures());
}

TEST_F(QtFixture, ViewShowsSelectionAndExpansionAgainAfterARebuild) {
    auto frame = makeFrame();
    // These options are the same as the {multiple, read-only} pairs in later tests. Multiple
    // selection is needed here because b and late are selected together.
    Container* container = addContainer(frame.get(), 0x40F, {true, true});
    qt::ContainerWidget* widget = widgetOf(container);
    TestRecord* a = add(container, "a");
    add(container, "a1", a);
    TestRecord* b = add(container, "b");
    container->setExpanded(a, true);
    container->setSelected(b, true);
    // Selected and expanded while no view knew of it yet.
    TestRecord* late = add(container, "late", nullptr, false);
    add(container, "late1", late, false);
    container->setSelected(late, true);
    container->setExpanded(late, true);
    // invalidate must apply the selection and expansion that late was given while no view knew of
    // it.
    container->invalidate();
    EXPECT_TRUE(widget->view()->isExpanded(widget->model()->indexOf(late)));
    EXPECT_EQ(selectedInView(widget), (std::vector<std::string>{"b", "late"}));

    // 300 records are enough to make insertRecords reset the model, which discards the view's
    // selection and expansion. The checks require the widget to restore both from the records
    // themselves.
    std::vector<PendingInsert> many;
    for (int i = 0; i < 300; ++i) {
        many.push_back({std::make_unique<TestRecord>("n" + std::to_string(i)), nullptr});
    }
    container->insertRecords(std::move(many), true); // rebuilds the view

    // 303 top-level rows: the 300 new ones plus a, b and late. a1 and late1 are children and do
    // not count.
    EXPECT_EQ(widget->model()->rowCount(), 303);
    EXPECT_TRUE(widget->view()->isExpanded(widget->model()->indexOf(a)));
    EXPECT_TRUE(widget->view()->isExpanded(widget->model()->indexOf(late)));
    EXPECT_EQ(selectedInView(widget), (std::vector<std::string>{"b", "late"}));
    EXPECT_EQ(selectedInContainer(container), (std::vector<std::string>{"b", "late"}));
}

TEST_F(QtFixture, SelectionFollowsTheUserAndTheContainer) {
    struct Case {
        const char* name;
        bool multiple;
        std::vector<std::string> afterUser;      // the user picked a, then b
        std::vector<std::string> afterContainer; // then the logic selected c
    };
    const Case cases[] = {{"single", false, {"b"}, {"c"}},
                          {"multiple", true, {"a", "b"}, {"a", "b", "c"}}};
    auto frame = makeFrame();
    std::uint32_t id = 0x40F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container* container =
            addContainer(frame.get(), id++, {c.multiple, true}, ContainerView::Detail);
        qt::ContainerWidget* widget = widgetOf(container);
        TestRecord* a = add(container, "a");
        TestRecord* b = add(container, "b");
        TestRecord* cr = add(container, "c");
        QItemSelectionModel* selection = widget->view()->selectionModel();
        const auto rows = QItemSelectionModel::Rows;
        // Selecting through the selection model plays the user's part. In single mode the second
        // ClearAndSelect replaces a; in multiple mode Select adds b.
        selection->select(widget->model()->indexOf(a), QItemSelectionModel::ClearAndSelect | rows);
        selection->select(
            widget->model()->indexOf(b),
            (c.multiple ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                rows);
        EXPECT_EQ(selectedInContainer(container), c.afterUser);

        // In single mode, the container selecting c drops b on both sides; in multiple mode c is
        // added to a and b.
        container->setSelected(cr, true);
        EXPECT_EQ(selectedInView(widget), c.afterContainer);
        EXPECT_EQ(selectedInContainer(container), c.afterContainer);

        container->setSelected(cr, false);
        // Row 2 is c, the third top-level record.
        EXPECT_FALSE(selection->isRowSelected(2, {}));
        EXPECT_FALSE(cr->isSelected());
    }
}

TEST_F(QtFixture, ExpansionFollowsTheUserAndTheContainer) {
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x411);
    qt::ContainerWidget* widget = widgetOf(container);
    TestRecord* a = add(container, "a");
    TestRecord* a1 = add(container, "a1", a);
    add(container, "a11", a1);
    TestRecord* b = add(container, "b");
    add(container, "b1", b);
    auto shownExpanded = [&](TestRecord* record) {
        return widget->view()->isExpanded(widget->model()->indexOf(record));
    };

    // Expanding and collapsing in the view update the record's own state right away.
    widget->view()->expand(widget->model()->indexOf(a));
    EXPECT_TRUE(a->isExpanded());
    widget->view()->collapse(widget->model()->indexOf(a));
    EXPECT_FALSE(a->isExpanded());

    // Given a record, expandTree opens only that record and not its children, as the check on a1
    // shows.
    container->expandTree(a);
    EXPECT_TRUE(shownExpanded(a));
    EXPECT_FALSE(shownExpanded(a1));
    container->collapseTree();
    EXPECT_FALSE(shownExpanded(a));
    EXPECT_FALSE(a->isExpanded());

    // The whole tree at once, down to the deepest level, and back.
    container->expandTree();
    for (TestRecord* record : {a, a1, b}) {
        EXPECT_TRUE(record->isExpanded());
        EXPECT_TRUE(shownExpanded(record)) << record->text();
    }
    container->collapseTree();
    for (TestRecord* record : {a, a1, b}) {
        EXPECT_FALSE(record->isExpanded());
        EXPECT_FALSE(shownExpanded(record)) << record->text();
    }
    // A record the user opens afterwards is heard of again.
    widget->view()->expand(widget->model()->indexOf(b));
    EXPECT_TRUE(b->isExpanded());
    // The owner hears of what the user opened, and of nothing the container opened.
    const auto opened = recorder().notifications(CN_EXPANDTREE);
    // Two notifications, from the user's expansion of a and of b. The container's expandTree calls
    // add none.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].record, a);
    EXPECT_EQ(opened[1].record, b);
}

// A record without children cannot be opened or closed in the view; once children
// come, the view shows what the container holds for it, either way.
TEST_F(QtFixture, ExpansionOfARecordWithoutChildrenShowsOnceChildrenCome) {
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x411);
    qt::ContainerWidget* widget = widgetOf(container);
    auto shownExpanded = [&](TestRecord* record) {
        return widget->view()->isExpanded(widget->model()->indexOf(record));
    };
    TestRecord* closed = add(container, "closed");
    TestRecord* open = add(container, "open");

    // "closed" was open while it had a child, and was closed after the child left.
    container->setExpanded(closed, true);
    // Adding the first child lets the expanded state stored on "closed" show in the view.
    TestRecord* first = add(container, "first", closed);
    EXPECT_TRUE(shownExpanded(closed));
    container->removeRecord(first);
    // While "closed" is childless, this changes only the record; the view has nothing to close.
    container->setExpanded(closed, false);
    container->setExpanded(open, true);

    // The new children make each record show the state stored for it: "closed" stays closed and
    // "open" opens.
    add(container, "again", closed);
    add(container, "child", open);
    EXPECT_FALSE(closed->isExpanded());
    EXPECT_FALSE(shownExpanded(closed));
    EXPECT_TRUE(shownExpanded(open));
    // The user opens it as any other parent.
    widget->view()->expand(widget->model()->indexOf(closed));
    EXPECT_TRUE(closed->isExpanded());
}

TEST_F(QtFixture, RightClickAsksTheOwnerAndLeavesTheSelectionAlone) {
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x40F, {true, true}, ContainerView::Detail);
    qt::ContainerWidget* widget = widgetOf(container);
    frame->show(); // a hidden view takes no selection from the mouse at all
    TestRecord* a = add(container, "a");
    TestRecord* b = add(container, "b");
    container->setSelected(b, true);
    qt::ContainerTreeView* view = widget->view();
    QWidget* viewport = view->viewport();
    const QPoint onA = view->visualRect(widget->model()->indexOf(a)).center();
    // A point near the bottom of the viewport, below the two rows, where recordAt finds no record.
    const QPoint empty(viewport->width() / 2, viewport->height() - 5);
    ASSERT_EQ(view->recordAt(empty), nullptr);

    // The press and release are sent along with the context-menu event, so a selection change
    // caused by the press would show in the final check.
    auto rightClick = [&](QPoint at) {
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    };
    rightClick(empty);
    rightClick(onA);
    // From the keyboard (the menu key): the record with the cursor.
    view->setCurrentIndex(widget->model()->indexOf(b));
    // A keyboard event has no record under a pointer, so the notification is expected to name the
    // current record, b.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, {}, viewport->mapToGlobal(QPoint()));
    QApplication::sendEvent(viewport, &key);

    const auto contextMenus = recorder().notifications(CN_CONTEXTMENU);
    ASSERT_EQ(contextMenus.size(), 3u);
    EXPECT_EQ(contextMenus[0].record, nullptr);
    EXPECT_EQ(contextMenus[1].record, a);
    EXPECT_EQ(contextMenus[2].record, b);
    // mp1 holds the notification code in the high 16 bits and the container id in the low 16 bits.
    EXPECT_EQ(contextMenus[0].mp1, (MsgParam{CN_CONTEXTMENU} << 16) | 0x40F);
    // What a right click selects is the owner's decision, not the view's.
    EXPECT_EQ(selectedInContainer(container), std::vector<std::string>{"b"});
    EXPECT_EQ(selectedInView(widget), std::vector<std::string>{"b"});
}

TEST_F(QtFixture, EnterHelpAndDoubleClickNotifyWithTheirRecord) {
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x411);
    qt::ContainerWidget* widget = widgetOf(container);
    widget->resize(200, 300);
    TestRecord* a = add(container, "a");
    TestRecord* b = add(container, "b");
    qt::ContainerTreeView* view = widget->view();

    // Return on the current record b sends CN_ENTER with b. The double click on a then sends a
    // second one, with a.
    view->setCurrentIndex(widget->model()->indexOf(b));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_F1);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(widget->model()->indexOf(a)).center());

    const auto enters = recorder().notifications(CN_ENTER);
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[0].record, b);
    EXPECT_EQ(enters[1].record, a);
    const auto helps = recorder().notifications(CN_HELP);
    ASSERT_EQ(helps.size(), 1u);
    // F1 sends CN_HELP with no record, even though b is the current record.
    EXPECT_EQ(helps[0].record, nullptr);

    // Backspace and Alt+Up ask for the way up; Up alone only moves the cursor.
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_Up);
    const auto keys = recorder().notifications(CN_KEY);
    // Exactly two CN_KEY notifications, both Parent; plain Up adds none.
    ASSERT_EQ(keys.size(), 2u);
    for (const Received& key : keys) {
        EXPECT_EQ(key.key, ContainerKey::Parent);
    }
}

TEST_F(QtFixture, ThePaneWithTheKeyboardShowsItsSelectionInTheActiveColour) {
    auto frame = makeFrame();
    Container* first = addContainer(frame.get(), 0x40F, {true, true}, ContainerView::Detail);
    Container* second = addContainer(frame.get(), 0x410, {true, true}, ContainerView::Detail);
    // Places the second container beside the first so both views are on screen.
    second->setRect({200, 0, 200, 300});
    frame->show();
    QWidget* window = backend.widgetFor(frame.get());
    window->activateWindow();
    // Waits until the window is active so that setFocus moves keyboard focus and the active
    // palette applies.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QColor active = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // Runs both ways, so a pane that always showed the active colour would fail on the second
    // pass.
    for (Container* focused : {first, second}) {
        Container* other = focused == first ? second : first;
        widgetOf(focused)->view()->setFocus();
        // Lets the focus-change events be delivered before the palettes and fonts are read.
        settle();
        EXPECT_TRUE(widgetOf(focused)->view()->showsFocus());
        EXPECT_FALSE(widgetOf(other)->view()->showsFocus());
        EXPECT_EQ(widgetOf(focused)->view()->palette().color(QPalette::Active, QPalette::Highlight),
                  active);
        EXPECT_NE(widgetOf(other)->view()->palette().color(QPalette::Active, QPalette::Highlight),
                  active);
        EXPECT_TRUE(widgetOf(focused)->titleLabel()->font().bold());
        EXPECT_FALSE(widgetOf(other)->titleLabel()->font().bold());
    }
}

TEST_F(QtFixture, InPlaceEditingAsksTheOwnerBeforeTheTextChanges) {
    struct Case {
        const char* name;
        MsgParam answer;
        bool readOnlyContainer;
        bool readOnlyRecord;
        bool editable;
        std::string after;
    };
    const Case cases[] = {
        {"accepted", 1, false, false, true, "renamed"},
        {"refused", 0, false, false, true, "old"},
        {"read-only record", 1, false, true, false, "old"},
        {"read-only container", 1, true, false, false, "old"},
    };
    auto frame = makeFrame();
    std::uint32_t id = 0x412;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder().messages.clear();
        // Only CN_REALLOCPSZ gets the case's answer. With 1 the new text is taken, with 0 the old
        // text stays.
        recorder().answer = [&c](const Received& r) {
            return r.id == WM_CONTROL && r.code == CN_REALLOCPSZ ? c.answer : 0;
        };
        // Single selection, read-only as the case says. A fresh id for each case keeps the
        // containers apart.
        Container* container = addContainer(frame.get(), id++, {false, c.readOnlyContainer});
        qt::ContainerWidget* widget = widgetOf(container);
        widget->resize(200, 300);
        TestRecord* record = add(container, "old");
        record->setReadOnly(c.readOnlyRecord);
        qt::ContainerTreeView* view = widget->view();
        view->setCurrentIndex(widget->model()->indexOf(record));

        // F2 starts editing. No QLineEdit appears if either the container or the record is
        // read-only.
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_EQ(editor != nullptr, c.editable);
        if (editor) {
            editor->setText("renamed");
            QTest::keyClick(editor, Qt::Key_Return);
            settle(); // the editor hands its text over from the event loop
        }

        const auto asked = recorder().notifications(CN_REALLOCPSZ);
        ASSERT_EQ(asked.size(), c.editable ? 1u : 0u);
        if (c.editable) {
            EXPECT_EQ(asked[0].record, record);
            // The size counts a terminating null: "renamed" has 7 characters, so the size is 8.
            EXPECT_EQ(asked[0].newTextSize, std::string("renamed").size() + 1);
        }
        EXPECT_EQ(record->text(), c.after);
        // The model is checked too, so a refused rename must not linger in what the view shows.
        EXPECT_EQ(widget->model()
                      ->data(widget->model()->indexOf(record), Qt::DisplayRole)
                      .toString()
                      .toStdString(),
                  c.after);
    }
}

TEST_F(QtFixture, DetailColumnsShowEveryKindOfValueAndTheTitleItsBuffer) {
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x410, {true, true}, ContainerView::Detail);
    container->setColumns({{"~Name", CFA_STRING | CFA_LEFT, CFA_LEFT, FieldName},
                           {"Size", CFA_ULONG | CFA_RIGHT, CFA_RIGHT, FieldSize},
                           {"Date", CFA_DATE, 0, FieldDate},
                           {"Time", CFA_TIME, 0, FieldTime},
                           {"Icon", CFA_BITMAPORICON, 0, FieldIcon}});
    // A writable buffer: it is rewritten and passed to setTitle again later, and the label must
    // follow.
    char title[64] = "ftp.example.org /pub";
    container->setView(ContainerView::Detail, false, true, true);
    container->setTitle(title);
    auto record = std::make_unique<TestRecord>("file.txt");
    // 12,345,678,901,234 divided by 1024^4 (1,099,511,627,776) is about 11.23, shown with one
    // decimal as 11.2 TiB.
    record->size = 12345678901234ull;
    // The date is day, month, year, so {5, 3, 2024} shows as 2024-03-05.
    record->date = {5, 3, 2024};
    // Hours, minutes and seconds come first and show as 07:08:09; the fourth part does not appear
    // in the text.
    record->time = {7, 8, 9, 0};
    record->icon = 0x21;
    TestRecord* file =
        static_cast<TestRecord*>(container->insertRecord(std::move(record), nullptr, false));
    // No date or time is set on this record, so its date cell is expected to be empty.
    TestRecord* undated = add(container, "undated", nullptr, false);
    container->invalidate();

    qt::ContainerWidget* widget = widgetOf(container);
    const qt::ContainerModel* model = widget->model();
    struct Cell {
        TestRecord* record;
        int column;
        QString text;
    };
    // A listing that gives minutes shows no seconds; one that gives a year shows no time.
    TestRecord* minutes = add(container, "minutes", nullptr, false);
    // Minutes precision drops the seconds, giving 22:24. None precision leaves the time cell empty
    // while the date still shows.
    minutes->moment = Moment{{5, 3, 2024}, {22, 24, 0, 0}, TimePrecision::Minutes};
    TestRecord* yearOnly = add(container, "year only", nullptr, false);
    yearOnly->moment = Moment{{5, 3, 1996}, {}, TimePrecision::None};
    container->invalidate();
    const Cell cells[] = {
        {file, 0, "file.txt"},      {file, 1, "11.2 TiB"}, {file, 2, "2024-03-05"},
        {file, 3, "07:08:09"},      {file, 4, ""},         {undated, 2, ""},
        {minutes, 2, "2024-03-05"}, {minutes, 3, "22:24"}, {yearOnly, 2, "1996-03-05"},
        {yearOnly, 3, ""}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.column);
        EXPECT_EQ(shown(model, model->indexOf(cell.record, cell.column)), cell.text);
    }
    EXPECT_TRUE(model->data(model->indexOf(file, 1), Qt::TextAlignmentRole).toInt() &
                Qt::AlignRight);
    // The exact count is one hover away.
    EXPECT_EQ(model->data(model->indexOf(file, 1), Qt::ToolTipRole).toString(),
              "12,345,678,901,234 bytes");
    // The icon column shows a decoration and empty text.
    EXPECT_FALSE(model->data(model->indexOf(file, 4), Qt::DecorationRole).value<QIcon>().isNull());
    // The ~ in the column title is removed from the header text.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_FALSE(widget->view()->isHeaderHidden());
    EXPECT_FALSE(widget->view()->rootIsDecorated());

    EXPECT_FALSE(widget->titleLabel()->isHidden());
    EXPECT_EQ(widget->titleLabel()->text(), "ftp.example.org /pub");
    std::snprintf(title, sizeof title, "ftp.example.org /incoming");
    container->setTitle(title);
    EXPECT_EQ(widget->titleLabel()->text(), "ftp.example.org /incoming");

    // With the last two arguments false, both the title label and the header are hidden.
    container->setView(ContainerView::Detail, false, false, false);
    EXPECT_TRUE(widget->titleLabel()->isHidden());
    EXPECT_TRUE(widget->view()->isHeaderHidden());
}

TEST_F(QtFixture, LongDirectoriesLoseTheirMiddleAndLeaveTheNextColumnsInSight) {
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x48C, {true, true}, ContainerView::Detail);
    container->setColumns({{"Directory", CFA_STRING | CFA_LEFT | CFA_ELIDE_MIDDLE, 0, FieldName},
                           {"Size", CFA_ULONG | CFA_RIGHT, CFA_RIGHT, FieldSize},
                           {"Result", CFA_STRING | CFA_FILL, 0, FieldDate}});
    container->setRect({0, 0, 600, 300});
    // A path of more than 200 characters, far wider than the 600-pixel container.
    const std::string directory = "/home/user/" + std::string(200, 'd') + "/the end";
    TestRecord* row = add(container, directory, nullptr, false);
    container->invalidate();
    settle();

    qt::ContainerWidget* widget = widgetOf(container);
    QTreeView* view = widget->view();
    const int charWidth = view->fontMetrics().averageCharWidth();
    // Fitted to its text, but no wider than a short path: the size stays in sight.
    EXPECT_LE(view->header()->sectionSize(0), 28 * charWidth);
    EXPECT_GT(view->header()->sectionSize(0), 10 * charWidth);
    // The CFA_FILL column stretches, while the eliding column stays resizable by the user.
    EXPECT_EQ(view->header()->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::Interactive);

    // CFA_ELIDE_MIDDLE puts a middle-eliding delegate on that column only; Size has no delegate of
    // its own.
    auto* eliding = dynamic_cast<qt::MiddleElidingDelegate*>(view->itemDelegateForColumn(0));
    ASSERT_NE(eliding, nullptr);
    EXPECT_EQ(view->itemDelegateForColumn(1), nullptr);
    QStyleOptionViewItem option;
    eliding->initStyleOption(&option, widget->model()->indexOf(row, 0));
    // The option keeps the full text and asks for middle eliding, so the middle is lost only in
    // painting.
    EXPECT_EQ(option.textElideMode, Qt::ElideMiddle);
    EXPECT_EQ(option.text.toStdString(), directory);
}

// Below 1024 the exact count is shown with separators. Above it, one decimal is shown until the
// rounded value reaches 100, then whole numbers. 712 KiB plus 300 bytes is 712.29 KiB, shown as
// 712. 102399 bytes is 99.999 KiB, which rounds to 100 and is shown without a decimal. The largest
// 64-bit value, 16 EiB less one byte, rounds to 16.0 EiB.
TEST(SizeText, ReadsAtAGlance) {
    const struct {
        std::uint64_t bytes;
        const char* shown;
    } sizes[] = {
        {0, "0 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1.0 KiB"},
        {712 * 1024 + 300, "712 KiB"},
        {100 * 1024 - 1, "100 KiB"},
        {5368709120ull, "5.0 GiB"},
        {18446744073709551615ull, "16.0 EiB"},
    };
    for (const auto& size : sizes) {
        EXPECT_EQ(qt::sizeText(size.bytes).toStdString(), size.shown) << size.bytes;
    }
}

// Runs the drag inside the test: the pointer enters the target, moves over the
// target point and drops there when the target accepts.
class ScriptedDragBackend : public QtBackend {
  public:
    // Sends enter, move and drop straight to the target viewport, each only if the previous event
    // was accepted. Foreign drags build their own mime data of the drag type instead of starting a
    // session. endDragSession runs in both cases.
    void runDrag(Container* source) override {
        ++drags;
        sources.push_back(source);
        QWidget* viewport = target->view()->viewport();
        std::unique_ptr<QMimeData> data =
            foreign ? std::make_unique<QMimeData>() : beginDragSession(source);
        if (foreign) {
            data->setData(dragMimeType(), "1:1:1");
        }
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // The outcomes are kept for the test to read after the drag.
        entered = enter.isAccepted();
        if (entered) {
            QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            moveAccepted = move.isAccepted();
            if (moveAccepted) {
                QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &drop);
            }
        }
        endDragSession();
    }

    qt::ContainerWidget* target = nullptr;
    QPointF at;
    bool foreign = false;
    int drags = 0;
    std::vector<Container*> sources;
    bool entered = false;
    bool moveAccepted = false;
};

using DragTest = QtFixtureOf<ScriptedDragBackend>;

TEST_F(DragTest, DragFromOneContainerToAnotherAsksTheOwnerAtEveryStep) {
    struct Case {
        const char* name;
        bool foreign;
        MsgParam dragOverAnswer;
        bool dropped;
    };
    const Case cases[] = {{"accepted", false, DOR_DROP_COPY, true},
                          {"refused by the owner", false, 0, false},
                          {"another program's data", true, DOR_DROP_COPY, false}};
    auto frame = makeFrame();
    Container* source = addContainer(frame.get(), 0x410, {true, true}, ContainerView::Detail);
    Container* target = addContainer(frame.get(), 0x411);
    qt::ContainerWidget* sourceWidget = widgetOf(source);
    qt::ContainerWidget* targetWidget = widgetOf(target);
    source->setRect({0, 0, 200, 300});
    target->setRect({200, 0, 200, 300});
    frame->show();
    TestRecord* dragged = add(source, "remote.txt");
    add(target, "/");
    TestRecord* directory = add(target, "home");
    // The drop point is the center of "home" in the target, so the drag-over and drop must name
    // that record.
    backend.target = targetWidget;
    backend.at =
        targetWidget->view()->visualRect(targetWidget->model()->indexOf(directory)).center();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder().messages.clear();
        backend.foreign = c.foreign;
        backend.drags = 0;
        // runDrag is started from inside the owner's answer to CN_INITDRAG, so the drag runs while
        // the gesture is being handled. CN_DRAGOVER gets the case's answer, and 0 refuses the
        // drop.
        recorder().answer = [&](const Received& r) -> MsgParam {
            if (r.id == WM_CONTROL && r.code == CN_INITDRAG) {
                backend.runDrag(source);
            }
            return r.id == WM_CONTROL && r.code == CN_DRAGOVER ? c.dragOverAnswer : 0;
        };
        // A real drag gesture on the record: press, then move with the button held.
        QWidget* viewport = sourceWidget->view()->viewport();
        const QPoint start =
            sourceWidget->view()->visualRect(sourceWidget->model()->indexOf(dragged)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Three moves, each two start-drag distances further down, go well past the threshold, yet
        // only one CN_INITDRAG may result.
        for (int step = 1; step <= 3; ++step) {
            const QPointF to = start + QPoint(0, step * QApplication::startDragDistance() * 2);
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);

        const auto starts = recorder().notifications(CN_INITDRAG);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].record, dragged);
        EXPECT_EQ(backend.drags, 1);
        const auto overs = recorder().notifications(CN_DRAGOVER);
        const auto drops = recorder().notifications(CN_DROP);
        if (c.foreign) {
            // Foreign data is turned away at enter, so the owner is never asked about drag-over or
            // drop.
            EXPECT_FALSE(backend.entered);
            EXPECT_TRUE(overs.empty());
        } else {
            ASSERT_FALSE(overs.empty());
            EXPECT_EQ(overs.back().record, directory);
            EXPECT_EQ(overs.back().mp1, (MsgParam{CN_DRAGOVER} << 16) | 0x411);
        }
        ASSERT_EQ(drops.size(), c.dropped ? 1u : 0u);
        if (c.dropped) {
            EXPECT_EQ(drops[0].record, directory);
        }
    }
}

} // namespace
} // namespace qttest
