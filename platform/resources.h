#pragma once
// The resource module: strings, menus, dialog templates, help panels, icons and
// data files, built from resources/ into QORFtp.rcc and loaded at start.

#include "platform/dialog.h"
#include "platform/menu.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DialogTemplate {
    std::uint32_t id = 0;
    std::string title;
    std::uint32_t confirmId = DID_OK;
    bool rememberSize = false; // the size the user gives the dialog is kept for the next time
    std::vector<Control> controls;
};

class ResourceModule {
  public:
    // Loads the module from a file; nullptr when it is missing or unreadable.
    static std::unique_ptr<ResourceModule> load(const std::string& path);
    // Where the program looks: QORFTP_RESOURCES, else QORFtp.rcc beside the
    // executable, else the installed one under the data directory.
    static std::string defaultPath(const std::string& executableDir);
    ~ResourceModule();

    // The string, or an empty one for an unknown id. Safe from any thread.
    std::string loadString(std::uint32_t id) const;
    bool hasString(std::uint32_t id) const;

    std::unique_ptr<Menu> loadMenu(std::uint32_t id) const;
    std::optional<DialogTemplate> dialogTemplate(std::uint32_t id) const;
    // HTML of a help panel, empty when there is none.
    std::string helpPanel(std::uint32_t id) const;
    std::vector<std::uint32_t> helpPanelIds() const;
    // The ids of every menu of the module, in order.
    std::vector<std::uint32_t> menuIds() const;
    // Raw bytes of a data file of the module (for example "hosts/QORFTPG.ASC").
    std::optional<std::string> dataFile(const std::string& name) const;
    // Path of an icon inside the module (a Qt resource path), empty when none.
    std::string iconPath(std::uint32_t id) const;
    // The module's stand-in for a desktop theme icon of that name, empty when none.
    std::string fallbackIconPath(const std::string& name) const;

  private:
    ResourceModule() = default;
    // The ids of the files of a folder of the module ("help", "*.html").
    std::vector<std::uint32_t> idsIn(const char* folder, const char* pattern) const;
    std::string m_path;
    std::string m_root; // mount point of the registered resource data
    std::map<std::uint32_t, std::string> m_strings;
};

// Parses one string table ("0xNNN<TAB>text" lines, "#" comments); \n and \t escapes.
std::map<std::uint32_t, std::string> parseStringTable(const std::string& text);

} // namespace platform
