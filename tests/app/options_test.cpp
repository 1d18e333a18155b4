#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
    std::vector<std::string> args; // after the program name
    std::string includePath;
    std::string driveRestriction;
    std::uint32_t skipNetwork;
    std::uint32_t keepListing;
};

ProcessValues parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"qorftp"};
    for (const auto& arg : args) {
        argv.push_back(arg.c_str());
    }
    ProcessValues values;
    parseOptions(static_cast<int>(argv.size()), argv.data(), values);
    return values;
}

class OptionParsing : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionParsing, AppliesOnlyWhatTheRulesAllow) {
    const OptionCase& c = GetParam();
    const ProcessValues values = parse(c.args);
    EXPECT_EQ(values.IncludePath, c.includePath);
    EXPECT_EQ(values.DriveRestriction, c.driveRestriction);
    EXPECT_EQ(values.SkipNetworkDrives, c.skipNetwork);
    EXPECT_EQ(values.KeepListingFile, c.keepListing);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionParsing,
    ::testing::Values(OptionCase{{}, "", "", 0, 0}, OptionCase{{"/Ix"}, "x", "", 0, 0},
                      OptionCase{{"-i/home/user"}, "/home/user", "", 0, 0},
                      OptionCase{{"/i/srv"}, "/srv", "", 0, 0},
                      OptionCase{{"/R/mnt/data", "-n"}, "", "/mnt/data", 1, 0},
                      OptionCase{{"-T"}, "", "", 0, 1},
                      // a later /I overwrites an earlier one
                      OptionCase{{"/Ione", "/Itwo"}, "two", "", 0, 0},
                      // three arguments: none applies, valid ones included
                      OptionCase{{"/N", "/T", "/Ix"}, "", "", 0, 0},
                      // "/" alone, one character, an unknown letter, no option prefix: skipped
                      OptionCase{{"/", "x"}, "", "", 0, 0}, OptionCase{{"/Q", "N"}, "", "", 0, 0},
                      // an empty /I text is an empty path
                      OptionCase{{"/I"}, "", "", 0, 0}));

TEST(OptionParsingLimits, AnOverlongPathIsRefusedNotCut) {
    const std::string longPath = "/" + std::string(300, 'a');
    const ProcessValues values = parse({"/I" + longPath});
    EXPECT_STREQ(values.IncludePath, "");
    const std::string fitting = "/" + std::string(258, 'b');
    EXPECT_EQ(std::string(parse({"/I" + fitting}).IncludePath), fitting);
}

} // namespace
