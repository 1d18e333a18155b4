#pragma once
// Windows of the window system: a tree of plain C++ objects owned by the window
// thread. A backend (the Qt one, or the headless test one) shows them and turns
// user actions into messages; it never decides behaviour.

#include "platform/messages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Geometry in the parent's coordinates, origin at the lower left corner.
struct Rect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    bool operator==(const Rect&) const = default;
};

enum class WindowKind { Frame, Client, FrameStatic, Container, Dialog };

using WindowProc = MsgParam (*)(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2);

// What a backend learns about a window it shows.
class WindowObserver {
  public:
    virtual ~WindowObserver() = default;
    virtual void geometryChanged() {}
    virtual void textChanged() {}
    virtual void destroyed() {}
};

class Window {
  public:
    Window(WindowKind kind, Window* parent, std::uint32_t id);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowKind kind() const { return m_kind; }
    std::uint32_t id() const { return m_id; }
    Window* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<Window>>& children() const { return m_children; }
    Window* childById(std::uint32_t id) const;

    // Children are owned by their parent and live until it is destroyed.
    template <typename T, typename... Args> T* createChild(Args&&... args) {
        auto child = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = child.get();
        m_children.push_back(std::move(child));
        childCreated(raw);
        return raw;
    }

    Rect rect() const { return m_rect; }
    void setRect(const Rect& rect);

    const std::string& text() const { return m_text; }
    void setText(std::string text);

    // The window's user word.
    void* userPointer() const { return m_userPointer; }
    void setUserPointer(void* pointer) { m_userPointer = pointer; }

    void setProc(WindowProc proc) { m_proc = proc; }
    WindowProc proc() const { return m_proc; }

    // Runs the window procedure, or the default handling when there is none.
    // Only on the window thread; other threads use sendMessage.
    MsgParam dispatch(MsgId id, MsgParam mp1, MsgParam mp2);
    virtual MsgParam defaultProc(MsgId id, MsgParam mp1, MsgParam mp2);

    void setObserver(WindowObserver* observer) { m_observer = observer; }
    WindowObserver* observer() const { return m_observer; }

  private:
    void childCreated(Window* child);

    WindowKind m_kind;
    Window* m_parent;
    std::uint32_t m_id;
    Rect m_rect;
    std::string m_text;
    void* m_userPointer = nullptr;
    WindowProc m_proc = nullptr;
    WindowObserver* m_observer = nullptr;
    std::vector<std::unique_ptr<Window>> m_children;
};

// A window with no state of its own beyond the window's: the client window and
// the frame statics around the panes.
class ChildWindow : public Window {
  public:
    ChildWindow(Window* parent, WindowKind kind, std::uint32_t id) : Window(kind, parent, id) {}
};

} // namespace platform
