#pragma once
// The quick connect bar: host, user, password and port fields, Connect, a menu of
// the recent sessions and "Save as host". Enter in a field or Connect hands what
// was typed to the frame and posts the bar's command; choosing a recent session
// puts its fields into the bar.
//
// The bar stands outside the window's Tab ring, so that Tab keeps moving between
// the four panes: its labels' mnemonics (or a click) reach the fields, Tab then
// walks the bar and, past its last control, returns to the panes.

#include "platform/frame.h"

#include <QToolBar>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace platform::qt {

class QuickConnectToolBar : public QToolBar {
    Q_OBJECT

  public:
    struct Callbacks {
        std::function<void(const QuickConnectFields& fields)> typed;
        std::function<void(std::uint32_t command)> command;
    };

    QuickConnectToolBar(Callbacks callbacks, QWidget* parent);

    void setBar(const QuickConnectBar& bar);

    QLineEdit* hostField() const { return m_host; }
    QLineEdit* userField() const { return m_user; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* portField() const { return m_port; }
    QToolButton* connectButton() const { return m_connect; }
    QToolButton* recentButton() const { return m_recent; }
    QMenu* recentMenu() const { return m_recentMenu; }
    QToolButton* saveButton() const { return m_save; }

  protected:
    bool focusNextPrevChild(bool next) override;

  private:
    std::vector<QWidget*> tabOrder() const;
    QuickConnectFields typedFields() const;
    void showFields(const QuickConnectFields& fields);
    void send(std::uint32_t command);
    void chooseRecent(std::size_t index);

    Callbacks m_callbacks;
    QuickConnectBar m_bar;
    QLineEdit* m_host;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_port;
    QToolButton* m_connect;
    QToolButton* m_recent;
    QMenu* m_recentMenu;
    QToolButton* m_save;
    std::vector<QLabel*> m_labels;
};

} // namespace platform::qt
