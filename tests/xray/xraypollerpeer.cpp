// The other workstation of the folder-poller tests: a process of its own, with its own owner
// token, that watches a folder and takes pictures from it as its user would (picturetaker.h),
// sending them over its own signed-in link to the test's stand-in server.
//
//   xray_pollerpeer <folder> <port> <CA file> <user> <password>
//
// Prints "ready <token>" once it has set up and polls; on the line "finish" on its standard
// input it stops, polls once more and prints "tabs <n>", "sent <names>", "dismissed <names>" and
// "tried <n>", then ends. It ends with status 1 when it cannot sign in, and when its input closes.

#include "client/src/link/socket.h"
#include "client/src/xray/xraypoller.h"
#include "data/core/registry.h"
#include "tests/support/fakehost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "tests/xray/picturetaker.h"

#include <QApplication>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No window of this workstation is shown: a page that closes must not end it.
    app.setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(QStringLiteral("xray_pollerpeer"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        say(QStringLiteral("usage: xray_pollerpeer <folder> <port> <CA file> <user> <password>"));
        return 2;
    }
    const QString folder = args.at(1);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.filePath(QStringLiteral("system")));
    Data::registerTypes();
    RecordingNotifier notifier;

    FakeHost host;
    host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
    host.settings.insert(QStringLiteral("Server/port"), args.at(2).toInt());
    host.settings.insert(QStringLiteral("Server/caFile"), args.at(3));
    host.settings.insert(QStringLiteral("Server/timeout"), 30);
    Socket socket(&host);
    socket.start();
    if (!LinkFixture::waitFor([&] { return socket.linkState() == Socket::Connected; }))
        return 1;
    socket.loginWithPassword(args.at(4), args.at(5));
    if (!LinkFixture::waitFor([&] { return socket.isAuthorized(); }))
        return 1;

    XRayPoller poller(folder, 2, 1, 0, 0, {});
    poller.poll();
    PictureTaker taker(poller, XRayPoller::ownerToken());
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { taker.takeTurn(); });
    turns.start(1);
    poller.startPolling();
    say(QStringLiteral("ready ") + XRayPoller::ownerToken());

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray line;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            QCoreApplication::exit(1);
            return;
        }
        line.append(buffer, int(read));
        if (!line.contains("finish\n"))
            return;
        input.setEnabled(false);
        turns.stop();
        poller.stopPolling();
        poller.poll();
        say(QStringLiteral("tabs %1").arg(poller.tabPaths().size()));
        say(QStringLiteral("sent ") + taker.sent.join(QLatin1Char(' ')));
        say(QStringLiteral("dismissed ") + taker.dismissed.join(QLatin1Char(' ')));
        say(QStringLiteral("tried %1").arg(taker.tried));
        QCoreApplication::exit(0);
    });
    return app.exec();
}
