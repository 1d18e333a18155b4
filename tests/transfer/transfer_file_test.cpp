/*
 * Tests the one-line text form of a transfer item and the files the running program reads at start
 * and writes at close. formatTransferLine and parseTransferLine are checked as a pair: separators
 * inside names, the largest 32-bit result, empty fields, protected passwords of several lengths
 * and the lines the parser must refuse. Two ShellFixture subclasses write files in configure(),
 * before the window exists, so the start-up read and the close-time write can be seen in the
 * temporary directory.
 */
#include "platform/toolkit.h"
#include "settings/protected_password.h"
#include "support/shell_fixture.h"
#include "transfer/transfer_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Every text field is filled, so a round trip has something to lose in each column; the password
// is plain here, and the written line must not show it.
TransferItem item(const char* file, const char* account, std::uint32_t result,
                  std::uint8_t direction) {
    TransferItem t;
    t.Binary = 1;
    std::strcpy(t.Account, account);
    std::strcpy(t.FileName, file);
    std::strcpy(t.LocalDirectory, "/home/user");
    std::strcpy(t.RemoteDirectory, "/pub");
    std::strcpy(t.Host, "ftp.example.org:2121");
    std::strcpy(t.Password, "pw");
    std::strcpy(t.UserId, "anonymous");
    t.Result = result;
    t.Direction = direction;
    return t;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TransferLine, FormatAndParseRoundTrip) {
    // The file name holds the field separator and a percent sequence, and 4294967295 is the
    // largest 32-bit value, so escaping and number width are both exercised.
    const TransferItem original = item("semi;colon %20.txt", "", 4294967295u, TRANSFER_DOWNLOAD);
    const std::string line = formatTransferLine(original);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find("pw;"), std::string::npos) << "password in the clear";
    EXPECT_NE(line.find(";4294967295;1\n"), std::string::npos);
    EXPECT_EQ(line.substr(0, 4), "1; ;") << "an empty account is one blank";

    // The trailing newline is cut off because parseTransferLine takes a line without its end.
    const auto parsed = parseTransferLine(line.substr(0, line.size() - 1));
    ASSERT_TRUE(parsed);
    EXPECT_STREQ(parsed->FileName, original.FileName);
    EXPECT_STREQ(parsed->Account, "");
    EXPECT_STREQ(parsed->Password, "pw");
    EXPECT_EQ(parsed->Result, 4294967295u);
    EXPECT_EQ(parsed->Direction, TRANSFER_DOWNLOAD);
    EXPECT_EQ(parsed->Selected, 0u);
}

TEST(TransferLine, APasswordOfAnyLengthTheDialogsAcceptComesBackWhole) {
    // From 150 bytes on, the protected form is longer than the field it came from.
    for (const std::size_t length : {149u, 150u, 200u, 259u}) {
        TransferItem original = item("f.txt", "acct", 0, TRANSFER_UPLOAD);
        const std::string password(length, 'p');
        std::strcpy(original.Password, password.c_str());
        const std::string line = formatTransferLine(original);
        const auto parsed = parseTransferLine(line.substr(0, line.size() - 1));
        ASSERT_TRUE(parsed) << length;
        EXPECT_EQ(parsed->Password, password) << length;
        EXPECT_EQ(line.find(password), std::string::npos) << "password in the clear";
    }
}

TEST(TransferLine, SkippedLines) {
    const std::string longName(300, 'n');
    // Each line is refused for one reason: empty, a leading blank, three, one, nine or eleven
    // fields instead of ten, a non-numeric first field, or a 300-character file name.
    for (const std::string& line :
         {std::string(""), std::string(" 1;a;b;c;d;e;f;g;0;0"), std::string("1;a;b"),
          std::string("12345"), std::string("1;a;b;c;d;e;f;g;0"),
          std::string("1;a;b;c;d;e;f;g;0;0;extra"), std::string("x;a;b;c;d;e;f;g;0;0"),
          "1;a;/l;/r;" + longName + ";h;p;u;0;0"}) {
        EXPECT_FALSE(parseTransferLine(line)) << line;
    }
    // An older file with a plain password is still read.
    const auto plain = parseTransferLine("0;acct;/l;/r;f.txt;host;secret;user;0;1");
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->Password, "secret");
    EXPECT_EQ(plain->Binary, 0u);
}

class TransferListFile : public ShellFixture {
  protected:
    void configure() override {
        // The file is found in the temporary directory when the program starts; the CRLF ending,
        // the blank-led line and the empty line test what reading tolerates.
        std::ofstream out("QORFTPM.ASC", std::ios::binary);
        out << "1;acct;/l;/r;first.txt;host;pw;user;0;0\r\n"
            << " skipped because of the blank\n"
            << "0; ;/l;/r;second.txt;host; ;user;7;1\n"
            << "\n";
    }
};

TEST_F(TransferListFile, ReadAtStartWithSequenceNumbersAndWrittenAtClose) {
    // Two of the four lines survive and get sequence numbers 1 and 2 in file order.
    ASSERT_EQ(platform::ListCount(data->TransferList), 2u);
    TransferItem out;
    ASSERT_TRUE(platform::ListGet(data->TransferList, platform::ListSelector::byKey(1u), &out));
    EXPECT_STREQ(out.FileName, "first.txt");
    ASSERT_TRUE(platform::ListGet(data->TransferList, platform::ListSelector::byKey(2u), &out));
    EXPECT_STREQ(out.FileName, "second.txt");
    EXPECT_STREQ(out.Account, "");
    EXPECT_EQ(out.Result, 7u);
    EXPECT_EQ(data->LastSequence, 2u);

    closeWindow();
    const std::string written = readFile("QORFTPM.ASC");
    std::istringstream lines(written);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    // The password pw goes back out in protected form, while the blank-password line is written
    // back byte for byte.
    EXPECT_EQ(first.substr(0, 31), "1;acct;/l;/r;first.txt;host;QPW");
    EXPECT_EQ(second, "0; ;/l;/r;second.txt;host; ;user;7;1");
    // The CRLF that was read in is written out as a plain line feed.
    EXPECT_EQ(written.find('\r'), std::string::npos);
}

class CloseOrder : public ShellFixture {
  protected:
    void configure() override {
        // A non-empty directory where the host file goes: it cannot be replaced.
        std::filesystem::create_directories("QORFTPP.ASC/inside");
    }
};

TEST_F(CloseOrder, AnUnwritableHostFileDoesNotKeepTheOtherFilesFromBeingWritten) {
    const TransferItem queued = item("queued.txt", "a", 0, TRANSFER_UPLOAD);
    platform::ListAdd(data->TransferList, &queued);
    closeWindow();
    // The directory is left as it was and its partner file is not written, yet the transfer list
    // and the profile still are.
    EXPECT_TRUE(std::filesystem::is_directory("QORFTPP.ASC/inside"));
    EXPECT_FALSE(std::filesystem::exists("QORFTPG.ASC"))
        << "the pair is written together or not at all";
    EXPECT_NE(readFile("QORFTPM.ASC").find("queued.txt"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(profilePath()));
}

} // namespace
