/*
 * Implements the platform toolkit on Qt widgets. Each Window that the logic creates gets a widget,
 * kept in m_views with a flag saying whether this backend positions it. windowCreated() finds the
 * parent's widget to attach a child to, and windowDestroyed() frees the widgets. place() and
 * placeChildren() copy the logic's rectangles to widget geometry. The backend also provides
 * message boxes, file and directory choosers, popup menus, a single help window and drags, and
 * reports results by return value or by posted message. Icons come from one IconCache, fed with
 * the resource module of the first frame that has one.
 */
#include "platform/qt/qt_backend.h"

#include "platform/container.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/qt/child_widget.h"
#include "platform/qt/container_tree_view.h"
#include "platform/qt/container_widget.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/geometry.h"
#include "platform/qt/help_window.h"
#include "platform/qt/menu_builder.h"
#include "platform/qt/text.h"
#include "platform/toolkit.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>

#include <algorithm>

namespace platform {

using namespace platform::qt;

QtBackend::QtBackend() {
    // Widgets and style icons need a QApplication; a bare QCoreApplication fails this check.
    Q_ASSERT_X(qobject_cast<QApplication*>(QCoreApplication::instance()), "QtBackend",
               "needs a QApplication");
    // Runs before any icon lookup, so themed icons come from the theme picked here.
    chooseIconTheme();
}

QtBackend::~QtBackend() {
    // Windows still alive keep no pointer to a view: every view lets go of its window.
    std::vector<std::unique_ptr<QWidget>> owned;
    for (auto& [window, view] : m_views) {
        if (view.widget && !view.widget->parentWidget()) {
            owned.emplace_back(view.widget.data());
        }
    }
    m_views.clear();
}

void QtBackend::addView(const Window* window, QWidget* widget, bool placed) {
    // A second call for the same window replaces its entry.
    m_views[window] = View{widget, placed};
    // Only placed widgets get their geometry from the window's rectangle and are shown here; the
    // other widgets are left unshown by this call.
    if (placed) {
        place(window);
        widget->show();
    }
}

void QtBackend::windowCreated(Window* window) {
    Window* parent = window->parent();
    QWidget* parentWidget = parent ? widgetFor(parent) : nullptr;
    switch (window->kind()) {
    case WindowKind::Frame: {
        auto* frame = static_cast<Frame*>(window);
        m_frames.push_back(frame);
        addView(window, new FrameWindow(*this, frame), false);
        break;
    }
    case WindowKind::Client:
    case WindowKind::FrameStatic:
        // Only a Client under a frame window becomes that frame's client widget. A FrameStatic, or
        // a Client elsewhere, is an ordinary child widget, placed only when it has a parent
        // widget.
        if (auto* frameWindow = qobject_cast<FrameWindow*>(parentWidget);
            frameWindow && window->kind() == WindowKind::Client) {
            auto* client = new ChildWidget(*this, window, true, frameWindow);
            frameWindow->setClientWidget(client);
            addView(window, client, false);
        } else {
            addView(window, new ChildWidget(*this, window, false, parentWidget),
                    parentWidget != nullptr);
        }
        break;
    case WindowKind::Container: {
        // A container of a dialog joins the dialog's layout when the dialog is built.
        const bool placed = parentWidget && parent->kind() != WindowKind::Dialog;
        auto* container = new ContainerWidget(*this, static_cast<Container*>(window),
                                              placed ? parentWidget : nullptr);
        addView(window, container, placed);
        break;
    }
    case WindowKind::Dialog: {
        // Parented to the top-level widget of the nearest ancestor that has a widget; without such
        // an ancestor, the dialog is itself top-level.
        auto* dialog = new DialogWindow(*this, static_cast<Dialog*>(window), topLevelFor(parent));
        addView(window, dialog, false);
        break;
    }
    }
}

void QtBackend::windowDestroyed(Window* window) {
    // Once this frame is removed from m_frames, resourceModule() no longer offers its module.
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), window), m_frames.end());
    auto it = m_views.find(window);
    if (it == m_views.end()) {
        return;
    }
    // Children went first, so only this window's own widget is left to free.
    std::unique_ptr<QWidget> widget(it->second.widget.data());
    m_views.erase(it);
}

QWidget* QtBackend::widgetFor(const Window* window) const {
    auto it = m_views.find(window);
    return it == m_views.end() ? nullptr : it->second.widget.data();
}

QWidget* QtBackend::topLevelFor(const Window* owner) const {
    // Climbs from the owner through its parents to the first window that has a widget. A null
    // owner, or a chain with no widgets, gives nullptr, and boxes and choosers then open without a
    // parent.
    for (const Window* w = owner; w; w = w->parent()) {
        if (QWidget* widget = widgetFor(w)) {
            return widget->window();
        }
    }
    return nullptr;
}

void QtBackend::place(const Window* window) {
    auto it = m_views.find(window);
    // Unplaced views, and entries whose widget is already gone, are left alone.
    if (it == m_views.end() || !it->second.placed || !it->second.widget) {
        return;
    }
    QWidget* widget = it->second.widget;
    // A widget without a parent is not moved. The rectangle is converted using the parent's
    // height.
    if (QWidget* parent = widget->parentWidget()) {
        widget->setGeometry(toQtRect(window->rect(), parent->height()));
    }
}

void QtBackend::placeChildren(const Window* parent) {
    for (const auto& child : parent->children()) {
        place(child.get());
    }
}

const ResourceModule* QtBackend::resourceModule() const {
    // Returns the first frame, in creation order, that names a module. With none, icons come only
    // from the theme and the style.
    for (const Frame* frame : m_frames) {
        if (frame->frameInfo().module) {
            return frame->frameInfo().module;
        }
    }
    return nullptr;
}

QIcon QtBackend::icon(std::uint32_t id) {
    return m_icons.icon(resourceModule(), id);
}

QIcon QtBackend::themedIcon(const std::string& name) {
    return m_icons.themed(resourceModule(), name);
}

QIcon QtBackend::recordIcon(RecordIcon kind, std::string_view name) {
    return m_icons.recordIcon(resourceModule(), kind, name);
}

void QtBackend::showFrame(Frame* frame) {
    // The program's own icon, for every window it opens.
    if (frame->frameInfo().module) {
        // Set only when the frame has a resource module, so that the module's fallback image can
        // supply the icon.
        QApplication::setWindowIcon(themedIcon("qorftp"));
    }
    if (auto* window = qobject_cast<FrameWindow*>(widgetFor(frame))) {
        window->showFrame();
    }
}

void QtBackend::runModal(Dialog* dialog) {
    if (auto* window = qobject_cast<DialogWindow*>(widgetFor(dialog))) {
        window->run();
    } else {
        // A dialog without a dialog window is cancelled at once, so the caller still sees it end.
        dialog->cancel();
    }
}

std::uint32_t QtBackend::messageBox(WindowHandle owner, const std::string& title,
                                    const std::string& text, std::uint32_t style) {
    QMessageBox box(topLevelFor(owner));
    box.setWindowTitle(toQString(title));
    box.setText(toQString(text));
    // The low four bits choose the buttons and the next four the icon. An icon value other than
    // the two tested shows no icon.
    constexpr std::uint32_t IconBits = 0xF0;
    constexpr std::uint32_t ButtonBits = 0x0F;
    if ((style & IconBits) == MB_ERROR) {
        box.setIcon(QMessageBox::Critical);
    } else if ((style & IconBits) == MB_ICONQUESTION) {
        box.setIcon(QMessageBox::Question);
    }
    if ((style & ButtonBits) == MB_YESNO) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        box.setDefaultButton((style & MB_DEFBUTTON2) ? no : yes);
        // Escape and the close box answer No.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MBID_YES : MBID_NO;
    }
    // Every button style other than MB_YESNO gets a lone OK button and answers MBID_OK however the
    // box is closed.
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return MBID_OK;
}

std::optional<std::string> QtBackend::chooseDirectory(WindowHandle owner, const std::string& title,
                                                      const std::string& start) {
    // A start that is not a directory (an empty field, a path typed wrong or
    // on a volume not mounted now) opens the chooser in the home directory.
    const QString startPath = toQString(start);
    const bool startExists = !start.empty() && QFileInfo(startPath).isDir();
    QFileDialog chooser(topLevelFor(owner), toQString(title),
                        startExists ? startPath : QDir::homePath());
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly, true);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // cleanPath drops "." and ".." parts and a trailing slash: "/home/a/../b/" becomes "/home/b".
    return toStdString(QDir::cleanPath(chooser.selectedFiles().constFirst()));
}

std::optional<std::string> QtBackend::chooseFile(WindowHandle owner, const std::string& title,
                                                 const std::string& start,
                                                 const std::string& filter, bool save) {
    QFileDialog chooser(topLevelFor(owner), toQString(title));
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!filter.empty()) {
        // The filter string holds Qt name filters separated by ";;", such as "Text (*.txt);;All
        // (*)".
        chooser.setNameFilters(toQString(filter).split(QStringLiteral(";;")));
    }
    const QFileInfo startInfo(toQString(start));
    // A start that is a directory opens there. A start file whose directory exists opens that
    // directory with the name filled in. Anything else, the empty string included, opens the home
    // directory.
    if (!start.empty() && startInfo.isDir()) {
        chooser.setDirectory(startInfo.absoluteFilePath());
    } else if (!start.empty() && startInfo.dir().exists()) {
        chooser.setDirectory(startInfo.absolutePath());
        chooser.selectFile(startInfo.fileName());
    } else {
        chooser.setDirectory(QDir::homePath());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return toStdString(QDir::cleanPath(chooser.selectedFiles().constFirst()));
}

void QtBackend::showHelp(const ResourceModule* module, const std::string& title,
                         std::uint32_t panelId) {
    // One help window is made on first use and reused by later calls.
    if (!m_help) {
        m_help = std::make_unique<HelpWindow>();
    }
    m_help->showPanel(module, toQString(title), panelId);
}

void QtBackend::popupMenu(Container* parent, std::unique_ptr<Menu> menu, WindowHandle owner,
                          std::uint32_t defaultItem) {
    // A stored position is used for this one popup only and then cleared; otherwise the menu opens
    // at the pointer.
    const QPoint position = m_popupPosition.value_or(QCursor::pos());
    m_popupPosition.reset();
    if (!menu) {
        // Without a menu, the menu session still ends, with id 0.
        postMessage(owner, WM_MENUEND, 0, 0);
        return;
    }
    QMenu popup(topLevelFor(parent));
    std::uint32_t chosen = 0;
    // The view is a child of popup, so it is deleted with popup when this function returns. That
    // happens before `menu` is freed, so the view's destructor still finds the menu to detach
    // from.
    auto* view = new MenuView(&popup, [&chosen](std::uint32_t id) { chosen = id; });
    view->setIconSource([this](const std::string& name) { return themedIcon(name); });
    view->setMenu(menu.get());
    QAction* preferred = view->action(defaultItem);
    // The default item is shown bold, under the pointer and highlighted, so that
    // Enter chooses it.
    popup.setDefaultAction(preferred);
    popup.popup(position, preferred);
    popup.setActiveAction(preferred);
    // The choice is made while the menu closes, before this loop returns.
    QEventLoop loop;
    // The connection is queued, so quit runs only after the current event, in which the chosen
    // action's handler sets `chosen`, has been handled.
    QObject::connect(&popup, &QMenu::aboutToHide, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // If the popup could not be shown, the loop would never be told to quit.
    if (popup.isVisible()) {
        loop.exec();
    }
    // A chosen id of 0 cannot be told from no choice, so only a nonzero id posts WM_COMMAND, and
    // it is always posted before WM_MENUEND.
    if (chosen) {
        postMessage(owner, WM_COMMAND, chosen, 0);
    }
    postMessage(owner, WM_MENUEND, menu->id(), 0);
}

QString QtBackend::dragMimeType() {
    return QStringLiteral("application/x-qorftp-record");
}

std::unique_ptr<QMimeData> QtBackend::beginDragSession(Container* source) {
    ++m_dragCount;
    // The token joins the process id, a running count and a random 64-bit number, so data from
    // another process or from an earlier drag does not match.
    m_dragToken = QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                  QByteArray::number(m_dragCount) + ':' +
                  QByteArray::number(QRandomGenerator::system()->generate64());
    auto data = std::make_unique<QMimeData>();
    data->setData(dragMimeType(), m_dragToken);
    (void)source;
    return data;
}

void QtBackend::endDragSession() {
    m_dragToken.clear();
}

bool QtBackend::isOwnDrag(const QMimeData* data) const {
    // True only during a drag that this backend started: endDragSession() clears the token, and
    // the data must carry the exact bytes of the current token.
    return data && !m_dragToken.isEmpty() && data->hasFormat(dragMimeType()) &&
           data->data(dragMimeType()) == m_dragToken;
}

void QtBackend::runDrag(Container* source) {
    auto* container = qobject_cast<ContainerWidget*>(widgetFor(source));
    // A source without a container widget starts no drag.
    if (!container) {
        return;
    }
    // Qt frees the drag object itself once the drag has ended.
    auto* drag = new QDrag(container->view());
    drag->setMimeData(beginDragSession(source).release());
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    drag->setPixmap(icon.pixmap(32, 32));
    // exec blocks until the drop or the cancel, so the session is ended right after it.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    endDragSession();
}

} // namespace platform
