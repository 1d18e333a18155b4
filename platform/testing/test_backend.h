#pragma once
// A backend with no display: tests script the user's answers (message boxes,
// dialogs, drags) and read what the program showed.

#include "platform/backend.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Dialog;

class TestBackend : public Backend {
  public:
    struct ShownMessageBox {
        std::string title;
        std::string text;
        std::uint32_t style = 0;
    };
    struct ShownPopup {
        std::uint32_t menuId = 0;
        std::uint32_t containerId = 0;
        std::vector<std::uint32_t> items; // command ids left in the menu
        std::uint32_t defaultItem = 0;
    };
    struct ShownDirectoryChooser {
        std::string title;
        std::string start;
    };
    struct ShownFileChooser {
        std::string title;
        std::string start;
        std::string filter;
        bool save = false;
    };
    using DialogScript = std::function<void(Dialog&)>;

    // The next message box answers this (then the default answer, MBID_NO for a
    // Yes/No box and MBID_OK for others).
    void queueMessageBoxAnswer(std::uint32_t answer) { m_answers.push_back(answer); }
    // The next dialog runs this script: it types, clicks and presses buttons. A
    // dialog the script leaves open is cancelled, as is a dialog with no script.
    void queueDialogScript(DialogScript script) { m_dialogScripts.push_back(std::move(script)); }
    // The next directory chooser picks this directory; nothing, or no queued
    // answer, is a Cancel.
    void queueDirectoryChoice(std::optional<std::string> directory) {
        m_directoryChoices.push_back(std::move(directory));
    }
    // The next file chooser picks this file; nothing, or no queued answer, is a Cancel.
    void queueFileChoice(std::optional<std::string> file) {
        m_fileChoices.push_back(std::move(file));
    }
    // Chooses a command from the next context menu (0: dismiss it).
    void queuePopupChoice(std::uint32_t command) { m_popupChoices.push_back(command); }
    // Runs inside the next drag, while it is under way (for drag-over and drop).
    void setDragScript(std::function<void(Container*)> script) { m_dragScript = std::move(script); }

    std::vector<ShownMessageBox> messageBoxes;
    std::vector<ShownDirectoryChooser> directoryChoosers;
    std::vector<ShownFileChooser> fileChoosers;
    std::vector<std::uint32_t> dialogsShown;
    std::vector<std::uint32_t> helpPanelsShown;
    std::vector<ShownPopup> popups;
    int framesShown = 0;
    int dragsRun = 0;

    void windowCreated(Window*) override {}
    void windowDestroyed(Window*) override {}
    void showFrame(Frame*) override { ++framesShown; }
    void runModal(Dialog* dialog) override;
    std::uint32_t messageBox(WindowHandle owner, const std::string& title, const std::string& text,
                             std::uint32_t style) override;
    std::optional<std::string> chooseDirectory(WindowHandle owner, const std::string& title,
                                               const std::string& start) override;
    std::optional<std::string> chooseFile(WindowHandle owner, const std::string& title,
                                          const std::string& start, const std::string& filter,
                                          bool save) override;
    void showHelp(const ResourceModule* module, const std::string& title,
                  std::uint32_t panelId) override;
    void popupMenu(Container* parent, std::unique_ptr<Menu> menu, WindowHandle owner,
                   std::uint32_t defaultItem) override;
    void runDrag(Container* source) override;

  private:
    std::deque<std::uint32_t> m_answers;
    std::deque<DialogScript> m_dialogScripts;
    std::deque<std::uint32_t> m_popupChoices;
    std::deque<std::optional<std::string>> m_directoryChoices;
    std::deque<std::optional<std::string>> m_fileChoices;
    std::function<void(Container*)> m_dragScript;
};

} // namespace platform
