#pragma once
// Window messages between the window thread and the workers.
//
// A post queues the message and never blocks. A send from a worker blocks until
// the window thread has handled the message (also while a modal dialog runs);
// a send on the window thread is a direct call of the window procedure.

#include <cstdint>

namespace platform {

using MsgId = std::uint32_t;
// Both parameters are 64 bits wide so that byte counts and pointers fit unchanged.
using MsgParam = std::uint64_t;

class Window;
using WindowHandle = Window*;

// Messages of the window system that the logic handles.
inline constexpr MsgId WM_CREATE = 0x0001;
inline constexpr MsgId WM_SIZE = 0x0007;
inline constexpr MsgId WM_COMMAND = 0x0020;
inline constexpr MsgId WM_TIMER = 0x0024;
inline constexpr MsgId WM_CLOSE = 0x0029;
inline constexpr MsgId WM_QUIT = 0x002A;
inline constexpr MsgId WM_CONTROL = 0x0030;
inline constexpr MsgId WM_MENUEND = 0x0035;
inline constexpr MsgId WM_INITDLG = 0x003B;
// The pointer over the frame's client window where no child covers it: mp1 is
// the position, x in the low 16 bits and y (from the lower edge) in the next 16.
// WM_CONTROLPOINTER asks which pointer to show there (a PointerShape).
inline constexpr MsgId WM_CONTROLPOINTER = 0x0038;
inline constexpr MsgId WM_MOUSEMOVE = 0x0070;
inline constexpr MsgId WM_BUTTON1DOWN = 0x0071;
inline constexpr MsgId WM_BUTTON1UP = 0x0072;

enum PointerShape : MsgParam {
    POINTER_ARROW = 0,
    POINTER_SIZE_WE = 1, // a border that moves left and right
    POINTER_SIZE_NS = 2, // a border that moves up and down
};

inline MsgParam pointerPosition(int x, int y) {
    return (static_cast<MsgParam>(static_cast<std::uint16_t>(y)) << 16) |
           static_cast<std::uint16_t>(x);
}
inline int pointerX(MsgParam mp1) {
    return static_cast<std::uint16_t>(mp1 & 0xFFFF);
}
inline int pointerY(MsgParam mp1) {
    return static_cast<std::uint16_t>((mp1 >> 16) & 0xFFFF);
}

// Queues a message for the window's thread. Returns false when the window no
// longer takes messages (the message loop has ended).
bool postMessage(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2);

// Runs the window procedure on the window's thread and returns its result.
// After the message loop has ended a send returns 0 without running anything,
// so a late worker can never block the process.
MsgParam sendMessage(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2);

template <typename T> MsgParam toParam(T* pointer) {
    return static_cast<MsgParam>(reinterpret_cast<std::uintptr_t>(pointer));
}
template <typename T> T* fromParam(MsgParam value) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value));
}

} // namespace platform
