#pragma once
// The volumes that stand in LocalTree: which mounts count as volumes, of what kind,
// and which of them the start-up options let through.

#include <string>
#include <string_view>
#include <vector>

// One line of the mount table.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

enum class VolumeKind {
    Pseudo,  // kernel and runtime file systems, read-only images: never a volume
    Disk,    // a block device, or memory the user keeps files in
    CdRom,   // never shown
    Network, // left out with /N
};

VolumeKind volumeKind(const MountEntry& mount);

// Parses /proc/self/mountinfo. Mount points and sources come unescaped.
std::vector<MountEntry> parseMountInfo(std::string_view text);
// The mount table of this process; empty when it cannot be read.
std::vector<MountEntry> readMountTable();

struct VolumeFilter {
    std::string_view includePath;      // /I: the volume that holds this path
    std::string_view driveRestriction; // /R: the volume with exactly this mount point
    bool skipNetworkDrives = false;    // /N
};

// True when the mount point holds the path: the path is the mount point or lies below it.
bool mountPointHolds(std::string_view mountPoint, std::string_view path);

// The mount points of the volumes to show: "/" first, then the others in mount-point
// order. A mount point mounted over more than once counts once, as its last mount.
std::vector<std::string> selectVolumes(const std::vector<MountEntry>& mounts,
                                       const VolumeFilter& filter);
