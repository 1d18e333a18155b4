// The qorftp executable: the program with the Qt widgets backend.

#include "app/program.h"
#include "platform/qt/qt_backend.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false); // the program ends its loop itself
    platform::QtBackend backend;
    return runProgram(argc, argv, backend, QCoreApplication::applicationDirPath().toStdString());
}
