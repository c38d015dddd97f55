// Time from process start to the login window painted, beside a bare Qt Widgets program that
// shows one window, both started as fresh processes in the same run; printed as a ratio.
// The client starts against a port where nobody listens, with its files in a throw-away
// folder that stays between its starts (the first start makes the cache, the rest open it).

#include "client/src/app/application.h"
#include "client/src/app/login.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reports the first paint of `window` on standard output and ends the event loop.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::printf("shown\n");
            std::fflush(stdout);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_done = false;
};

int bareChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(550, 320);
    window.setWindowTitle(QStringLiteral("bare"));
    FirstPaint paint(&window);
    window.show();
    return app.exec();
}

int clientChild(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quorvalent.ee"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvalent"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    Application app(argc, argv, false);
    if (!app.isInitialized() || !app.login())
        return 1;
    FirstPaint paint(app.login());
    return app.exec();
}

// Milliseconds from starting the process to its "shown" line; -1 on failure. The client logs
// lines of its own on the way (its link connecting), which are passed over.
double timeChild(const QString &kind, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--child"), kind};
    if (kind == QLatin1String("client"))
        arguments << QStringLiteral("host=127.0.0.1") << QStringLiteral("port=9");
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), arguments);
    for (;;) {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(30000)) {
                process.kill();
                process.waitForFinished(30000);
                return -1;
            }
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (process.readLine().trimmed() == "shown") {
            process.waitForFinished(30000);
            return ms;
        }
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "bare") == 0)
            return bareChild(argc, argv);
        return clientChild(argc, argv);
    }

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(3, atoi(argv[1])) : 15;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QDir().mkpath(home.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));

    // The first start of each makes caches (the client's database, fonts); it is not counted.
    if (timeChild(QStringLiteral("bare"), env) < 0 || timeChild(QStringLiteral("client"), env) < 0) {
        std::fprintf(stderr, "a child did not show its window\n");
        return 1;
    }
    std::vector<double> bare;
    std::vector<double> client;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeChild(QStringLiteral("bare"), env);
        const double c = timeChild(QStringLiteral("client"), env);
        if (b < 0 || c < 0) {
            std::fprintf(stderr, "a child did not show its window\n");
            return 1;
        }
        bare.push_back(b);
        client.push_back(c);
    }
    const double bareMs = median(bare);
    const double clientMs = median(client);
    std::printf("start-up to login window (median of %d, platform %s):\n", rounds,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))));
    std::printf("  bare Qt Widgets window  %8.1f ms\n", bareMs);
    std::printf("  Zuvelo login window     %8.1f ms\n", clientMs);
    std::printf("ratio %.2f (no goal set)\n", bareMs > 0 ? clientMs / bareMs : 0.0);
    return 0;
}
