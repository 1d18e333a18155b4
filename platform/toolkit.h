#pragma once
// The toolkit: lists, message boxes, help, the profile, column set-up, default
// window and dialog procedures and the frame services, under their own names.

#include "platform/container.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/messages.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ResourceModule;
class Profile;

// Toolkit messages.
inline constexpr MsgId TKM_SETSTATUSFIELDS = 0x1410;
inline constexpr MsgId TKM_SETSTATUSTEXT = 0x1414;
inline constexpr MsgId TKM_SETTOOLBAR = 0x141A;
inline constexpr MsgId TKM_QUERYICON = 0x1421;
inline constexpr MsgId TKM_SETFRAMEINFO = 0x1422;
inline constexpr MsgId TKM_SETBUSY = 0x143E;

// Message box styles and answers.
inline constexpr std::uint32_t MB_OK = 0x0000;
inline constexpr std::uint32_t MB_YESNO = 0x0004;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x0010;
inline constexpr std::uint32_t MB_ERROR = 0x0040;
// The second button (No) is the default: for questions whose Yes destroys.
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x0100;
inline constexpr std::uint32_t MBID_OK = 1;
inline constexpr std::uint32_t MBID_YES = 6;
inline constexpr std::uint32_t MBID_NO = 7;

// Command of the tool bar that the command table does not list.
inline constexpr std::uint32_t TOOLBAR_CUSTOMIZE_COMMAND = 2;

// At the start of every dialog's window data.
struct DialogHeader {
    char AppName[12] = {};
    Profile* profile = nullptr;
    const ResourceModule* module = nullptr;
    WindowHandle frame = nullptr;
    std::uint32_t* SharedWord = nullptr;
    std::uint32_t two = 0;
    std::uint32_t ConfirmId = 0;
};

// One row of a column table handed to ToolkitSetColumns.
struct DetailColumn {
    char title[128] = {};
    std::uint32_t flData = 0;
    std::uint32_t flTitle = 0;
    std::uint32_t idTitle = 0;
    std::uint32_t offStruct = 0; // the record field the column shows (ContainerRecord::cellValue)
};

// Start-up and frame services.
std::unique_ptr<Profile> ToolkitOpenProfile();
std::uint32_t Qor3Init();
void QoriInit();
void FrameAttach(Frame* frame);
void FrameDetach(Frame* frame);
// The frame's own settings dialog: tool bar and status line shown, tool-bar rows.
void FrameServiceCommand(Frame* frame);
// The tool bar's own command: choose which rows stand on the bar.
void ToolBarCustomize(Frame* frame);
void StatusLineCreate(Frame* frame);
void StatusLineDestroy(Frame* frame);

// Help: one instance per frame, panels by id.
class HelpInstance {
  public:
    HelpInstance(const ResourceModule* module, std::string title)
        : m_module(module), m_title(std::move(title)) {}
    void displayHelp(std::uint32_t panelId) const;
    std::uint32_t lastPanel() const { return m_lastPanel; }

  private:
    const ResourceModule* m_module;
    std::string m_title;
    mutable std::uint32_t m_lastPanel = 0;
};
// create: nonzero = created and stored in *instance. Destroy with create = 0.
std::uint32_t ToolkitHelp(const ResourceModule* module, const char* title, const char* helpFile,
                          Frame* frame, std::unique_ptr<HelpInstance>* instance,
                          std::uint32_t create, std::uint32_t helpTableId);

MsgParam ToolkitDefWindowProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2);
MsgParam ToolkitDefDlgProc(WindowHandle dialog, MsgId id, MsgParam mp1, MsgParam mp2);

// The button pressed (MBID_...). Only on the window thread.
std::uint32_t ToolkitMessageBox(WindowHandle owner, const ResourceModule* module,
                                std::uint32_t titleId, std::uint32_t textId, std::uint32_t style);
// The same with a text of the caller's own (a question that names things).
std::uint32_t ToolkitMessageBoxText(WindowHandle owner, const ResourceModule* module,
                                    std::uint32_t titleId, const std::string& text,
                                    std::uint32_t style);
// Lets the user choose a directory, starting at `start`; nothing when cancelled.
// Only on the window thread.
std::optional<std::string> ToolkitChooseDirectory(WindowHandle owner, const ResourceModule* module,
                                                  std::uint32_t titleId, const std::string& start);
// Lets the user choose a file to read, or with `save` one to write (replacing one
// is confirmed), starting at `start`; filterId names the files offered. Nothing
// when cancelled. Only on the window thread.
std::optional<std::string> ToolkitChooseFile(WindowHandle owner, const ResourceModule* module,
                                             std::uint32_t titleId, const std::string& start,
                                             std::uint32_t filterId, bool save);

// Loads each row's title from idTitle and gives the container its detail columns.
std::uint32_t ToolkitSetColumns(Container* container, const ResourceModule* module,
                                DetailColumn* table, std::uint32_t rows);

// The date and time as text; its first 16 characters are "YYYY-MM-DD HH:MM".
std::string ToolkitDateTimeText(std::time_t when);
// Removes trailing occurrences of the character.
void ToolkitStripChar(char* text, char character);
// 1 when the directory is gone. With deleteContents its contents go too; symbolic
// links inside are removed, never followed.
std::uint32_t ToolkitRemoveDirectory(const char* path, std::uint32_t deleteContents,
                                     std::uint32_t flag);

// Lists of fixed-size items, safe to use from several threads at once.
inline constexpr std::uint32_t LIST_KEY_TEXT = 6;  // NUL-terminated text at the key offset
inline constexpr std::uint32_t LIST_KEY_VALUE = 7; // 32-bit value at the key offset

class ToolkitList;

struct ListSelector {
    enum class Kind { Index, TextKey, ValueKey } kind = Kind::Index;
    std::size_t index = 0;
    const char* text = nullptr;
    std::uint32_t value = 0;
    static ListSelector byIndex(std::size_t i) { return {Kind::Index, i, nullptr, 0}; }
    static ListSelector byKey(const char* key) { return {Kind::TextKey, 0, key, 0}; }
    static ListSelector byKey(std::uint32_t key) { return {Kind::ValueKey, 0, nullptr, key}; }
};

ToolkitList* ListCreate(std::size_t itemSize, std::size_t keyOffset, std::uint32_t keyKind);
void ListDestroy(ToolkitList* list);
std::uint32_t ListCount(ToolkitList* list);
void ListAdd(ToolkitList* list, const void* item);
// 1 = found and copied into buffer.
std::uint32_t ListGet(ToolkitList* list, ListSelector which, void* buffer);
std::uint32_t ListReplace(ToolkitList* list, ListSelector which, const void* item);
std::uint32_t ListDelete(ToolkitList* list, ListSelector which);
// Lets `change` edit the stored item in place under the list's lock: two threads
// that change different fields of one item keep both changes, where a ListGet
// and a ListReplace could lose one. `change` must not call the list. 1 = found.
std::uint32_t ListUpdate(ToolkitList* list, ListSelector which,
                         const std::function<void(void* item)>& change);

} // namespace platform
