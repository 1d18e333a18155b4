#pragma once
// Icons from the desktop's icon theme: by the resource icon numbers of the
// program's tables, by theme name (menus name theirs), and for records by what
// they stand for, files by the type their name tells. Where the theme has no
// icon, the resource module's fallback image or a style icon stands in.

#include "platform/container.h"

#include <QIcon>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {
class ResourceModule;
}

namespace platform::qt {

class IconCache {
  public:
    QIcon icon(const ResourceModule* module, std::uint32_t id);
    QIcon themed(const ResourceModule* module, const std::string& name);
    QIcon recordIcon(const ResourceModule* module, RecordIcon kind, std::string_view name);

  private:
    void useModule(const ResourceModule* module);

    const ResourceModule* m_module = nullptr;
    std::map<std::uint32_t, QIcon> m_icons;
    std::map<std::string, QIcon> m_themed;
    std::map<QString, QIcon> m_fileTypes; // by the name's suffix
};

// Without a desktop that names an icon theme (a bare X server, offscreen), the
// first installed of the common full themes is used.
void chooseIconTheme();

} // namespace platform::qt
