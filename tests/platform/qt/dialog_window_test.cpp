// Modal dialogs, message boxes, context menus and the help window, run for real
// with the user's part played from a timer while they wait.

#include "qt_fixture.h"

#include "platform/profile.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/help_window.h"
#include "platform/resources.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace qttest {
namespace {

// Control ids of the shared template; tests find widgets by them through controlWidget and match
// them against the low 16 bits of a WM_CONTROL's mp1.
constexpr std::uint32_t UserId = 0x10;
constexpr std::uint32_t PasswordId = 0x11;
constexpr std::uint32_t AsciiId = 0x20;
constexpr std::uint32_t BinaryId = 0x21;
constexpr std::uint32_t DeleteId = 0x30;
constexpr std::uint32_t NoteId = 0x40;

// Sets only id, kind, text and label; every other field keeps Control's own default until the
// caller changes it, as defaultsTemplate does for masked, group, checked and isDefault.
Control control(std::uint32_t id, ControlKind kind, std::string text, std::string label = {}) {
    Control c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.label = std::move(label);
    return c;
}

// Two entries, a radio group of two buttons, a check box, a label and OK and Cancel buttons; tests
// run it as it is or take a copy and change its id or rememberSize.
DialogTemplate defaultsTemplate() {
    DialogTemplate t;
    t.id = 0x478;
    t.title = "Defaults";
    Control user = control(UserId, ControlKind::Entry, "anonymous", "~User id");
    Control password = control(PasswordId, ControlKind::Entry, "", "~Password");
    // masked shows as a password entry, and maxLength 5 caps what can be typed into it, counted in
    // bytes as the typing test shows.
    password.masked = true;
    password.maxLength = 5;
    Control ascii = control(AsciiId, ControlKind::Radio, "~ASCII");
    // Both radio buttons share group 1, so checking Binary unchecks ASCII.
    ascii.group = 1;
    ascii.checked = true;
    Control binary = control(BinaryId, ControlKind::Radio, "~Binary");
    binary.group = 1;
    Control remove = control(DeleteId, ControlKind::CheckBox, "~Delete contents");
    // A label has no mnemonic: its "~" and "&" are the text's own.
    Control note = control(NoteId, ControlKind::Label, "Keys in ~/.ssh/known_hosts & more");
    // isDefault makes OK the QPushButton default of the dialog.
    Control ok = control(DID_OK, ControlKind::Button, "OK");
    ok.isDefault = true;
    Control cancel = control(DID_CANCEL, ControlKind::Button, "Cancel");
    t.controls = {user, password, ascii, binary, remove, note, ok, cancel};
    return t;
}

// The dialog under test is whatever modal widget is active; the cast gives null for a message box
// or when nothing is open, which keeps whenOpen waiting.
qt::DialogWindow* openDialog() {
    return qobject_cast<qt::DialogWindow*>(QApplication::activeModalWidget());
}

// The static_cast takes for granted that the widget is a DialogWindow, as callers pass what
// openDialog found; qobject_cast then gives null if the control's widget is not a T, so an ASSERT
// on the result catches the wrong kind.
template <typename T> T* controlOf(QWidget* dialog, std::uint32_t id) {
    return qobject_cast<T*>(static_cast<qt::DialogWindow*>(dialog)->controlWidget(id));
}

// Opens the same template twice per case: the first run resizes the dialog by 123 by 45 and
// cancels, and the second run records the size it opens with, which must be the resized one only
// when the template asks to remember its size.
TEST_F(QtFixture, ADialogWhoseTemplateAsksKeepsTheSizeTheUserGaveIt) {
    auto frame = makeFrame();
    // The process id in the file name keeps parallel runs in the temp directory from sharing one
    // profile, and the remove before opening makes the profile start empty.
    const std::string profilePath = (std::filesystem::temp_directory_path() /
                                     ("qorftp-dialog-size-" + std::to_string(::getpid()) + ".ini"))
                                        .string();
    std::filesystem::remove(profilePath);
    auto profile = Profile::open(profilePath);
    ASSERT_NE(profile, nullptr);
    // At WM_INITDLG the procedure attaches a DialogHeader to the dialog's window data, with an
    // application name and the profile opened above, so the dialog has that profile at hand while
    // it runs.
    recorder().answer = [&](const Received& r) -> MsgParam {
        if (r.id == WM_INITDLG) {
            auto* header = static_cast<Dialog*>(r.window)->allocWindowData<DialogHeader>();
            // snprintf stops at the buffer's size and always ends the name with a terminator.
            std::snprintf(header->AppName, sizeof header->AppName, "QORFtp");
            header->profile = profile.get();
        }
        return 0;
    };
    // Both cases write to one profile but use different template ids, so what the first case
    // stores is not read back by the second.
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        DialogTemplate sized = defaultsTemplate();
        sized.id = keeps ? 0x48B : 0x478;
        sized.rememberSize = keeps;
        QSize first;
        // whenOpen must be armed before runDialog, which blocks in the dialog's own loop; the
        // action runs from inside that loop once openDialog finds the dialog.
        whenOpen(openDialog, [&](QWidget* dialog) {
            first = dialog->size();
            dialog->resize(first.width() + 123, first.height() + 45);
            // The resize has to come before Cancel ends the run, or there would be no new size to
            // leave behind.
            controlOf<QPushButton>(dialog, DID_CANCEL)->click();
        });
        runDialog(frame->client(), &Recorder::dialogProc, sized, nullptr);
        QSize second;
        whenOpen(openDialog, [&](QWidget* dialog) {
            second = dialog->size();
            controlOf<QPushButton>(dialog, DID_OK)->click();
        });
        runDialog(frame->client(), &Recorder::dialogProc, sized, nullptr);
        ASSERT_TRUE(first.isValid());
        // Worked case: a first open at 400x300 expects 523x345 on the second open when the size is
        // kept, and 400x300 again when it is not.
        EXPECT_EQ(second, keeps ? QSize(first.width() + 123, first.height() + 45) : first);
    }
    std::filesystem::remove(profilePath);
}

TEST_F(QtFixture, DialogShowsItsControlsAndTheUsersTypingReachesTheProcedure) {
    auto frame = makeFrame();
    std::string passwordSeen;
    // The procedure disables OK at init and, on each EN_CHANGE from the password entry, enables it
    // only while that entry holds text.
    recorder().answer = [&](const Received& r) -> MsgParam {
        auto* dialog = static_cast<Dialog*>(r.window);
        if (r.id == WM_INITDLG) {
            dialog->enableControl(DID_OK, false);
        } else if (r.id == WM_CONTROL && r.mp1 == ((MsgParam{EN_CHANGE} << 16) | PasswordId)) {
            passwordSeen = dialog->controlText(PasswordId);
            dialog->enableControl(DID_OK, !passwordSeen.empty());
        }
        return 0;
    };
    // Set only when the timed action runs to its end; a failed ASSERT inside the lambda returns
    // only from the lambda, and the EXPECT_TRUE on this flag then fails the test.
    bool checked = false;
    whenOpen(openDialog, [&](QWidget* dialog) {
        auto* user = controlOf<QLineEdit>(dialog, UserId);
        auto* password = controlOf<QLineEdit>(dialog, PasswordId);
        auto* ok = controlOf<QPushButton>(dialog, DID_OK);
        ASSERT_TRUE(user && password && ok);
        EXPECT_EQ(dialog->windowTitle(), "Defaults");
        EXPECT_EQ(user->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(user->text(), "anonymous");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(controlOf<QLabel>(dialog, NoteId)->text(), "Keys in ~/.ssh/known_hosts & more");

        // Each of the four keys sends EN_CHANGE, and OK is already enabled after the first.
        QTest::keyClicks(password, "pass");
        EXPECT_TRUE(ok->isEnabled());
        // The limit counts bytes: "é" takes two, so only "passw" fits of what follows.
        QTest::keyClick(password, Qt::Key_W);
        // A key event with Qt::Key_unknown that carries text is how a character without a Qt key
        // of its own is typed into the entry.
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                           QStringLiteral("\u00E9"));
        QApplication::sendEvent(password, &accented);
        EXPECT_EQ(password->text(), "passw");

        controlOf<QRadioButton>(dialog, BinaryId)->click();
        EXPECT_FALSE(controlOf<QRadioButton>(dialog, AsciiId)->isChecked());
        EXPECT_TRUE(controlOf<QRadioButton>(dialog, BinaryId)->isChecked());
        // A click on the checked radio button leaves it checked, as the dialog keeps it.
        controlOf<QRadioButton>(dialog, BinaryId)->click();
        EXPECT_TRUE(controlOf<QRadioButton>(dialog, BinaryId)->isChecked());
        controlOf<QCheckBox>(dialog, DeleteId)->click();
        EXPECT_TRUE(controlOf<QCheckBox>(dialog, DeleteId)->isChecked());
        checked = true;
        ok->click();
    });

    // runDialog blocks until the timed action above ends the dialog by clicking OK.
    const MsgParam result =
        runDialog(frame->client(), &Recorder::dialogProc, defaultsTemplate(), nullptr);

    EXPECT_TRUE(checked);
    // OK ends the dialog with 1.
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(passwordSeen, "passw");
    // Gathers the control ids of all BN_CLICKED notifications, taking each id from the low 16 bits
    // of mp1.
    std::vector<MsgParam> clicks;
    for (const Received& r : recorder().of(WM_CONTROL)) {
        if (r.code == BN_CLICKED) {
            clicks.push_back(r.mp1 & 0xFFFF);
        }
    }
    // Both clicks on Binary are reported, the second one too, although it changes nothing; OK does
    // not appear here because its press arrives as WM_COMMAND.
    EXPECT_EQ(clicks, (std::vector<MsgParam>{BinaryId, BinaryId, DeleteId}));
    ASSERT_FALSE(recorder().of(WM_COMMAND).empty());
    EXPECT_EQ(recorder().of(WM_COMMAND).back().mp1, DID_OK);
}

TEST_F(QtFixture, DialogShowsWhatItsProcedureChangesAndEndsOnEscapeOrCloseBox) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> leave;
    };
    // Each case leaves the dialog in its own way, and each must end it with result 0.
    const Case cases[] = {
        {"escape", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"close box", [](QWidget* dialog) { dialog->close(); }},
    };
    auto frame = makeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case: at init the procedure sets the title and the user entry's text,
        // and afterwards every EN_CHANGE from that entry writes the text back in upper case.
        recorder().answer = [](const Received& r) -> MsgParam {
            auto* dialog = static_cast<Dialog*>(r.window);
            if (r.id == WM_INITDLG) {
                dialog->setTitle("Host ftp.example.org");
                dialog->setControlText(UserId, "preset");
            } else if (r.id == WM_CONTROL && r.mp1 == ((MsgParam{EN_CHANGE} << 16) | UserId)) {
                // The procedure keeps user ids in upper case.
                dialog->setControlText(
                    UserId,
                    QString::fromStdString(dialog->controlText(UserId)).toUpper().toStdString());
            }
            return 0;
        };
        QString title;
        QString typed;
        whenOpen(openDialog, [&](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* user = controlOf<QLineEdit>(dialog, UserId);
            // Clearing empties the preset first, so only the typed letters remain.
            user->clear();
            // After each key the procedure rewrites the entry in upper case, so "ab" reads back as
            // "AB", which shows that its change reached the widget while the dialog was open.
            QTest::keyClicks(user, "ab");
            typed = user->text();
            c.leave(dialog);
        });
        const MsgParam result =
            runDialog(frame->client(), &Recorder::dialogProc, defaultsTemplate(), nullptr);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(title, "Host ftp.example.org");
        EXPECT_EQ(typed, "AB");
    }
}

TEST_F(QtFixture, SendsFromAWorkerAreHandledWhileADialogIsOpen) {
    constexpr MsgId Question = 0x1500;
    auto frame = makeFrame();
    recorder().answer = [](const Received& r) -> MsgParam {
        // Question is answered with six times mp1, so 7 becomes 42.
        return r.id == Question ? r.mp1 * 6 : 0;
    };
    std::atomic<bool> open{false};
    std::atomic<MsgParam> answer{0};
    // The worker waits until the dialog is open, then sends Question to the client from its own
    // thread; sendMessage keeps the worker waiting until the window thread has answered.
    std::thread worker([&] {
        while (!open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        answer = sendMessage(frame->client(), Question, 7, 0);
    });
    // The first action only sets the flag for the worker and leaves the dialog open.
    whenOpen(openDialog, [&](QWidget*) { open = true; });
    // Only the dialog's own loop runs from here on; the dialog closes once the
    // answer is there (or after a while, so that a failure cannot hang the run).
    QElapsedTimer clock;
    clock.start();
    // The finder returns null until the answer is there or 5000 ms have passed, so whenOpen keeps
    // polling from inside the dialog's loop and clicks Cancel only then.
    whenOpen(
        [&]() -> QWidget* {
            return answer.load() || clock.elapsed() > 5000 ? openDialog() : nullptr;
        },
        [](QWidget* dialog) { controlOf<QPushButton>(dialog, DID_CANCEL)->click(); });

    runDialog(frame->client(), &Recorder::dialogProc, defaultsTemplate(), nullptr);
    // Setting the flag again here ends the worker's wait even if the dialog never opened, so join
    // returns.
    open = true;
    worker.join();

    // 42 = 7 * 6, and the worker can only get it if its send was handled while the modal loop ran.
    EXPECT_EQ(answer.load(), 42u);
}

TEST_F(QtFixture, DialogShowsItsContainerWithTheRecordsItsProcedureAdds) {
    constexpr std::uint32_t ListId = 0x50;
    DialogTemplate t;
    t.id = 0x4B0;
    t.title = "Transfer list";
    t.controls = {control(ListId, ControlKind::Container, ""),
                  control(DID_CANCEL, ControlKind::Button, "Close")};
    // At init the procedure inserts two records into the container and then invalidates it.
    recorder().answer = [](const Received& r) -> MsgParam {
        if (r.id == WM_INITDLG) {
            Container* list = static_cast<Dialog*>(r.window)->containerControl(ListId);
            list->insertRecord(std::make_unique<TestRecord>("first.txt"), nullptr, false);
            list->insertRecord(std::make_unique<TestRecord>("second.txt"), nullptr, false);
            list->invalidate();
        }
        return 0;
    };
    int rows = 0;
    bool inDialog = false;
    // The action is armed before the frame exists; it runs only once runDialog is inside the
    // dialog's loop.
    whenOpen(openDialog, [&](QWidget* dialog) {
        auto* list = controlOf<qt::ContainerWidget>(dialog, ListId);
        ASSERT_NE(list, nullptr);
        // The container has to be a shown widget inside the dialog's own window, not a separate
        // window.
        inDialog = list->window() == dialog && list->isVisible();
        rows = list->model()->rowCount();
        // Selects the second row and presses Return on the view, which must give exactly one
        // CN_ENTER notification.
        list->view()->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list->view(), Qt::Key_Return);
        controlOf<QPushButton>(dialog, DID_CANCEL)->click();
    });

    auto frame = makeFrame();
    EXPECT_EQ(runDialog(frame->client(), &Recorder::dialogProc, t, nullptr), 0u);

    EXPECT_TRUE(inDialog);
    EXPECT_EQ(rows, 2);
    const auto enters = recorder().notifications(CN_ENTER);
    ASSERT_EQ(enters.size(), 1u);
    // mp1 packs CN_ENTER above the list's id, the same layout as WM_CONTROL, and the notification
    // carries the record that was entered.
    EXPECT_EQ(enters[0].mp1, (MsgParam{CN_ENTER} << 16) | ListId);
    EXPECT_NE(enters[0].record, nullptr);
}

TEST_F(QtFixture, MessageBoxAnswersWithTheButtonPressed) {
    struct Case {
        const char* name;
        std::uint32_t style;
        QMessageBox::Icon icon;
        std::function<void(QMessageBox*)> answer;
        std::uint32_t expected;
    };
    // Each case gives a style, the icon the box must show for it, what the user does and the MBID
    // the call must return; Escape on a Yes/No box gives No, and Return gives Yes unless
    // MB_DEFBUTTON2 makes No the default.
    const Case cases[] = {
        {"yes", MB_YESNO | MB_ICONQUESTION, QMessageBox::Question,
         [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, MBID_YES},
        {"no", MB_YESNO | MB_ICONQUESTION, QMessageBox::Question,
         [](QMessageBox* box) { box->button(QMessageBox::No)->click(); }, MBID_NO},
        {"escape", MB_YESNO | MB_ICONQUESTION, QMessageBox::Question,
         [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, MBID_NO},
        {"enter", MB_YESNO | MB_ICONQUESTION, QMessageBox::Question,
         [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, MBID_YES},
        // A question whose Yes destroys keeps No the default.
        {"enter where No is the default", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         QMessageBox::Question, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); },
         MBID_NO},
        {"error", MB_ERROR, QMessageBox::Critical,
         [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }, MBID_OK},
    };
    auto frame = makeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shownText;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // The message box is the active modal widget, and the ASSERT checks that it is a
        // QMessageBox.
        whenOpen([] { return QApplication::activeModalWidget(); },
                 [&](QWidget* widget) {
                     auto* box = qobject_cast<QMessageBox*>(widget);
                     ASSERT_NE(box, nullptr);
                     shownText = box->text();
                     shownIcon = box->icon();
                     c.answer(box);
                 });
        // messageBox blocks in the box's own loop until the timed action answers, then returns the
        // MBID of the button pressed.
        EXPECT_EQ(backend.messageBox(frame->client(), "QORFtp", "Delete the file?", c.style),
                  c.expected);
        EXPECT_EQ(shownText, "Delete the file?");
        EXPECT_EQ(shownIcon, c.icon);
    }
}

// Menu 0x3E9 holds Delete, Upload and a More submenu with Refresh; each item is
// aggregate-initialized with an id, its text, three flags and an owned submenu or null.
std::unique_ptr<Menu> contextMenu() {
    auto menu = std::make_unique<Menu>(0x3E9);
    menu->items().push_back({0x3EA, "~Delete", false, false, true, nullptr});
    menu->items().push_back({0x3EB, "~Upload", false, false, true, nullptr});
    // The item owns its submenu through a unique_ptr, so it is moved into the list.
    MenuItem more{0x500, "~More", false, false, true, std::make_unique<Menu>(0x500)};
    more.submenu->items().push_back({0x402, "~Refresh", false, false, true, nullptr});
    menu->items().push_back(std::move(more));
    return menu;
}

TEST_F(QtFixture, ContextMenuOffersItsDefaultItemAndReportsTheChoiceAndItsEnd) {
    struct Case {
        const char* name;
        Qt::Key key;
        std::vector<MsgParam> commands;
    };
    // Return takes the item that is highlighted as the default, and Escape dismisses the menu with
    // no command.
    const Case cases[] = {{"default item chosen", Qt::Key_Return, {0x3EB}},
                          {"dismissed", Qt::Key_Escape, {}}};
    auto frame = makeFrame();
    Container* container = addContainer(frame.get(), 0x40F);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the messages before each case makes back() the last message of this case alone.
        recorder().messages.clear();
        QString defaultText;
        QString activeText;
        // A popup menu shows as the active popup widget, not as a modal widget.
        whenOpen([] { return QApplication::activePopupWidget(); },
                 [&](QWidget* widget) {
                     auto* menu = qobject_cast<QMenu*>(widget);
                     ASSERT_NE(menu, nullptr);
                     defaultText =
                         menu->defaultAction() ? menu->defaultAction()->text() : QString();
                     activeText = menu->activeAction() ? menu->activeAction()->text() : QString();
                     QTest::keyClick(menu, c.key);
                 });
        // The last argument names the item that is shown both as the default and as the active
        // one; its "~" shows as Qt's "&".
        backend.popupMenu(container, contextMenu(), frame->client(), 0x3EB);
        settle();
        EXPECT_EQ(defaultText, "&Upload");
        EXPECT_EQ(activeText, "&Upload");
        std::vector<MsgParam> commands;
        for (const Received& r : recorder().of(WM_COMMAND)) {
            commands.push_back(r.mp1);
        }
        EXPECT_EQ(commands, c.commands);
        ASSERT_FALSE(recorder().messages.empty());
        // Whether an item is chosen or not, the menu's end comes last, with the menu's id in mp1.
        EXPECT_EQ(recorder().messages.back().id, WM_MENUEND);
        EXPECT_EQ(recorder().messages.back().mp1, 0x3E9u);
    }
}

TEST_F(QtFixture, HelpWindowFollowsPanelLinksGoesBackAndForthAndClosesWithEscape) {
    auto module = ResourceModule::load(QORFTP_QT_TEST_RCC);
    ASSERT_TRUE(module);
    backend.showHelp(module.get(), "QORFtp Help", 0x3E8);
    qt::HelpWindow* help = backend.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The title is the panel's own title, a dash, then the help title passed to showHelp.
    EXPECT_EQ(help->windowTitle(), "Main - QORFtp Help");
    EXPECT_TRUE(help->browser()->toPlainText().contains("Main panel"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(help->geometry())) << "the window fits on the screen";

    // A panel: link carries the panel number in hex, and setting the browser's source is the same
    // step a click on the link takes.
    help->browser()->setSource(QUrl("panel:0x3E9")); // what a click on the link does
    EXPECT_TRUE(help->browser()->toPlainText().contains("Second panel"));
    EXPECT_EQ(help->panel(), 0x3E9u);
    EXPECT_EQ(help->windowTitle(), "QORFtp Help") << "a panel without a title of its own";
    // The history then holds both panels: Back returns to 0x3E8, and Forward goes to 0x3E9 again.
    ASSERT_TRUE(help->backAction()->isEnabled());
    help->backAction()->trigger();
    EXPECT_EQ(help->panel(), 0x3E8u);
    ASSERT_TRUE(help->forwardAction()->isEnabled());
    help->forwardAction()->trigger();
    EXPECT_EQ(help->panel(), 0x3E9u);

    // Escape on the browser hides the window without destroying it: the next showHelp returns the
    // same window, shown again with the first panel's text.
    help->activateWindow();
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    backend.showHelp(module.get(), "QORFtp Help", 0x3E8);
    EXPECT_EQ(backend.helpWindow(), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser()->toPlainText().contains("Main panel"));
}

} // namespace
} // namespace qttest
