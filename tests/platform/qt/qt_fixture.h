/*
 * Scaffolding for tests that drive the real Qt backend. Each QtFixtureOf test owns a backend and a
 * WindowSystem built on it, and clears the process-wide Recorder when it starts and when it ends.
 * Frames from makeFrame send their client messages to Recorder::clientProc, which logs each
 * message before any reply is chosen. Tests then read the log back through of() and
 * notifications() and may steer replies through answer. TestRecord gives each detail column a
 * different kind of cell value, and whenOpen polls from a timer because a modal loop keeps the
 * test body from running.
 */
#pragma once
// One window system over the real Qt backend per test, a client window procedure
// that records what reaches it, and records that show every kind of column value.

#include "platform/container.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/qt/container_model.h"
#include "platform/qt/container_tree_view.h"
#include "platform/qt/container_widget.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/qt_backend.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qttest {

using namespace platform;

// What a window procedure received; for WM_CONTROL also what the notification carried.
struct Received {
    WindowHandle window = nullptr;
    MsgId id = 0;
    MsgParam mp1 = 0;
    MsgParam mp2 = 0;
    // Set only for WM_CONTROL: the high 16 bits of mp1, so 0x00070003 yields 7. The low half is
    // not kept here.
    std::uint16_t code = 0;
    // This and the next two fields keep their defaults unless mp2 carries a ContainerNotification.
    ContainerRecord* record = nullptr;
    std::size_t newTextSize = 0;
    ContainerKey key = ContainerKey::None;
};

struct Recorder {
    std::vector<Received> messages;
    // The answer to a message; unset: 0 (dialogs: the toolkit's default procedure).
    std::function<MsgParam(const Received&)> answer;

    // A single shared log, because the procedures are plain static functions with no context to
    // reach a fixture through. The fixture resets it around every test.
    static Recorder& instance() {
        static Recorder recorder;
        return recorder;
    }

    // Returns copies of the matching messages in the order they arrived, or an empty vector if
    // none match.
    std::vector<Received> of(MsgId id) const {
        std::vector<Received> result;
        for (const Received& m : messages) {
            if (m.id == id) {
                result.push_back(m);
            }
        }
        return result;
    }

    // Filters WM_CONTROL messages by the code taken from mp1's high half. A dialog control's
    // notification matches in the same way, with no container data.
    std::vector<Received> notifications(std::uint16_t code) const {
        std::vector<Received> result;
        for (const Received& m : of(WM_CONTROL)) {
            if (m.code == code) {
                result.push_back(m);
            }
        }
        return result;
    }

    static Received record(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
        Received r{window, id, mp1, mp2};
        if (id == WM_CONTROL) {
            r.code = static_cast<std::uint16_t>(mp1 >> 16);
            // Controls of dialogs notify with no data; containers with their notification.
            if (const auto* data = fromParam<ContainerNotification>(mp2)) {
                r.record = data->record;
                r.newTextSize = data->newTextSize;
                r.key = data->key;
            }
        }
        // The message is appended before answer runs, so an answer that inspects the log already
        // sees this message.
        instance().messages.push_back(r);
        return r;
    }

    static MsgParam clientProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
        const Received r = record(window, id, mp1, mp2);
        // The answer's return value becomes the window procedure's result.
        return instance().answer ? instance().answer(r) : 0;
    }

    static MsgParam dialogProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
        const Received r = record(window, id, mp1, mp2);
        if (instance().answer) {
            instance().answer(r);
        }
        // The answer's return value is discarded here, and the toolkit's default dialog procedure
        // always supplies the result.
        return ToolkitDefDlgProc(window, id, mp1, mp2);
    }
};

// Fields of the test record's detail columns.
enum Field : std::uint32_t {
    FieldName = 0,
    FieldSize = 1,
    FieldDate = 2,
    FieldTime = 3,
    FieldIcon = 4
};

// Its name serves as the record text, and setText replaces it, so a rename through the container
// can be read back.
class TestRecord : public ContainerRecord {
  public:
    explicit TestRecord(std::string name) : m_name(std::move(name)) {}
    std::string_view text() const override { return m_name; }
    void setText(std::string_view text) override { m_name = std::string(text); }
    CellValue cellValue(std::uint32_t field) const override {
        switch (field) {
        case FieldSize:
            return size;
        case FieldDate:
        case FieldTime:
            if (moment) {
                Moment shown = *moment;
                // Both the date column and the time column show the same Moment, and the flag
                // picks the part: FieldTime sets timeOfDay to true and FieldDate sets it to false.
                shown.timeOfDay = field == FieldTime;
                return shown;
            }
            // With no moment set, the separate date and time members are shown instead.
            return field == FieldDate ? CellValue(date) : CellValue(time);
        case FieldIcon:
            return IconId{icon};
        default:
            // FieldName and any unknown field give an empty cell, because the name is reached
            // through text().
            return std::monostate{};
        }
    }

    std::uint64_t size = 0;
    CDate date;
    CTime time;
    std::optional<Moment> moment; // set: the date and time columns show it
    std::uint32_t icon = 0;

  private:
    std::string m_name;
};

template <typename BackendType = QtBackend> class QtFixtureOf : public ::testing::Test {
  protected:
    // Resetting in both the constructor and the destructor drops messages left by an earlier test
    // and any answer callback that captured this test's locals.
    QtFixtureOf() { Recorder::instance() = Recorder{}; }
    ~QtFixtureOf() override { Recorder::instance() = Recorder{}; }

    Recorder& recorder() { return Recorder::instance(); }

    std::unique_ptr<Frame> makeFrame(std::unique_ptr<Menu> menu = nullptr) {
        return createStdWindow(&Recorder::clientProc, FID_CLIENT, std::move(menu));
    }

    qt::FrameWindow* frameWindow(Frame* frame) {
        // qobject_cast yields null if the backend's widget for the frame is not a qt::FrameWindow.
        return qobject_cast<qt::FrameWindow*>(backend.widgetFor(frame));
    }

    Container* addContainer(Frame* frame, std::uint32_t id, ContainerStyle style = {},
                            ContainerView view = ContainerView::Tree) {
        auto* container = frame->client()->template createChild<Container>(id, style);
        // The owner is the frame's client window, whose procedure is Recorder::clientProc when the
        // frame comes from makeFrame.
        container->setOwner(frame->client());
        container->setView(view, false, false, true);
        // A fixed 200 by 300 rect gives the widget a known, non-empty size.
        container->setRect({0, 0, 200, 300});
        return container;
    }

    qt::ContainerWidget* widgetOf(Container* container) {
        return qobject_cast<qt::ContainerWidget*>(backend.widgetFor(container));
    }

    static TestRecord* add(Container* container, const std::string& name,
                           ContainerRecord* parent = nullptr, bool redraw = true) {
        // The cast relies on insertRecord returning the TestRecord that was just passed in.
        return static_cast<TestRecord*>(
            container->insertRecord(std::make_unique<TestRecord>(name), parent, redraw));
    }

    void settle() { windowSystem.processPending(); }

    BackendType backend;
    // Declared after backend, so it is built after the backend it refers to and destroyed before
    // it.
    WindowSystem windowSystem{backend};
};

using QtFixture = QtFixtureOf<>;

// Runs `work` once the widget that `find` looks for is open (a modal dialog, a
// message box or a menu runs its own loop, so the test acts from a timer).
inline void whenOpen(std::function<QWidget*()> find, std::function<void(QWidget*)> work) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The counter is shared through a pointer because the lambda is stored as a copy inside the
    // connection.
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, find, work, attempts] {
        QWidget* widget = find();
        const bool open = widget && widget->isVisible();
        // The timer gives up after 2000 ticks of 5 ms, about 10 s. It is stopped before work runs,
        // so a nested loop started by work cannot trigger a second call.
        if (open || ++*attempts > 2000) {
            timer->stop();
            timer->deleteLater();
        }
        if (open) {
            work(widget);
        }
    });
    timer->start();
}

} // namespace qttest
