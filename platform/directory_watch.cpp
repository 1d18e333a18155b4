/*
 * Keeps a Qt file system watcher on a set of directories and turns each directoryChanged signal
 * into a posted window message with zero parameters. watch() brings the watched set in line with
 * the list: it removes paths no longer wanted, adds new ones, and leaves paths in both lists
 * alone. watched() reports what the watcher holds, so a directory it could not add is left out.
 */
#include "platform/directory_watch.h"

#include "platform/window_system.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>

namespace platform {

struct DirectoryWatch::Impl {
    QFileSystemWatcher watcher;
};

DirectoryWatch::DirectoryWatch(WindowHandle window, MsgId message)
    : m_impl(std::make_unique<Impl>()) {
    // The watcher is the connection's context object, so the connection goes away when Impl and
    // its watcher are destroyed.
    QObject::connect(&m_impl->watcher, &QFileSystemWatcher::directoryChanged, &m_impl->watcher,
                     [window, message] { postMessage(window, message, 0, 0); });
}

DirectoryWatch::~DirectoryWatch() = default;

void DirectoryWatch::watch(const std::vector<std::string>& directories) {
    QStringList wanted;
    for (const std::string& directory : directories) {
        wanted.append(QString::fromStdString(directory));
    }
    QStringList stale;
    for (const QString& path : m_impl->watcher.directories()) {
        if (!wanted.contains(path)) {
            stale.append(path);
        }
    }
    if (!stale.isEmpty()) {
        m_impl->watcher.removePaths(stale);
    }
    QStringList added;
    for (const QString& path : wanted) {
        // This checks the watcher after the removals, so a path it already holds is not added
        // twice.
        if (!m_impl->watcher.directories().contains(path)) {
            added.append(path);
        }
    }
    if (!added.isEmpty()) {
        m_impl->watcher.addPaths(added);
    }
}

std::vector<std::string> DirectoryWatch::watched() const {
    std::vector<std::string> paths;
    for (const QString& path : m_impl->watcher.directories()) {
        paths.push_back(path.toStdString());
    }
    return paths;
}

} // namespace platform
