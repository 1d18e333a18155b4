#pragma once
// The command table of the client window: which function carries out which
// menu or tool-bar command. A command the table does not list goes to the
// toolkit's default window procedure.

#include "shell/main_window_data.h"
#include "shell/worker.h"

#include <cstdint>

using CommandHandler = void (*)(MainWindowData* data);

// The handler of the command, or nullptr when the table does not list it.
CommandHandler commandHandler(std::uint32_t commandId);

// The fill worker of a UM_REFRESH view code, or nullptr (nothing to do).
WorkerFunction refreshWorker(std::uint64_t viewCode);
