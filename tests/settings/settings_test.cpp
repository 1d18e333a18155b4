#include "platform/profile.h"
#include "settings/protected_password.h"
#include "shell/process_values.h"
#include "support/shell_fixture.h"

#include <cstring>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

constexpr std::uint32_t DefaultsDialog = 0x471;

bool checked(MainWindowData* data, std::uint32_t item) {
    return data->Menu->isItemChecked(item);
}

class FreshSettings : public ShellFixture {};

TEST_F(FreshSettings, EmptyProfileGivesTheDefaultsAndTheirCheckMarks) {
    EXPECT_EQ(data->SecurityOn, 1u);
    EXPECT_EQ(data->DeleteContents, 1u);
    EXPECT_EQ(data->KeepGroups, 1u);
    EXPECT_EQ(data->AutomaticLogoff, 0u);
    EXPECT_EQ(data->GetUnique, 0u);
    EXPECT_EQ(data->PutUnique, 0u);
    EXPECT_STREQ(data->UserId, "");
    EXPECT_STREQ(data->Password, "");
    EXPECT_STREQ(data->Account, "");
    for (std::uint32_t item : {0x3FFu, 0x3FCu, 0x4ADu, 0x488u, 0x485u}) {
        EXPECT_TRUE(checked(data, item)) << std::hex << item;
    }
    for (std::uint32_t item : {0x400u, 0x3FDu, 0x4ACu, 0x489u, 0x486u}) {
        EXPECT_FALSE(checked(data, item)) << std::hex << item;
    }
}

TEST_F(FreshSettings, TogglesSetTheValueAndMoveTheMark) {
    const struct {
        std::uint32_t command;
        std::atomic<std::uint32_t> MainWindowData::*field;
        std::uint32_t value;
        std::uint32_t partner;
    } toggles[] = {
        {0x3FD, &MainWindowData::KeepGroups, 0, 0x3FC},
        {0x3FC, &MainWindowData::KeepGroups, 1, 0x3FD},
        {0x4AC, &MainWindowData::AutomaticLogoff, 1, 0x4AD},
        {0x4AD, &MainWindowData::AutomaticLogoff, 0, 0x4AC},
        {0x489, &MainWindowData::GetUnique, 1, 0x488},
        {0x488, &MainWindowData::GetUnique, 0, 0x489},
        {0x486, &MainWindowData::PutUnique, 1, 0x485},
        {0x485, &MainWindowData::PutUnique, 0, 0x486},
        {0x400, &MainWindowData::SecurityOn, 0, 0x3FF},
        {0x3FF, &MainWindowData::SecurityOn, 1, 0x400},
    };
    for (const auto& t : toggles) {
        for (int twice = 0; twice < 2; ++twice) { // choosing the marked item again changes nothing
            command(t.command);
            EXPECT_EQ((data->*t.field).load(), t.value) << std::hex << t.command;
            EXPECT_TRUE(checked(data, t.command)) << std::hex << t.command;
            EXPECT_FALSE(checked(data, t.partner)) << std::hex << t.partner;
        }
    }
}

TEST_F(FreshSettings, DefaultsDialogConfirmedStoresTheFields) {
    backend.queueDialogScript([](platform::Dialog& dialog) {
        EXPECT_TRUE(dialog.control(0x473)->masked);
        EXPECT_TRUE(dialog.isChecked(0x4A1));
        dialog.typeText(0x472, "alice");
        dialog.typeText(0x473, "s3cret");
        dialog.typeText(0x474, "acct");
        dialog.click(0x4A2);
        dialog.click(platform::DID_OK);
    });
    command(0x478);
    ASSERT_EQ(backend.dialogsShown.back(), DefaultsDialog);
    EXPECT_STREQ(data->UserId, "alice");
    EXPECT_STREQ(data->Password, "s3cret");
    EXPECT_STREQ(data->Account, "acct");
    EXPECT_EQ(data->DeleteContents, 0u);

    // Confirmed without changes: everything keeps its value.
    backend.queueDialogScript([](platform::Dialog& dialog) {
        EXPECT_EQ(dialog.controlText(0x472), "alice");
        EXPECT_TRUE(dialog.isChecked(0x4A2));
        dialog.click(platform::DID_OK);
    });
    command(0x478);
    EXPECT_STREQ(data->UserId, "alice");
    EXPECT_EQ(data->DeleteContents, 0u);
}

TEST_F(FreshSettings, DefaultsDialogCancelledChangesNothing) {
    backend.queueDialogScript([](platform::Dialog& dialog) {
        dialog.typeText(0x472, "mallory");
        dialog.click(0x4A2);
        dialog.click(platform::DID_CANCEL);
    });
    command(0x478);
    EXPECT_STREQ(data->UserId, "");
    EXPECT_EQ(data->DeleteContents, 1u);
}

TEST_F(FreshSettings, CloseWritesTheProfileWithTheProtectedPassword) {
    command(0x400);
    command(0x4AC);
    std::strcpy(data->UserId, "bob");
    std::strcpy(data->Password, "hunter2");
    closeWindow();

    std::ifstream in(profilePath());
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(text.str().find("hunter2"), std::string::npos) << "password stored in the clear";
    auto profile = platform::Profile::open(profilePath());
    std::uint32_t value = 7;
    ASSERT_EQ(profile->queryData("QORFtp", "SecurityOn", &value, 4), 4u);
    EXPECT_EQ(value, 0u);
    profile->queryData("QORFtp", "AutomaticLogoff", &value, 4);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(profile->queryString("QORFtp", "UserId").value_or(""), "bob");
    const std::string stored = profile->queryString("QORFtp", "Password").value_or("");
    EXPECT_TRUE(isProtectedPassword(stored));
    EXPECT_EQ(unprotectPassword(stored), "hunter2");
}

// A profile from an earlier run: its values and marks come back.
class StoredSettings : public ShellFixture {
  protected:
    void configure() override {
        auto profile = platform::Profile::open(profilePath());
        const std::uint32_t one = 1;
        const std::uint32_t zero = 0;
        profile->writeData("QORFtp", "AutomaticLogoff", &one, 4);
        profile->writeData("QORFtp", "KeepGroups", &zero, 4);
        profile->writeData("QORFtp", "GetUnique", &one, 4);
        profile->writeString("QORFtp", "Account", "team");
        profile->writeString("QORFtp", "Password", "plain-old"); // an older, unprotected value
        ASSERT_TRUE(profile->close());
    }
};

TEST_F(StoredSettings, ValuesAndCheckMarksComeFromTheProfile) {
    EXPECT_EQ(data->AutomaticLogoff, 1u);
    EXPECT_TRUE(checked(data, 0x4AC));
    EXPECT_FALSE(checked(data, 0x4AD));
    EXPECT_EQ(data->KeepGroups, 0u);
    EXPECT_TRUE(checked(data, 0x3FD));
    EXPECT_EQ(data->GetUnique, 1u);
    EXPECT_TRUE(checked(data, 0x489));
    EXPECT_EQ(data->SecurityOn, 1u) << "a missing key keeps its default";
    EXPECT_STREQ(data->Account, "team");
    EXPECT_STREQ(data->Password, "plain-old");
}

} // namespace
