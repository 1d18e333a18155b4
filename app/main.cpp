// The qorftp executable: the program with the Qt widgets backend.

#include "app/options.h"
#include "app/program.h"
#include "platform/qt/qt_backend.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char** argv) {
    // Answered before the application object, which needs a display.
    if (answerInformationRequest(argc, argv)) {
        return 0;
    }
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false); // the program ends its loop itself
    platform::QtBackend backend;
    // The desktop session ends: close in the usual order, so nothing of the run is lost.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, [](QSessionManager&) {
        platform::postMessage(processValues().ClientWindow, platform::WM_CLOSE, CLOSE_UNASKED, 0);
    });
    return runProgram(argc, argv, backend, QCoreApplication::applicationDirPath().toStdString());
}
