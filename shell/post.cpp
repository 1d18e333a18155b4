/*
 * Posts or sends a message to the client window held in the process values, so callers need no
 * window handle.
 */
#include "shell/process_values.h"
#include "shell/user_messages.h"

bool postToClient(platform::MsgId id, platform::MsgParam mp1, platform::MsgParam mp2) {
    return platform::postMessage(processValues().ClientWindow, id, mp1, mp2);
}

platform::MsgParam sendToClient(platform::MsgId id, platform::MsgParam mp1,
                                platform::MsgParam mp2) {
    return platform::sendMessage(processValues().ClientWindow, id, mp1, mp2);
}
