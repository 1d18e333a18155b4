#pragma once
// One file of a batch on a worker's connection: what to do when its target
// exists, the transfer itself, and what the batch learns of it.

#include "remote/batch/batch_state.h"

enum class JobOutcome {
    Finished,          // done, skipped or failed: the batch has counted it
    ConnectionRefused, // the server took no further connection: the job goes back
};

// extraConnection: the worker runs on a connection beyond the shared one,
// which the server may refuse without failing the file.
JobOutcome runFileJob(BatchState& state, const FileJob& job, bool extraConnection);
