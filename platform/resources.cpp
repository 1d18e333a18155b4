#include "platform/resources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

// Each load mounts under a new root, "/qorftp0", "/qorftp1" and so on, so modules loaded at the
// same time do not share paths.
std::atomic<int> g_mountCounter{0};

// Ids may be JSON numbers or strings; strings parse with base 0, so "0x10", "020" and "16" all
// give 16, and an unparsable string gives 0.
std::uint32_t parseId(const QJsonValue& value) {
    if (value.isDouble()) {
        return static_cast<std::uint32_t>(value.toInt());
    }
    bool ok = false;
    const std::uint32_t id = value.toString().toUInt(&ok, 0);
    return ok ? id : 0;
}

// 255 becomes "0xff", is upper-cased to "0XFF" and gets its prefix back as "0xFF": digits upper
// case, prefix lower, the form the file names below are looked up in.
std::string hexName(std::uint32_t id) {
    return QStringLiteral("0x%1")
        .arg(id, 0, 16)
        .toUpper()
        .replace(QStringLiteral("0X"), QStringLiteral("0x"))
        .toStdString();
}

// An empty optional only when the file cannot be opened; an empty file yields an empty array.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

void readMenuItems(const QJsonArray& array, Menu& menu) {
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        MenuItem item;
        // Missing keys read as false or as empty text.
        item.separator = object.value(QStringLiteral("separator")).toBool(false);
        item.id = parseId(object.value(QStringLiteral("id")));
        item.text = object.value(QStringLiteral("text")).toString().toStdString();
        item.icon = object.value(QStringLiteral("icon")).toString().toStdString();
        item.shortcut = object.value(QStringLiteral("shortcut")).toString().toStdString();
        // A submenu exists only when "items" is present, even if the array is empty, and carries
        // its item's id; nesting goes as deep as the JSON does.
        if (object.contains(QStringLiteral("items"))) {
            item.submenu = std::make_unique<Menu>(item.id);
            readMenuItems(object.value(QStringLiteral("items")).toArray(), *item.submenu);
        }
        menu.items().push_back(std::move(item));
    }
}

// Unknown or missing kind names fall back to a label.
ControlKind controlKind(const QString& name) {
    if (name == QLatin1String("entry")) {
        return ControlKind::Entry;
    }
    if (name == QLatin1String("radio")) {
        return ControlKind::Radio;
    }
    if (name == QLatin1String("checkbox")) {
        return ControlKind::CheckBox;
    }
    if (name == QLatin1String("button")) {
        return ControlKind::Button;
    }
    if (name == QLatin1String("container")) {
        return ControlKind::Container;
    }
    return ControlKind::Label;
}

} // namespace

// Each line is an id (base 0, so hex with 0x), one tab or space and the text; blank lines and
// lines starting with # are skipped, and a later line with the same id replaces an earlier one.
std::map<std::uint32_t, std::string> parseStringTable(const std::string& text) {
    std::map<std::uint32_t, std::string> table;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Carriage returns left by CRLF line ends are dropped.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find_first_of("\t ");
        if (tab == std::string::npos) {
            continue;
        }
        char* stop = nullptr;
        const unsigned long id = std::strtoul(line.c_str(), &stop, 0);
        // The id must run exactly up to the first blank: "12a text" stops converting at 'a' and
        // the line is skipped.
        if (stop != line.c_str() + tab) {
            continue;
        }
        std::string value;
        // Only backslash-n, backslash-t and a doubled backslash are escapes; any other backslash
        // stays as written, and blanks after the separator belong to the text.
        for (std::size_t i = tab + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() &&
                (line[i + 1] == 'n' || line[i + 1] == 't' || line[i + 1] == '\\')) {
                value += line[i + 1] == 'n' ? '\n' : line[i + 1] == 't' ? '\t' : '\\';
                ++i;
            } else {
                value += line[i];
            }
        }
        table[static_cast<std::uint32_t>(id)] = std::move(value);
    }
    return table;
}

std::unique_ptr<ResourceModule> ResourceModule::load(const std::string& path) {
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        return nullptr;
    }
    std::unique_ptr<ResourceModule> module(new ResourceModule());
    module->m_path = path;
    // The root is taken before registration, so the counter advances even when registration fails.
    module->m_root = "/qorftp" + std::to_string(g_mountCounter++);
    if (!QResource::registerResource(QString::fromStdString(path),
                                     QString::fromStdString(module->m_root))) {
        return nullptr;
    }
    QDirIterator it(QStringLiteral(":") + QString::fromStdString(module->m_root) +
                        QStringLiteral("/strings"),
                    {QStringLiteral("*.txt")}, QDir::Files);
    while (it.hasNext()) {
        if (auto bytes = readFile(it.next())) {
            // map::merge does not overwrite: an id already read from an earlier file keeps that
            // text, and the later duplicate stays behind in the temporary map.
            module->m_strings.merge(parseStringTable(bytes->toStdString()));
        }
    }
    return module;
}

std::string ResourceModule::defaultPath(const std::string& executableDir) {
    // A non-empty environment variable wins even when it names no file; load then returns nullptr.
    if (const char* env = std::getenv("QORFTP_RESOURCES"); env && *env) {
        return env;
    }
    // Beside the executable in the build tree; under the data directory once installed.
    const std::string besideExecutable = executableDir + "/QORFtp.rcc";
    const std::string installed = executableDir + "/" + QORFTP_RESOURCES_FROM_BIN + "/QORFtp.rcc";
    // The installed path is chosen only when no file lies beside the executable and one lies
    // there; when neither exists the path beside the executable is returned.
    if (!QFileInfo(QString::fromStdString(besideExecutable)).isFile() &&
        QFileInfo(QString::fromStdString(installed)).isFile()) {
        return installed;
    }
    return besideExecutable;
}

ResourceModule::~ResourceModule() {
    // Unregistering takes the same path and root the registration used.
    QResource::unregisterResource(QString::fromStdString(m_path), QString::fromStdString(m_root));
}

std::string ResourceModule::loadString(std::uint32_t id) const {
    auto it = m_strings.find(id);
    return it == m_strings.end() ? std::string() : it->second;
}

// Tells a missing id from one mapped to empty text, which loadString cannot.
bool ResourceModule::hasString(std::uint32_t id) const {
    return m_strings.count(id) != 0;
}

std::unique_ptr<Menu> ResourceModule::loadMenu(std::uint32_t id) const {
    auto bytes =
        readFile(QStringLiteral(":%1/menus/%2.json")
                     .arg(QString::fromStdString(m_root), QString::fromStdString(hexName(id))));
    if (!bytes) {
        return nullptr;
    }
    // Text that is not a JSON object gives an empty object, so the menu comes back with no items
    // rather than nullptr.
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    auto menu = std::make_unique<Menu>(id);
    readMenuItems(object.value(QStringLiteral("items")).toArray(), *menu);
    return menu;
}

std::optional<DialogTemplate> ResourceModule::dialogTemplate(std::uint32_t id) const {
    auto bytes =
        readFile(QStringLiteral(":%1/dialogs/%2.json")
                     .arg(QString::fromStdString(m_root), QString::fromStdString(hexName(id))));
    if (!bytes) {
        return std::nullopt;
    }
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    DialogTemplate result;
    result.id = id;
    result.title = object.value(QStringLiteral("title")).toString().toStdString();
    result.rememberSize = object.value(QStringLiteral("rememberSize")).toBool(false);
    // confirmId is set only when the key exists, leaving the template's own default otherwise.
    if (object.contains(QStringLiteral("confirm"))) {
        result.confirmId = parseId(object.value(QStringLiteral("confirm")));
    }
    for (const QJsonValue& value : object.value(QStringLiteral("controls")).toArray()) {
        const QJsonObject c = value.toObject();
        Control control;
        control.kind = controlKind(c.value(QStringLiteral("kind")).toString());
        control.id = parseId(c.value(QStringLiteral("id")));
        control.text = c.value(QStringLiteral("text")).toString().toStdString();
        control.label = c.value(QStringLiteral("label")).toString().toStdString();
        control.masked = c.value(QStringLiteral("masked")).toBool(false);
        // Without "max" an entry takes at most 259 characters.
        control.maxLength = static_cast<std::size_t>(c.value(QStringLiteral("max")).toInt(259));
        control.isDefault = c.value(QStringLiteral("default")).toBool(false);
        control.besidePrevious = c.value(QStringLiteral("beside")).toBool(false);
        control.width = c.value(QStringLiteral("width")).toInt(0);
        control.group = c.value(QStringLiteral("group")).toInt(0);
        control.icon = c.value(QStringLiteral("icon")).toString().toStdString();
        result.controls.push_back(std::move(control));
    }
    return result;
}

std::string ResourceModule::helpPanel(std::uint32_t id) const {
    auto bytes =
        readFile(QStringLiteral(":%1/help/%2.html")
                     .arg(QString::fromStdString(m_root), QString::fromStdString(hexName(id))));
    return bytes ? bytes->toStdString() : std::string();
}

std::vector<std::uint32_t> ResourceModule::helpPanelIds() const {
    return idsIn("help", "*.html");
}

std::vector<std::uint32_t> ResourceModule::menuIds() const {
    return idsIn("menus", "*.json");
}

std::vector<std::uint32_t> ResourceModule::idsIn(const char* folder, const char* pattern) const {
    std::vector<std::uint32_t> ids;
    QDirIterator it(
        QStringLiteral(":%1/%2").arg(QString::fromStdString(m_root), QLatin1String(folder)),
        {QLatin1String(pattern)}, QDir::Files);
    while (it.hasNext()) {
        bool ok = false;
        // File names parse like ids, base 0, so menus/0xFF.json gives 255; names that do not parse
        // are skipped.
        const std::uint32_t id = QFileInfo(it.next()).completeBaseName().toUInt(&ok, 0);
        if (ok) {
            ids.push_back(id);
        }
    }
    // Sorted so callers get ascending ids whatever order the directory listing yields.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<std::string> ResourceModule::dataFile(const std::string& name) const {
    auto bytes = readFile(
        QStringLiteral(":%1/%2").arg(QString::fromStdString(m_root), QString::fromStdString(name)));
    if (!bytes) {
        return std::nullopt;
    }
    return bytes->toStdString();
}

std::string ResourceModule::fallbackIconPath(const std::string& name) const {
    // Names with a slash get no path, so the lookup stays inside the icons folder.
    if (name.find('/') != std::string::npos) {
        return {};
    }
    const QString path = QStringLiteral(":%1/icons/%2.svg")
                             .arg(QString::fromStdString(m_root), QString::fromStdString(name));
    return QFile::exists(path) ? path.toStdString() : std::string();
}

std::string ResourceModule::iconPath(std::uint32_t id) const {
    const QString path =
        QStringLiteral(":%1/icons/%2.png")
            .arg(QString::fromStdString(m_root), QString::fromStdString(hexName(id)));
    // Empty when the resource has no such icon.
    return QFile::exists(path) ? path.toStdString() : std::string();
}

} // namespace platform
