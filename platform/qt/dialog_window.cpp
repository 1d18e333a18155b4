/*
 * Builds a modal Qt dialog from the dialog's list of controls and keeps each control's widget
 * showing the dialog's state. build makes one widget per control, stores it under the control's id
 * in m_widgets, and fills it through showControl. Typing and clicks go to the dialog through typed
 * and clicked. Both then redraw from what the dialog holds, so a widget never keeps a value the
 * dialog refused. The dialog calls back through controlChanged, titleChanged and dismissed.
 * m_alive is cleared by destroyed(), which stops the destructor and reject from reaching the
 * dialog afterwards.
 */
#include "platform/qt/dialog_window.h"

#include "platform/qt/qt_backend.h"
#include "platform/qt/text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::qt {

namespace {

// The longest head of `text` whose UTF-8 form fits `maxBytes`, never cutting a character.
QString fitUtf8(QString text, std::size_t maxBytes) {
    // The text is encoded again after every cut, because characters take 1 to 4 bytes. For
    // example, "aé" is 3 bytes; with maxBytes 2 one cut leaves "a". With maxBytes 0 the loop ends
    // on an empty string.
    while (static_cast<std::size_t>(text.toUtf8().size()) > maxBytes) {
        // A trailing low surrogate is the second half of a pair. Cutting it alone would leave half
        // a character, so "a😀" (5 bytes) with maxBytes 4 loses both units and becomes "a".
        const bool pair = text.size() >= 2 && text.back().isLowSurrogate();
        text.chop(pair ? 2 : 1);
    }
    return text;
}

} // namespace

DialogWindow::DialogWindow(QtBackend& backend, Dialog* dialog, QWidget* parent)
    : QDialog(parent), m_backend(backend), m_dialog(dialog) {
    setModal(true);
    build();
    titleChanged();
    // The observers are registered only after build, so every controlChanged call can find its
    // widget.
    m_dialog->setObserver(this);
    m_dialog->setDialogObserver(this);
}

DialogWindow::~DialogWindow() {
    // Once destroyed() has run, the dialog must not be touched, not even to unregister.
    if (m_alive) {
        m_dialog->setObserver(nullptr);
        m_dialog->setDialogObserver(nullptr);
    }
}

void DialogWindow::build() {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* buttons = new QHBoxLayout;
    // The grid takes the spare height. The button row is added after the loop, so it sits below
    // the controls, and its leading stretch pushes the buttons to the right.
    layout->addLayout(grid, 1);
    buttons->addStretch(1);
    int row = 0;
    for (const Control& control : m_dialog->controls()) {
        const std::uint32_t id = control.id;
        QWidget* widget = nullptr;
        switch (control.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            // A column span of -1 reaches the last column, so labels use the full width.
            grid->addWidget(label, row++, 0, 1, -1);
            widget = label;
            break;
        }
        case ControlKind::Entry: {
            auto* entry = new QLineEdit(this);
            if (!control.label.empty()) {
                auto* caption = new QLabel(mnemonicText(control.label), this);
                caption->setBuddy(entry);
                grid->addWidget(caption, row, 0);
            }
            grid->addWidget(entry, row++, 1);
            // The width counts characters. For example, with an 'x' 7 px wide and width 20, the
            // field is at least 7 × 22 = 154 px.
            if (control.width > 0) {
                // Two characters more for the frame and the margins around the text.
                entry->setMinimumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) *
                                       (control.width + 2));
            }
            // Only the user's typing is reported; the dialog's own changes are not.
            connect(entry, &QLineEdit::textEdited, this, [this, id, entry] { typed(id, entry); });
            widget = entry;
            break;
        }
        case ControlKind::Radio:
        case ControlKind::CheckBox: {
            QAbstractButton* button = nullptr;
            if (control.kind == ControlKind::Radio) {
                auto* radio = new QRadioButton(this);
                // The dialog keeps its groups exclusive; the buttons only show it.
                radio->setAutoExclusive(false);
                button = radio;
            } else {
                button = new QCheckBox(this);
            }
            grid->addWidget(button, row++, 0, 1, -1);
            connect(button, &QAbstractButton::clicked, this, [this, id] { clicked(id); });
            widget = button;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(this);
            // Keyboard focus alone never makes a button the default; only the control's isDefault
            // does.
            button->setAutoDefault(false);
            button->setDefault(control.isDefault);
            if (control.besidePrevious) {
                // The button goes in column 2 of the row just filled, beside that field. max keeps
                // it on row 0 when it is the first control.
                grid->addWidget(button, std::max(row - 1, 0), 2);
            } else {
                buttons->addWidget(button);
            }
            connect(button, &QPushButton::clicked, this, [this, id] { clicked(id); });
            widget = button;
            break;
        }
        case ControlKind::Container:
            // A container with no widget is skipped entirely: it gets no grid row and no entry in
            // m_widgets.
            widget = control.container ? m_backend.widgetFor(control.container) : nullptr;
            if (widget) {
                if (control.width > 0) {
                    widget->setMinimumWidth(fontMetrics().averageCharWidth() * control.width);
                }
                grid->addWidget(widget, row, 0, 1, -1);
                // The stretch gives the container the extra height when the dialog grows.
                grid->setRowStretch(row++, 1);
                widget->show();
            }
            break;
        }
        if (widget) {
            // The object name uses the id in decimal, for example "control42".
            widget->setObjectName(QStringLiteral("control%1").arg(id));
            m_widgets.emplace(id, widget);
            showControl(control);
        }
    }
    // The fields take the width the captions and the buttons beside them leave.
    grid->setColumnStretch(1, 1);
    layout->addLayout(buttons);
    // A floor inside the layout, so that fields asking for more widen the dialog.
    layout->addStrut(fontMetrics().averageCharWidth() * 48);
}

QWidget* DialogWindow::controlWidget(std::uint32_t id) const {
    auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second;
}

void DialogWindow::showControl(const Control& control) {
    QWidget* widget = controlWidget(control.id);
    // Controls that build skipped have no widget, and showing them does nothing.
    if (!widget) {
        return;
    }
    widget->setEnabled(control.enabled);
    switch (control.kind) {
    case ControlKind::Label:
        if (!control.icon.empty()) {
            // An icon label shows a square image four text lines high in place of text.
            const int side = fontMetrics().height() * 4;
            static_cast<QLabel*>(widget)->setPixmap(
                m_backend.themedIcon(control.icon).pixmap(side, side));
        } else {
            // Labels are plain text: a "~" is the text's own ("~/.ssh"), no mnemonic.
            static_cast<QLabel*>(widget)->setText(toQString(control.text));
        }
        break;
    case ControlKind::Entry: {
        auto* entry = static_cast<QLineEdit*>(widget);
        entry->setEchoMode(control.masked ? QLineEdit::Password : QLineEdit::Normal);
        // QLineEdit's limit counts characters, not bytes, and 32767 is its largest value. So this
        // limit is only coarse; typed enforces the byte limit.
        entry->setMaxLength(static_cast<int>(std::min<std::size_t>(control.maxLength, 32767)));
        const QString text = toQString(control.text);
        // When the text is unchanged it is not set again, so the cursor stays where the user left
        // it.
        if (entry->text() != text) {
            entry->setText(text);
        }
        break;
    }
    case ControlKind::Radio:
    case ControlKind::CheckBox:
    case ControlKind::Button: {
        auto* button = static_cast<QAbstractButton*>(widget);
        button->setText(mnemonicText(control.text));
        if (control.kind != ControlKind::Button) {
            button->setChecked(control.checked);
        }
        break;
    }
    case ControlKind::Container:
        break;
    }
}

void DialogWindow::run() {
    // A dialog that is already dismissed would never get the done() that ends exec, so it is not
    // shown at all.
    if (m_dialog->isDismissed()) {
        return;
    }
    // Known once the dialog procedure has set up its header (WM_INITDLG).
    if (const auto size = m_dialog->rememberedSize()) {
        resize(size->first, size->second);
    }
    // exec blocks until dismissed calls done().
    exec();
}

void DialogWindow::typed(std::uint32_t id, QLineEdit* entry) {
    const Control* control = m_dialog->control(id);
    // Typing for an id the dialog no longer knows is dropped.
    if (!control) {
        return;
    }
    // The limit counts bytes; cut whole characters here rather than let a
    // character be split in the dialog's text.
    const QString fitting = fitUtf8(entry->text(), control->maxLength);
    if (fitting != entry->text()) {
        entry->setText(fitting);
    }
    m_dialog->typeText(id, toStdString(fitting));
    // Whatever the dialog kept (or refused) is what the field shows.
    if (const Control* now = m_dialog->control(id)) {
        showControl(*now);
    }
}

void DialogWindow::clicked(std::uint32_t id) {
    m_dialog->click(id);
    // Qt changed the button's check by itself; the dialog's state is what counts.
    if (m_alive && !m_dialog->isDismissed()) {
        for (const Control& control : m_dialog->controls()) {
            if (control.kind == ControlKind::Radio || control.kind == ControlKind::CheckBox) {
                showControl(control);
            }
        }
    }
}

void DialogWindow::reject() {
    if (m_alive) {
        // The window is not closed here; it stays open until the dialog reports dismissed.
        m_dialog->cancel();
    }
}

void DialogWindow::controlChanged(std::uint32_t controlId) {
    // An unknown id is ignored.
    if (const Control* control = m_dialog->control(controlId)) {
        showControl(*control);
    }
}

void DialogWindow::titleChanged() {
    setWindowTitle(plainText(m_dialog->title()));
}

void DialogWindow::dismissed() {
    // The size is saved before done(), so the next run can restore it. A non-zero result ends exec
    // with 1 (Accepted), and zero ends it with 0 (Rejected).
    m_dialog->rememberSize(width(), height());
    done(static_cast<int>(m_dialog->result() != 0));
}

} // namespace platform::qt
