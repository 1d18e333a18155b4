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

// A path the program cannot hold is neither cut (another directory) nor ignored
// (the whole tree): the program says so and ends as command-line programs do.
TEST(OptionParsingLimits, AnOverlongPathIsRefusedWithAComplaint) {
    const std::string fitting = "/" + std::string(258, 'b');
    const std::string overlong = "/" + std::string(259, 'a');
    struct Case {
        std::vector<std::string> args;
        std::string complaint;
    };
    const Case cases[] = {
        {{"/I" + fitting, "-r" + fitting}, ""},
        {{"/I" + overlong}, "qorftp: the path of /I is longer than 259 characters"},
        {{"/N", "-r" + overlong}, "qorftp: the path of -r is longer than 259 characters"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"qorftp"};
        for (const auto& arg : c.args) {
            argv.push_back(arg.c_str());
        }
        ProcessValues values;
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), values), c.complaint);
        if (c.complaint.empty()) {
            EXPECT_EQ(std::string(values.IncludePath), fitting);
            EXPECT_EQ(std::string(values.DriveRestriction), fitting);
        } else {
            EXPECT_STREQ(values.IncludePath, "");
            EXPECT_STREQ(values.DriveRestriction, "");
        }
    }
}

} // namespace
