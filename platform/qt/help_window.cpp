/*
 * Shows help panels from a resource module in a window of its own, with Back and Forward buttons.
 * Panels are addressed as "panel:" URLs built from their id. HelpBrowser answers these by asking
 * the module for the panel's HTML and leaves every other resource to QTextBrowser. HelpWindow
 * wires its actions to the browser's history and titles itself from the panel's title and a given
 * title. It places itself on screen only the first time it opens.
 */
#include "platform/qt/help_window.h"

#include "platform/resources.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::qt {

namespace {

constexpr const char* PanelScheme = "panel";

QUrl panelUrl(std::uint32_t id) {
    // The hex digits are made upper case, but the prefix stays "0x". For example, id 255 ends in
    // "0xFF", which toUInt with base 0 reads back as 255.
    return QUrl(QStringLiteral("panel:0x%1").arg(id, 0, 16).toUpper().replace("0X", "0x"));
}

QIcon actionIcon(const char* name, QStyle::StandardPixmap otherwise, const QWidget* widget) {
    // The theme icon is tried first, then its "-symbolic" variant, and last the style's standard
    // icon.
    QIcon icon = QIcon::fromTheme(QLatin1String(name));
    if (icon.isNull()) {
        icon = QIcon::fromTheme(QLatin1String(name) + QLatin1String("-symbolic"));
    }
    return icon.isNull() ? widget->style()->standardIcon(otherwise) : icon;
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Panels open here; web links open in the desktop's browser.
    setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::HtmlResource && name.scheme() == QLatin1String(PanelScheme)) {
        bool ok = false;
        // Base 0 lets toUInt accept the "0x" prefix. A path that is not a number, or a browser
        // without a module, gives an empty page.
        const std::uint32_t id = name.path().toUInt(&ok, 0);
        return ok && m_module ? QString::fromStdString(m_module->helpPanel(id)) : QString();
    }
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow()
    : QWidget(nullptr), m_browser(new HelpBrowser(this)),
      m_back(new QAction(actionIcon("go-previous", QStyle::SP_ArrowBack, this), tr("Back"), this)),
      m_forward(
          new QAction(actionIcon("go-next", QStyle::SP_ArrowForward, this), tr("Forward"), this)) {
    setObjectName(QStringLiteral("helpWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->addAction(m_back);
    bar->addAction(m_forward);
    layout->addWidget(bar);
    layout->addWidget(m_browser, 1);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::panelShown);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Only a plain Esc closes the window; Esc with a modifier goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showPanel(const ResourceModule* module, const QString& title,
                           std::uint32_t panelId) {
    // A null module keeps the one set earlier.
    if (module != nullptr) {
        m_browser->setModule(module);
    }
    m_title = title;
    m_browser->setSource(panelUrl(panelId));
    // The title is also updated directly, so a new `title` shows even if setSource emits no
    // sourceChanged.
    panelShown();
    fitOnScreen();
    show();
    raise();
    activateWindow();
}

std::uint32_t HelpWindow::panel() const {
    bool ok = false;
    const std::uint32_t id = m_browser->source().path().toUInt(&ok, 0);
    // A source that is not a number, as before any panel is shown, gives 0.
    return ok ? id : 0;
}

void HelpWindow::panelShown() {
    const QString panelTitle = m_browser->documentTitle();
    // For example, a panel titled "Connecting" in a window titled "Help" gives "Connecting -
    // Help".
    setWindowTitle(panelTitle.isEmpty() ? m_title : panelTitle + QStringLiteral(" - ") + m_title);
}

// The first time it opens: a comfortable reading size that never exceeds the
// screen, in the middle of it.
void HelpWindow::fitOnScreen() {
    // Later shows keep whatever size and place the user gave the window.
    if (m_placed) {
        return;
    }
    m_placed = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, a 1024×768 area stands in for it.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size(std::min(fontMetrics().averageCharWidth() * 90, available.width() * 9 / 10),
                     std::min(fontMetrics().height() * 40, available.height() * 9 / 10));
    setGeometry(QRect(available.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

} // namespace platform::qt
