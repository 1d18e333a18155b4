#pragma once
// The main frame: title, menu bar, tool bar and status line around the client
// window. These are the toolkit's frame services; the program hands them its
// tables and texts and they remember the user's frame preferences in the profile.

#include "platform/log_pane.h"
#include "platform/menu.h"
#include "platform/window.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class ResourceModule;
class Profile;

struct FrameInfo {
    char AppName[260] = {};
    const ResourceModule* module = nullptr;
    Profile* profile = nullptr;
};

struct ToolBarEntry {
    std::int32_t position = 0;
    std::int32_t flag = 0; // 1: on the bar; 0: offered in the bar's overflow menu
    std::int32_t enabled = 1;
    std::int32_t icon = 0;    // 0 with command 0: a separator
    std::int32_t command = 0; // sent as WM_COMMAND to the client
};

struct StatusFieldDef {
    char text[128] = {};
    const ResourceModule* module = nullptr;
    std::uint32_t reserved = 0;
    std::int32_t width = 0; // in characters; -1: the rest of the line
    std::uint32_t stringId = 0;
    std::uint32_t kind = 0;
    std::uint32_t style = 0;
};

// The transfer bar beside status field 2, as the logic sets it while
// transfers run, with the button that stops them.
struct TransferBar {
    bool shown = false;
    int permille = -1;               // how far, in thousandths; -1: the total is not known
    std::string text;                // the figures the bar shows
    std::uint32_t cancelCommand = 0; // posted to the client by the button and by Esc
    std::string cancelText;
    std::string cancelHint;
    bool operator==(const TransferBar&) const = default;
};

// What the quick connect bar's fields hold.
struct QuickConnectFields {
    std::string host;
    std::string user;
    std::string password;
    std::string port;
    bool operator==(const QuickConnectFields&) const = default;
};

struct QuickConnectRecent {
    std::string label;         // the session as a URL without its password
    QuickConnectFields fields; // what connects to it again
    bool operator==(const QuickConnectRecent&) const = default;
};

// The quick connect bar under the tool bar, as the logic sets it up. The
// backend writes what the user typed into the frame's fields (setQuickConnectFields)
// before it posts a command to the client; choosing a recent session puts its
// fields into the bar's.
struct QuickConnectBar {
    QuickConnectFields fields;
    std::vector<QuickConnectRecent> history; // newest first
    std::uint32_t connectCommand = 0;        // Enter in a field, or the Connect button
    std::uint32_t saveCommand = 0;           // "Save as host"
    std::string hostLabel;
    std::string userLabel;
    std::string passwordLabel;
    std::string portLabel;
    std::string connectText;
    std::string saveText;
    std::string historyText;
    std::string hostHint;        // what the host field takes
    std::string hostPlaceholder; // shown in the empty host field
    bool operator==(const QuickConnectBar&) const = default;
};

class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    virtual void transferBarChanged() {}
    virtual void quickConnectChanged() {}
    virtual void titleChanged() = 0;
    virtual void menuChanged() = 0;
    virtual void toolBarChanged() = 0;
    virtual void statusFieldsChanged() = 0;
    virtual void statusTextChanged(int field) = 0;
    virtual void busyChanged(int count) = 0;
    virtual void visibilityChanged() = 0;
    virtual void shown() = 0;
};

inline constexpr std::uint32_t FID_CLIENT = 0x8008;

// Controls of the frame-service dialogs: the check boxes that show the tool bar
// and the status line, and the first row of the tool-bar configuration (one
// check box per row, in table order).
inline constexpr std::uint32_t ID_SHOW_TOOLBAR = 0x7F10;
inline constexpr std::uint32_t ID_SHOW_STATUS_LINE = 0x7F11;
inline constexpr std::uint32_t ID_FIRST_TOOLBAR_ROW = 0x7F20;
inline constexpr std::uint32_t ID_SHOW_QUICK_CONNECT = 0x868;
inline constexpr int StatusFieldCount = 3;

class Frame : public Window {
  public:
    Frame(Window* parent, std::uint32_t id);
    ~Frame() override;

    Window* client() const { return m_client; }
    void setClient(Window* client) { m_client = client; }

    void setTitle(std::string title);
    void setMenu(std::unique_ptr<Menu> menu);
    Menu* menu() const { return m_menu.get(); }
    // A command's name for the tool bar and its configuration: its menu text
    // without mnemonic, shortcut or "...", and inside a submenu with the
    // submenu's name ("Confirm deletions: On"). Empty for an unknown command.
    std::string commandName(std::uint32_t command) const;

    // The toolkit's services (set up once at start).
    void setFrameInfo(const FrameInfo& info);
    const FrameInfo& frameInfo() const { return m_info; }
    void setToolBar(const ToolBarEntry* entries, std::size_t count);
    const std::vector<ToolBarEntry>& toolBar() const { return m_toolBar; }
    void setStatusFields(const StatusFieldDef* fields, std::size_t count);
    const std::vector<StatusFieldDef>& statusFields() const { return m_statusFields; }

    // Safe from any thread: the text is copied before the call returns.
    void setStatusText(int field, std::string_view text);
    std::string statusText(int field) const;

    // Window thread only.
    void setTransferBar(const TransferBar& bar);
    const TransferBar& transferBar() const { return m_transferBar; }
    LogPane& logPane() { return m_logPane; }
    void setQuickConnectBar(const QuickConnectBar& bar);
    const QuickConnectBar& quickConnectBar() const { return m_quickConnect; }
    // What the user typed; the bar already shows it, so nobody is told.
    void setQuickConnectFields(const QuickConnectFields& fields) { m_quickConnect.fields = fields; }

    // Overlapping workers are counted; the frame shows busy while the count is above 0.
    void changeBusy(bool starting);
    int busyCount() const { return m_busy.load(); }

    // User preferences of the frame services, kept in the profile.
    bool toolBarShown() const { return m_toolBarShown; }
    bool statusLineShown() const { return m_statusLineShown; }
    bool quickConnectShown() const { return m_quickConnectShown; }
    void setToolBarShown(bool shown);
    void setStatusLineShown(bool shown);
    void setQuickConnectShown(bool shown);
    // Moves a tool-bar row between the bar (1) and its overflow menu (0). The
    // rows stand where the user put them from then on, whatever the program's
    // own defaults become.
    void setToolBarFlag(std::size_t row, std::int32_t flag);
    void setSavedGeometry(const Rect& rect);
    Rect savedGeometry() const { return m_savedGeometry; }
    bool hasSavedGeometry() const { return m_hasSavedGeometry; }
    // Writes the preferences to the profile.
    void savePreferences();

    bool isShown() const { return m_shown; }
    void show();

    MsgParam defaultProc(MsgId id, MsgParam mp1, MsgParam mp2) override;

    void setFrameObserver(FrameObserver* observer) { m_frameObserver = observer; }

  private:
    void loadPreferences();
    // Takes the next state and tells the observer, unless nothing changed.
    template <typename State>
    void changeState(State& current, const State& next, void (FrameObserver::*changed)());
    // Shows or hides a part of the frame, remembered in the profile.
    void setShown(bool& part, bool shown);

    Window* m_client = nullptr;
    std::unique_ptr<Menu> m_menu;
    FrameInfo m_info;
    std::vector<ToolBarEntry> m_toolBar;
    std::vector<StatusFieldDef> m_statusFields;
    mutable std::mutex m_statusMutex;
    std::array<std::string, StatusFieldCount> m_statusTexts;
    std::atomic<int> m_busy{0};
    TransferBar m_transferBar;
    QuickConnectBar m_quickConnect;
    LogPane m_logPane;
    bool m_toolBarShown = true;
    bool m_statusLineShown = true;
    bool m_toolBarChosen = false; // the user chose the rows on the bar
    bool m_quickConnectShown = true;
    bool m_shown = false;
    Rect m_savedGeometry;
    bool m_hasSavedGeometry = false;
    FrameObserver* m_frameObserver = nullptr;
};

// Creates the main frame (not shown) with its client window; the client's window
// procedure receives WM_CREATE before this returns.
std::unique_ptr<Frame> createStdWindow(WindowProc clientProc, std::uint32_t clientId,
                                       std::unique_ptr<Menu> menu);

} // namespace platform
