/*
 * Implements the toolkit on top of the window system's backend. Message boxes, choosers and help
 * load their titles and texts from the resource module and hand them to the backend, and they
 * answer 0 or nothing when no window system exists. The default window and dialog procedures turn
 * a few commands into frame and dialog actions. Other helpers format dates, trim text, fill column
 * tables and remove directories.
 */
#include "platform/toolkit.h"

#include "platform/backend.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/window_system.h"

#include <cerrno>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<Profile> ToolkitOpenProfile() {
    return Profile::open(Profile::defaultPath());
}

std::uint32_t Qor3Init() {
    return 1;
}

void QoriInit() {}

void FrameAttach(Frame* frame) {
    (void)frame;
}

void FrameDetach(Frame* frame) {
    if (frame) {
        frame->savePreferences();
    }
}

// Reapplies the frame's own status-line setting, so the line is shown or hidden as the frame
// already records.
void StatusLineCreate(Frame* frame) {
    if (frame) {
        frame->setStatusLineShown(frame->statusLineShown());
    }
}

void StatusLineDestroy(Frame* frame) {
    (void)frame;
}

// The panel is remembered even when no window system exists, so lastPanel still reports the last
// request.
void HelpInstance::displayHelp(std::uint32_t panelId) const {
    m_lastPanel = panelId;
    if (WindowSystem::exists()) {
        WindowSystem::instance().backend().showHelp(m_module, m_title, panelId);
    }
}

// Returns 0 only for a null instance pointer, or for a null module when creating. Destroying with
// create 0 succeeds even when nothing was stored. The help file, frame and table id are not used.
std::uint32_t ToolkitHelp(const ResourceModule* module, const char* title, const char* helpFile,
                          Frame* frame, std::unique_ptr<HelpInstance>* instance,
                          std::uint32_t create, std::uint32_t helpTableId) {
    (void)helpFile;
    (void)frame;
    (void)helpTableId;
    if (!instance) {
        return 0;
    }
    if (!create) {
        instance->reset();
        return 1;
    }
    if (!module) {
        return 0;
    }
    *instance = std::make_unique<HelpInstance>(module, title ? title : "");
    return 1;
}

MsgParam ToolkitDefWindowProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    if (!window) {
        return 0;
    }
    // The frame is the window's parent, when that parent is a Frame. For TKM_SETBUSY, an mp1 of 1
    // marks it busy and any other value clears the busy state.
    auto* frame = dynamic_cast<Frame*>(window->parent());
    switch (id) {
    case TKM_SETBUSY:
        if (frame) {
            frame->changeBusy(mp1 == 1);
        }
        return 0;
    case WM_COMMAND:
        // Only the low 16 bits of mp1 hold the command, so an mp1 of 0x00010002 still matches
        // TOOLBAR_CUSTOMIZE_COMMAND (2).
        if ((mp1 & 0xFFFF) == TOOLBAR_CUSTOMIZE_COMMAND && frame) {
            ToolBarCustomize(frame);
        }
        return 0;
    default:
        return window->defaultProc(id, mp1, mp2);
    }
}

// The dialog's user pointer is read as its DialogHeader. A nonzero ConfirmId there replaces DID_OK
// as the button that dismisses with 1, and DID_CANCEL dismisses with 0. Other commands and
// messages are ignored and return 0.
MsgParam ToolkitDefDlgProc(WindowHandle dialog, MsgId id, MsgParam mp1, MsgParam) {
    auto* box = dynamic_cast<Dialog*>(dialog);
    if (!box || id != WM_COMMAND) {
        return 0;
    }
    const auto command = static_cast<std::uint32_t>(mp1 & 0xFFFF);
    const auto* header = static_cast<const DialogHeader*>(box->userPointer());
    const std::uint32_t confirmId = header && header->ConfirmId ? header->ConfirmId : DID_OK;
    if (command == confirmId) {
        box->dismiss(1);
    } else if (command == DID_CANCEL) {
        box->dismiss(0);
    }
    return 0;
}

std::uint32_t ToolkitMessageBox(WindowHandle owner, const ResourceModule* module,
                                std::uint32_t titleId, std::uint32_t textId, std::uint32_t style) {
    if (!WindowSystem::exists()) {
        return 0;
    }
    // A null module gives an empty text, and in ToolkitMessageBoxText an empty title, but the box
    // is still shown.
    const std::string text = module ? module->loadString(textId) : std::string();
    return ToolkitMessageBoxText(owner, module, titleId, text, style);
}

std::uint32_t ToolkitMessageBoxText(WindowHandle owner, const ResourceModule* module,
                                    std::uint32_t titleId, const std::string& text,
                                    std::uint32_t style) {
    if (!WindowSystem::exists()) {
        return 0;
    }
    const std::string title = module ? module->loadString(titleId) : std::string();
    return WindowSystem::instance().backend().messageBox(owner, title, text, style);
}

std::optional<std::string> ToolkitChooseDirectory(WindowHandle owner, const ResourceModule* module,
                                                  std::uint32_t titleId, const std::string& start) {
    if (!WindowSystem::exists()) {
        return std::nullopt;
    }
    const std::string title = module ? module->loadString(titleId) : std::string();
    return WindowSystem::instance().backend().chooseDirectory(owner, title, start);
}

std::optional<std::string> ToolkitChooseFile(WindowHandle owner, const ResourceModule* module,
                                             std::uint32_t titleId, const std::string& start,
                                             std::uint32_t filterId, bool save) {
    if (!WindowSystem::exists()) {
        return std::nullopt;
    }
    const std::string title = module ? module->loadString(titleId) : std::string();
    const std::string filter = module ? module->loadString(filterId) : std::string();
    return WindowSystem::instance().backend().chooseFile(owner, title, start, filter, save);
}

std::uint32_t ToolkitSetColumns(Container* container, const ResourceModule* module,
                                DetailColumn* table, std::uint32_t rows) {
    if (!container || !table) {
        return 0;
    }
    std::vector<ColumnInfo> columns;
    // With rows 0 the container still gets an empty column list, and the call returns 1.
    for (std::uint32_t i = 0; i < rows; ++i) {
        DetailColumn& row = table[i];
        const std::string title = module ? module->loadString(row.idTitle) : std::string();
        // The title is cut to 127 bytes and then terminated by hand, because strncpy leaves a
        // full-length copy without a NUL.
        std::strncpy(row.title, title.c_str(), sizeof row.title - 1);
        row.title[sizeof row.title - 1] = '\0';
        columns.push_back({row.title, row.flData, row.flTitle, row.offStruct});
    }
    container->setColumns(std::move(columns));
    return 1;
}

std::string ToolkitDateTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    // The format always gives 19 characters, so the 32-byte buffer holds it.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void ToolkitStripChar(char* text, char character) {
    if (!text) {
        return;
    }
    std::size_t length = std::strlen(text);
    // Only trailing copies go. With '/', "a//b//" becomes "a//b", and a text made only of that
    // character becomes empty.
    while (length > 0 && text[length - 1] == character) {
        text[--length] = '\0';
    }
}

namespace {

int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    // Depth-first and physical: links are removed as links, never followed.
    // Failures are not fatal: whether the top directory is gone decides the result.
    (void)((type == FTW_DP) ? ::rmdir(path) : ::unlink(path));
    // Returning 0 keeps nftw walking after every entry, whatever the removal did.
    return 0;
}

bool exists(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0;
}

} // namespace

std::uint32_t ToolkitRemoveDirectory(const char* path, std::uint32_t deleteContents,
                                     std::uint32_t flag) {
    (void)flag;
    // A null, empty or missing path returns 0 at once. Because lstat does not follow links, a
    // symbolic link to a directory also counts as not a directory and is left alone.
    if (!path || !*path) {
        return 0;
    }
    struct stat info {};
    if (::lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return 0;
    }
    if (deleteContents) {
        // FTW_MOUNT keeps the walk on this file system: a volume mounted inside is left alone.
        ::nftw(path, removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    } else {
        ::rmdir(path);
    }
    // The result depends only on whether the path still exists. Entries that failed to go, or a
    // non-empty directory without deleteContents, leave it in place and give 0.
    return exists(path) ? 0 : 1;
}

} // namespace platform
