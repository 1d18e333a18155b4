#pragma once
// The help window: one non-modal window that shows help panels of the resource
// module by id. A link "panel:<id>" inside a panel opens that panel.

#include <QTextBrowser>

#include <cstdint>

namespace platform {
class ResourceModule;
}

namespace platform::qt {

class HelpWindow : public QTextBrowser {
    Q_OBJECT

  public:
    HelpWindow();

    void showPanel(const ResourceModule* module, const QString& title, std::uint32_t panelId);
    std::uint32_t panel() const { return m_panel; }

  private:
    void followLink(const QUrl& url);

    const ResourceModule* m_module = nullptr;
    std::uint32_t m_panel = 0;
};

} // namespace platform::qt
