/*
 * A window registers with the window system when it is built, and tells the backend about each new
 * child only after the parent owns it. On destruction it frees its children, tells its observer,
 * then tells the backend and the window system. Messages go to the window's procedure, or to
 * defaultProc when no procedure is set.
 */
#include "platform/window.h"

#include "platform/backend.h"
#include "platform/window_system.h"

#include <algorithm>

namespace platform {

Window::Window(WindowKind kind, Window* parent, std::uint32_t id)
    : m_kind(kind), m_parent(parent), m_id(id) {
    if (WindowSystem::exists()) {
        // A window built at an address that a destroyed window once had must be taken out of the
        // dead set, or its messages would be dropped.
        WindowSystem::instance().windowBorn(this);
    }
}

Window::~Window() {
    // Children go first, so that each can still reach its parent while it is torn down.
    while (!m_children.empty()) {
        // Children are freed from the last created to the first.
        m_children.pop_back();
    }
    if (m_observer) {
        m_observer->destroyed();
    }
    if (WindowSystem::exists()) {
        WindowSystem::instance().backend().windowDestroyed(this);
        WindowSystem::instance().windowDestroyed(this);
    }
}

Window* Window::childById(std::uint32_t id) const {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [id](const auto& child) { return child->id() == id; });
    return it == m_children.end() ? nullptr : it->get();
}

void Window::setRect(const Rect& rect) {
    // An unchanged rectangle sends no notification to the observer.
    if (m_rect == rect) {
        return;
    }
    m_rect = rect;
    if (m_observer) {
        m_observer->geometryChanged();
    }
}

void Window::setText(std::string text) {
    m_text = std::move(text);
    if (m_observer) {
        m_observer->textChanged();
    }
}

MsgParam Window::dispatch(MsgId id, MsgParam mp1, MsgParam mp2) {
    if (m_proc) {
        return m_proc(this, id, mp1, mp2);
    }
    return defaultProc(id, mp1, mp2);
}

MsgParam Window::defaultProc(MsgId, MsgParam, MsgParam) {
    return 0;
}

void Window::childCreated(Window* child) {
    if (WindowSystem::exists()) {
        WindowSystem::instance().backend().windowCreated(child);
    }
}

} // namespace platform
