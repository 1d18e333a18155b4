#include "local/records.h"

platform::CellValue FileRecord::cellValue(std::uint32_t field) const {
    switch (field) {
    case FIELD_NAME:
        return std::string_view(name);
    case FIELD_DATE:
        return date;
    case FIELD_TIME:
        return time;
    case FIELD_SIZE:
        return size;
    default:
        return std::monostate{};
    }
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
