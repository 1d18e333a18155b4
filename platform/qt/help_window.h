#pragma once
// The help window: one non-modal window that shows help panels of the resource
// module by id, with back and forward through the panels seen. A link
// "panel:<id>" inside a panel opens that panel; web links open in the desktop's
// browser. Esc closes it. Its title names the panel ("<panel> - <title>").

#include <QTextBrowser>
#include <QWidget>

#include <cstdint>

class QAction;

namespace platform {
class ResourceModule;
}

namespace platform::qt {

// Reads "panel:<id>" pages from the resource module.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT

  public:
    explicit HelpBrowser(QWidget* parent);
    void setModule(const ResourceModule* module) { m_module = module; }
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    const ResourceModule* m_module = nullptr;
};

class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    HelpWindow();

    void showPanel(const ResourceModule* module, const QString& title, std::uint32_t panelId);
    std::uint32_t panel() const;
    HelpBrowser* browser() const { return m_browser; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void panelShown();
    void fitOnScreen();

    HelpBrowser* m_browser;
    QAction* m_back;
    QAction* m_forward;
    QString m_title;
    bool m_placed = false;
};

} // namespace platform::qt
