#pragma once
// Word from the file system when the entries of a directory change (one is
// made, removed or renamed) or the directory itself goes: each change posts a
// message to a window. Window thread.

#include "platform/messages.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class DirectoryWatch {
  public:
    // Each change posts `message` (mp1 and mp2 zero) to the window.
    DirectoryWatch(WindowHandle window, MsgId message);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Watches exactly these directories from now on (none: nothing). A
    // directory that cannot be watched is left out.
    void watch(const std::vector<std::string>& directories);
    std::vector<std::string> watched() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
