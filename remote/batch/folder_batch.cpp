#include "remote/batch/folder_batch.h"

#include "ftp/ftp_library.h"
#include "remote/batch/batch_connection.h"
#include "remote/batch/batch_state.h"
#include "remote/batch/batch_walks.h"
#include "remote/batch/file_job.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// One worker: connection `index` of the login, until the queue runs dry.
void work(BatchState& state, int index, int connections) {
    const int connection = useBatchConnection(index);
    // The walk uses the shared connection: a long file on it would hold the
    // walk up, and with it the other workers. It joins once the walk is done.
    if (index == 0 && connections > 1) {
        state.queue().waitForWalkEnd();
    }
    bool working = false;
    while (std::optional<FileJob> job = state.queue().take()) {
        if (state.cancelled()) {
            state.queue().close();
            state.queue().finished();
            break;
        }
        if (runFileJob(state, *job, index > 0) == JobOutcome::ConnectionRefused) {
            state.queue().giveBack(std::move(*job));
            break;
        }
        state.queue().finished();
        if (!working) {
            working = true;
            state.connectionWorking(connection);
        }
    }
    if (working) {
        state.connectionStopped(connection);
    }
    // A further connection does not sit idle on the server once its batch is done.
    if (connection != 0) {
        const BatchLogin& login = state.request().login;
        ftpCloseConnection(login.host, login.userId, login.password, login.account);
    }
}

} // namespace

FolderBatch::FolderBatch(BatchRequest request, BatchObserver* observer)
    : m_state(std::make_unique<BatchState>(std::move(request), observer)) {}

FolderBatch::~FolderBatch() = default;

BatchReport FolderBatch::run() {
    BatchState& state = *m_state;
    const int connections = std::clamp(state.request().connections, 1, BatchMaxConnections);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(connections));
    for (int index = 0; index < connections; ++index) {
        workers.emplace_back([&state, index, connections] { work(state, index, connections); });
    }
    useBatchConnection(0);
    if (state.request().direction == BatchDirection::Download) {
        walkForDownload(state);
    } else {
        walkForUpload(state);
    }
    state.walkEnded();
    for (std::thread& worker : workers) {
        worker.join();
    }
    return state.report();
}

void FolderBatch::cancel() {
    m_state->cancel();
}

BatchProgress FolderBatch::progress() const {
    return m_state->progress();
}
