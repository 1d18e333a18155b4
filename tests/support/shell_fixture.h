#pragma once
// A running program shell for logic tests, with the headless test backend.
//
// SetUp: a fresh temporary directory becomes the current directory (host and
// transfer files land there) and holds the profile ($XDG_CONFIG_HOME) and the
// password key; the resource module comes from QORFTP_RESOURCES; the frame and
// client window are created and UM_INIT has run, so the four containers, the
// settings, the lists and the clock exist. The drive scan is limited to the
// temporary directory (IncludePath) unless a test sets options first in
// configure(). TearDown closes the window as the user would and waits for workers.

#include "platform/testing/test_backend.h"
#include "platform/window_system.h"
#include "shell/main_window_data.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The Qt core application object every test executable needs once.
void ensureTestApplication();

class ShellFixture : public ::testing::Test {
  protected:
    ShellFixture();
    ~ShellFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Runs before the window is created: set options in processValues(), write
    // host or profile files into tempDir(), and so on.
    virtual void configure() {}

    // Sends WM_COMMAND with the command id to the client window (as a menu would).
    void command(std::uint32_t id);
    // Posts a message to the client window and lets the window thread handle it.
    void post(platform::MsgId id, platform::MsgParam mp1 = 0, platform::MsgParam mp2 = 0);
    // Handles messages until no worker runs and nothing is queued; false on time-out.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Handles messages until the condition holds; false on time-out.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Closes the window (WM_CLOSE, unasked as a signal closes it) and runs the
    // loop until it ends, as at shut-down.
    void closeWindow();
    // Runs the message loop until something ends it (WM_QUIT).
    void runUntilQuit();

    std::string statusText(int field) const;
    const std::string& tempDir() const { return m_tempDir; }
    std::string profilePath() const;

    MainWindowData* data = nullptr;
    platform::TestBackend backend;

  private:
    struct Running;
    std::string m_tempDir;
    std::string m_previousDir;
    std::unique_ptr<Running> m_running;
    bool m_started = false;
    bool m_closed = false;
};
