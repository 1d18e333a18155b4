/*
 * Holds one directory watch, made on first use and posting UM_LOCAL_DIRECTORY_CHANGED to the
 * client window. Each call hands it the new directory as its whole list, and stopping destroys it.
 */
#include "local/local_watch.h"

#include "platform/directory_watch.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <memory>

namespace {

std::unique_ptr<platform::DirectoryWatch> g_watch;

} // namespace

void watchListedDirectory(const std::string& directory) {
    // Without a client window nothing could receive the message, so no watch is made.
    if (!processValues().ClientWindow) {
        return;
    }
    if (!g_watch) {
        g_watch = std::make_unique<platform::DirectoryWatch>(processValues().ClientWindow,
                                                             UM_LOCAL_DIRECTORY_CHANGED);
    }
    g_watch->watch(directory.empty() ? std::vector<std::string>{}
                                     : std::vector<std::string>{directory});
}

void stopWatchingListedDirectory() {
    g_watch.reset();
}
