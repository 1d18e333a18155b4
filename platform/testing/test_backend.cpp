/*
 * Each modal call records what was shown in a public vector, then takes the answer at the front of
 * its queue, so answers are used in the order the program asks. When a queue is empty it falls
 * back to a default: Cancel, nothing, or MBID_NO for a Yes/No box and MBID_OK otherwise.
 */
#include "platform/testing/test_backend.h"

#include "platform/container.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace platform {

// The script is moved out and popped before it runs, so a dialog opened from inside the script
// gets the next queued script, not this one.
void TestBackend::runModal(Dialog* dialog) {
    dialogsShown.push_back(dialog->templateId());
    if (!m_dialogScripts.empty()) {
        DialogScript script = std::move(m_dialogScripts.front());
        m_dialogScripts.pop_front();
        script(*dialog);
    }
    if (!dialog->isDismissed()) {
        dialog->cancel();
    }
}

std::uint32_t TestBackend::messageBox(WindowHandle, const std::string& title,
                                      const std::string& text, std::uint32_t style) {
    messageBoxes.push_back({title, text, style});
    if (!m_answers.empty()) {
        const std::uint32_t answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return (style & MB_YESNO) ? MBID_NO : MBID_OK;
}

std::optional<std::string> TestBackend::chooseDirectory(WindowHandle, const std::string& title,
                                                        const std::string& start) {
    directoryChoosers.push_back({title, start});
    if (m_directoryChoices.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> choice = std::move(m_directoryChoices.front());
    m_directoryChoices.pop_front();
    return choice;
}

std::optional<std::string> TestBackend::chooseFile(WindowHandle, const std::string& title,
                                                   const std::string& start,
                                                   const std::string& filter, bool save) {
    fileChoosers.push_back({title, start, filter, save});
    if (m_fileChoices.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> choice = std::move(m_fileChoices.front());
    m_fileChoices.pop_front();
    return choice;
}

void TestBackend::showHelp(const ResourceModule*, const std::string&, std::uint32_t panelId) {
    helpPanelsShown.push_back(panelId);
}

// A null menu or parent records as id 0. A queued nonzero choice is posted as WM_COMMAND before
// WM_MENUEND. A queued 0, or an empty queue, posts only WM_MENUEND, like a dismissed menu.
void TestBackend::popupMenu(Container* parent, std::unique_ptr<Menu> menu, WindowHandle owner,
                            std::uint32_t defaultItem) {
    ShownPopup shown;
    shown.menuId = menu ? menu->id() : 0;
    shown.containerId = parent ? parent->id() : 0;
    shown.items = menu ? menu->commandIds() : std::vector<std::uint32_t>{};
    shown.defaultItem = defaultItem;
    popups.push_back(shown);
    if (!m_popupChoices.empty()) {
        const std::uint32_t choice = m_popupChoices.front();
        m_popupChoices.pop_front();
        if (choice) {
            postMessage(owner, WM_COMMAND, choice, 0);
        }
    }
    postMessage(owner, WM_MENUEND, shown.menuId, 0);
}

void TestBackend::runDrag(Container* source) {
    ++dragsRun;
    if (m_dragScript) {
        // The script is cleared before it runs, so it serves one drag only, and a drag started
        // inside it finds no script.
        auto script = std::move(m_dragScript);
        m_dragScript = nullptr;
        script(source);
    }
}

} // namespace platform
