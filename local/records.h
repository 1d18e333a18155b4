#pragma once
// Records of the local tree and of both file lists.

#include "platform/container.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Fields a detail column can show (DetailColumn::offStruct).
enum FileRecordField : std::uint32_t {
    FIELD_NAME = 1,
    FIELD_DATE = 2,
    FIELD_TIME = 3,
    FIELD_SIZE = 4,
    FIELD_PERMISSIONS = 5,
};

// The name of the row that leads to the parent directory.
inline constexpr std::string_view ParentRowName = "..";

// One row of LocalFiles or RemoteFiles: a file, a subdirectory, or the way up to
// the parent directory (a directory row named ".."). It carries no directory of
// its own: the list's title names it.
class FileRecord : public platform::ContainerRecord {
  public:
    std::string_view text() const override { return name; }
    platform::CellValue cellValue(std::uint32_t field) const override;
    platform::RecordIcon icon() const override;
    int sortGroup() const override;
    bool isParentRow() const { return directory && name == ParentRowName; }

    platform::CDate date;
    std::string name;
    platform::CTime time;
    std::uint64_t size = 0;
    bool directory = false; // a subdirectory, or the parent row
    // A symbolic link. Locally it is listed with its target's details (as a
    // directory when it leads to one); a remote link whose target the listing does
    // not tell is a file until opening it shows otherwise.
    bool link = false;
    // How much of the time the source gave: a listing that shows minutes, or a
    // year instead of the time of day, leaves the rest unknown rather than zero.
    platform::TimePrecision precision = platform::TimePrecision::Seconds;

    // The permission bits, where the listing tells them, and as the column
    // shows them ("rwxr-x---"); empty while unknown.
    void setMode(std::uint32_t bits);
    bool modeKnown() const { return m_permissions[0] != '\0'; }
    std::uint32_t mode() const { return m_mode; }

  private:
    std::uint16_t m_mode = 0;
    char m_permissions[10] = {};
};

// A new row that leads to the parent directory.
std::unique_ptr<FileRecord> makeParentRow();

// The record when it is a file row (not a directory and not the parent row),
// else nullptr: the commands that act on files take their records through it.
const FileRecord* asFileRow(const platform::ContainerRecord* record);
// True when at least one file row of the list is selected.
bool hasSelectedFileRow(const platform::Container* files);
// The record when it is a directory row (the parent row too), else nullptr.
const FileRecord* asDirectoryRow(const platform::ContainerRecord* record);

enum LocalDirKind : std::uint8_t {
    LOCAL_ROOT = 0,
    LOCAL_DRIVE = 1, // a mounted volume
    LOCAL_DIRECTORY = 2,
};

// One entry of LocalTree: the root, a volume or a directory.
// A volume's path ends with "/"; a directory's path is its full path without one.
class LocalDirRecord : public platform::ContainerRecord {
  public:
    LocalDirRecord(std::string_view name, std::string path, LocalDirKind kind);

    std::string_view text() const override { return name(); }
    platform::RecordIcon icon() const override;
    std::string_view name() const;
    const std::string& path() const { return m_path; }
    LocalDirKind kind() const { return m_kind; }

  private:
    // A directory's name is the last part of its path, so only volumes and the
    // root keep a name of their own: the tree holds many records and stays lean.
    std::string m_path;
    std::string m_ownName;
    LocalDirKind m_kind;
};

// A local tree record's key among the open branches kept in the profile: its path.
std::string localTreeKey(const platform::ContainerRecord* record);
