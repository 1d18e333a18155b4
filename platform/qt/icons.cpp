#include "platform/qt/icons.h"

#include "platform/resources.h"

#include <QApplication>
#include <QStyle>

namespace platform::qt {

namespace {

// The numbers the program's tables use, by what the icon stands for.
QStyle::StandardPixmap standardPixmap(std::uint32_t id) {
    switch (id) {
    case 0x0A:
        return QStyle::SP_FileDialogDetailedView; // defaults
    case 0x10:
        return QStyle::SP_DesktopIcon; // the frame's own settings
    case 0x14:
        return QStyle::SP_DialogCloseButton; // log off
    case 0x21:
        return QStyle::SP_ArrowDown; // download
    case 0x22:
        return QStyle::SP_FileDialogListView; // tool bar
    case 0x27:
        return QStyle::SP_DialogHelpButton; // help
    case 0x2B:
        return QStyle::SP_MessageBoxInformation; // about
    case 0x4E:
        return QStyle::SP_ArrowUp; // upload
    default:
        return QStyle::SP_FileIcon;
    }
}

} // namespace

QIcon IconCache::icon(const ResourceModule* module, std::uint32_t id) {
    if (module != m_module) {
        m_icons.clear();
        m_module = module;
    }
    if (auto it = m_icons.find(id); it != m_icons.end()) {
        return it->second;
    }
    QIcon result;
    if (module) {
        if (const std::string path = module->iconPath(id); !path.empty()) {
            result = QIcon(QString::fromStdString(path));
        }
    }
    if (result.isNull()) {
        result = QApplication::style()->standardIcon(standardPixmap(id));
    }
    m_icons.emplace(id, result);
    return result;
}

} // namespace platform::qt
