#include "platform/qt/help_window.h"

#include "platform/resources.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

namespace platform::qt {

HelpWindow::HelpWindow() : QTextBrowser(nullptr) {
    setObjectName(QStringLiteral("helpWindow"));
    // Links are followed here: panel links by id, web links by the desktop.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : QSize(1024, 768);
    resize(available.width() / 3, available.height() / 2);
}

void HelpWindow::showPanel(const ResourceModule* module, const QString& title,
                           std::uint32_t panelId) {
    m_module = module;
    m_panel = panelId;
    setWindowTitle(title);
    setHtml(module ? QString::fromStdString(module->helpPanel(panelId)) : QString());
    show();
    raise();
    activateWindow();
}

void HelpWindow::followLink(const QUrl& url) {
    if (url.scheme() == QLatin1String("panel")) {
        bool ok = false;
        const std::uint32_t id = url.path().toUInt(&ok, 0);
        if (ok) {
            showPanel(m_module, windowTitle(), id);
        }
    } else if (url.scheme().isEmpty() && !url.fragment().isEmpty()) {
        scrollToAnchor(url.fragment());
    } else if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
        QDesktopServices::openUrl(url);
    }
}

} // namespace platform::qt
