/*
 * Tests the mount-table code in four areas. It parses mountinfo text into MountEntry values and
 * reads the live table. It sorts each mount into a VolumeKind, matches a mount point against a
 * path by whole components, and chooses the volumes to list under the /N, /R and /I options.
 * selectVolumes takes the whole table and a VolumeFilter and returns mount points in path order.
 * When a mount point appears more than once, its last entry decides its kind.
 */
#include "local/volumes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each mountinfo line holds a mount id, parent id, device, root inside the file system, mount
// point, options, any optional fields, a lone "-", then the type, source and super options. \040
// and \134 are the octal escapes the kernel uses for a blank and a backslash. The /broken entry
// stops before the "-", so it is skipped and four entries remain. The /sub root field does not
// change the mount point.
TEST(MountTable, ParsesMountInfoLines) {
    // Optional fields before the "-", escaped blanks, and a line that is cut short.
    const std::string text =
        "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 27 8:17 / /media/My\\040Disk rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw\n"
        "41 27 0:50 / /mnt/share rw - cifs //server/a\\134b rw\n"
        "42 27 0:51 / /broken rw\n"
        "43 27 0:52 /sub /srv/bind rw - ext4 /dev/vda rw";
    const std::vector<MountEntry> mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/vda");
    EXPECT_EQ(mounts[1].mountPoint, "/media/My Disk");
    EXPECT_EQ(mounts[1].fsType, "vfat");
    EXPECT_EQ(mounts[2].source, "//server/a\\b");
    EXPECT_EQ(mounts[3].mountPoint, "/srv/bind");
}

// Only the presence of a "/" mount is checked, since the rest of the live table varies by machine.
TEST(MountTable, ReadsThisProcessesTable) {
    const std::vector<MountEntry> mounts = readMountTable();
    bool hasRoot = false;
    for (const MountEntry& mount : mounts) {
        hasRoot = hasRoot || mount.mountPoint == "/";
    }
    EXPECT_TRUE(hasRoot);
}

// One classification case: the three MountEntry fields and the kind expected.
struct KindCase {
    const char* type;
    const char* source;
    const char* mountPoint;
    VolumeKind kind;
};

// The type alone does not decide the kind. tmpfs is Disk at /tmp but Pseudo at /run, /run/user/…
// and /dev/shm. A loop device is Pseudo with squashfs but Disk with ext4.
TEST(VolumeKindOf, ClassifiesByTypeSourceAndPlace) {
    const KindCase cases[] = {
        {"ext4", "/dev/sda1", "/home", VolumeKind::Disk},
        {"fuseblk", "/dev/sdb1", "/media/usb", VolumeKind::Disk},
        {"vfat", "/dev/sdc1", "/run/media/user/STICK", VolumeKind::Disk},
        {"zfs", "tank/home", "/tank/home", VolumeKind::Disk},
        {"tmpfs", "tmpfs", "/tmp", VolumeKind::Disk},
        {"iso9660", "/dev/sr0", "/media/cdrom", VolumeKind::CdRom},
        {"udf", "/dev/sr1", "/media/dvd", VolumeKind::CdRom},
        {"nfs4", "server:/export", "/mnt/nfs", VolumeKind::Network},
        {"cifs", "//server/share", "/mnt/smb", VolumeKind::Network},
        {"fuse.sshfs", "user@host:", "/mnt/ssh", VolumeKind::Network},
        {"proc", "proc", "/proc", VolumeKind::Pseudo},
        {"sysfs", "sysfs", "/sys", VolumeKind::Pseudo},
        {"cgroup2", "cgroup2", "/sys/fs/cgroup", VolumeKind::Pseudo},
        {"devpts", "devpts", "/dev/pts", VolumeKind::Pseudo},
        {"tmpfs", "tmpfs", "/run/user/1000", VolumeKind::Pseudo},
        {"tmpfs", "tmpfs", "/dev/shm", VolumeKind::Pseudo},
        {"tmpfs", "tmpfs", "/run", VolumeKind::Pseudo},
        {"overlay", "overlay", "/var/lib/docker/overlay2/x/merged", VolumeKind::Pseudo},
        {"fuse.gvfsd-fuse", "gvfsd-fuse", "/run/user/1000/gvfs", VolumeKind::Pseudo},
        // A loop-mounted read-only image, as snap packages are mounted.
        {"squashfs", "/dev/loop3", "/snap/core22/1380", VolumeKind::Pseudo},
        {"ext4", "/dev/loop4", "/mnt/disk-image", VolumeKind::Disk},
    };
    for (const KindCase& c : cases) {
        // MountEntry is built as {mountPoint, fsType, source}, the same field order the parse test
        // reads back.
        EXPECT_EQ(volumeKind({c.mountPoint, c.type, c.source}), c.kind)
            << c.type << " at " << c.mountPoint;
    }
}

// A mount point holds a path when the path equals it or goes on with "/" right after it. "/" holds
// any absolute path, and an empty mount point or a relative path matches nothing.
TEST(MountPointHolds, MatchesWholePathComponents) {
    EXPECT_TRUE(mountPointHolds("/", "/anything"));
    EXPECT_TRUE(mountPointHolds("/home", "/home"));
    EXPECT_TRUE(mountPointHolds("/home", "/home/user"));
    EXPECT_FALSE(mountPointHolds("/home", "/homework"));
    EXPECT_FALSE(mountPointHolds("/home", "home/user"));
    EXPECT_FALSE(mountPointHolds("", "/home"));
}

// A machine's table, out of order, with a point mounted over and an overlay root.
std::vector<MountEntry> sampleMounts() {
    // Nine entries in no order: /mnt/usb appears twice, first NFS then vfat, and the root is an
    // overlay yet is still listed. The pseudo mounts and the CD-ROM never appear in the results.
    return {
        {"/home", "ext4", "/dev/sda3"},
        {"/proc", "proc", "proc"},
        {"/mnt/usb", "nfs", "server:/old"},
        {"/media/cd", "iso9660", "/dev/sr0"},
        {"/boot", "ext4", "/dev/sda1"},
        {"/run/user/1000", "tmpfs", "tmpfs"},
        {"/mnt/nfs", "nfs4", "server:/export"},
        {"/mnt/usb", "vfat", "/dev/sdb1"},
        {"/", "overlay", "overlay"},
    };
}

// One selectVolumes case: a label for failures, the filter as {path for /I, volume for /R, /N
// flag}, and the mount points expected.
struct FilterCase {
    const char* what;
    VolumeFilter filter;
    std::vector<std::string> volumes;
};

// /R must name a mount point exactly, with case and any trailing slash counted, and /N still
// removes it when it is a network volume. /I keeps the single deepest mount that holds the path:
// /home/user/work gives /home only, /homestead/x falls to /, and a CD-ROM gives nothing. With /I
// and /R together the two results merge in path order.
TEST(SelectVolumes, AppliesTheOptions) {
    const FilterCase cases[] = {
        {"no option", {}, {"/", "/boot", "/home", "/mnt/nfs", "/mnt/usb"}},
        {"/N", {"", "", true}, {"/", "/boot", "/home", "/mnt/usb"}},
        {"/R exact", {"", "/home", false}, {"/home"}},
        {"/R with a slash", {"", "/home/", false}, {}},
        {"/R other case", {"", "/HOME", false}, {}},
        {"/R names the root", {"", "/", false}, {"/"}},
        {"/R names a network volume with /N", {"", "/mnt/nfs", true}, {}},
        {"/I below a volume", {"/home/user/work", "", false}, {"/home"}},
        {"/I on the root volume", {"/homestead/x", "", false}, {"/"}},
        {"/I on a CD-ROM", {"/media/cd/docs", "", false}, {}},
        {"/I on a network volume", {"/mnt/nfs/a", "", false}, {"/mnt/nfs"}},
        {"/I on a network volume with /N", {"/mnt/nfs/a", "", true}, {}},
        {"/I and /R together", {"/home/u", "/boot", false}, {"/boot", "/home"}},
        {"/I relative", {"home/u", "", false}, {}},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(selectVolumes(sampleMounts(), c.filter), c.volumes) << c.what;
    }
}

TEST(SelectVolumes, LastMountOfAPointWins) {
    // /mnt/usb was first an NFS mount, then a USB disk over it: /N keeps the disk.
    const auto volumes = selectVolumes(sampleMounts(), {"", "/mnt/usb", true});
    EXPECT_EQ(volumes, std::vector<std::string>{"/mnt/usb"});
    // With the order reversed the NFS entry comes last and decides the kind, so /N removes the
    // only volume.
    std::vector<MountEntry> reversed = {{"/mnt/usb", "vfat", "/dev/sdb1"},
                                        {"/mnt/usb", "nfs", "server:/old"}};
    EXPECT_TRUE(selectVolumes(reversed, {"", "", true}).empty());
}

} // namespace
