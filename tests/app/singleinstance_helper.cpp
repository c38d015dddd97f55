// Holds the single-instance guard: prints "FIRST <key>" when it runs as the first instance,
// "STARTED" for every later start it hears of, and ends when its standard input closes.

#include "client/lib/singleapplication/singleapplication.h"
#include "client/lib/singleapplication/singleapplication_p.h"

#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

// Sets the application's names, builds the guard, then reports over standard output while the
// event loop runs. The names come first because the key is made from them, and the platform plugin
// is chosen before the application object reads it. Each line is flushed so that a reader on a
// pipe gets it at once.
int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quorvalent.ee"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvalent"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SingleApplication app(argc, argv, false, SingleApplication::Mode(SingleApplication::PerUser | SingleApplication::IgnoreVersion), 1000);
    // The same mode flags as the guard's own, so that the printed key is worked out from the same
    // input.
    const QString key = SingleApplicationPrivate::makeKey(
        QCoreApplication::applicationName(), QCoreApplication::organizationName(),
        QCoreApplication::organizationDomain(), QCoreApplication::applicationVersion(),
        QCoreApplication::applicationFilePath(), SingleApplication::userName(),
        SingleApplication::Mode(SingleApplication::PerUser | SingleApplication::IgnoreVersion));
    std::printf("FIRST %s\n", qPrintable(key));
    std::fflush(stdout);
    QObject::connect(&app, &SingleApplication::instanceStarted, [] {
        std::printf("STARTED\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        // Reading also empties the input, else the notifier would fire again for the same bytes.
        // End of input gives 0, an error -1; both quit.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
