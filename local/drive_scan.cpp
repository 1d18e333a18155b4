#include "local/drive_scan.h"

#include "local/local_strings.h"
#include "local/tree_walk.h"
#include "local/volumes.h"
#include "platform/window_system.h"
#include "shell/open_nodes.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

// The path a scan of the volume starts from: its mount point without the trailing "/".
std::string walkStart(const std::string& mountPoint) {
    return mountPoint == "/" ? std::string() : mountPoint;
}

} // namespace

void scanLocalDrives(MainWindowData* data) {
    WorkerScope scope(data, STATUS_LOCAL, STR_LOCAL_SCAN);
    scope.begin("");
    platform::Container* tree = data->LocalTree;
    tree->removeAll();
    auto rootRecord =
        std::make_unique<LocalDirRecord>(loadString(STR_LOCAL_ROOT), std::string(), LOCAL_ROOT);
    const platform::RecordRef root(rootRecord.get());
    tree->insertRecord(std::move(rootRecord), nullptr, true);

    const ProcessValues& values = processValues();
    const VolumeFilter filter{values.IncludePath, values.DriveRestriction,
                              values.SkipNetworkDrives != 0};
    RecordBatch batch(tree);
    for (const std::string& mountPoint : selectVolumes(readMountTable(), filter)) {
        // A volume's path is its mount point with a "/"; one that would not fit a
        // record is left out rather than shortened into another path.
        std::string path = mountPoint.ends_with('/') ? mountPoint : mountPoint + '/';
        if (path.size() > LOCAL_PATH_LIMIT) {
            continue;
        }
        // A single file can be mounted too (a container's /etc/hosts); it is no volume.
        // A mount that cannot be looked at stays: a volume that is not ready is shown
        // without directories.
        struct stat info {};
        if (::stat(mountPoint.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            continue;
        }
        const platform::RecordRef volume = batch.add(
            std::make_unique<LocalDirRecord>(mountPoint, std::move(path), LOCAL_DRIVE), root);
        walkDirectoryTree(walkStart(mountPoint), volume, batch, values.IncludePath, &data->Closing);
    }
    batch.flush();
    tree->invalidate();
    platform::onWindowThread(
        [&] { restoreOpenNodes(data->Profile, LocalTreeOpenKey, tree, localTreeKey); });
    scope.succeed();
}

void scanDirectoryTree(const char* path, MainWindowData* data, LocalDirRecord* parent) {
    RecordBatch batch(data->LocalTree);
    walkDirectoryTree(path ? path : "", parent, batch, processValues().IncludePath, &data->Closing);
}
