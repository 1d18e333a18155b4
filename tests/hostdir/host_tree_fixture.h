#pragma once
// A host tree of its own, on a headless window system, with a fresh temporary
// directory as the current directory (the host files land there) and a password
// key of its own. For the tests of the files and lookups, which need no shell.

#include "hostdir/host_files.h"
#include "hostdir/host_record.h"
#include "platform/testing/test_backend.h"
#include "platform/window_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

class HostTreeFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the tree from the two files' contents as the loader does.
    void load(std::string_view groups, std::string_view hosts);
    // Appends an entry below parent (the top level when nullptr).
    HostRecord* add(HostRecord* parent, HostKind kind, std::string name);

    const std::string& tempDir() const { return m_tempDir; }

    platform::TestBackend backend;
    std::unique_ptr<platform::WindowSystem> windowSystem;
    std::unique_ptr<platform::Container> tree;

  private:
    std::string m_tempDir;
    std::string m_previousDir;
};

// The tree as text: each entry as name/kind, children in brackets, e.g.
// "Servers/0[Unix/1[Archive/2]]".
std::string outline(platform::Container* tree, platform::ContainerRecord* parent = nullptr);

// The content of a file, or "<missing>".
std::string fileContent(const std::string& path);
void writeFile(const std::string& path, std::string_view content);
