/*
 * Picks the command line that opens a local file for editing. The first choice is a dedicated
 * variable, taken as one program. Next comes $VISUAL or $EDITOR, split into words and run in a
 * terminal emulator through "-e". Then comes the desktop's default text application, found through
 * the XDG mimeapps.list, defaults.list and mimeinfo.cache files and their desktop entries, and
 * xdg-open is the last resort. All reading of the environment, executability checks and
 * default-application lookup go through the three function objects of EditorEnvironment, so
 * chooseEditor can run against a made-up environment. systemEditorEnvironment fills them with
 * getenv, an X_OK check along PATH, and defaultTextEditor.
 */
#include "remote/editor_choice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Words separated by blanks, as $EDITOR values such as "emacs -nw" are meant.
std::vector<std::string> words(const std::string& text) {
    // Extraction by >> splits on any run of whitespace and honours no quotes, so "emacs  -nw"
    // gives {"emacs", "-nw"} and an all-blank value gives an empty vector.
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

// Empty parts are dropped, so "a::b:" gives {"a", "b"} and an empty text gives no parts; this
// serves both colon-separated directory lists and semicolon-separated application ids.
std::vector<std::string> splitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

std::string baseName(const std::string& program) {
    return fs::path(program).filename().string();
}

// A terminal that runs a program given after "-e".
std::optional<std::string> terminal(const EditorEnvironment& environment) {
    // Only the first word of $TERMINAL is returned, so any arguments in it are lost; if that
    // program is not runnable, the fixed names are tried in order.
    if (auto chosen = environment.variable("TERMINAL")) {
        const std::vector<std::string> program = words(*chosen);
        if (!program.empty() && environment.runnable(program.front())) {
            return program.front();
        }
    }
    for (const char* known : {"x-terminal-emulator", "xterm"}) {
        if (environment.runnable(known)) {
            return std::string(known);
        }
    }
    return std::nullopt;
}

std::optional<EditorLaunch> inTerminal(const EditorEnvironment& environment,
                                       std::vector<std::string> command, const std::string& name) {
    // For command {"vim", "/tmp/a"} and terminal "xterm", argv becomes {"xterm", "-e", "vim",
    // "/tmp/a"} and the name "vim (xterm)"; with no terminal or an empty command there is no
    // launch.
    const std::optional<std::string> program = terminal(environment);
    if (!program || command.empty()) {
        return std::nullopt;
    }
    EditorLaunch launch;
    launch.argv = {*program, "-e"};
    launch.argv.insert(launch.argv.end(), command.begin(), command.end());
    launch.name = name + " (" + baseName(*program) + ")";
    return launch;
}

// Only the file and URL codes count: an Exec line with just %i or %c still gets the path appended
// by chooseEditor.
bool takesFile(const std::string& exec) {
    for (const char* code : {"%f", "%F", "%u", "%U"}) {
        if (exec.find(code) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The value of a key in one section of a desktop-style file.
std::optional<std::string> entryValue(const fs::path& file, const std::string& section,
                                      const std::string& key) {
    // A file that cannot be opened reads no lines and yields nothing. The first matching line
    // wins, and a later header with the same section name switches matching back on. Keys match
    // only as "key=" with no blanks, so a localized "Name[de]=" is never taken for "Name".
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with('[')) {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.starts_with(key + "=")) {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// The home directory comes first: the variable's value, else $HOME joined with the default. With
// neither set there is no home entry. For example, with XDG_DATA_HOME and XDG_DATA_DIRS unset and
// HOME=/home/u, the data list is {/home/u/.local/share, /usr/local/share, /usr/share}.
std::vector<fs::path>
directoriesOf(const std::function<std::optional<std::string>(const char*)>& variable,
              const char* homeName, const char* homeDefault, const char* listName,
              const char* listDefault) {
    std::vector<fs::path> directories;
    if (auto home = variable(homeName)) {
        directories.emplace_back(*home);
    } else if (auto user = variable("HOME")) {
        directories.emplace_back(fs::path(*user) / homeDefault);
    }
    for (const std::string& directory : splitList(variable(listName).value_or(listDefault), ':')) {
        directories.emplace_back(directory);
    }
    return directories;
}

} // namespace

// A quote opens quoting even in mid-word, and inside quotes a backslash takes the next character
// literally and field codes are not replaced. Outside quotes, %f %F %u %U become the whole path,
// "%%" becomes "%", other codes vanish, and a lone trailing "%" stays. For example, `vim -p %F`
// with "/tmp/a b" gives {"vim", "-p", "/tmp/a b"}: a path with blanks stays one argument.
std::vector<std::string> desktopExecArguments(const std::string& exec, const std::string& path) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = true;
        } else if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                current += path;
            } else if (code == '%') {
                current += '%';
            }
        } else {
            current += c;
        }
    }
    // The last argument has no blank after it, so it is flushed here, including one left inside an
    // unclosed quote.
    if (inArgument) {
        arguments.push_back(current);
    }
    // A code that stood alone and stands for nothing leaves no argument behind.
    std::erase(arguments, std::string());
    return arguments;
}

// The lists are read in order, and the first application id whose desktop entry has a non-empty
// Exec line wins.
std::optional<DesktopApplication>
defaultTextEditor(const std::function<std::optional<std::string>(const char*)>& variable) {
    const std::vector<fs::path> configs =
        directoriesOf(variable, "XDG_CONFIG_HOME", ".config", "XDG_CONFIG_DIRS", "/etc/xdg");
    const std::vector<fs::path> data = directoriesOf(
        variable, "XDG_DATA_HOME", ".local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    // Where the choice of a default is kept, the user's own first.
    std::vector<std::pair<fs::path, std::string>> lists;
    for (const fs::path& directory : configs) {
        lists.emplace_back(directory / "mimeapps.list", "Default Applications");
    }
    for (const fs::path& directory : data) {
        lists.emplace_back(directory / "applications" / "mimeapps.list", "Default Applications");
        lists.emplace_back(directory / "applications" / "defaults.list", "Default Applications");
    }
    // Without a chosen default, the first application that says it handles text.
    for (const fs::path& directory : data) {
        lists.emplace_back(directory / "applications" / "mimeinfo.cache", "MIME Cache");
    }
    for (const auto& [list, section] : lists) {
        const std::optional<std::string> ids = entryValue(list, section, "text/plain");
        for (const std::string& id : splitList(ids.value_or(""), ';')) {
            // An id with a slash is skipped, so an entry is never looked for outside the
            // applications directories.
            if (id.find('/') != std::string::npos) {
                continue;
            }
            // Data directories are searched user-first; a missing entry or an empty Exec tries the
            // same id in the next directory, then the next id. Name falls back to the id's stem
            // ("gedit.desktop" gives "gedit"), and Terminal counts only when it is exactly "true".
            for (const fs::path& directory : data) {
                const fs::path entry = directory / "applications" / id;
                std::optional<std::string> exec = entryValue(entry, "Desktop Entry", "Exec");
                if (!exec || exec->empty()) {
                    continue;
                }
                DesktopApplication application;
                application.exec = *exec;
                application.name =
                    entryValue(entry, "Desktop Entry", "Name").value_or(fs::path(id).stem());
                application.terminal =
                    entryValue(entry, "Desktop Entry", "Terminal").value_or("") == "true";
                return application;
            }
        }
    }
    return std::nullopt;
}

EditorLaunch chooseEditor(const std::string& path, const EditorEnvironment& environment) {
    // This value is one program path, not split into words, and it runs directly with the file: it
    // gets no terminal and no check that it is runnable.
    if (auto own = environment.variable("QORFTP_EDITOR")) {
        return {{*own, path}, baseName(*own)};
    }
    // $VISUAL comes before $EDITOR, and an all-blank value moves on to the next one.
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        if (auto editor = environment.variable(variable)) {
            std::vector<std::string> command = words(*editor);
            if (command.empty()) {
                continue;
            }
            const std::string name = baseName(command.front());
            command.push_back(path);
            if (auto launch = inTerminal(environment, std::move(command), name)) {
                return *launch;
            }
            break; // no terminal to run it in: the desktop's editor instead
        }
    }
    // textEditor may be an empty function, so it is tested before the call.
    if (environment.textEditor) {
        if (auto application = environment.textEditor()) {
            std::vector<std::string> command = desktopExecArguments(application->exec, path);
            // An Exec line without a file's field code takes the file at its end.
            if (!takesFile(application->exec)) {
                command.push_back(path);
            }
            // Only the first word is checked as runnable. An application that wants a terminal
            // when none is found falls through to xdg-open.
            if (!command.empty() && environment.runnable(command.front())) {
                if (!application->terminal) {
                    return {std::move(command), application->name};
                }
                if (auto launch = inTerminal(environment, std::move(command), application->name)) {
                    return *launch;
                }
            }
        }
    }
    // The last resort is not checked with runnable.
    return {{"xdg-open", path}, "xdg-open"};
}

EditorEnvironment systemEditorEnvironment() {
    EditorEnvironment environment;
    // An empty value counts as unset, so an empty $EDITOR or XDG variable behaves as if it were
    // missing.
    environment.variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value || !*value) {
            return std::nullopt;
        }
        return std::string(value);
    };
    environment.runnable = [](const std::string& program) {
        // A name containing a slash is checked as given; a bare name is looked for in each $PATH
        // directory, or in "/usr/bin:/bin" when PATH is unset.
        if (program.find('/') != std::string::npos) {
            return ::access(program.c_str(), X_OK) == 0;
        }
        const char* path = std::getenv("PATH");
        for (const std::string& directory : splitList(path ? path : "/usr/bin:/bin", ':')) {
            if (::access((fs::path(directory) / program).c_str(), X_OK) == 0) {
                return true;
            }
        }
        return false;
    };
    // The variable function is captured by copy, so the lambda stays valid after environment is
    // returned by value.
    environment.textEditor = [variable = environment.variable] {
        return defaultTextEditor(variable);
    };
    return environment;
}
