/*
 * Sets the program identity and the crash handler, then runs the event loop only for an
 * initialised first instance; otherwise it returns 1 if the start failed and 0 if not.
 */
#include "client/src/app/application.h"
#include "client/src/app/crashhandler.h"
#include "client/src/app/walkprobe.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quorvalent.ee"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvalent"));
    // Qt honours this attribute only when it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    installCrashHandler();

    Application application(argc, argv, false);
    if (application.isFirstInstance() && application.isInitialized()) {
        WalkProbe::startFromEnvironment(&application);
        return application.exec();
    }
    return application.startFailed() ? 1 : 0;
}
