#include "host_tree_fixture.h"
#include "shell/main_window_data.h"

#include "hostdir/host_directory_files.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

void ensureApplication() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "qorftp-hostdir-tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
}

} // namespace

void HostTreeFixture::SetUp() {
    ensureApplication();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qorftp-hostdir-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_tempDir = pattern;
    m_previousDir = std::filesystem::current_path().string();
    std::filesystem::current_path(m_tempDir);
    ::setenv("QORFTP_KEY_FILE", (m_tempDir + "/password.key").c_str(), 1);
    windowSystem = std::make_unique<platform::WindowSystem>(backend);
    tree = std::make_unique<platform::Container>(nullptr, ID_HOSTTREE, platform::ContainerStyle{});
}

void HostTreeFixture::TearDown() {
    tree.reset();
    windowSystem.reset();
    ::unsetenv("QORFTP_KEY_FILE");
    std::filesystem::current_path(m_previousDir);
    std::error_code ignored;
    std::filesystem::remove_all(m_tempDir, ignored);
}

void HostTreeFixture::load(std::string_view groups, std::string_view hosts) {
    insertHostEntries(tree.get(), readGroupFile(groups));
    insertHostEntries(tree.get(), readHostFile(hosts));
    tree->invalidate();
}

HostRecord* HostTreeFixture::add(HostRecord* parent, HostKind kind, std::string name) {
    auto record = std::make_unique<HostRecord>();
    record->kind = kind;
    record->name = std::move(name);
    return static_cast<HostRecord*>(tree->insertRecord(std::move(record), parent, true));
}

std::string outline(platform::Container* tree, platform::ContainerRecord* parent) {
    std::string text;
    for (platform::ContainerRecord* record = tree->firstChild(parent); record;
         record = tree->nextRecord(record)) {
        const HostRecord* entry = asHostRecord(record);
        if (!text.empty()) {
            text += ' ';
        }
        text += std::string(entry->name) + "/" + std::to_string(entry->kind);
        if (tree->firstChild(record)) {
            text += "[" + outline(tree, record) + "]";
        }
    }
    return text;
}

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}
