/*
 * Watches a list of files, and the directories that hold them, with one Qt file system watcher.
 * Any change from either posts a window message. watch() stores absolute paths and calls
 * rewatch(), which also runs before each posted message. rewatch() drops paths no longer wanted
 * and adds wanted ones that exist now, so a file renamed over or made again is watched once more.
 */
#include "platform/file_watch.h"

#include "platform/window_system.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>

namespace platform {

struct FileWatch::Impl {
    QFileSystemWatcher watcher;
    QStringList files;

    // The watch of a file ends when the file goes (a rename over it included):
    // the file now at its path, if any, is watched from here on.
    void rewatch() {
        QStringList wanted;
        QStringList directories;
        for (const QString& file : files) {
            wanted.append(file);
            const QString directory = QFileInfo(file).absolutePath();
            if (!directories.contains(directory)) {
                directories.append(directory);
            }
        }
        // Directories follow the files and appear once each, so /a/x.txt and /a/y.txt give
        // /a/x.txt, /a/y.txt and /a. The directory's change signal is what reports a file
        // appearing at its path again.
        wanted.append(directories);
        const QStringList watched = watcher.files() + watcher.directories();
        QStringList stale;
        for (const QString& path : watched) {
            if (!wanted.contains(path)) {
                stale.append(path);
            }
        }
        if (!stale.isEmpty()) {
            watcher.removePaths(stale);
        }
        QStringList added;
        for (const QString& path : wanted) {
            // A path missing from disk is skipped and tried again at the next change, since
            // rewatch runs on every signal.
            if (!watched.contains(path) && QFileInfo::exists(path)) {
                added.append(path);
            }
        }
        if (!added.isEmpty()) {
            watcher.addPaths(added);
        }
    }
};

FileWatch::FileWatch(WindowHandle window, MsgId message) : m_impl(std::make_unique<Impl>()) {
    Impl* impl = m_impl.get();
    const auto changed = [impl, window, message] {
        impl->rewatch();
        postMessage(window, message, 0, 0);
    };
    QObject::connect(&impl->watcher, &QFileSystemWatcher::fileChanged, &impl->watcher, changed);
    QObject::connect(&impl->watcher, &QFileSystemWatcher::directoryChanged, &impl->watcher,
                     changed);
}

FileWatch::~FileWatch() = default;

void FileWatch::watch(const std::vector<std::string>& files) {
    m_impl->files.clear();
    for (const std::string& file : files) {
        m_impl->files.append(QFileInfo(QString::fromStdString(file)).absoluteFilePath());
    }
    m_impl->rewatch();
}

} // namespace platform
