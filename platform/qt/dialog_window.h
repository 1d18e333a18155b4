#pragma once
// A modal dialog built from the dialog's controls. Typing and clicks go to the
// dialog (typeText, click, cancel); what the dialog procedure changes shows at once.

#include "platform/dialog.h"

#include <QDialog>

#include <map>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace platform {
class QtBackend;
}

namespace platform::qt {

class DialogWindow : public QDialog, public WindowObserver, public DialogObserver {
    Q_OBJECT

  public:
    DialogWindow(QtBackend& backend, Dialog* dialog, QWidget* parent);
    ~DialogWindow() override;

    // Runs the dialog until it is dismissed.
    void run();
    // The widget of a control, or nullptr.
    QWidget* controlWidget(std::uint32_t id) const;

  public slots:
    // Escape and the close box.
    void reject() override;

  private:
    // WindowObserver
    void textChanged() override { titleChanged(); }
    void destroyed() override { m_alive = false; }
    // DialogObserver
    void controlChanged(std::uint32_t controlId) override;
    void titleChanged() override;
    void dismissed() override;

    void build();
    void showControl(const Control& control);
    void typed(std::uint32_t id, QLineEdit* entry);
    void clicked(std::uint32_t id);

    QtBackend& m_backend;
    Dialog* m_dialog;
    bool m_alive = true;
    std::map<std::uint32_t, QWidget*> m_widgets;
};

} // namespace platform::qt
