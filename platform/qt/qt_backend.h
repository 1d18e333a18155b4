#pragma once
// The Qt widgets backend: a widget for every window the logic creates, kept in
// step with the window's state, and the user's actions turned into the messages
// and calls the logic expects. It never decides what a command does.
//
// Needs a QApplication; lives on the window thread, longer than every window.

#include "platform/backend.h"
#include "platform/qt/icons.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QMimeData;
class QWidget;

namespace platform {

namespace qt {
class HelpWindow;
}

class QtBackend : public Backend {
  public:
    QtBackend();
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    void windowCreated(Window* window) override;
    void windowDestroyed(Window* window) override;
    void showFrame(Frame* frame) override;
    void runModal(Dialog* dialog) override;
    std::uint32_t messageBox(WindowHandle owner, const std::string& title, const std::string& text,
                             std::uint32_t style) override;
    std::optional<std::string> chooseDirectory(WindowHandle owner, const std::string& title,
                                               const std::string& start) override;
    std::optional<std::string> chooseFile(WindowHandle owner, const std::string& title,
                                          const std::string& start, const std::string& filter,
                                          bool save) override;
    void showHelp(const ResourceModule* module, const std::string& title,
                  std::uint32_t panelId) override;
    void popupMenu(Container* parent, std::unique_ptr<Menu> menu, WindowHandle owner,
                   std::uint32_t defaultItem) override;
    void runDrag(Container* source) override;

    // The widget that shows the window, or nullptr.
    QWidget* widgetFor(const Window* window) const;
    // The top-level widget a box or dialog owned by `owner` belongs to, or nullptr.
    QWidget* topLevelFor(const Window* owner) const;

    // A window placed by its rectangle follows it inside its parent's widget.
    void place(const Window* window);
    void placeChildren(const Window* parent);

    // The icon of a resource icon number, from the resource module when it has one.
    QIcon icon(std::uint32_t id);
    // A desktop theme icon by name; the icon of a record.
    QIcon themedIcon(const std::string& name);
    QIcon recordIcon(RecordIcon kind, std::string_view name);

    // Where the next context menu pops up (a keyboard request has no pointer).
    void setPopupPosition(QPoint globalPosition) { m_popupPosition = globalPosition; }

    // A drop is accepted only from the drag this backend runs: its data carries a
    // token that no other program knows.
    std::unique_ptr<QMimeData> beginDragSession(Container* source);
    void endDragSession();
    bool isOwnDrag(const QMimeData* data) const;
    static QString dragMimeType();

    // The help window, once help was shown.
    qt::HelpWindow* helpWindow() const { return m_help.get(); }

  private:
    struct View {
        QPointer<QWidget> widget;
        bool placed = false; // positioned from the window's rectangle
    };

    void addView(const Window* window, QWidget* widget, bool placed);
    const ResourceModule* resourceModule() const;

    std::unordered_map<const Window*, View> m_views;
    std::vector<const Frame*> m_frames;
    std::unique_ptr<qt::HelpWindow> m_help;
    qt::IconCache m_icons;
    std::optional<QPoint> m_popupPosition;
    QByteArray m_dragToken;
    std::uint64_t m_dragCount = 0;
};

} // namespace platform
