#pragma once
// Icons by the resource icon numbers: the resource module's own image when it
// has one, otherwise a standard icon of the style that fits the number's role.

#include <QIcon>

#include <cstdint>
#include <map>

namespace platform {
class ResourceModule;
}

namespace platform::qt {

class IconCache {
  public:
    QIcon icon(const ResourceModule* module, std::uint32_t id);

  private:
    const ResourceModule* m_module = nullptr;
    std::map<std::uint32_t, QIcon> m_icons;
};

} // namespace platform::qt
