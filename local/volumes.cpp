#include "local/volumes.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Kernel and runtime file systems: what they hold is not the user's files.
constexpr std::array PseudoTypes = {
    "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
    "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
    "mqueue",     "nsfs",        "overlay",  "proc",     "pstore",  "rpc_pipefs",
    "securityfs", "selinuxfs",   "sysfs",    "tracefs",
};
// Read-only images mounted from a file (snap packages on many desktops): they hold
// software, not the user's files.
constexpr std::array ImageTypes = {"squashfs"};
constexpr std::array CdRomTypes = {"iso9660", "udf"};
constexpr std::array NetworkTypes = {
    "9p",         "afs",        "ceph",           "cifs",        "coda",
    "davfs",      "fuse.davfs", "fuse.glusterfs", "fuse.rclone", "fuse.s3fs",
    "fuse.sshfs", "glusterfs",  "lustre",         "ncpfs",       "nfs",
    "nfs4",       "smb3",       "smbfs",
};
// Disk file systems whose source is a pool or a label rather than a device node.
constexpr std::array DiskTypesWithoutDevice = {"zfs"};
// Memory file systems hold user files (a /tmp in memory), except inside the
// trees the system keeps for itself.
constexpr std::array MemoryTypes = {"ramfs", "tmpfs"};
constexpr std::array SystemTrees = {"/dev", "/proc", "/run", "/sys"};

template <std::size_t N>
bool isOneOf(std::string_view value, const std::array<const char*, N>& set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Undoes the octal escapes (\040 for a blank and the like) of the mount table.
std::string unescape(std::string_view field) {
    std::string result;
    result.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            result += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                        (field[i + 3] - '0'));
            i += 3;
        } else {
            result += field[i];
        }
    }
    return result;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) {
            fields.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return fields;
}

} // namespace

VolumeKind volumeKind(const MountEntry& mount) {
    const std::string_view type = mount.fsType;
    if (isOneOf(type, CdRomTypes)) {
        return VolumeKind::CdRom;
    }
    if (isOneOf(type, NetworkTypes)) {
        return VolumeKind::Network;
    }
    if (isOneOf(type, PseudoTypes) || isOneOf(type, ImageTypes)) {
        return VolumeKind::Pseudo;
    }
    if (mount.source.starts_with("/dev/") || isOneOf(type, DiskTypesWithoutDevice)) {
        return VolumeKind::Disk;
    }
    if (isOneOf(type, MemoryTypes)) {
        const bool system =
            std::any_of(SystemTrees.begin(), SystemTrees.end(),
                        [&](const char* tree) { return mountPointHolds(tree, mount.mountPoint); });
        return system ? VolumeKind::Pseudo : VolumeKind::Disk;
    }
    return VolumeKind::Pseudo;
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::vector<std::string_view> fields = splitFields(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto separator = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 6 || separator == fields.end() || separator - fields.begin() < 6 ||
            fields.end() - separator < 3) {
            continue;
        }
        mounts.push_back({unescape(fields[4]), unescape(separator[1]), unescape(separator[2])});
    }
    return mounts;
}

std::vector<MountEntry> readMountTable() {
    std::ifstream file("/proc/self/mountinfo");
    if (!file) {
        return {};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseMountInfo(text.str());
}

bool mountPointHolds(std::string_view mountPoint, std::string_view path) {
    if (mountPoint.empty() || !path.starts_with(mountPoint)) {
        return false;
    }
    return mountPoint.back() == '/' || path.size() == mountPoint.size() ||
           path[mountPoint.size()] == '/';
}

std::vector<std::string> selectVolumes(const std::vector<MountEntry>& mounts,
                                       const VolumeFilter& filter) {
    // A later mount on the same point hides the earlier one. The root file system is
    // always a volume, whatever it is made of (an overlay in a container, say).
    std::map<std::string, const MountEntry*> byMountPoint;
    for (const MountEntry& mount : mounts) {
        byMountPoint[mount.mountPoint] = &mount;
    }
    std::vector<const MountEntry*> candidates;
    for (const auto& [mountPoint, mount] : byMountPoint) {
        if (mountPoint == "/" || volumeKind(*mount) != VolumeKind::Pseudo) {
            candidates.push_back(mount);
        }
    }
    // The map gives mount-point order; the root goes first.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const MountEntry* mount) { return mount->mountPoint == "/"; });

    // /I names the volume that holds its path: the longest mount point above it.
    std::string_view includeVolume;
    if (!filter.includePath.empty()) {
        for (const MountEntry* mount : candidates) {
            if (mountPointHolds(mount->mountPoint, filter.includePath) &&
                mount->mountPoint.size() >= includeVolume.size()) {
                includeVolume = mount->mountPoint;
            }
        }
    }
    const bool restricted = !filter.includePath.empty() || !filter.driveRestriction.empty();

    std::vector<std::string> volumes;
    for (const MountEntry* mount : candidates) {
        if (restricted && mount->mountPoint != filter.driveRestriction &&
            (includeVolume.empty() || mount->mountPoint != includeVolume)) {
            continue;
        }
        const VolumeKind kind = mount->mountPoint == "/" && volumeKind(*mount) == VolumeKind::Pseudo
                                    ? VolumeKind::Disk
                                    : volumeKind(*mount);
        if (kind == VolumeKind::CdRom ||
            (kind == VolumeKind::Network && filter.skipNetworkDrives)) {
            continue;
        }
        volumes.push_back(mount->mountPoint);
    }
    return volumes;
}
