#pragma once
// The worker skeleton: every blocking job (FTP calls, scans, listings) runs on a
// thread of its own, announces itself busy while it runs, and reports its items
// in the status line as prefix + name + success or failure suffix.

#include "shell/main_window_data.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

using WorkerFunction = void (*)(MainWindowData* data);

// Starts the worker on a new thread with the data as its only argument. Workers
// are counted so that the shut-down can wait for them.
void startWorker(WorkerFunction worker, MainWindowData* data);

// Waits until no worker runs; false when the time ran out first.
bool waitForWorkers(std::chrono::milliseconds timeout);
int runningWorkers();

// Workers of the FTP field (they talk to servers) running now: while there
// are any, the user's cancel has something to stop. Each start and end posts
// FTPM_PROGRESS, so that the window shows its Cancel.
int serverWorkersRunning();

// Busy on at construction, off at destruction; status texts in one field.
class WorkerScope {
  public:
    // field: STATUS_LOCAL for local work, STATUS_FTP for FTP work.
    WorkerScope(MainWindowData* data, int field, std::uint32_t prefixId);
    ~WorkerScope();
    WorkerScope(const WorkerScope&) = delete;
    WorkerScope& operator=(const WorkerScope&) = delete;

    // Shows prefix + name.
    void begin(std::string_view name);
    // Appends the success or failure suffix to the current text and shows it;
    // an FTP success on a session left unencrypted says that too, and a failure
    // goes into the log as an error.
    void succeed();
    void fail();
    // Like fail(), with the reason after the failure suffix: the server's reply
    // line, else the error code's text; for a failed encryption, why it failed;
    // then the host, when setLogHost() named one ("Downloading a.txt - failed:
    // 550 No such file (ftp.example.org)"). Then posts UM_FTPERROR with the
    // library's error code. Call it right after the failed call, while the
    // library still holds its reply. The text goes into the log as an error.
    void failFtp(std::uint32_t errorCode);
    // The same for a failure seen earlier, with the server's words it came
    // with (empty: the error's text).
    void failFtp(std::uint32_t errorCode, std::string_view reply);
    // Shows an arbitrary text in the worker's field.
    void show(std::string_view text);
    // The host the worker talks to, named in the log beside its failures.
    void setLogHost(std::string_view host) { m_logHost = std::string(host); }

    const std::string& text() const { return m_text; }
    const std::string& prefix() const { return m_prefix; }
    MainWindowData* data() const { return m_data; }

  private:
    MainWindowData* m_data;
    int m_field;
    std::string m_prefix;
    std::string m_success;
    std::string m_failure;
    std::string m_text;
    std::string m_logHost;
};

// Sets a status field's text from any thread (the text is copied).
void setStatusText(int field, std::string_view text);
