/*
 * Lays out the status line as a row of eliding text fields plus a busy bar, a transfer progress
 * bar and a Cancel button. Each StatusField keeps its full text apart from the shown text,
 * recomputes the elided version on every resize and reports size hints that do not depend on what
 * is shown. StatusLine rebuilds its fields from definitions, carrying old texts over by position,
 * and after each rebuild reinserts the transfer bar and Cancel button after the second field.
 * Fields are addressed by numbers from 1; numbers outside the current fields are ignored.
 */
#include "platform/qt/status_line.h"

#include "platform/qt/text.h"

#include <QProgressBar>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace platform::qt {

namespace {

// However narrow the window, a field keeps this many characters readable.
constexpr int MinimumCharacters = 10;
// Wide enough for "1023.9 MiB of 1023.9 MiB, 1023.9 MiB/s, 12:34:56 left".
constexpr int transferBarCharacters = 52;

} // namespace

StatusField::StatusField(int widthInCharacters, QWidget* parent)
    : QLabel(parent), m_width(widthInCharacters) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Plain text keeps a status text that contains markup from being rendered as rich text.
    setTextFormat(Qt::PlainText);
}

// Pixels for `count` average characters plus both frame sides, the horizontal margins and one
// spare character; the spare character is the one showFitting leaves free, so a field of width n
// shows about n characters before eliding.
int StatusField::characters(int count) const {
    const int margins = frameWidth() * 2 + contentsMargins().left() + contentsMargins().right() +
                        fontMetrics().averageCharWidth();
    return count * fontMetrics().averageCharWidth() + margins;
}

// The tooltip always carries the whole text; only a field as wide as its text changes its hint
// with the text, so only that kind asks for a new layout.
void StatusField::setFullText(const QString& text) {
    m_fullText = text;
    setToolTip(text);
    if (m_width < 0) {
        updateGeometry(); // as wide as the new text
    }
    showFitting();
}

// Neither hint depends on the part of the text shown, so showing less of it
// never asks the line for another layout.
int StatusField::lineHeight() const {
    return fontMetrics().height() + frameWidth() * 2 + contentsMargins().top() +
           contentsMargins().bottom();
}

QSize StatusField::sizeHint() const {
    const int width = m_width < 0 ? fontMetrics().horizontalAdvance(m_fullText) + characters(0)
                                  : characters(m_width);
    return {width, lineHeight()};
}

// A field with a width may shrink to 10 characters at most: a 30-character field shrinks to 10, a
// 6-character one stays at 6; a field as wide as its text never shrinks below it.
QSize StatusField::minimumSizeHint() const {
    if (m_width < 0) {
        return sizeHint();
    }
    return {characters(std::min(m_width, MinimumCharacters)), lineHeight()};
}

void StatusField::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showFitting();
}

// Elides to the contents width minus one average character, always starting again from m_fullText,
// never from the text shown before.
void StatusField::showFitting() {
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight,
                                     contentsRect().width() - fontMetrics().averageCharWidth()));
}

StatusLine::StatusLine(QWidget* parent)
    : QStatusBar(parent), m_busy(new QProgressBar(this)), m_transfer(new QProgressBar(this)),
      m_cancel(new QToolButton(this)) {
    // No range: the bar runs back and forth for as long as work goes on.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    // The busy bar is capped at 12 average characters wide and one text line high.
    m_busy->setMaximumWidth(fontMetrics().averageCharWidth() * 12);
    m_busy->setMaximumHeight(fontMetrics().height());
    addPermanentWidget(m_busy);
    m_busy->hide();

    m_transfer->setObjectName(QStringLiteral("transferBar"));
    // A fixed width keeps the bar from jumping as its text changes length.
    m_transfer->setFixedWidth(fontMetrics().averageCharWidth() * transferBarCharacters);
    m_transfer->setMaximumHeight(fontMetrics().height() + 4);
    m_transfer->setTextVisible(true);
    m_transfer->setAlignment(Qt::AlignCenter);
    m_cancel->setObjectName(QStringLiteral("cancelTransfers"));
    m_cancel->setAutoRaise(true);
    connect(m_cancel, &QToolButton::clicked, this, &StatusLine::cancelClicked);
    placeTransferBar();
}

void StatusLine::placeTransferBar() {
    // Beside field 2, whatever the fields are.
    removeWidget(m_transfer);
    removeWidget(m_cancel);
    // With fewer than two fields the bar goes after the last field: no fields put it at index 0,
    // one field at index 1.
    const int after = static_cast<int>(std::min<std::size_t>(m_fields.size(), 2));
    insertWidget(after, m_transfer);
    insertWidget(after + 1, m_cancel);
    // removeWidget hides the widgets, so the shown state from the last setTransferBar is restored
    // here.
    m_transfer->setVisible(m_transferShown);
    m_cancel->setVisible(m_transferShown);
}

void StatusLine::setTransferBar(const TransferBar& bar) {
    m_transferShown = bar.shown;
    // A permille from 0 to 1000 is shown out of 1000 and values above 1000 show as full; any
    // negative value switches to the running animation.
    if (bar.permille >= 0) {
        m_transfer->setRange(0, 1000);
        m_transfer->setValue(std::min(bar.permille, 1000));
    } else {
        m_transfer->setRange(0, 0); // the total is not known
    }
    // The figures (sizes, rate, time) hold none of the bar's own %p, %v, %m.
    m_transfer->setFormat(toQString(bar.text));
    m_transfer->setToolTip(toQString(bar.text));
    m_cancel->setText(toQString(bar.cancelText));
    m_cancel->setToolTip(toQString(bar.cancelHint));
    m_transfer->setVisible(bar.shown);
    // Cancel appears only when a cancel command is set.
    m_cancel->setVisible(bar.shown && bar.cancelCommand != 0);
}

void StatusLine::setFields(const std::vector<StatusFieldDef>& fields) {
    // The old fields' full texts are kept so the new field at the same position shows the same
    // text; extra new fields start empty and surplus old texts are dropped.
    std::vector<QString> texts;
    for (StatusField* label : m_fields) {
        texts.push_back(label->fullText());
        removeWidget(label);
        label->deleteLater();
    }
    m_fields.clear();
    for (const StatusFieldDef& definition : fields) {
        auto* label = new StatusField(definition.width, this);
        if (m_fields.size() < texts.size()) {
            label->setFullText(texts[m_fields.size()]);
        }
        // Fields as wide as their text go to the permanent, right-hand area; fields with a width
        // go to the normal area with a stretch equal to the width, at least 1, so widths 30 and 10
        // share spare room three to one.
        if (definition.width < 0) {
            addPermanentWidget(label);
        } else {
            addWidget(label, std::max(1, static_cast<int>(definition.width)));
        }
        m_fields.push_back(label);
    }
    placeTransferBar();
}

StatusField* StatusLine::field(int field) const {
    // Field 0, a negative number or one past the count gives nullptr, which setFieldText and
    // fieldText treat as nothing to do.
    if (field < 1 || static_cast<std::size_t>(field) > m_fields.size()) {
        return nullptr;
    }
    return m_fields[static_cast<std::size_t>(field - 1)];
}

void StatusLine::setFieldText(int number, const QString& text) {
    if (StatusField* label = field(number)) {
        label->setFullText(text);
    }
}

QString StatusLine::fieldText(int number) const {
    const StatusField* label = field(number);
    return label ? label->fullText() : QString();
}

void StatusLine::setBusy(bool busy) {
    m_busy->setVisible(busy);
}

bool StatusLine::isBusyShown() const {
    // isHidden reports only an explicit hide, so this stays true while the status line itself is
    // off screen.
    return !m_busy->isHidden();
}

} // namespace platform::qt
