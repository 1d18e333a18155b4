#pragma once
// The program from its command line to its end: start-up, message loop, tear-down.

#include "platform/backend.h"
#include "platform/frame.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

#include <memory>
#include <string>

class Program {
  public:
    // The caller has created the Qt application object and the backend;
    // executableDir is where QORFtp.rcc is looked for.
    Program(platform::Backend& backend, std::string executableDir);
    ~Program();

    // Start-up up to the message loop. False when it ended early: nothing more to
    // run. The exit code is 0 all the same, but for a command line the program
    // cannot take, which is reported on stderr.
    bool start(int argc, const char* const* argv);
    // Runs the message loop until the logoff worker posts WM_QUIT.
    void runLoop();
    // Tear-down after the loop; returns the exit code.
    int finish();

    platform::WindowSystem* windowSystem() const { return m_windowSystem.get(); }

  private:
    platform::Backend& m_backend;
    std::string m_executableDir;
    std::unique_ptr<platform::ResourceModule> m_module;
    std::unique_ptr<platform::Profile> m_profile;
    std::unique_ptr<platform::WindowSystem> m_windowSystem;
    std::unique_ptr<platform::Frame> m_frame;
    std::unique_ptr<platform::HelpInstance> m_help;
    bool m_helpCreated = false;
    int m_exitCode = 0;
};

// The whole program in one call.
int runProgram(int argc, const char* const* argv, platform::Backend& backend,
               const std::string& executableDir);
