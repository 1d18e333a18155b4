// The real program in the real Qt window, offscreen, against a real (slow) FTP
// server: a host opened from the host file, a download and an upload whose
// sizes are known, each followed on the transfer bar beside status field 2
// and stopped with Esc or the Cancel button.

#include "app/program.h"
#include "fixtures/ftp_test_server.h"
#include "ftp/ftp_library.h"
#include "hostdir/host_lookup.h"
#include "hostdir/host_record.h"
#include "local/records.h"
#include "platform/qt/container_model.h"
#include "platform/qt/container_tree_view.h"
#include "platform/qt/container_widget.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/qt_backend.h"
#include "platform/toolkit.h"
#include "shell/command_ids.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/transfer_list_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using qorftp::test::FtpTestServer;
using qorftp::test::pacedServer;
using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

// Bytes of a figure such as "12.5 MiB" or "512 B".
double bytesOf(const QString& number, const QString& unit) {
    const QStringList units = {"B", "KiB", "MiB", "GiB"};
    return number.toDouble() * std::pow(1024.0, units.indexOf(unit));
}

class TransferWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (fs::temp_directory_path() / "qorftp-transfer-window-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        m_previous = fs::current_path();
        fs::current_path(m_dir);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        processValues() = ProcessValues{};
        m_local = m_dir / "local";
        fs::create_directories(m_local);
        fs::create_directories(m_server.rootDir() / "pub");
        // One host in one group, as the user keeps it; ASCII, so that the
        // server tells no size of its own: the bar's total is the listing's.
        std::ofstream("QORFTPG.ASC") << "1;0;Tests\n\n";
        std::ofstream("QORFTPP.ASC")
            << "2;1;Slow server;ftp://" << m_server.host() << ";/pub; ;" << m_local.string()
            << ";0;" << m_server.user() << ";" << m_server.password() << "; \n\n";
    }
    void TearDown() override {
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }

    // Starts the program, opens the host as Enter on it does and waits until
    // both file lists show their files.
    void openHost(const char* remoteFile, const char* localFile) {
        const std::string include = "/I" + m_dir.string();
        const char* argv[] = {"qorftp", include.c_str(), nullptr};
        ASSERT_TRUE(m_program.start(2, argv));
        ASSERT_TRUE(windowSystem().processUntil([] {
            return mainWindowData() && mainWindowData()->HostTree &&
                   findHost(mainWindowData()->HostTree, nullptr) != nullptr;
        }));
        data = mainWindowData();
        data->HostTree->setSelected(findHost(data->HostTree, nullptr), true);
        ASSERT_TRUE(windowSystem().processUntil(
            [&] { return findLocalDirRecord(data->LocalTree, nullptr, m_local.string()); },
            std::chrono::seconds(30)));
        command(CMD_OPEN_HOST);
        ASSERT_TRUE(windowSystem().processUntil([&] {
            return fileRecord(data->RemoteFiles, remoteFile) &&
                   fileRecord(data->LocalFiles, localFile) && runningWorkers() == 0;
        }));
        frame = qobject_cast<QMainWindow*>(m_backend.widgetFor(processValues().FrameWindow));
        ASSERT_NE(frame, nullptr);
        bar = frame->findChild<QProgressBar*>("transferBar");
        cancel = frame->findChild<QToolButton*>("cancelTransfers");
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(cancel, nullptr);
    }

    // The first host entry below parent (the top when nullptr).
    static HostRecord* findHost(platform::Container* tree, platform::ContainerRecord* parent) {
        for (platform::ContainerRecord* record = tree->firstChild(parent); record;
             record = tree->nextRecord(record)) {
            if (HostRecord* host = asHostRecord(record); host && host->kind == HOST_ENTRY) {
                return host;
            }
            if (HostRecord* below = findHost(tree, record)) {
                return below;
            }
        }
        return nullptr;
    }
    static platform::ContainerRecord* fileRecord(platform::Container* list, const char* name) {
        for (platform::ContainerRecord* record : list->topLevelRecords()) {
            if (record->text() == name) {
                return record;
            }
        }
        return nullptr;
    }
    void selectOnly(platform::Container* list, const char* name) {
        for (platform::ContainerRecord* record : list->topLevelRecords()) {
            list->setSelected(record, record->text() == name);
        }
    }
    void command(std::uint32_t id) {
        platform::postMessage(processValues().ClientWindow, platform::WM_COMMAND, id, 0);
    }
    platform::WindowSystem& windowSystem() { return *m_program.windowSystem(); }

    // Waits until the bar shows every figure, and checks that they agree:
    // "3.0 MiB of 100.0 MiB, 9.5 MiB/s, 0:11 left".
    void expectFiguresOf(const QString& total) {
        static const QRegularExpression figures(
            "^([0-9.]+) (B|KiB|MiB|GiB) of ([0-9.]+ [KMG]iB), ([0-9.]+) (B|KiB|MiB|GiB)/s, "
            "(?:([0-9]+):)?([0-9]+):([0-9]{2}) left$");
        QRegularExpressionMatch match;
        ASSERT_TRUE(windowSystem().processUntil([&] {
            match = figures.match(bar->text());
            // A fifth of the way: far enough that the time left tells.
            return bar->isVisible() && match.hasMatch() && bar->value() >= 200;
        })) << bar->text().toStdString();
        EXPECT_EQ(match.captured(3), total);
        EXPECT_FALSE(cancel->isHidden());
        const double totalBytes = bytesOf(total.section(' ', 0, 0), total.section(' ', 1, 1));
        const double done = bytesOf(match.captured(1), match.captured(2));
        const double rate = bytesOf(match.captured(4), match.captured(5));
        const double left = match.captured(6).toDouble() * 3600 +
                            match.captured(7).toDouble() * 60 + match.captured(8).toDouble();
        EXPECT_EQ(bar->maximum(), 1000);
        EXPECT_NEAR(bar->value() / 1000.0, done / totalBytes, 0.01);
        // The shown figures are rounded: the time left agrees within a second
        // and a little.
        EXPECT_NEAR(left, (totalBytes - done) / rate, 1 + 0.02 * left) << bar->text().toStdString();
    }

    // Once the next modal dialog shows, keeps its text and presses the button
    // with this text.
    void pressInNextDialog(const QString& buttonText, QString& text, bool& pressed) {
        auto* timer = new QTimer(frame);
        QObject::connect(timer, &QTimer::timeout, [timer, buttonText, &text, &pressed] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                return;
            }
            for (QPushButton* button : modal->findChildren<QPushButton*>()) {
                if (button->text().remove('&') == buttonText) {
                    timer->stop();
                    timer->deleteLater();
                    if (auto* label = modal->findChild<QLabel*>()) {
                        text = label->text();
                    }
                    pressed = true;
                    button->click();
                    return;
                }
            }
        });
        timer->start(50);
    }

    // Waits for the worker's failure with code 6, as the log tells it (field 2
    // goes on to the next worker's text).
    void expectStopped(const std::string& what) {
        const std::string failure = what + loadString(STR_FAILURE) + ": " +
                                    loadString(ftpErrorStringId(FTP_ERR_ABORTED)) + " (ftp://" +
                                    m_server.host() + ")";
        ASSERT_TRUE(windowSystem().processUntil([&] {
            for (const platform::LogLine& line : processValues().FrameWindow->logPane().lines()) {
                if (line.text.ends_with(failure)) {
                    return true;
                }
            }
            return false;
        })) << failure;
    }

    platform::QtBackend m_backend;
    Program m_program{m_backend, std::string()};
    FtpTestServer m_server{pacedServer(10 * 1024 * 1024)};
    fs::path m_dir;
    fs::path m_previous;
    fs::path m_local;
    MainWindowData* data = nullptr;
    QMainWindow* frame = nullptr;
    QProgressBar* bar = nullptr;
    QToolButton* cancel = nullptr;
};

TEST_F(TransferWindow, BarFollowsADownloadAndAnUploadAndEscAndCancelStopThem) {
    writeFile(m_server.rootDir() / "pub" / "big.txt", "");
    fs::resize_file(m_server.rootDir() / "pub" / "big.txt", 100 * 1024 * 1024);
    writeFile(m_local / "up.bin", "");
    fs::resize_file(m_local / "up.bin", 60 * 1024 * 1024);
    writeFile(m_local / "big.txt", "the old local file");
    openHost("big.txt", "up.bin");
    EXPECT_TRUE(bar->isHidden());

    // The user chose to replace files that exist (else the download asks first).
    command(CMD_EXISTING_FILES_OVERWRITE);
    selectOnly(data->RemoteFiles, "big.txt");
    command(CMD_DOWNLOAD);
    expectFiguresOf("100.0 MiB");
    // Field 2 keeps the worker's own text beside the bar.
    EXPECT_EQ(processValues().FrameWindow->statusText(STATUS_FTP).rfind("Downloading big.txt", 0),
              0u);
    QTest::keyClick(frame, Qt::Key_Escape);
    expectStopped("Downloading big.txt");
    ASSERT_TRUE(windowSystem().processUntil([&] { return bar->isHidden(); }));
    EXPECT_EQ(readFile(m_local / "big.txt"), "the old local file");

    // The local list is listed again after the download: select once it is.
    ASSERT_TRUE(windowSystem().processUntil([] { return runningWorkers() == 0; }));
    windowSystem().processPending();
    selectOnly(data->LocalFiles, "up.bin");
    command(CMD_UPLOAD);
    expectFiguresOf("60.0 MiB");
    cancel->click();
    expectStopped("Uploading up.bin");
    ASSERT_TRUE(windowSystem().processUntil([&] { return bar->isHidden(); }));

    frame->close();
    m_program.runLoop();
    m_program.finish();
}

TEST_F(TransferWindow, ClosingWhileADownloadRunsAsksAndCancelKeepsItRunning) {
    writeFile(m_server.rootDir() / "pub" / "big.txt", "");
    fs::resize_file(m_server.rootDir() / "pub" / "big.txt", 100 * 1024 * 1024);
    writeFile(m_local / "here.txt", "a local file");
    openHost("big.txt", "here.txt");
    selectOnly(data->RemoteFiles, "big.txt");
    command(CMD_DOWNLOAD);
    ASSERT_TRUE(windowSystem().processUntil([&] { return bar->isVisible(); }));

    // Ctrl+Q asks; Cancel leaves the download running and the window open.
    QString question;
    bool answered = false;
    pressInNextDialog("Cancel", question, answered);
    QTest::keyClick(frame, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(windowSystem().processUntil([&] { return answered; }));
    EXPECT_EQ(question, "Transfers are running. Stop them and quit?");
    windowSystem().processPending();
    EXPECT_FALSE(windowSystem().loopEnded());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(data->Closing.load(), 0u);

    // The close box asks the same; Quit stops the download and ends the program.
    answered = false;
    pressInNextDialog("Quit", question, answered);
    frame->close();
    m_program.runLoop();
    EXPECT_TRUE(answered);
    EXPECT_EQ(data->Closing.load(), 1u);
    EXPECT_FALSE(fs::exists(m_local / "big.txt")) << "stopped, not finished";
    m_program.finish();
}

// At the size it opens with, the transfer list shows each name whole, however
// long the directories beside it: they give up their middle instead.
TEST_F(TransferWindow, TheTransferListShowsEveryNameAtItsFirstSize) {
    const fs::path deep =
        m_local / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c');
    fs::create_directories(deep);
    writeFile(m_server.rootDir() / "pub" / "named.txt", "n");
    openHost("named.txt", std::string(60, 'a').c_str());
    LocalDirRecord* target = nullptr;
    ASSERT_TRUE(windowSystem().processUntil([&] {
        target = findLocalDirRecord(data->LocalTree, nullptr, deep.string());
        return target != nullptr;
    }));
    data->LocalTree->setSelected(target, true);
    selectOnly(data->RemoteFiles, "named.txt");
    command(CMD_QUEUE_DOWNLOAD);
    windowSystem().processPending();
    ASSERT_EQ(platform::ListCount(data->TransferList), 1u);

    bool inspected = false;
    auto* timer = new QTimer(frame);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = qobject_cast<platform::qt::DialogWindow*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        auto* rows =
            qobject_cast<platform::qt::ContainerWidget*>(dialog->controlWidget(ID_TRANSFER_ROWS));
        EXPECT_NE(rows, nullptr);
        if (rows) {
            const QHeaderView* header = rows->view()->header();
            const int name = 4;
            EXPECT_EQ(rows->model()->headerData(name, Qt::Horizontal, Qt::DisplayRole).toString(),
                      QString::fromStdString(loadString(0x441)));
            const int needed = rows->view()->fontMetrics().horizontalAdvance("named.txt");
            EXPECT_GE(header->sectionSize(name), needed);
            EXPECT_GE(header->sectionViewportPosition(name), 0);
            EXPECT_LE(header->sectionViewportPosition(name) + header->sectionSize(name),
                      rows->view()->viewport()->width())
                << "the name column ends past the visible width";
            inspected = true;
        }
        dialog->reject();
    });
    timer->start(20);
    command(CMD_TRANSFER_LIST);
    ASSERT_TRUE(windowSystem().processUntil([&] { return inspected; }));

    frame->close();
    m_program.runLoop();
    m_program.finish();
}

} // namespace
