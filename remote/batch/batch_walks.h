#pragma once
// The walks that feed a batch's queue: the source tree is read, the
// directories are made on the target side, and every file becomes a job.

#include "remote/batch/batch_state.h"

// On the thread that runs the batch, with the connection the program shares.
void walkForDownload(BatchState& state);
void walkForUpload(BatchState& state);
