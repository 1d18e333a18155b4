#pragma once
// The batch run of the transfer list: the items marked in the transfer list
// dialog, one after the other, each with its own login in its own remote
// directory. A failure is recorded in its item and the run goes on.

#include "shell/main_window_data.h"

// Worker started when the transfer list dialog ends with Start. The marked items
// are taken once, when it starts, in list order; items queued later wait for the
// next run, and an item removed meanwhile is skipped (or its result dropped).
// A cancel stops the item that runs (its result records it) and the run ends
// there. With AutomaticLogoff the program closes when the run ends, unless the
// user stopped it.
void runTransferList(MainWindowData* data);
