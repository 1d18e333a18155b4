// Which editor opens a file, from the environment the program finds.

#include "remote/editor_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Stands in for what chooseEditor consults: the environment variables, the program names that can
// be started, and the desktop's text editor if one is known.
struct Situation {
    std::map<std::string, std::string> variables;
    std::set<std::string> programs; // what can be started
    std::optional<DesktopApplication> textEditor;

    // The three lambdas capture this, so the returned EditorEnvironment reads this Situation's
    // fields when it is called and must not outlive it.
    EditorEnvironment environment() const {
        // An unset variable yields nullopt; only names put in the map count as set.
        return {[this](const char* name) -> std::optional<std::string> {
                    const auto it = variables.find(name);
                    return it == variables.end() ? std::nullopt
                                                 : std::optional<std::string>(it->second);
                },
                [this](const std::string& program) { return programs.count(program) != 0; },
                [this] { return textEditor; }};
    }
};

// The cases run in order of priority. QORFTP_EDITOR wins over VISUAL even though its program is
// not in the startable set, and its name is the last path component. VISUAL beats EDITOR and is
// split into words. A terminal editor uses x-terminal-emulator before xterm unless TERMINAL names
// one. The fallback is xdg-open, expected even though it is not a listed program.
TEST(EditorChoice, OwnSettingThenTheUsersEditorInATerminalThenTheDesktopsTextEditor) {
    const std::string path = "/home/u/notes with blanks.txt";
    // %U becomes the whole path as one argument, so this Exec line gives /usr/bin/gedit,
    // --new-window, path; the fourth case makes it startable by its full path.
    const DesktopApplication gedit{"Text Editor", "/usr/bin/gedit --new-window %U", false};
    // The last field marks an editor that needs a terminal, so Vim runs as xterm -e vim path and
    // is named "Vim (xterm)".
    const DesktopApplication vim{"Vim", "vim %F", true};
    const struct {
        const char* what;
        Situation situation;
        std::vector<std::string> argv;
        std::string name;
    } cases[] = {
        {"QORFTP_EDITOR first",
         {{{"QORFTP_EDITOR", "/opt/bin/myedit"}, {"VISUAL", "vim"}}, {"xterm"}, gedit},
         {"/opt/bin/myedit", path},
         "myedit"},
        {"VISUAL with its options, in the usual terminal",
         {{{"VISUAL", "emacs -nw"}, {"EDITOR", "nano"}}, {"x-terminal-emulator", "xterm"}, gedit},
         {"x-terminal-emulator", "-e", "emacs", "-nw", path},
         "emacs (x-terminal-emulator)"},
        {"EDITOR in the terminal the user names",
         {{{"EDITOR", "nano"}, {"TERMINAL", "kitty"}}, {"kitty", "xterm"}, std::nullopt},
         {"kitty", "-e", "nano", path},
         "nano (kitty)"},
        {"no terminal for EDITOR: the desktop's text editor",
         {{{"EDITOR", "nano"}}, {"/usr/bin/gedit"}, gedit},
         {"/usr/bin/gedit", "--new-window", path},
         "Text Editor"},
        {"an editor that wants a terminal gets one",
         {{}, {"vim", "xterm"}, vim},
         {"xterm", "-e", "vim", path},
         "Vim (xterm)"},
        {"an Exec line without a field code takes the file last",
         {{}, {"mousepad"}, DesktopApplication{"Mousepad", "mousepad", false}},
         {"mousepad", path},
         "Mousepad"},
        {"a text editor that cannot be started", {{}, {}, gedit}, {"xdg-open", path}, "xdg-open"},
        {"nothing known: the desktop opens the file",
         {{}, {}, std::nullopt},
         {"xdg-open", path},
         "xdg-open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EditorLaunch launch = chooseEditor(path, c.situation.environment());
        EXPECT_EQ(launch.argv, c.argv);
        EXPECT_EQ(launch.name, c.name);
    }
}

// Desktop Exec parsing: a quoted program keeps its blanks, %i %c %k vanish without leaving an
// argument, %f is replaced inside --file=, escaped quotes inside quotes become plain quotes, %%
// becomes %, and runs of blanks only separate words.
TEST(EditorChoice, ExecLinesOfDesktopEntries) {
    const std::string path = "/tmp/a b.txt";
    const struct {
        const char* exec;
        std::vector<std::string> argv;
    } cases[] = {
        {"gedit %U", {"gedit", path}},
        {"\"/opt/My Editor/bin/ed\" --new %f", {"/opt/My Editor/bin/ed", "--new", path}},
        {"ed %i %c %k --file=%f", {"ed", "--file=" + path}},
        {"ed \"quoted \\\"inner\\\"\" 100%%", {"ed", "quoted \"inner\"", "100%"}},
        {"  ed   %F  ", {"ed", path}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopExecArguments(c.exec, path), c.argv) << c.exec;
    }
}

// The desktop's default application for text, as the XDG files name it: the
// user's choice before the system's, and an application that is not there is
// passed over.
TEST(EditorChoice, TheDesktopsDefaultForTextComesFromTheXdgFiles) {
    // The directory is unique to the process id and test name, and it is cleared first, so
    // leftovers from an earlier or parallel run cannot change what is found.
    const fs::path root = fs::temp_directory_path() /
                          ("qorftp-xdg-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "config");
    fs::create_directories(root / "data" / "applications");
    fs::create_directories(root / "system" / "applications");
    // The Added Associations entry must lose to Default Applications, and missing.desktop has no
    // file, so mine.desktop is the expected choice.
    std::ofstream(root / "config" / "mimeapps.list")
        << "[Added Associations]\ntext/plain=wrong.desktop;\n"
           "[Default Applications]\ntext/plain=missing.desktop;mine.desktop;\n";
    // The Exec line of the Desktop Action section must not replace the one from [Desktop Entry];
    // the expected exec is myedit %f.
    std::ofstream(root / "data" / "applications" / "mine.desktop")
        << "[Desktop Entry]\nName=My Editor\nExec=myedit %f\nTerminal=false\n"
           "[Desktop Action New]\nExec=other\n";
    std::ofstream(root / "system" / "applications" / "mimeinfo.cache")
        << "[MIME Cache]\ntext/plain=cached.desktop;\n";
    // There is no Name key, so the expected name "cached" is the file name without .desktop.
    std::ofstream(root / "system" / "applications" / "cached.desktop")
        << "[Desktop Entry]\nExec=cached-editor\nTerminal=true\n";
    // XDG_CONFIG_DIRS points at a directory that is never created, and lookups read only this map,
    // so only the files written above can be found.
    std::map<std::string, std::string> variables = {
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_CONFIG_DIRS", (root / "none").string()},
        {"XDG_DATA_HOME", (root / "data").string()},
        {"XDG_DATA_DIRS", (root / "system").string()},
    };
    const auto variable = [&](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    std::optional<DesktopApplication> found = defaultTextEditor(variable);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "My Editor");
    EXPECT_EQ(found->exec, "myedit %f");
    EXPECT_FALSE(found->terminal);

    // Without a chosen default, the first application that handles text.
    fs::remove(root / "config" / "mimeapps.list");
    found = defaultTextEditor(variable);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "cached");
    EXPECT_EQ(found->exec, "cached-editor");
    EXPECT_TRUE(found->terminal);

    // cached.desktop still exists, but with neither list naming it, nothing is returned.
    fs::remove(root / "system" / "applications" / "mimeinfo.cache");
    EXPECT_FALSE(defaultTextEditor(variable));
    fs::remove_all(root);
}

} // namespace
