#include "remote/editor.h"

#include "local/records.h"
#include "remote/editor_choice.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The editor outlives nothing of ours, but it must not stay a zombie when it ends.
void reapLater(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

void openInEditor(const std::string& path, int statusField) {
    EditorLaunch launch = chooseEditor(path, systemEditorEnvironment());
    std::vector<char*> argv;
    for (std::string& argument : launch.argv) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The editor starts with default signal handling and nothing blocked, whatever
    // this thread had, and in a session of its own so that the program's terminal
    // signals do not reach it.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // Handled signals return to their defaults at exec anyway; ignored ones would not.
    sigset_t ignorable;
    sigemptyset(&ignorable);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) {
        sigaddset(&ignorable, signal);
    }
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &ignorable);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    ::posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = 0;
    const bool started =
        ::posix_spawnp(&pid, argv.front(), nullptr, &attributes, argv.data(), environ) == 0;
    if (started) {
        reapLater(pid);
    }
    ::posix_spawnattr_destroy(&attributes);
    const std::string name = std::filesystem::path(path).filename().string();
    setStatusText(statusField, fillIn(loadString(started ? STR_EDITING : STR_EDITOR_NOT_STARTED),
                                      {name, launch.name}));
}

void editLocalFiles(MainWindowData* data) {
    const std::optional<std::string> directory = selectedLocalDirectory(data);
    if (!directory || !data->LocalFiles) {
        return;
    }
    for (platform::ContainerRecord* record = data->LocalFiles->firstSelected(); record;
         record = data->LocalFiles->nextSelected(record)) {
        if (const FileRecord* file = asFileRow(record)) {
            openInEditor(localFilePath(*directory, file->name), STATUS_LOCAL);
        }
    }
}
