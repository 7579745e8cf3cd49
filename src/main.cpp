// Vyre: a desktop collection of artificial-life simulations.

#include "app/data_errors.h"
#include "platform/qt/qt_services.h"
#include "shell/windows/vyre_app.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("vyre");

    // Everything the program reads by name lives beside the executable, and
    // bare file names resolve there too.
    const std::string programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";
    QDir::setCurrent(QString::fromStdString(programDir));

    platform::QtServices qtServices(programDir);
    app::DialogDataErrors dataErrors(qtServices.dialogs);
    const platform::Services services = qtServices.services(dataErrors);

    // The windows are destroyed when `vyre` goes, after the event loop has
    // returned, so no running loop can be left holding a deleted window.
    shell::VyreApp vyre(programDir, services);
    QApplication::setQuitOnLastWindowClosed(false);
    vyre.Start();
    return QApplication::exec();
}
