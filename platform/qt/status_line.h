#pragma once
// The frame's status line: its text fields and a busy indicator shown while any
// worker runs. Fields with a width share the line in proportion to their widths
// and shorten their text with "…" when it does not fit; the whole text is in
// the field's tooltip. A field without a width (-1) is as wide as its text.
// While transfers run, the transfer bar with its Cancel button stands right
// after field 2.

#include "platform/frame.h"

#include <QLabel>
#include <QStatusBar>

#include <vector>

class QProgressBar;
class QToolButton;

namespace platform::qt {

// A field of the status line: shows as much of its text as fits.
class StatusField : public QLabel {
    Q_OBJECT

  public:
    // widthInCharacters < 0: as wide as the text.
    StatusField(int widthInCharacters, QWidget* parent);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showFitting();
    int characters(int count) const;
    int lineHeight() const;

    int m_width;
    QString m_fullText;
};

class StatusLine : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusLine(QWidget* parent);

    void setFields(const std::vector<StatusFieldDef>& fields);
    // Fields count from 1.
    void setFieldText(int field, const QString& text);
    QString fieldText(int field) const;
    StatusField* field(int field) const;
    void setBusy(bool busy);
    bool isBusyShown() const;
    void setTransferBar(const TransferBar& bar);
    QProgressBar* transferBar() const { return m_transfer; }
    QToolButton* cancelButton() const { return m_cancel; }

  signals:
    // The Cancel button was pressed.
    void cancelClicked();

  private:
    void placeTransferBar();

    std::vector<StatusField*> m_fields;
    QProgressBar* m_busy;
    QProgressBar* m_transfer;
    QToolButton* m_cancel;
    bool m_transferShown = false;
};

} // namespace platform::qt
