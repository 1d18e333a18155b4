// The transfer bar's rate after a resume: the bytes a partial file kept from
// an earlier run are no bytes of this one, however quickly they are reported.

#include "ftp/progress.h"
#include "shell/process_values.h"
#include "shell/transfer_activity.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <regex>
#include <thread>

namespace {

// The bar's rate in bytes a second, or -1 while it shows none.
double rateOf(const std::string& barText) {
    static const std::regex rate(", ([0-9.]+) (B|KiB|MiB|GiB)/s");
    std::smatch match;
    if (!std::regex_search(barText, match, rate)) {
        return -1;
    }
    const std::string units[] = {"B", "KiB", "MiB", "GiB"};
    const auto unit = std::find(std::begin(units), std::end(units), match[2].str());
    return std::stod(match[1].str()) * std::pow(1024.0, unit - std::begin(units));
}

class TransferBarRate : public ShellFixture {};

TEST_F(TransferBarRate, AResumedDownloadCountsOnlyTheBytesOfThisRun) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    std::atomic<bool> startShown{false};
    std::atomic<bool> fed{false};
    std::atomic<bool> release{false};
    std::thread worker([&] {
        RunningTransfer transfer(TransferDirection::Download, "host", "big.bin", 300 * MiB);
        // The window has taken its first figures before the library speaks.
        while (!startShown) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The partial file kept 40 MiB; then 1 MiB every tenth of a second.
        ftp::detail::ProgressTicker ticker(40 * MiB, 300 * MiB);
        for (int step = 0; step < 25; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ticker.add(MiB);
        }
        fed = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const platform::TransferBar& bar = processValues().FrameWindow->transferBar();
    EXPECT_TRUE(waitFor([&] { return bar.shown; }));
    startShown = true;
    double fastest = 0;
    EXPECT_TRUE(waitFor([&] {
        fastest = std::max(fastest, rateOf(bar.text));
        return fed.load();
    }));
    release = true;
    worker.join();
    // About 10 MiB/s; the kept 40 MiB counted as moved would show hundreds.
    EXPECT_GT(fastest, 5.0 * MiB) << bar.text;
    EXPECT_LT(fastest, 20.0 * MiB) << bar.text;
}

} // namespace
