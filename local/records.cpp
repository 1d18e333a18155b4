#include "local/records.h"

platform::CellValue FileRecord::cellValue(std::uint32_t field) const {
    if (field == FIELD_PERMISSIONS) {
        // Never empty of a value: a text column without one would show the name.
        return std::string_view(m_permissions);
    }
    if (isParentRow() && field != FIELD_NAME) {
        return std::monostate{}; // the way up shows its name alone
    }
    switch (field) {
    case FIELD_NAME:
        return std::monostate{}; // the record's text: what in-place editing edits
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

void FileRecord::setMode(std::uint32_t bits) {
    m_mode = static_cast<std::uint16_t>(bits & 07777);
    static constexpr char Letters[] = "rwx";
    for (int i = 0; i < 9; ++i) {
        m_permissions[i] = (m_mode & (0400u >> i)) ? Letters[i % 3] : '-';
    }
    // The set-id and sticky bits take the place of the execute letter, as ls shows them.
    const struct {
        std::uint32_t bit;
        int at;
        char withExecute;
        char alone;
    } specials[] = {{04000, 2, 's', 'S'}, {02000, 5, 's', 'S'}, {01000, 8, 't', 'T'}};
    for (const auto& special : specials) {
        if (m_mode & special.bit) {
            m_permissions[special.at] =
                m_permissions[special.at] == 'x' ? special.withExecute : special.alone;
        }
    }
    m_permissions[9] = '\0';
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
    row->setReadOnly(true); // no name of its own to change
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
