#pragma once
// Word from the file system when a file changes: written in place, replaced by
// another file renamed over it (as many editors save), or removed. Each change
// posts a message to a window; the receiver compares what it knows of the files
// to tell which changed. Window thread.

#include "platform/messages.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class FileWatch {
  public:
    // Each change posts `message` (mp1 and mp2 zero) to the window.
    FileWatch(WindowHandle window, MsgId message);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches exactly these files from now on (none: nothing). Each file's
    // directory is watched as well, so that a file replaced by a rename, or
    // made again after it went, is watched again.
    void watch(const std::vector<std::string>& files);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
