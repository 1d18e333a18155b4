#pragma once
// Modal dialogs built from templates of the resource module. Controls keep their
// numeric ids; the dialog procedure sees WM_INITDLG, WM_COMMAND and WM_CONTROL.
// A backend runs the dialog modally and turns typing and clicks into the calls of
// the "user actions" section; tests make the same calls.

#include "platform/container.h"
#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

inline constexpr std::uint32_t DID_OK = 1;
inline constexpr std::uint32_t DID_CANCEL = 2;

// WM_CONTROL notification codes of controls (mp1 = code << 16 | control id).
inline constexpr std::uint16_t EN_CHANGE = 4;
inline constexpr std::uint16_t BN_CLICKED = 1;

enum class ControlKind { Label, Entry, Radio, CheckBox, Button, Container };

struct Control {
    std::uint32_t id = 0;
    ControlKind kind = ControlKind::Label;
    std::string text;    // entry text, button or label text
    std::string label;   // a caption shown beside an entry field
    bool masked = false; // entry: show bullets instead of the text
    std::size_t maxLength = 259;
    bool checked = false; // radio and check box
    bool enabled = true;
    bool isDefault = false;      // button pressed by Enter
    bool besidePrevious = false; // button: stands beside the control before it
    int width = 0;               // entry: characters it shows at the least (0: any)
    int group = 0;               // radio buttons of one group exclude each other
    Container* container = nullptr;
    std::string icon; // a label that shows this desktop theme icon instead of text
};

struct DialogTemplate;
class ResourceModule;

class DialogObserver {
  public:
    virtual ~DialogObserver() = default;
    virtual void controlChanged(std::uint32_t controlId) = 0;
    virtual void titleChanged() = 0;
    virtual void dismissed() = 0;
};

class Dialog : public Window {
  public:
    Dialog(Window* owner, const DialogTemplate& dialogTemplate);
    ~Dialog() override;

    std::uint32_t templateId() const { return m_templateId; }
    std::vector<Control>& controls() { return m_controls; }
    Control* control(std::uint32_t id);
    const Control* control(std::uint32_t id) const;

    // The dialog procedure's side.
    std::string controlText(std::uint32_t id) const;
    void setControlText(std::uint32_t id, std::string_view text); // entry: cut at maxLength
    // An entry field takes at most maxLength bytes from now on (its text is cut to them).
    void setControlLimit(std::uint32_t id, std::size_t maxLength);
    bool isChecked(std::uint32_t id) const;
    void setChecked(std::uint32_t id, bool checked); // a radio button unchecks its group
    void enableControl(std::uint32_t id, bool enabled);
    bool isEnabled(std::uint32_t id) const;
    void setTitle(std::string title);
    const std::string& title() const { return text(); }
    Container* containerControl(std::uint32_t id) const;

    // Window data owned by the dialog, zero-filled, freed with it.
    template <typename T> T* allocWindowData() {
        auto data = std::make_shared<T>();
        T* raw = data.get();
        m_windowData = std::move(data);
        setUserPointer(raw);
        return raw;
    }

    void dismiss(MsgParam result);
    bool isDismissed() const { return m_dismissed; }
    MsgParam result() const { return m_result; }

    // User actions, from a backend or a test.
    void typeText(std::uint32_t id, std::string_view text); // sets the text, then EN_CHANGE
    // Presses a button (WM_COMMAND) or clicks a radio button or check box
    // (checks it, then BN_CLICKED). A disabled control ignores the click.
    void click(std::uint32_t id);
    void cancel(); // Escape or the window's close box: ends with result 0

    void setDialogObserver(DialogObserver* observer) { m_dialogObserver = observer; }

    // The size the user last gave a dialog whose template keeps it, from the
    // profile of the dialog's header; nothing the first time, or for other dialogs.
    std::optional<std::pair<int, int>> rememberedSize() const;
    // Keeps the size for the next time (a dialog whose template keeps it).
    void rememberSize(int width, int height);

  private:
    void controlChanged(std::uint32_t id);

    std::uint32_t m_templateId;
    bool m_rememberSize = false;
    std::vector<Control> m_controls;
    std::shared_ptr<void> m_windowData;
    bool m_dismissed = false;
    MsgParam m_result = 0;
    DialogObserver* m_dialogObserver = nullptr;
};

using DialogProc = WindowProc;

// Creates the dialog from template `templateId` of the module, sends WM_INITDLG with the
// creation parameter in mp2, runs it modally and returns its result. Only on the
// window thread; sends from workers go on being handled while it runs.
MsgParam runDialog(WindowHandle owner, DialogProc proc, const DialogTemplate& dialogTemplate,
                   void* createParam);
MsgParam dialogBox(WindowHandle owner, DialogProc proc, const ResourceModule* module,
                   std::uint32_t templateId, void* createParam);

} // namespace platform
