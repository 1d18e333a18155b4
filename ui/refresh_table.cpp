// Which worker fills which pane on UM_REFRESH.

#include "ui/commands.h"

#include "ui/user_messages.h"

WorkerFunction refreshWorker(std::uint64_t viewCode) {
    switch (viewCode) {
    case VIEW_LOCAL_FILES:
        return nullptr;
    case VIEW_REMOTE_FILES:
        return nullptr;
    case VIEW_LOCAL_DRIVES:
        return nullptr;
    case VIEW_HOST_DIRECTORY:
        return nullptr;
    default:
        return nullptr;
    }
}
