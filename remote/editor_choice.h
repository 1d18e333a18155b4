#pragma once
// Which editor opens a file: the one QORFTP_EDITOR names; else the user's
// $VISUAL (or $EDITOR) in a terminal; else the desktop's default application
// for text; else whatever the desktop opens the file with. No shell is ever
// involved: the path is one argument of the program started.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct EditorLaunch {
    std::vector<std::string> argv; // the program first
    std::string name;              // what the status line calls it
};

// An application as the desktop describes it.
struct DesktopApplication {
    std::string name;
    std::string exec; // the Exec line, with its field codes
    bool terminal = false;
};

// What the choice looks at. The system's own comes from systemEditorEnvironment().
struct EditorEnvironment {
    // An environment variable, or nothing when it is unset or empty.
    std::function<std::optional<std::string>(const char*)> variable;
    // True when a program of that name can be started (found on PATH).
    std::function<bool(const std::string&)> runnable;
    // The desktop's default application for plain text.
    std::function<std::optional<DesktopApplication>()> textEditor;
};

EditorLaunch chooseEditor(const std::string& path, const EditorEnvironment& environment);

EditorEnvironment systemEditorEnvironment();

// The Exec line of a desktop entry as arguments, with the file's field codes
// (%f %F %u %U) replaced by the path and the others left out.
std::vector<std::string> desktopExecArguments(const std::string& exec, const std::string& path);

// The desktop's default application for plain text, as the mimeapps.list files
// and desktop entries of the XDG directories name it.
std::optional<DesktopApplication>
defaultTextEditor(const std::function<std::optional<std::string>(const char*)>& variable);
