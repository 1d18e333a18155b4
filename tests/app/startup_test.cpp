/*
 * Checks how the program starts and how it ends. The start tests call runProgram with a test
 * backend and one command line at a time, covering a missing resource module, core-dump
 * protection, an overlong option path, and --help and --version, while saving and restoring
 * QORFTP_RESOURCES around each change. The Shutdown tests use ShellFixture to drive a running
 * shell through the logoff command, a window close, SIGTERM, and the release of lists while a
 * worker still runs. Each test resets the process-wide processValues() first, because the run
 * writes into it.
 */
#include "app/program.h"
#include "platform/profile.h"
#include "platform/testing/test_backend.h"
#include "settings/settings_commands.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "support/shell_fixture.h"
#include "ui/shell_lifecycle.h"

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(Startup, MissingResourceModuleEndsQuietlyWithoutTouchingTheProfile) {
    ensureTestApplication();
    std::string pattern = (std::filesystem::temp_directory_path() / "qorftp-start-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    // The value is restored at the end; a variable that was unset comes back set to an empty
    // string.
    const std::string savedResources =
        std::getenv("QORFTP_RESOURCES") ? std::getenv("QORFTP_RESOURCES") : "";
    ::setenv("QORFTP_RESOURCES", (dir + "/missing.rcc").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    processValues() = ProcessValues{};

    platform::TestBackend backend;
    const char* argv[] = {"qorftp", "/T", nullptr};
    // With the module missing, runProgram returns 0 and shows no frame, and the config directory
    // is never created.
    EXPECT_EQ(runProgram(2, argv, backend, dir), 0);
    EXPECT_EQ(backend.framesShown, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/config")) << "the profile was touched";

    ::setenv("QORFTP_RESOURCES", savedResources.c_str(), 1);
    std::filesystem::remove_all(dir);
}

TEST(Startup, SecretsOfTheRunStayOutOfCoreDumps) {
    ensureTestApplication();
    processValues() = ProcessValues{};
    // The flag is set to 1 first, so a 0 afterwards can only come from runProgram; even a run that
    // stops at the missing module leaves it at 0.
    ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1), 0);
    const std::string savedResources =
        std::getenv("QORFTP_RESOURCES") ? std::getenv("QORFTP_RESOURCES") : "";
    ::setenv("QORFTP_RESOURCES", "/nonexistent/QORFtp.rcc", 1);
    platform::TestBackend backend;
    const char* argv[] = {"qorftp", nullptr};
    runProgram(1, argv, backend, "/nonexistent");
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    ::setenv("QORFTP_RESOURCES", savedResources.c_str(), 1);
}

TEST(Startup, AnOverlongOptionPathEndsWithStatusTwoBeforeAnythingStarts) {
    ensureTestApplication();
    processValues() = ProcessValues{};
    // Were the option taken, the missing module would end the start quietly with 0.
    const std::string savedResources =
        std::getenv("QORFTP_RESOURCES") ? std::getenv("QORFTP_RESOURCES") : "";
    ::setenv("QORFTP_RESOURCES", "/nonexistent/QORFtp.rcc", 1);
    platform::TestBackend backend;
    // "/R/" plus 300 characters gives a path of 301 characters, past the 259 the program holds.
    const std::string option = "/R/" + std::string(300, 'm');
    const char* argv[] = {"qorftp", option.c_str(), nullptr};
    testing::internal::CaptureStderr();
    // Status 2 and the complaint on stderr show the refusal happens before the missing module
    // could end the run with 0.
    EXPECT_EQ(runProgram(2, argv, backend, "/nonexistent"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "qorftp: the path of /R is longer than 259 characters\n");
    ::setenv("QORFTP_RESOURCES", savedResources.c_str(), 1);
}

// --help and --version answer and end before anything starts: no window, no
// profile, status 0, whatever else the command line holds (an option the program
// would refuse, or more arguments than it takes).
TEST(Startup, HelpAndVersionPrintTheirTextAndEndWithStatusZero) {
    ensureTestApplication();
    std::string pattern = (std::filesystem::temp_directory_path() / "qorftp-info-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    const std::string overlong = "/R/" + std::string(300, 'm');
    struct Case {
        std::vector<const char*> args;
        std::string firstLine;
    };
    // In the second case --help beats an option that would be refused, and in the last case
    // --version comes first and its text is printed.
    const Case cases[] = {
        {{"--version"}, std::string("qorftp ") + QORFTP_TEST_VERSION},
        {{overlong.c_str(), "--help"}, "Usage: qorftp [OPTION]..."},
        {{"/N", "/T", "-h"}, "Usage: qorftp [OPTION]..."},
        {{"--version", "--help"}, std::string("qorftp ") + QORFTP_TEST_VERSION},
    };
    for (const Case& c : cases) {
        processValues() = ProcessValues{};
        std::vector<const char*> argv{"qorftp"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        platform::TestBackend backend;
        testing::internal::CaptureStdout();
        EXPECT_EQ(runProgram(static_cast<int>(argv.size()), argv.data(), backend, dir), 0);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Only the first line is compared, cut at the first newline.
        EXPECT_EQ(printed.substr(0, printed.find('\n')), c.firstLine);
        EXPECT_EQ(backend.framesShown, 0);
        // An empty IncludePath shows that options such as /T were not applied.
        EXPECT_EQ(processValues().IncludePath[0], '\0');
    }
    const char* help[] = {"qorftp", "--help", nullptr};
    platform::TestBackend backend;
    testing::internal::CaptureStdout();
    runProgram(2, help, backend, dir);
    const std::string text = testing::internal::GetCapturedStdout();
    // The help text must name every option and the host file.
    for (const char* named : {"/I", "/R", "/N", "/T", "--version", "QORFTPP.ASC"}) {
        EXPECT_NE(text.find(named), std::string::npos) << named;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/config")) << "the profile was touched";
    std::filesystem::remove_all(dir);
}

class Shutdown : public ShellFixture {};

// The logoff command reports in status field 2 but neither sets Closing nor ends the loop.
TEST_F(Shutdown, LogoffCommandReportsInTheFtpFieldAndKeepsRunning) {
    command(CMD_LOG_OFF);
    ASSERT_TRUE(settle());
    EXPECT_EQ(statusText(2), loadString(STR_LOGOFF) + loadString(STR_SUCCESS));
    EXPECT_EQ(data->Closing, 0u);
    EXPECT_FALSE(platform::WindowSystem::instance().loopEnded());
}

TEST_F(Shutdown, ClosingRunsTheLogoffWorkerWhichEndsTheLoop) {
    closeWindow(); // returns only once the logoff worker's WM_QUIT ended the loop
    EXPECT_TRUE(platform::WindowSystem::instance().loopEnded());
    EXPECT_EQ(data->Closing, 1u);
    EXPECT_EQ(statusText(2), loadString(STR_LOGOFF) + loadString(STR_SUCCESS));
    // The close path also writes the profile.
    EXPECT_TRUE(std::filesystem::exists(profilePath()));
    // A send from a late worker no longer blocks.
    std::thread late(
        [] { platform::sendMessage(processValues().ClientWindow, platform::TKM_SETBUSY, 1, 0); });
    late.join();
}

TEST_F(Shutdown, TerminationSignalClosesInTheUsualOrder) {
    // UserId is set before the signal, so reading it back from the profile shows the signal's
    // close path saved the data.
    std::strcpy(data->UserId, "kept");
    // raise delivers the signal to this thread before it returns, so the WM_CLOSE is already
    // queued when the loop runs.
    ASSERT_EQ(::raise(SIGTERM), 0);
    runUntilQuit(); // the signal's WM_CLOSE starts the logoff, whose WM_QUIT ends the loop
    EXPECT_EQ(data->Closing, 1u);
    auto profile = platform::Profile::open(profilePath());
    EXPECT_EQ(profile->queryString("QORFtp", "UserId").value_or(""), "kept");
}

// Keeps a worker alive for 300 ms, longer than the short wait below and far shorter than the long
// one.
void sleepingWorker(MainWindowData*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST_F(Shutdown, ListsAreFreedOnlyOnceNoWorkerCanUseThem) {
    closeWindow();
    startWorker(sleepingWorker, data);
    // A 10 ms wait ends while the worker still sleeps, so releaseLists returns false and the lists
    // stay; the 10 second wait outlasts it and frees both lists.
    EXPECT_FALSE(releaseLists(data, std::chrono::milliseconds(10)));
    EXPECT_NE(data->TransferList, nullptr) << "freed while a worker still runs";
    EXPECT_TRUE(releaseLists(data, std::chrono::seconds(10)));
    EXPECT_EQ(data->TransferList, nullptr);
    EXPECT_EQ(data->DirectoryCache, nullptr);
}

} // namespace
