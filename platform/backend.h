#pragma once
// What a backend provides: showing the windows and running what waits for the
// user. The Qt backend shows real widgets; the test backend answers from scripts.

#include "platform/messages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Window;
class Frame;
class Dialog;
class Menu;
class Container;
class ResourceModule;

class Backend {
  public:
    virtual ~Backend() = default;

    // A window was created; the backend builds its view and observes it.
    virtual void windowCreated(Window* window) = 0;
    // A window is about to be destroyed.
    virtual void windowDestroyed(Window* window) = 0;
    virtual void showFrame(Frame* frame) = 0;
    // Runs the dialog until it is dismissed.
    virtual void runModal(Dialog* dialog) = 0;
    virtual std::uint32_t messageBox(WindowHandle owner, const std::string& title,
                                     const std::string& text, std::uint32_t style) = 0;
    // The desktop's directory chooser, opened at `start`: the chosen directory's
    // absolute path, or nothing when the user cancels.
    virtual std::optional<std::string> chooseDirectory(WindowHandle owner, const std::string& title,
                                                       const std::string& start) = 0;
    // The desktop's file chooser, opened at `start` (a file or a directory): with
    // `save` a file to write, and it asks before it replaces one; else an existing
    // file to read. `filter` names the files it offers ("Site lists (*.xml)").
    // The chosen file's absolute path, or nothing when the user cancels.
    virtual std::optional<std::string> chooseFile(WindowHandle owner, const std::string& title,
                                                  const std::string& start,
                                                  const std::string& filter, bool save) = 0;
    virtual void showHelp(const ResourceModule* module, const std::string& title,
                          std::uint32_t panelId) = 0;
    // Pops up a context menu; a chosen item is posted to `owner` as WM_COMMAND and
    // WM_MENUEND follows when the menu closes.
    virtual void popupMenu(Container* parent, std::unique_ptr<Menu> menu, WindowHandle owner,
                           std::uint32_t defaultItem) = 0;
    // Runs a drag from the container; returns when it was dropped or cancelled.
    virtual void runDrag(Container* source) = 0;
};

} // namespace platform
