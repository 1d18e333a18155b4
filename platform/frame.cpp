/*
 * Holds the main frame's state: title, menu, tool-bar rows, status texts, the transfer and quick
 * connect bars, the busy count and which parts are shown. Each change is reported to the
 * FrameObserver when one is set. Preferences live in the profile under the frame info's AppName.
 * setFrameInfo and setToolBar load them, and the show setters and setToolBarFlag write them back.
 * createStdWindow builds the frame with its client window.
 */
#include "platform/frame.h"

#include "platform/backend.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Runs the work inline when no window system exists or the caller is already on the window thread.
// Otherwise it hands the work to runOnWindowThread.
template <typename F> void onOwnerThread(F&& work) {
    if (!WindowSystem::exists() || WindowSystem::instance().isWindowThread()) {
        work();
    } else {
        WindowSystem::instance().runOnWindowThread(work);
    }
}

constexpr const char* KeyGeometry = "FrameGeometry";
constexpr const char* KeyToolBarShown = "ToolBarShown";
constexpr const char* KeyStatusLineShown = "StatusLineShown";
constexpr const char* KeyQuickConnectShown = "QuickConnectShown";
// The rows the user put on the bar, by what they do (a command's number, or a
// separator's position), so that rows the program adds or moves later keep
// the choice. (Earlier versions kept one flag per row, under "ToolBarRows",
// written whether the user chose or not; that tells no choice and is left.)
constexpr const char* KeyToolBarButtons = "ToolBarButtons";

// Keys a row for KeyToolBarButtons. A command row becomes its hex number, so command 0x1A2 gives
// "0x1A2". A row with command 0 becomes a minus sign before its position, so position 3 gives
// "-3".
std::string rowKey(const ToolBarEntry& row) {
    char key[24];
    if (row.command != 0) {
        std::snprintf(key, sizeof key, "0x%X", static_cast<unsigned>(row.command));
    } else {
        std::snprintf(key, sizeof key, "-%d", static_cast<int>(row.position));
    }
    return key;
}

} // namespace

Frame::Frame(Window* parent, std::uint32_t id) : Window(WindowKind::Frame, parent, id) {}

Frame::~Frame() = default;

void Frame::setTitle(std::string title) {
    setText(std::move(title));
    if (m_frameObserver) {
        m_frameObserver->titleChanged();
    }
}

void Frame::setMenu(std::unique_ptr<Menu> menu) {
    m_menu = std::move(menu);
    if (m_frameObserver) {
        m_frameObserver->menuChanged();
    }
}

namespace {

// Cuts the text at the first tab, drops every '~' and then trailing dots, so "~Delete...\tDel"
// gives "Delete".
std::string plainMenuText(std::string_view text) {
    std::string plain;
    for (char c : text.substr(0, text.find('\t'))) {
        if (c != '~') {
            plain += c;
        }
    }
    while (plain.ends_with('.')) {
        plain.pop_back();
    }
    return plain;
}

// Looks the command up below `menu`; `context` is the name of the submenu it is in
// when that submenu is itself inside a pull-down.
bool findCommandName(const Menu& menu, std::uint32_t command, int depth, const std::string& context,
                     std::string& name) {
    // Depth 0 is the menu bar, whose pull-downs add no context. Only submenus at depth 1 or deeper
    // pass their name down, so the nearest such submenu prefixes the item. The depth-first search
    // stops at the first match.
    for (const MenuItem& item : menu.items()) {
        if (item.submenu) {
            const std::string inner = depth >= 1 ? plainMenuText(item.text) : std::string();
            if (findCommandName(*item.submenu, command, depth + 1, inner, name)) {
                return true;
            }
        } else if (!item.separator && item.id == command) {
            name = context.empty() ? plainMenuText(item.text)
                                   : context + ": " + plainMenuText(item.text);
            return true;
        }
    }
    return false;
}

constexpr std::uint32_t StringToolBarButton = 0x7F06;

} // namespace

// The menu is searched first. The customize command falls back to a resource string, and any other
// command gives an empty string.
std::string Frame::commandName(std::uint32_t command) const {
    std::string name;
    if (m_menu && findCommandName(*m_menu, command, 0, {}, name)) {
        return name;
    }
    if (command == TOOLBAR_CUSTOMIZE_COMMAND && m_info.module) {
        return m_info.module->loadString(StringToolBarButton);
    }
    return {};
}

void Frame::setFrameInfo(const FrameInfo& info) {
    m_info = info;
    loadPreferences();
}

// Loading again applies a saved row choice to the new table before the observer redraws the bar.
void Frame::setToolBar(const ToolBarEntry* entries, std::size_t count) {
    m_toolBar.assign(entries, entries + count);
    loadPreferences();
    if (m_frameObserver) {
        m_frameObserver->toolBarChanged();
    }
}

void Frame::setStatusFields(const StatusFieldDef* fields, std::size_t count) {
    m_statusFields.assign(fields, fields + count);
    {
        std::lock_guard lock(m_statusMutex);
        // Only fields with a text slot get text; fields past StatusFieldCount are kept without
        // one. A field with both a module and a string id takes the loaded string, otherwise its
        // own text.
        for (std::size_t i = 0; i < m_statusFields.size() && i < m_statusTexts.size(); ++i) {
            const StatusFieldDef& field = m_statusFields[i];
            m_statusTexts[i] = field.module && field.stringId
                                   ? field.module->loadString(field.stringId)
                                   : field.text;
        }
    }
    if (m_frameObserver) {
        m_frameObserver->statusFieldsChanged();
    }
}

// Fields are numbered 1 to StatusFieldCount and stored at index field - 1; any other number is
// ignored.
void Frame::setStatusText(int field, std::string_view text) {
    if (field < 1 || field > StatusFieldCount) {
        return;
    }
    // Stored on the window thread, in turn with the messages queued before it: a
    // progress count posted earlier never overwrites a worker's later text.
    const std::string copy(text);
    onOwnerThread([&] {
        {
            std::lock_guard lock(m_statusMutex);
            m_statusTexts[static_cast<std::size_t>(field - 1)] = copy;
        }
        if (m_frameObserver) {
            m_frameObserver->statusTextChanged(field);
        }
    });
}

std::string Frame::statusText(int field) const {
    if (field < 1 || field > StatusFieldCount) {
        return {};
    }
    std::lock_guard lock(m_statusMutex);
    return m_statusTexts[static_cast<std::size_t>(field - 1)];
}

template <typename State>
void Frame::changeState(State& current, const State& next, void (FrameObserver::*changed)()) {
    if (next == current) {
        return;
    }
    current = next;
    if (m_frameObserver) {
        (m_frameObserver->*changed)();
    }
}

void Frame::setTransferBar(const TransferBar& bar) {
    changeState(m_transferBar, bar, &FrameObserver::transferBarChanged);
}

void Frame::setQuickConnectBar(const QuickConnectBar& bar) {
    changeState(m_quickConnect, bar, &FrameObserver::quickConnectChanged);
}

// The counter is atomic, so workers may start and end on any thread. The observer gets the count
// after this change, on the window thread.
void Frame::changeBusy(bool starting) {
    const int count = starting ? ++m_busy : --m_busy;
    onOwnerThread([&] {
        if (m_frameObserver) {
            m_frameObserver->busyChanged(count);
        }
    });
}

// Every preference is written, not only this part.
void Frame::setShown(bool& part, bool shown) {
    part = shown;
    savePreferences();
    if (m_frameObserver) {
        m_frameObserver->visibilityChanged();
    }
}

void Frame::setToolBarShown(bool shown) {
    setShown(m_toolBarShown, shown);
}

void Frame::setStatusLineShown(bool shown) {
    setShown(m_statusLineShown, shown);
}

void Frame::setQuickConnectShown(bool shown) {
    setShown(m_quickConnectShown, shown);
}

// Any nonzero flag counts as 1. Marking the choice as the user's makes savePreferences write the
// button list from now on.
void Frame::setToolBarFlag(std::size_t row, std::int32_t flag) {
    if (row >= m_toolBar.size()) {
        return;
    }
    m_toolBar[row].flag = flag ? 1 : 0;
    m_toolBarChosen = true;
    savePreferences();
    if (m_frameObserver) {
        m_frameObserver->toolBarChanged();
    }
}

// A width or height of zero or less counts as no saved geometry, so none is written back.
void Frame::setSavedGeometry(const Rect& rect) {
    m_savedGeometry = rect;
    m_hasSavedGeometry = rect.cx > 0 && rect.cy > 0;
}

// A shown flag changes only when the profile returns exactly four bytes for its key. A stored
// button list, even an empty one, decides every row: a row is on the bar only if its key appears
// in the list.
void Frame::loadPreferences() {
    Profile* profile = m_info.profile;
    if (!profile) {
        return;
    }
    const std::string app = m_info.AppName;
    std::uint32_t value = 1;
    if (profile->queryData(app, KeyToolBarShown, &value, sizeof value) == sizeof value) {
        m_toolBarShown = value != 0;
    }
    value = 1;
    if (profile->queryData(app, KeyStatusLineShown, &value, sizeof value) == sizeof value) {
        m_statusLineShown = value != 0;
    }
    value = 1;
    if (profile->queryData(app, KeyQuickConnectShown, &value, sizeof value) == sizeof value) {
        m_quickConnectShown = value != 0;
    }
    if (auto buttons = profile->queryString(app, KeyToolBarButtons)) {
        // Padding with spaces makes each key match as a whole word, so "0x1" is not found inside
        // "0x10".
        const std::string shown = " " + *buttons + " ";
        for (ToolBarEntry& row : m_toolBar) {
            row.flag = shown.find(" " + rowKey(row) + " ") != std::string::npos ? 1 : 0;
        }
        m_toolBarChosen = true;
    }
    if (auto geometry = profile->queryString(app, KeyGeometry)) {
        Rect rect;
        // Geometry is stored as the four integers x y cx cy; text that does not yield all four is
        // ignored.
        if (std::sscanf(geometry->c_str(), "%d %d %d %d", &rect.x, &rect.y, &rect.cx, &rect.cy) ==
            4) {
            setSavedGeometry(rect);
        }
    }
}

// Writes the three shown flags every time. The button list is written only once the user has
// chosen rows, so the program's defaults apply until then. The geometry is written only when there
// is one.
void Frame::savePreferences() {
    Profile* profile = m_info.profile;
    if (!profile) {
        return;
    }
    const std::string app = m_info.AppName;
    const std::uint32_t toolBar = m_toolBarShown ? 1 : 0;
    const std::uint32_t statusLine = m_statusLineShown ? 1 : 0;
    profile->writeData(app, KeyToolBarShown, &toolBar, sizeof toolBar);
    profile->writeData(app, KeyStatusLineShown, &statusLine, sizeof statusLine);
    const std::uint32_t quickConnect = m_quickConnectShown ? 1 : 0;
    profile->writeData(app, KeyQuickConnectShown, &quickConnect, sizeof quickConnect);
    if (m_toolBarChosen) {
        std::string buttons;
        for (const ToolBarEntry& row : m_toolBar) {
            if (row.flag != 0) {
                // Keys are joined by single spaces, so rows for commands 0x10 and 0x12 give "0x10
                // 0x12".
                buttons += (buttons.empty() ? "" : " ") + rowKey(row);
            }
        }
        profile->writeString(app, KeyToolBarButtons, buttons);
    }
    if (m_hasSavedGeometry) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %d %d %d", m_savedGeometry.x, m_savedGeometry.y,
                      m_savedGeometry.cx, m_savedGeometry.cy);
        profile->writeString(app, KeyGeometry, text);
    }
}

// A second call does nothing. The backend is asked to show the frame only when a window system
// exists.
void Frame::show() {
    if (m_shown) {
        return;
    }
    m_shown = true;
    if (WindowSystem::exists()) {
        WindowSystem::instance().backend().showFrame(this);
    }
    if (m_frameObserver) {
        m_frameObserver->shown();
    }
}

MsgParam Frame::defaultProc(MsgId id, MsgParam mp1, MsgParam mp2) {
    switch (id) {
    // mp1 is the field number and mp2 a C string; a null mp2 clears the field.
    case TKM_SETSTATUSTEXT:
        setStatusText(static_cast<int>(mp1),
                      fromParam<const char>(mp2) ? fromParam<const char>(mp2) : "");
        return 0;
    // The frame is shown only after the info, and with it the preferences, has been loaded.
    case TKM_SETFRAMEINFO:
        if (auto* info = fromParam<const FrameInfo>(mp1)) {
            setFrameInfo(*info);
            show();
        }
        return 0;
    default:
        return 0;
    }
}

// The backend learns of the frame before the menu and client are added. The client is set on the
// frame before WM_CREATE is sent, so client() is already the new window when that message arrives.
std::unique_ptr<Frame> createStdWindow(WindowProc clientProc, std::uint32_t clientId,
                                       std::unique_ptr<Menu> menu) {
    auto frame = std::make_unique<Frame>(nullptr, 0);
    if (WindowSystem::exists()) {
        WindowSystem::instance().backend().windowCreated(frame.get());
    }
    frame->setMenu(std::move(menu));
    Window* client = frame->createChild<ChildWindow>(WindowKind::Client, clientId);
    client->setProc(clientProc);
    frame->setClient(client);
    client->dispatch(WM_CREATE, 0, 0);
    return frame;
}

} // namespace platform
