/*
 * Builds the quick connect toolbar from labelled line edits and tool buttons, fills it from a
 * QuickConnectBar description and reports what the user does through two callbacks. setBar stores
 * the description, relabels the controls, shows its field values and rebuilds the recent menu,
 * whose actions index into the stored history. Enter, Connect and Save each pass the four typed
 * texts to the typed callback before the command number goes to the command callback. Focus
 * movement inside the bar follows tabOrder, skipping disabled or hidden controls, and leaves the
 * bar through QToolBar's own handling once past either end.
 */
#include "platform/qt/quick_connect_bar.h"

#include "platform/qt/text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace platform::qt {

namespace {

// The minimum width is the font's average character width times `characters`, so the host field
// (28) starts more than four times as wide as the port field (6); the object name lets the field
// be found by name.
QLineEdit* field(QWidget* parent, int characters, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(QFontMetrics(edit->font()).averageCharWidth() * characters);
    return edit;
}

QToolButton* button(QWidget* parent, const char* name) {
    auto* tool = new QToolButton(parent);
    tool->setObjectName(QString::fromLatin1(name));
    tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return tool;
}

// Writing only when the text differs leaves the cursor and selection where the user put them when
// setBar repeats the same values, since setText moves the cursor to the end.
void setTextKeepingCursor(QLineEdit* edit, const std::string& text) {
    const QString wanted = toQString(text);
    if (edit->text() != wanted) {
        edit->setText(wanted);
    }
}

} // namespace

QuickConnectToolBar::QuickConnectToolBar(Callbacks callbacks, QWidget* parent)
    : QToolBar(parent), m_callbacks(std::move(callbacks)), m_host(field(this, 28, "quickHost")),
      m_user(field(this, 12, "quickUser")), m_password(field(this, 12, "quickPassword")),
      m_port(field(this, 6, "quickPort")), m_connect(button(this, "quickConnect")),
      m_recent(button(this, "quickRecent")), m_recentMenu(new QMenu(this)),
      m_save(button(this, "quickSave")) {
    setObjectName(QStringLiteral("quickConnectBar"));
    setMovable(false);
    setFloatable(false);
    m_password->setEchoMode(QLineEdit::Password);
    // The port field may grow to twice its six-character minimum and no wider.
    m_port->setMaximumWidth(m_port->minimumWidth() * 2);
    m_recent->setMenu(m_recentMenu);
    m_recent->setPopupMode(QToolButton::InstantPopup);
    // Labels are created and added in this order, so m_labels holds the host, user, password and
    // port labels at indexes 0 to 3, the order setBar relies on.
    const std::pair<QLineEdit*, const char*> fields[] = {
        {m_host, "host"}, {m_user, "user"}, {m_password, "password"}, {m_port, "port"}};
    for (const auto& [edit, name] : fields) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("quickLabel_") + QString::fromLatin1(name));
        label->setBuddy(edit);
        label->setContentsMargins(6, 0, 3, 0);
        m_labels.push_back(label);
        addWidget(label);
        addWidget(edit);
        // The lambda reads m_bar when Enter is pressed, so it always sends the connect command of
        // the latest setBar.
        connect(edit, &QLineEdit::returnPressed, this, [this] { send(m_bar.connectCommand); });
    }
    addWidget(m_connect);
    addWidget(m_recent);
    addSeparator();
    addWidget(m_save);
    // Click focus keeps Tab from entering the bar from outside, while the labels' mnemonics and
    // mouse clicks still reach the controls.
    for (QWidget* control : tabOrder()) {
        control->setFocusPolicy(Qt::ClickFocus);
    }
    connect(m_connect, &QToolButton::clicked, this, [this] { send(m_bar.connectCommand); });
    connect(m_save, &QToolButton::clicked, this, [this] { send(m_bar.saveCommand); });
}

void QuickConnectToolBar::setBar(const QuickConnectBar& bar) {
    m_bar = bar;
    // Same order as m_labels: host, user, password, port.
    const std::string* labels[] = {&bar.hostLabel, &bar.userLabel, &bar.passwordLabel,
                                   &bar.portLabel};
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setText(mnemonicText(*labels[i]));
    }
    m_host->setToolTip(toQString(bar.hostHint));
    m_host->setPlaceholderText(toQString(bar.hostPlaceholder));
    m_connect->setText(mnemonicText(bar.connectText));
    m_save->setText(mnemonicText(bar.saveText));
    m_recent->setText(mnemonicText(bar.historyText));
    showFields(bar.fields);
    // The old actions are removed before new ones are connected, so each index captured below
    // matches the history now stored in m_bar.
    m_recentMenu->clear();
    for (std::size_t i = 0; i < bar.history.size(); ++i) {
        QAction* action = m_recentMenu->addAction(toQString(bar.history[i].label));
        connect(action, &QAction::triggered, this, [this, i] { chooseRecent(i); });
    }
    // With no history the Recent button is disabled, and focusNextPrevChild then steps over it.
    m_recent->setEnabled(!bar.history.empty());
}

std::vector<QWidget*> QuickConnectToolBar::tabOrder() const {
    return {m_host, m_user, m_password, m_port, m_connect, m_recent, m_save};
}

bool QuickConnectToolBar::focusNextPrevChild(bool next) {
    const std::vector<QWidget*> order = tabOrder();
    // The walk below applies only while focus is on one of the bar's own controls; otherwise
    // QToolBar decides.
    const auto at = std::find(order.begin(), order.end(), QApplication::focusWidget());
    if (at != order.end()) {
        // The next control that can take the focus (Recent is off without sessions).
        const std::ptrdiff_t step = next ? 1 : -1;
        // From the port field (index 3) going forward, Connect (4) is tried first; from Save (6)
        // going forward the loop ends at once and the base class moves focus out of the bar.
        for (std::ptrdiff_t index = (at - order.begin()) + step;
             index >= 0 && index < static_cast<std::ptrdiff_t>(order.size()); index += step) {
            QWidget* control = order[static_cast<std::size_t>(index)];
            if (control->isEnabled() && control->isVisible()) {
                control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QToolBar::focusNextPrevChild(next);
}

QuickConnectFields QuickConnectToolBar::typedFields() const {
    return {toStdString(m_host->text()), toStdString(m_user->text()),
            toStdString(m_password->text()), toStdString(m_port->text())};
}

void QuickConnectToolBar::showFields(const QuickConnectFields& fields) {
    setTextKeepingCursor(m_host, fields.host);
    setTextKeepingCursor(m_user, fields.user);
    setTextKeepingCursor(m_password, fields.password);
    setTextKeepingCursor(m_port, fields.port);
}

// The typed texts are handed over even when command is 0, in which case only the typed callback
// runs.
void QuickConnectToolBar::send(std::uint32_t command) {
    if (m_callbacks.typed) {
        m_callbacks.typed(typedFields());
    }
    if (command != 0 && m_callbacks.command) {
        m_callbacks.command(command);
    }
}

void QuickConnectToolBar::chooseRecent(std::size_t index) {
    // An index outside the stored history does nothing.
    if (index >= m_bar.history.size()) {
        return;
    }
    showFields(m_bar.history[index].fields);
    // The recalled fields are reported as if typed, but no command is sent.
    if (m_callbacks.typed) {
        m_callbacks.typed(typedFields());
    }
    // A password that was not kept is typed next; otherwise Enter connects.
    if (m_password->text().isEmpty()) {
        m_password->setFocus();
    } else {
        m_connect->setFocus();
    }
}

} // namespace platform::qt
