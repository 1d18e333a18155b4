#pragma once
// Records of the local tree and of both file lists.

#include "platform/container.h"

#include <cstdint>
#include <string>
#include <string_view>

// Fields a detail column can show (DetailColumn::offStruct).
enum FileRecordField : std::uint32_t {
    FIELD_NAME = 1,
    FIELD_DATE = 2,
    FIELD_TIME = 3,
    FIELD_SIZE = 4,
};

// One file of LocalFiles or RemoteFiles; it carries no directory.
class FileRecord : public platform::ContainerRecord {
  public:
    std::string_view text() const override { return name; }
    platform::CellValue cellValue(std::uint32_t field) const override;
    platform::RecordIcon icon() const override {
        return link ? platform::RecordIcon::Link : platform::RecordIcon::File;
    }

    platform::CDate date;
    std::string name;
    platform::CTime time;
    std::uint64_t size = 0;
    bool link = false; // a symbolic link, listed with its target's details
};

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
