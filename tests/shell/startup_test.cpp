/*
 * Checks how the program starts and stops. Startup runs runProgram with a resource module that
 * does not exist, and shutdown runs the logoff command and window close through ShellFixture.
 */
#include "app/process_values.h"
#include "app/program.h"
#include "platform/testing/test_backend.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// The resources point at a missing file and the config home at a fresh temporary directory, and
// processValues is reset so no earlier test's state is seen. runProgram must return 0, show no
// frame and never create the config directory.
TEST(Startup, MissingResourceModuleEndsQuietlyWithoutTouchingTheProfile) {
    ensureTestApplication();
    std::string pattern = (std::filesystem::temp_directory_path() / "qorftp-start-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    const std::string savedResources = std::getenv("QORFTP_RESOURCES") ? std::getenv("QORFTP_RESOURCES") : "";
    ::setenv("QORFTP_RESOURCES", (dir + "/missing.rcc").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    processValues() = ProcessValues{};

    platform::TestBackend backend;
    const char* argv[] = {"qorftp", "/T", nullptr};
    EXPECT_EQ(runProgram(2, argv, backend, dir), 0);
    EXPECT_EQ(backend.framesShown, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/config")) << "the profile was touched";

    ::setenv("QORFTP_RESOURCES", savedResources.c_str(), 1);
    std::filesystem::remove_all(dir);
}

class Shutdown : public ShellFixture {};

TEST_F(Shutdown, LogoffCommandReportsInTheFtpFieldAndKeepsRunning) {
    // After the command's work settles, status field 2 holds two loaded strings joined, while
    // Closing stays 0 and the message loop keeps running.
    command(0x483);
    ASSERT_TRUE(settle());
    EXPECT_EQ(statusText(2), loadString(0x49F) + loadString(0x43C));
    EXPECT_EQ(data->Closing, 0u);
    EXPECT_FALSE(platform::WindowSystem::instance().loopEnded());
}

TEST_F(Shutdown, ClosingRunsTheLogoffWorkerWhichEndsTheLoop) {
    closeWindow(); // returns only once the logoff worker's WM_QUIT ended the loop
    EXPECT_TRUE(platform::WindowSystem::instance().loopEnded());
    EXPECT_EQ(data->Closing, 1u);
    EXPECT_EQ(statusText(2), loadString(0x49F) + loadString(0x43C));
    // Closing also writes the profile file.
    EXPECT_TRUE(std::filesystem::exists(profilePath()));
    // A send from a late worker no longer blocks.
    std::thread late([] { platform::sendMessage(processValues().ClientWindow, platform::TKM_SETBUSY, 1, 0); });
    late.join();
}

} // namespace
