/*
 * Keeps a dialog's controls as a copy of its template's list and serves them to the dialog
 * procedure and the backend. Setters change a control's state and tell the dialog observer through
 * controlChanged, while typeText and click act as the user: they update state first, then dispatch
 * WM_CONTROL or WM_COMMAND, and do nothing once the dialog is dismissed. runDialog creates a
 * Container for each container control, announces the window, sends WM_INITDLG and runs modally
 * unless initialisation already dismissed the dialog. A dialog's size can be kept in the profile
 * as two numbers.
 */
#include "platform/dialog.h"

#include "platform/backend.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

#include <algorithm>
#include <cstdio>

namespace platform {

Dialog::Dialog(Window* owner, const DialogTemplate& dialogTemplate)
    : Window(WindowKind::Dialog, owner, dialogTemplate.id), m_templateId(dialogTemplate.id),
      m_rememberSize(dialogTemplate.rememberSize), m_controls(dialogTemplate.controls) {
    setText(dialogTemplate.title);
}

Dialog::~Dialog() = default;

namespace {

// Where the profile keeps a dialog's size: beside the program's other
// settings, under the name of its template.
std::string sizeKey(std::uint32_t templateId) {
    char key[32];
    // Template id 500 (0x1F4) gives "DialogSize1F4"; the ten fixed characters, at most eight hex
    // digits and the NUL fit in 32 bytes.
    std::snprintf(key, sizeof key, "DialogSize%X", templateId);
    return key;
}

} // namespace

// Gives a size only when the template asks for it and the user pointer holds a DialogHeader with a
// profile; "640 480" yields {640, 480}, while "640", "0 480" or a missing entry yield nothing.
std::optional<std::pair<int, int>> Dialog::rememberedSize() const {
    const auto* header = static_cast<const DialogHeader*>(userPointer());
    if (!m_rememberSize || !header || !header->profile) {
        return std::nullopt;
    }
    const auto text = header->profile->queryString(header->AppName, sizeKey(m_templateId));
    int width = 0;
    int height = 0;
    if (!text || std::sscanf(text->c_str(), "%d %d", &width, &height) != 2 || width <= 0 ||
        height <= 0) {
        return std::nullopt;
    }
    return std::pair{width, height};
}

void Dialog::rememberSize(int width, int height) {
    const auto* header = static_cast<const DialogHeader*>(userPointer());
    if (!m_rememberSize || !header || !header->profile || width <= 0 || height <= 0) {
        return;
    }
    // Written as "640 480", the form rememberedSize parses back.
    header->profile->writeString(header->AppName, sizeKey(m_templateId),
                                 std::to_string(width) + ' ' + std::to_string(height));
}

Control* Dialog::control(std::uint32_t id) {
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [id](const Control& c) { return c.id == id; });
    return it == m_controls.end() ? nullptr : &*it;
}

const Control* Dialog::control(std::uint32_t id) const {
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [id](const Control& c) { return c.id == id; });
    return it == m_controls.end() ? nullptr : &*it;
}

std::string Dialog::controlText(std::uint32_t id) const {
    const Control* c = control(id);
    return c ? c->text : std::string();
}

void Dialog::setControlText(std::uint32_t id, std::string_view text) {
    Control* c = control(id);
    if (!c) {
        return;
    }
    // Only entries are limited: with maxLength 8, "filename.txt" is stored as "filename".
    if (c->kind == ControlKind::Entry && text.size() > c->maxLength) {
        text = text.substr(0, c->maxLength);
    }
    c->text = std::string(text);
    controlChanged(id);
}

void Dialog::setControlLimit(std::uint32_t id, std::size_t maxLength) {
    Control* c = control(id);
    if (!c || c->kind != ControlKind::Entry) {
        return;
    }
    c->maxLength = maxLength;
    // Lowering the limit also shortens text already there.
    if (c->text.size() > maxLength) {
        c->text.resize(maxLength);
    }
    controlChanged(id);
}

bool Dialog::isChecked(std::uint32_t id) const {
    const Control* c = control(id);
    return c && c->checked;
}

void Dialog::setChecked(std::uint32_t id, bool checked) {
    Control* c = control(id);
    if (!c) {
        return;
    }
    // Checking a radio first clears the checked one of its group and reports that change;
    // unchecking a radio leaves the others alone.
    if (checked && c->kind == ControlKind::Radio) {
        for (Control& other : m_controls) {
            if (&other != c && other.kind == ControlKind::Radio && other.group == c->group &&
                other.checked) {
                other.checked = false;
                controlChanged(other.id);
            }
        }
    }
    c->checked = checked;
    controlChanged(id);
}

void Dialog::enableControl(std::uint32_t id, bool enabled) {
    Control* c = control(id);
    // An unchanged state returns early, so the observer hears nothing.
    if (!c || c->enabled == enabled) {
        return;
    }
    c->enabled = enabled;
    controlChanged(id);
}

bool Dialog::isEnabled(std::uint32_t id) const {
    const Control* c = control(id);
    return c && c->enabled;
}

void Dialog::setTitle(std::string title) {
    setText(std::move(title));
    if (m_dialogObserver) {
        m_dialogObserver->titleChanged();
    }
}

Container* Dialog::containerControl(std::uint32_t id) const {
    const Control* c = control(id);
    return c ? c->container : nullptr;
}

void Dialog::dismiss(MsgParam result) {
    // Only the first dismissal counts; later calls keep the first result.
    if (m_dismissed) {
        return;
    }
    m_dismissed = true;
    m_result = result;
    if (m_dialogObserver) {
        m_dialogObserver->dismissed();
    }
}

void Dialog::typeText(std::uint32_t id, std::string_view text) {
    Control* c = control(id);
    // Going through setControlText applies the entry's length limit before EN_CHANGE goes out,
    // with the code in the high 16 bits and the id in the low ones.
    if (!c || c->kind != ControlKind::Entry || !c->enabled || m_dismissed) {
        return;
    }
    setControlText(id, text);
    dispatch(WM_CONTROL, (static_cast<MsgParam>(EN_CHANGE) << 16) | id, 0);
}

void Dialog::click(std::uint32_t id) {
    Control* c = control(id);
    if (!c || !c->enabled || m_dismissed) {
        return;
    }
    // Radios and check boxes change state before BN_CLICKED, so the procedure reads the new state;
    // a button sends WM_COMMAND with its id.
    switch (c->kind) {
    case ControlKind::Button:
        dispatch(WM_COMMAND, id, 0);
        break;
    case ControlKind::Radio:
        setChecked(id, true);
        dispatch(WM_CONTROL, (static_cast<MsgParam>(BN_CLICKED) << 16) | id, 0);
        break;
    case ControlKind::CheckBox:
        setChecked(id, !c->checked);
        dispatch(WM_CONTROL, (static_cast<MsgParam>(BN_CLICKED) << 16) | id, 0);
        break;
    default:
        break;
    }
}

void Dialog::cancel() {
    // A cancelled dialog returns 0.
    dismiss(0);
}

void Dialog::controlChanged(std::uint32_t id) {
    if (m_dialogObserver) {
        m_dialogObserver->controlChanged(id);
    }
}

MsgParam dialogBox(WindowHandle owner, DialogProc proc, const ResourceModule* module,
                   std::uint32_t templateId, void* createParam) {
    // A missing module or template also answers 0, the same as a cancelled dialog.
    if (!module) {
        return 0;
    }
    auto dialogTemplate = module->dialogTemplate(templateId);
    if (!dialogTemplate) {
        return 0;
    }
    return runDialog(owner, proc, *dialogTemplate, createParam);
}

MsgParam runDialog(WindowHandle owner, DialogProc proc, const DialogTemplate& dialogTemplate,
                   void* createParam) {
    auto dialog = std::make_unique<Dialog>(owner, dialogTemplate);
    for (Control& c : dialog->controls()) {
        if (c.kind == ControlKind::Container) {
            // Containers in dialogs allow multiple selection and no in-place editing, and send
            // their notifications to the dialog.
            c.container = dialog->createChild<Container>(c.id, ContainerStyle{true, true});
            c.container->setOwner(dialog.get());
        }
    }
    dialog->setProc(proc);
    // The backend learns of the dialog before WM_INITDLG; if the procedure dismisses it during
    // initialisation, the modal loop is skipped and that result is returned.
    WindowSystem::instance().backend().windowCreated(dialog.get());
    dialog->dispatch(WM_INITDLG, 0, toParam(createParam));
    if (!dialog->isDismissed()) {
        WindowSystem::instance().backend().runModal(dialog.get());
    }
    return dialog->result();
}

} // namespace platform
