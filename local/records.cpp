#include "local/records.h"

platform::CellValue FileRecord::cellValue(std::uint32_t field) const {
    if (isParentRow() && field != FIELD_NAME) {
        return std::monostate{}; // the way up shows its name alone
    }
    switch (field) {
    case FIELD_NAME:
        return std::string_view(name);
    case FIELD_DATE:
    case FIELD_TIME:
        return platform::Moment{date, time, precision, field == FIELD_TIME};
    case FIELD_SIZE:
        if (directory) {
            return std::monostate{}; // a directory's own size tells the user nothing
        }
        return size;
    default:
        return std::monostate{};
    }
}

platform::RecordIcon FileRecord::icon() const {
    if (isParentRow()) {
        return platform::RecordIcon::ParentFolder;
    }
    if (directory) {
        return platform::RecordIcon::Folder;
    }
    return link ? platform::RecordIcon::Link : platform::RecordIcon::File;
}

int FileRecord::sortGroup() const {
    if (isParentRow()) {
        return 0;
    }
    return directory ? 1 : 2;
}

std::unique_ptr<FileRecord> makeParentRow() {
    auto row = std::make_unique<FileRecord>();
    row->name = ParentRowName;
    row->directory = true;
    return row;
}

const FileRecord* asFileRow(const platform::ContainerRecord* record) {
    const auto* file = dynamic_cast<const FileRecord*>(record);
    return file && !file->directory ? file : nullptr;
}

bool hasSelectedFileRow(const platform::Container* files) {
    for (const platform::ContainerRecord* record = files->firstSelected(); record;
         record = files->nextSelected(record)) {
        if (asFileRow(record)) {
            return true;
        }
    }
    return false;
}

const FileRecord* asDirectoryRow(const platform::ContainerRecord* record) {
    const auto* file = dynamic_cast<const FileRecord*>(record);
    return file && file->directory ? file : nullptr;
}

LocalDirRecord::LocalDirRecord(std::string_view name, std::string path, LocalDirKind kind)
    : m_path(std::move(path)), m_kind(kind) {
    // A typed name such as "x/y" is shown as typed, so it needs a copy of its own.
    const bool nameIsPathSuffix =
        kind == LOCAL_DIRECTORY && !name.empty() && name.find('/') == std::string_view::npos &&
        m_path.size() > name.size() &&
        std::string_view(m_path).substr(m_path.size() - name.size()) == name &&
        m_path[m_path.size() - name.size() - 1] == '/';
    if (!nameIsPathSuffix) {
        m_ownName = std::string(name);
    }
}

std::string_view LocalDirRecord::name() const {
    if (!m_ownName.empty() || m_kind != LOCAL_DIRECTORY) {
        return m_ownName;
    }
    const std::size_t slash = m_path.rfind('/');
    return std::string_view(m_path).substr(slash == std::string::npos ? 0 : slash + 1);
}

platform::RecordIcon LocalDirRecord::icon() const {
    switch (m_kind) {
    case LOCAL_ROOT:
        return platform::RecordIcon::Computer;
    case LOCAL_DRIVE:
        return platform::RecordIcon::Volume;
    default:
        return platform::RecordIcon::Folder;
    }
}

std::string localTreeKey(const platform::ContainerRecord* record) {
    const auto* dir = dynamic_cast<const LocalDirRecord*>(record);
    return dir ? dir->path() : std::string();
}
