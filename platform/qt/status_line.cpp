#include "platform/qt/status_line.h"

#include <QLabel>
#include <QProgressBar>

namespace platform::qt {

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent), m_busy(new QProgressBar(this)) {
    // No range: the bar runs back and forth for as long as work goes on.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumWidth(fontMetrics().averageCharWidth() * 12);
    m_busy->setMaximumHeight(fontMetrics().height());
    addPermanentWidget(m_busy);
    m_busy->hide();
}

void StatusLine::setFields(const std::vector<StatusFieldDef>& fields) {
    std::vector<QString> texts;
    for (QLabel* label : m_fields) {
        texts.push_back(label->text());
        removeWidget(label);
        label->deleteLater();
    }
    m_fields.clear();
    for (const StatusFieldDef& definition : fields) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        int stretch = 1;
        if (definition.width >= 0) {
            const int margins = label->frameWidth() * 2 + fontMetrics().averageCharWidth();
            label->setFixedWidth(definition.width * fontMetrics().averageCharWidth() + margins);
            stretch = 0;
        }
        if (m_fields.size() < texts.size()) {
            label->setText(texts[m_fields.size()]);
        }
        addWidget(label, stretch);
        m_fields.push_back(label);
    }
}

QLabel* StatusLine::field(int field) const {
    if (field < 1 || static_cast<std::size_t>(field) > m_fields.size()) {
        return nullptr;
    }
    return m_fields[static_cast<std::size_t>(field - 1)];
}

void StatusLine::setFieldText(int number, const QString& text) {
    if (QLabel* label = field(number)) {
        label->setText(text);
        // A narrow field cuts its text; the whole text stays one hover away.
        label->setToolTip(text);
    }
}

QString StatusLine::fieldText(int number) const {
    QLabel* label = field(number);
    return label ? label->text() : QString();
}

void StatusLine::setBusy(bool busy) {
    m_busy->setVisible(busy);
}

bool StatusLine::isBusyShown() const {
    return !m_busy->isHidden();
}

} // namespace platform::qt
