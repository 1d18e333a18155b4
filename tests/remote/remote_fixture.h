#pragma once
// A running program shell beside a real FTP server (pyftpdlib on loopback), with
// helpers to put a host into the host tree, a directory into the local tree and
// files into the file lists, and a record of the UM_REFRESH and UM_FTPERROR
// codes the client window received.

#include "fixtures/ftp_test_server.h"
#include "hostdir/host_record.h"
#include "local/records.h"
#include "shell/status_texts.h"
#include "support/shell_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

class RemoteFixture : public ShellFixture {
  protected:
    explicit RemoteFixture(const qorftp::test::FtpTestServer::Options& options = {})
        : server(options) {}

    void SetUp() override;
    void TearDown() override;

    // The test server's host text: ftp://, plain FTP as asked (tests of
    // encrypted sessions name their own scheme and server).
    std::string hostText() const { return "ftp://" + server.host(); }

    // A host entry for the test server (remote directory as given), added at the
    // top level of the host tree and selected.
    HostRecord* addHost(const std::string& remoteDir, std::uint32_t transferMode = 1,
                        const std::string& hostName = {});
    void selectHost(HostRecord* host);
    // A directory (or, with a path ending in "/", a volume) of the local tree, selected.
    LocalDirRecord* selectLocalDirectory(const std::string& path);
    // Rows of LocalFiles or RemoteFiles, all selected: a directory row for each
    // name that ends with "/", else a file. Returns the first.
    platform::ContainerRecord* selectFiles(platform::Container* list,
                                           const std::vector<std::string>& names);

    // Lists the selected host entry (UM_REFRESH 2) and waits for the end.
    void listRemote();
    // The file rows of RemoteFiles, and its directory rows ("..", if there, first).
    std::vector<std::string> remoteFileNames() const;
    std::vector<std::string> remoteDirectoryRows() const;
    std::vector<HostRecord*> children(HostRecord* parent) const;

    // A worker's success text in the FTP field: prefix, name, "done", and the
    // session's protection (the string after it; 0: none named).
    std::string doneText(std::uint32_t prefixId, const std::string& name = {},
                         std::uint32_t protectionId = STR_PLAIN) const;

    qorftp::test::FtpTestServer server;
    std::vector<platform::MsgParam> refreshes; // UM_REFRESH view codes, in order
    std::vector<platform::MsgParam> ftpErrors; // UM_FTPERROR codes, in order
};

// An editor stand-in: a script that writes each call's arguments into a file
// of its own in a log directory.
class RecordingEditor {
  public:
    explicit RecordingEditor(const std::filesystem::path& directory);
    ~RecordingEditor();
    // The argument lists of the calls so far (each editor call is a separate process).
    std::vector<std::vector<std::string>> calls() const;

  private:
    std::filesystem::path m_log;
};
