// The include arrows between the source folders run one way: app/ -> ui/ ->
// features -> shell/ -> ftp/ and platform/.

#include "include_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace layering;

namespace {

std::string joined(const std::vector<std::string>& lines) {
    // Each message ends in a newline, so an empty list gives "" and a failing expectation prints
    // every message.
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(Layering, TheProjectsIncludesRunOneWay) {
    const fs::path root = QORFTP_TEST_SOURCE_DIR;
    const Rules rules = projectRules();
    const std::vector<Include> includes = readIncludes(root, rules);
    // More than 100 includes shows the reader found the sources, before the empty results below
    // mean anything.
    ASSERT_GT(includes.size(), 100u) << "the reader found the sources";
    EXPECT_EQ(joined(violations(includes, rules)), "");
    EXPECT_EQ(joined(unplacedFolders(root, rules)), "") << "every source folder stands in a tier";
}

// A small tree written to a temporary directory: a well-ordered tree passes;
// each case adds one file with one include, and the rule it breaks is named.
class TreeOfIncludes {
  public:
    TreeOfIncludes() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern string becomes the new
        // directory's path. A failure throws before any file is written.
        std::string pattern = (fs::temp_directory_path() / "qorftp-layers-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary directory");
        }
        m_root = pattern;
        // In the base tree, each folder includes only lower tiers. The features form the chain
        // remote -> hostdir -> local with no circle, app/main.cpp is the one backend user, and the
        // tests folder breaks rules but is ignored.
        write("shell/worker.h", "#include \"platform/window.h\"\n");
        write("local/records.h", "#include \"shell/worker.h\"\n");
        write("hostdir/host_record.h", "#include \"local/records.h\"\n");
        write("remote/listing.h",
              "#include \"hostdir/host_record.h\"\n#include \"ftp/ftp_library.h\"\n");
        write("ui/window.h", "#include \"remote/listing.h\"\n");
        write("app/main.cpp", "#include \"ui/window.h\"\n#include \"platform/qt/qt_backend.h\"\n");
        write("ftp/ftp_library.h", "");
        write("platform/window.h", "");
        write("platform/qt/qt_backend.h", "#include \"platform/window.h\"\n");
        write("tests/anything_test.cpp",
              "#include \"app/main.h\"\n#include \"platform/qt/qt_backend.h\"\n");
    }
    // Removes the whole temporary tree, so each case leaves nothing behind.
    ~TreeOfIncludes() { fs::remove_all(m_root); }

    void write(const std::string& file, const std::string& text) {
        fs::create_directories((m_root / file).parent_path());
        // Parent folders are created first. The temporary stream writes the text and closes at the
        // end of the statement.
        std::ofstream(m_root / file) << text;
    }
    std::string check() const {
        const Rules rules = projectRules();
        // Unplaced folders are appended after the rule breaks, each as "unplaced name/", so one
        // string carries both checks.
        std::vector<std::string> found = violations(readIncludes(m_root, rules), rules);
        for (const std::string& folder : unplacedFolders(m_root, rules)) {
            found.push_back("unplaced " + folder);
        }
        return joined(found);
    }

  private:
    fs::path m_root;
};

TEST(LayeringOfATree, AWellOrderedTreePasses) {
    EXPECT_EQ(TreeOfIncludes().check(), "");
}

TEST(LayeringOfATree, EachBrokenRuleIsNamed) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"local/scan.cpp", "#include \"ui/window.h\"\n",
         "local/scan.cpp:1: local/ -> ui/ runs upwards"},
        {"shell/post.cpp", "\n  #  include \"app/main.h\"\n",
         "shell/post.cpp:2: shell/ -> app/ runs upwards"},
        {"ftp/socket.cpp", "#include \"platform/window.h\"\n", "ftp/ -> platform/ runs sideways"},
        {"platform/frame.cpp", "#include \"ftp/ftp_library.h\"\n",
         "platform/ -> ftp/ runs sideways"},
        {"local/tree.cpp", "#include \"remote/listing.h\"\n",
         "a circle between features: hostdir/ -> local/ -> remote/ -> hostdir/"},
        {"ui/view.cpp", "#include \"platform/qt/qt_backend.h\"\n",
         "ui/view.cpp:1: includes the Qt backend"},
        {"extra/thing.cpp", "#include \"shell/worker.h\"\n",
         "extra/ -> shell/: a folder in no tier"},
        {"extra/thing.h", "", "unplaced extra/"},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh tree, so its report holds that case's break on top of the
        // well-ordered base.
        TreeOfIncludes tree;
        tree.write(c.file, c.text);
        const std::string found = tree.check();
        EXPECT_NE(found.find(c.expected), std::string::npos) << c.file << " gave:\n" << found;
    }
}

} // namespace
