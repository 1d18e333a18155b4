#pragma once
// The frame's status line: its text fields, each as wide as its definition asks,
// and a busy indicator shown while any worker runs.

#include "platform/frame.h"

#include <QStatusBar>

#include <vector>

class QLabel;
class QProgressBar;

namespace platform::qt {

class StatusLine : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusLine(QWidget* parent);

    void setFields(const std::vector<StatusFieldDef>& fields);
    // Fields count from 1.
    void setFieldText(int field, const QString& text);
    QString fieldText(int field) const;
    QLabel* field(int field) const;
    void setBusy(bool busy);
    bool isBusyShown() const;

  private:
    std::vector<QLabel*> m_fields;
    QProgressBar* m_busy;
};

} // namespace platform::qt
