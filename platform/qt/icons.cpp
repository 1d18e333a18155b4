/*
 * Resolves icons for numeric resource ids, theme names and file-list records, and caches each
 * answer. A lookup falls through a chain: an image the module supplies for an id, then the desktop
 * theme under the plain name and the "-symbolic" name, then the module's fallback image for that
 * name, and last a Qt style icon. The three caches are emptied together whenever a different
 * module is passed in, because cached results may come from that module's files. chooseIconTheme
 * picks the theme that the theme steps of that chain search.
 */
#include "platform/qt/icons.h"

#include "platform/resources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace platform::qt {

namespace {

// The theme names of the numbers the program's tables use.
const char* themeNameOf(std::uint32_t id) {
    // An id not listed here gives nullptr, and icon() then asks for the generic document icon
    // instead.
    switch (id) {
    case 0x0A:
        return "preferences-system"; // defaults
    case 0x10:
        return "preferences-desktop-display"; // the frame's own settings
    case 0x14:
        return "network-disconnect";
    case 0x21:
        return "go-down"; // download
    case 0x22:
        return "configure-toolbars";
    case 0x27:
        return "help-contents";
    case 0x2B:
        return "help-about";
    case 0x4E:
        return "go-up"; // upload
    default:
        return nullptr;
    }
}

// A style icon for a theme name, for machines with neither theme nor fallback.
QStyle::StandardPixmap standardPixmap(const std::string& name) {
    // Built once on the first call. A name missing from the table maps to the generic file pixmap,
    // so the last step of themed() always has a pixmap to ask the style for.
    static const std::map<std::string, QStyle::StandardPixmap> table = {
        {"go-down", QStyle::SP_ArrowDown},
        {"go-up", QStyle::SP_ArrowUp},
        {"go-parent-folder", QStyle::SP_FileDialogToParent},
        {"edit-delete", QStyle::SP_TrashIcon},
        {"view-refresh", QStyle::SP_BrowserReload},
        {"process-stop", QStyle::SP_BrowserStop},
        {"network-connect", QStyle::SP_DriveNetIcon},
        {"network-disconnect", QStyle::SP_DialogCloseButton},
        {"folder-new", QStyle::SP_FileDialogNewFolder},
        {"folder", QStyle::SP_DirIcon},
        {"help-contents", QStyle::SP_DialogHelpButton},
        {"help-about", QStyle::SP_MessageBoxInformation},
        {"dialog-question", QStyle::SP_MessageBoxQuestion},
        {"system-log-out", QStyle::SP_DialogCloseButton},
        {"application-exit", QStyle::SP_DialogCloseButton},
        {"view-list", QStyle::SP_FileDialogListView},
        {"configure-toolbars", QStyle::SP_FileDialogListView},
        {"preferences-system", QStyle::SP_FileDialogDetailedView},
        {"preferences-desktop-display", QStyle::SP_DesktopIcon},
        {"document-save", QStyle::SP_DialogSaveButton},
        {"document-send", QStyle::SP_ArrowForward},
        {"pan-down", QStyle::SP_ToolBarVerticalExtensionButton},
        {"pan-end", QStyle::SP_ToolBarHorizontalExtensionButton},
        {"utilities-terminal", QStyle::SP_ComputerIcon},
        {"computer", QStyle::SP_ComputerIcon},
        {"drive-harddisk", QStyle::SP_DriveHDIcon},
        {"network-server", QStyle::SP_DriveNetIcon},
        {"list-add", QStyle::SP_FileDialogNewFolder},
        {"go-jump", QStyle::SP_ArrowRight},
        {"document-open", QStyle::SP_DialogOpenButton},
        {"document-edit", QStyle::SP_FileDialogContentsView},
        {"document-save-as", QStyle::SP_DriveFDIcon},
        {"edit-select-all", QStyle::SP_DialogApplyButton},
        {"edit-clear", QStyle::SP_DialogResetButton},
    };
    const auto it = table.find(name);
    return it == table.end() ? QStyle::SP_FileIcon : it->second;
}

// The theme name for each record kind. None has no name, and recordIcon then returns an empty icon
// rather than a placeholder.
const char* recordIconName(RecordIcon kind) {
    switch (kind) {
    case RecordIcon::File:
        return "text-x-generic";
    case RecordIcon::Link:
        return "inode-symlink";
    case RecordIcon::Folder:
        return "folder";
    case RecordIcon::ParentFolder:
        return "go-parent-folder";
    case RecordIcon::RemoteFolder:
        return "folder-remote";
    case RecordIcon::Volume:
        return "drive-harddisk";
    case RecordIcon::Computer:
        return "computer";
    case RecordIcon::Group:
        return "network-workgroup";
    case RecordIcon::Host:
        return "network-server";
    case RecordIcon::None:
        break;
    }
    return nullptr;
}

} // namespace

void chooseIconTheme() {
    const QString current = QIcon::themeName();
    // A theme the desktop already set is kept. An empty name or the fallback "hicolor" counts as
    // no theme set.
    if (!current.isEmpty() && current != QLatin1String("hicolor")) {
        return;
    }
    // Themes are tried in this order and, for each theme, every search path is checked. The first
    // theme whose index.theme file exists wins; if none is installed, the theme name is left as it
    // was.
    for (const char* theme : {"breeze", "Adwaita", "Tango", "oxygen"}) {
        for (const QString& path : QIcon::themeSearchPaths()) {
            if (QFileInfo::exists(path + QLatin1Char('/') + QLatin1String(theme) +
                                  QLatin1String("/index.theme"))) {
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
        }
    }
}

void IconCache::useModule(const ResourceModule* module) {
    // Switching modules empties all three caches. Passing the same module again, nullptr twice
    // included, keeps them.
    if (module != m_module) {
        m_icons.clear();
        m_themed.clear();
        m_fileTypes.clear();
        m_module = module;
    }
}

QIcon IconCache::icon(const ResourceModule* module, std::uint32_t id) {
    useModule(module);
    // Cached by id, the themed fallback included, so a second call for the same id skips the
    // module and theme lookups.
    if (auto it = m_icons.find(id); it != m_icons.end()) {
        return it->second;
    }
    QIcon result;
    if (module) {
        // An empty path means the module has no image for this id.
        if (const std::string path = module->iconPath(id); !path.empty()) {
            result = QIcon(QString::fromStdString(path));
        }
    }
    if (result.isNull()) {
        // With no module image, the id's theme name goes through themed(). An unlisted id uses the
        // generic document icon.
        const char* name = themeNameOf(id);
        result = themed(module, name ? name : "text-x-generic");
    }
    m_icons.emplace(id, result);
    return result;
}

QIcon IconCache::themed(const ResourceModule* module, const std::string& name) {
    useModule(module);
    // Cached per name, whichever step of the chain found the icon.
    if (auto it = m_themed.find(name); it != m_themed.end()) {
        return it->second;
    }
    const QString themeName = QString::fromStdString(name);
    // Themes of one colour only name many action icons "-symbolic".
    QIcon result = QIcon::fromTheme(themeName);
    if (result.isNull()) {
        result = QIcon::fromTheme(themeName + QLatin1String("-symbolic"));
    }
    // The module's fallback image is consulted only when the theme has neither spelling.
    if (result.isNull() && module) {
        if (const std::string path = module->fallbackIconPath(name); !path.empty()) {
            result = QIcon(QString::fromStdString(path));
        }
    }
    if (result.isNull()) {
        result = QApplication::style()->standardIcon(standardPixmap(name));
    }
    m_themed.emplace(name, result);
    return result;
}

QIcon IconCache::recordIcon(const ResourceModule* module, RecordIcon kind, std::string_view name) {
    // Folders, hosts and the other non-file kinds each use one fixed theme name; only plain files
    // are told apart by type.
    const char* generic = recordIconName(kind);
    if (!generic) {
        return {};
    }
    if (kind != RecordIcon::File) {
        return themed(module, generic);
    }
    useModule(module);
    // Only the suffix, lower-cased, matters, so "a.TXT" and "b.txt" share one cache entry. A name
    // without a dot gets the empty suffix.
    const QString suffix =
        QFileInfo(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
            .suffix()
            .toLower();
    if (auto it = m_fileTypes.find(suffix); it != m_fileTypes.end()) {
        return it->second;
    }
    // The type is guessed from the extension alone, through the made-up name "file.<suffix>", so
    // no file on disk is read. The database is built once.
    static const QMimeDatabase types;
    const QMimeType type =
        types.mimeTypeForFile(QStringLiteral("file.") + suffix, QMimeDatabase::MatchExtension);
    // Tried in order: the type's own icon, then its generic group icon, then the plain document
    // icon through themed().
    QIcon result = QIcon::fromTheme(type.iconName());
    if (result.isNull()) {
        result = QIcon::fromTheme(type.genericIconName());
    }
    if (result.isNull()) {
        result = themed(module, generic);
    }
    m_fileTypes.emplace(suffix, result);
    return result;
}

} // namespace platform::qt
