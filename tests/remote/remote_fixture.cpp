/*
 * Hooks the shell's client window to record the first parameter of UM_REFRESH and UM_FTPERROR
 * messages, and builds host, local-directory and file rows in the shell's containers with
 * selection set. SetUp must follow ShellFixture::SetUp so the client window exists before its
 * procedure is swapped. The file-scope pointers link the plain window procedure to the current
 * fixture's vectors until TearDown. RecordingEditor writes a shell script that logs each call's
 * arguments and points QORFTP_EDITOR at it while the object lives.
 */
#include "remote/remote_fixture.h"

#include "platform/window_system.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <cstdlib>
#include <fstream>

namespace {

// File-scope pointers, because a plain window procedure receives no fixture context; set in SetUp
// and nulled in TearDown.
std::vector<platform::MsgParam>* g_refreshes = nullptr;
std::vector<platform::MsgParam>* g_ftpErrors = nullptr;
// The client window's earlier procedure, to which every message is still passed.
platform::WindowProc g_clientProc = nullptr;

platform::MsgParam recordingProc(platform::WindowHandle window, platform::MsgId id,
                                 platform::MsgParam mp1, platform::MsgParam mp2) {
    if (id == UM_REFRESH && g_refreshes) {
        g_refreshes->push_back(mp1);
    }
    if (id == UM_FTPERROR && g_ftpErrors) {
        g_ftpErrors->push_back(mp1);
    }
    // Forwarding after recording keeps the shell's behaviour unchanged by the hook.
    return g_clientProc(window, id, mp1, mp2);
}

} // namespace

void RemoteFixture::SetUp() {
    ShellFixture::SetUp();
    platform::Window* client = processValues().ClientWindow;
    // Saved before setProc replaces it, or recordingProc would have nothing to forward to.
    g_clientProc = client->proc();
    g_refreshes = &refreshes;
    g_ftpErrors = &ftpErrors;
    client->setProc(recordingProc);
    refreshes.clear();
}

void RemoteFixture::TearDown() {
    // Cleared before the base teardown, so messages handled during shutdown are no longer pushed
    // into the fixture's vectors.
    g_refreshes = nullptr;
    g_ftpErrors = nullptr;
    ShellFixture::TearDown();
}

HostRecord* RemoteFixture::addHost(const std::string& remoteDir, std::uint32_t transferMode,
                                   const std::string& hostName) {
    auto record = std::make_unique<HostRecord>();
    record->kind = HOST_ENTRY;
    record->name = "test host";
    record->hostName = hostName.empty() ? hostText() : hostName;
    record->userId = server.user();
    record->password = server.password();
    record->remoteDir = remoteDir;
    record->localDir = tempDir();
    record->transferMode = transferMode;
    auto* host =
        static_cast<HostRecord*>(data->HostTree->insertRecord(std::move(record), nullptr, true));
    selectHost(host);
    return host;
}

void RemoteFixture::selectHost(HostRecord* host) {
    data->HostTree->setSelected(host, true);
}

LocalDirRecord* RemoteFixture::selectLocalDirectory(const std::string& path) {
    // A trailing '/' marks a volume, e.g. "/" gives a LOCAL_DRIVE row, while "/tmp/x" gives a
    // LOCAL_DIRECTORY row named "x".
    const bool volume = !path.empty() && path.back() == '/';
    auto record = std::make_unique<LocalDirRecord>(std::filesystem::path(path).filename().string(),
                                                   path, volume ? LOCAL_DRIVE : LOCAL_DIRECTORY);
    auto* dir = static_cast<LocalDirRecord*>(
        data->LocalTree->insertRecord(std::move(record), nullptr, true));
    data->LocalTree->setSelected(dir, true);
    return dir;
}

platform::ContainerRecord* RemoteFixture::selectFiles(platform::Container* list,
                                                      const std::vector<std::string>& names) {
    // Emptied first, so the list holds exactly these rows, all selected.
    list->removeAll();
    platform::ContainerRecord* first = nullptr;
    for (const std::string& name : names) {
        auto row = std::make_unique<FileRecord>();
        row->directory = name.ends_with('/');
        // E.g. "src/" becomes a directory row named "src".
        row->name = row->directory ? name.substr(0, name.size() - 1) : name;
        platform::ContainerRecord* record = list->insertRecord(std::move(row), nullptr, true);
        list->setSelected(record, true);
        // Only the first inserted row is kept; an empty names list returns nullptr.
        first = first ? first : record;
    }
    return first;
}

void RemoteFixture::listRemote() {
    post(UM_REFRESH, VIEW_REMOTE_FILES);
    // ASSERT_TRUE here fails the test but only returns from this helper, not from the calling
    // test.
    ASSERT_TRUE(settle());
}

namespace {

// Keeps container order, taking each top-level row for which the predicate returns non-null.
std::vector<std::string> rowNames(const platform::Container* list,
                                  const FileRecord* (*kind)(const platform::ContainerRecord*)) {
    std::vector<std::string> names;
    for (const platform::ContainerRecord* record : list->topLevelRecords()) {
        if (kind(record)) {
            names.emplace_back(record->text());
        }
    }
    return names;
}

} // namespace

std::vector<std::string> RemoteFixture::remoteFileNames() const {
    return rowNames(data->RemoteFiles, asFileRow);
}

std::vector<std::string> RemoteFixture::remoteDirectoryRows() const {
    return rowNames(data->RemoteFiles, asDirectoryRow);
}

std::vector<HostRecord*> RemoteFixture::children(HostRecord* parent) const {
    std::vector<HostRecord*> result;
    for (platform::ContainerRecord* child : parent->childRecords()) {
        result.push_back(asHostRecord(child));
    }
    return result;
}

std::string RemoteFixture::doneText(std::uint32_t prefixId, const std::string& name,
                                    std::uint32_t protectionId) const {
    // A protectionId of 0 appends nothing after the success text.
    return loadString(prefixId) + name + loadString(STR_SUCCESS) +
           (protectionId != 0 ? loadString(protectionId) : std::string());
}

RecordingEditor::RecordingEditor(const std::filesystem::path& directory)
    : m_log(directory / "editor-calls") {
    std::filesystem::create_directories(m_log);
    const std::filesystem::path script = directory / "editor.sh";
    // Written aside and renamed, so that a reader never sees half a call.
    std::ofstream(script)
        << "#!/bin/sh\n"
           "part=$(mktemp \"" +
               m_log.string() +
               "/part-XXXXXX\")\n"
               "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> \"$part\"; done\n"
               "mv \"$part\" \"" +
               m_log.string() + "/call-${part##*-}\"\n";
    // owner_all lets the shell execute the script; setenv overwrites any earlier value.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("QORFTP_EDITOR", script.c_str(), 1);
}

// Unsetting stops later code from reaching a script whose log directory may be gone.
RecordingEditor::~RecordingEditor() {
    ::unsetenv("QORFTP_EDITOR");
}

std::vector<std::vector<std::string>> RecordingEditor::calls() const {
    std::vector<std::vector<std::string>> result;
    for (const auto& item : std::filesystem::directory_iterator(m_log)) {
        // part- files are calls still being written, so they are skipped; result order follows
        // directory iteration and is unspecified.
        if (item.path().filename().string().starts_with("part-")) {
            continue;
        }
        std::ifstream in(item.path());
        std::vector<std::string> arguments;
        // The script writes one argument per line, so each line read is one argument.
        for (std::string line; std::getline(in, line);) {
            arguments.push_back(line);
        }
        result.push_back(arguments);
    }
    return result;
}
