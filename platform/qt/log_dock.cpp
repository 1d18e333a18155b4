/*
 * Mirrors a LogPane into a read-only text view and observes the pane from construction until
 * detach() or destruction. New lines are appended only while the pane is shown. Otherwise m_stale
 * records that the view has fallen behind, and shownChanged() clears the view and refills it from
 * the first line once the pane is visible again.
 */
#include "platform/qt/log_dock.h"

#include "platform/qt/text.h"

#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

namespace platform::qt {

namespace {

QTextCharFormat formatOf(LogLineKind kind) {
    QTextCharFormat format;
    // Error lines get their own colour and bold weight; every other kind uses the view's default
    // format.
    if (kind == LogLineKind::Error) {
        format.setForeground(QColor(0xc0, 0x1c, 0x28));
        format.setFontWeight(QFont::Bold);
    }
    return format;
}

} // namespace

LogDock::LogDock(LogPane& pane, std::function<void(std::uint32_t)> post, QWidget* parent)
    : QDockWidget(parent), m_pane(&pane), m_post(std::move(post)),
      m_view(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("log"));
    // Only View > Log shows and hides it, so that the menu's check mark stays true.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view drops its oldest blocks beyond the pane's line limit.
    m_view->setMaximumBlockCount(static_cast<int>(LogPane::MaxLines));
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &LogDock::showMenu);
    setWidget(m_view);
    m_pane->setObserver(this);
    // Lines logged before the dock existed are drawn by the shownChanged() call just below, if the
    // pane is shown.
    m_stale = !m_pane->lines().empty();
    shownChanged();
}

LogDock::~LogDock() {
    detach();
}

void LogDock::detach() {
    if (m_pane) {
        m_pane->setObserver(nullptr);
        m_pane = nullptr;
    }
}

void LogDock::linesAdded(std::size_t count) {
    if (!m_pane->shown()) {
        m_stale = true;
        return;
    }
    const std::size_t size = m_pane->lines().size();
    // The new lines are the last `count` of the pane's lines: with 10 lines and a count of 3,
    // appending starts at index 7. A count above the size is clamped, so the unsigned subtraction
    // cannot wrap.
    appendLines(size - std::min(count, size));
}

void LogDock::cleared() {
    m_view->clear();
    m_stale = false;
}

void LogDock::shownChanged() {
    setWindowTitle(toQString(m_pane->texts().title));
    setVisible(m_pane->shown());
    if (m_pane->shown() && m_stale) {
        m_view->clear();
        appendLines(0);
        m_stale = false;
    }
}

void LogDock::appendLines(std::size_t first) {
    QScrollBar* scroll = m_view->verticalScrollBar();
    // Measured before inserting, because the new text moves the maximum.
    const bool atEnd = scroll->value() == scroll->maximum();
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const auto& lines = m_pane->lines();
    for (std::size_t i = first; i < lines.size(); ++i) {
        // Each line after the first opens a new block, so the document never starts with an empty
        // line.
        if (!m_view->document()->isEmpty()) {
            cursor.insertBlock();
        }
        cursor.insertText(toQString(lines[i].text), formatOf(lines[i].kind));
    }
    cursor.endEditBlock();
    if (atEnd) {
        scroll->setValue(scroll->maximum());
    }
}

void LogDock::showMenu(const QPoint& position) {
    const std::unique_ptr<QMenu> menu(m_view->createStandardContextMenu(position));
    // The clear entry appears only when the pane names a command for it. Choosing it posts that
    // id; the view is emptied later, by cleared(), when the pane reports it.
    if (m_pane && m_pane->texts().clearCommand != 0) {
        menu->addSeparator();
        const std::uint32_t command = m_pane->texts().clearCommand;
        menu->addAction(mnemonicText(m_pane->texts().clear), this,
                        [this, command] { m_post(command); });
    }
    menu->exec(m_view->viewport()->mapToGlobal(position));
}

} // namespace platform::qt
