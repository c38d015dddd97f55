#include "tests/walk/walk.h"

#include "tests/support/rawpeer.h"

#include "data/core/password.h"
#include "data/core/registry.h"
#include "data/records/setting.h"
#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Between two looks at a condition: the machine works meanwhile; the limit is the condition's.
constexpr int PollMs = 50;

void settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, PollMs);
    QThread::msleep(PollMs);
}

// An X window dump (xwd's ZPixmap of 24 or 32 bits a pixel) as an image.
QImage readXwd(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 100)
        return QImage();
    const auto field = [&bytes](int index) { return qFromBigEndian<quint32>(bytes.constData() + 4 * index); };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const quint32 byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const quint32 redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0
        || start + qint64(bytesPerLine) * height > bytes.size())
        return QImage();
    const auto shift = [](quint32 mask) {
        int bits = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++bits;
        }
        return bits;
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const int step = int(bitsPerPixel / 8);
    for (quint32 y = 0; y < height; ++y) {
        const uchar *line = reinterpret_cast<const uchar *>(bytes.constData() + start + qint64(bytesPerLine) * y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const uchar *p = line + x * quint32(step);
            quint32 pixel = 0;
            for (int i = 0; i < step; ++i)
                pixel |= quint32(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (step - 1 - i));
            out[x] = qRgb(int((pixel & redMask) >> shift(redMask)), int((pixel & greenMask) >> shift(greenMask)),
                          int((pixel & blueMask) >> shift(blueMask)));
        }
    }
    return image;
}

QString program(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The process groups of the walks running in this program: a walk ended by a signal (Qt Test's
// time limit ends in an abort) ends its programs from the handler, where only the group is safe
// to name.
constexpr int WalkGroupSlots = 8;
volatile sig_atomic_t walkGroups[WalkGroupSlots] = {};
const int walkEndSignals[] = {SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction walkEarlierActions[sizeof(walkEndSignals) / sizeof(walkEndSignals[0])];

void endWalkGroupsOnSignal(int signal)
{
    for (int i = 0; i < WalkGroupSlots; ++i) {
        if (walkGroups[i] > 0)
            ::killpg(pid_t(walkGroups[i]), SIGKILL);
    }
    // Then as the program would have ended without this handler (Qt Test's tells of the signal).
    for (size_t i = 0; i < sizeof(walkEndSignals) / sizeof(walkEndSignals[0]); ++i) {
        if (walkEndSignals[i] != signal)
            continue;
        const struct sigaction &earlier = walkEarlierActions[i];
        if (!(earlier.sa_flags & SA_SIGINFO) && earlier.sa_handler == SIG_IGN)
            return;
        if (!(earlier.sa_flags & SA_SIGINFO) && earlier.sa_handler != SIG_DFL && earlier.sa_handler) {
            earlier.sa_handler(signal);
            return;
        }
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
}

void watchWalkGroup(pid_t group)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (size_t i = 0; i < sizeof(walkEndSignals) / sizeof(walkEndSignals[0]); ++i) {
            struct sigaction action = {};
            action.sa_handler = endWalkGroupsOnSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(walkEndSignals[i], &action, &walkEarlierActions[i]);
        }
    }
    for (int i = 0; i < WalkGroupSlots; ++i) {
        if (walkGroups[i] == 0) {
            walkGroups[i] = group;
            return;
        }
    }
}

void forgetWalkGroup(pid_t group)
{
    for (int i = 0; i < WalkGroupSlots; ++i) {
        if (walkGroups[i] == group)
            walkGroups[i] = 0;
    }
}

// A program of a walk: in the walk's process group (the first one started leads it), and ended
// by the kernel if the walk's program ends without a word (a SIGKILL from CTest's limit).
class WalkProcess : public QProcess
{
public:
    explicit WalkProcess(pid_t group) : m_group(group) {}

protected:
    void setupChildProcess() override
    {
        ::setpgid(0, m_group);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    }

private:
    pid_t m_group;
};

// A window the window manager has placed and framed (when it frames it), and the program has drawn.
bool windowReady(const QJsonObject &window)
{
    if (window.isEmpty() || !window.value(QLatin1String("exposed")).toBool())
        return false;
    if (!window.value(QLatin1String("decorated")).toBool())
        return true;
    const QRect frame = Walk::rect(window, "frame");
    const QRect inside = Walk::rect(window, "geometry");
    return !frame.isEmpty() && frame.top() < inside.top() && frame.contains(inside);
}

// Where an answer lies on the screen, and where its window lies: two looks that agree on this
// show it at rest.
QByteArray placeOf(const QJsonObject &answer)
{
    const QJsonObject window = answer.value(QLatin1String("window")).toObject();
    QJsonArray place{answer.value(QLatin1String("rect")), answer.value(QLatin1String("visible")),
                     window.value(QLatin1String("frame")), window.value(QLatin1String("geometry"))};
    return QJsonDocument(place).toJson(QJsonDocument::Compact);
}

} // namespace

QSize WalkOptions::defaultScreen()
{
    const QStringList size = QString::fromLocal8Bit(qgetenv("ZUVELO_WALK_SCREEN")).split(QLatin1Char('x'));
    if (size.size() == 2 && size.at(0).toInt() > 0 && size.at(1).toInt() > 0)
        return QSize(size.at(0).toInt(), size.at(1).toInt());
    return QSize(1600, 1000);
}

Walk::Walk()
{
    m_probe.setReadBufferSize(0);
}

Walk::~Walk()
{
    m_probe.abort();
    // The client first, the X server last: each goes before what it runs on.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess *process = it->get();
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    // And whatever they started themselves.
    if (m_group > 0) {
        ::killpg(pid_t(m_group), SIGKILL);
        forgetWalkGroup(pid_t(m_group));
    }
}

QStringList Walk::missingPrograms()
{
    QStringList missing;
    for (const char *name : {"Xvfb", "openbox", "xdotool", "xwd", "setxkbmap"})
        if (program(name).isEmpty())
            missing << QString::fromLatin1(name);
    return missing;
}

bool Walk::fail(const QString &why)
{
    m_error = why;
    return false;
}

QProcess *Walk::spawn(const QString &name, const QString &programPath, const QStringList &arguments,
                      const QProcessEnvironment &environment)
{
    auto process = std::make_unique<WalkProcess>(pid_t(m_group));
    process->setObjectName(name);
    process->setProgram(programPath);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder());
    // The output is read for the line that tells a port; what else it says goes to its log.
    process->setStandardErrorFile(m_folder.filePath(name + QStringLiteral(".log")));
    process->start();
    if (!process->waitForStarted(30000)) {
        fail(QStringLiteral("%1 did not start: %2").arg(name, process->errorString()));
        return nullptr;
    }
    // The first program leads the walk's group; the parent sets it too, so that it holds before
    // the next start whoever runs first.
    const pid_t pid = pid_t(process->processId());
    if (m_group == 0) {
        ::setpgid(pid, pid);
        m_group = pid;
        watchWalkGroup(pid);
    } else {
        ::setpgid(pid, pid_t(m_group));
    }
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

// The first line of the process's output that matches `pattern`, its first capture; empty when
// the process ends or says nothing of it within `ms`.
QString Walk::readyLine(QProcess *process, const QString &pattern, int ms)
{
    const QRegularExpression expression(pattern);
    QByteArray seen;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        seen += process->readAllStandardOutput();
        const QRegularExpressionMatch match = expression.match(QString::fromUtf8(seen));
        if (match.hasMatch())
            return match.captured(1);
        if (process->state() != QProcess::Running)
            break;
        process->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    QFile log(m_folder.filePath(process->objectName() + QStringLiteral(".out")));
    if (log.open(QIODevice::WriteOnly))
        log.write(seen);
    return QString();
}

QProcessEnvironment Walk::xEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("home/config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.filePath(QStringLiteral("home/cache")));
    environment.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
    // Under the sanitizers: the X keyboard library copies the server's key names with strndup of
    // their length, names the server sends without a terminating zero. A strict string check
    // reads past them for a zero that strndup never needs; every other check stays.
    QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty()) {
        sanitizer.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
    }
    return environment;
}

bool Walk::run(const QStringList &command, int ms, QByteArray *output)
{
    WalkProcess process{pid_t(m_group)};
    process.setProcessEnvironment(xEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    const bool finished = process.waitForStarted(ms) && process.waitForFinished(ms);
    if (output)
        *output = process.readAll();
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Walk::start(const WalkOptions &options)
{
    if (!m_folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    for (const char *sub : {"home/config", "home/cache", "tmp", "data/certs", "client/machine/Quorvalent"})
        QDir().mkpath(m_folder.filePath(QLatin1String(sub)));
    m_answerWords = options.answerWords;
    return startDisplay(options) && startKeyboard() && startWindowManager() && startStandIns(options) && startClient()
           && connectProbe();
}

bool Walk::startKeyboard()
{
    // A clinic's keyboard: õ, ä, ö, ü, š and ž are keys of their own, so that typing them never
    // borrows a key for the moment (a busy client reads such a key after it is given back, and
    // the letter is lost).
    QByteArray said;
    if (!run({program("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("ee")}, 30000, &said))
        return fail(QStringLiteral("the Estonian keyboard layout was not taken: %1").arg(QString::fromLocal8Bit(said)));
    if (!run({program("setxkbmap"), QStringLiteral("-query")}, 30000, &said)
        || !QString::fromLatin1(said).contains(QRegularExpression(QStringLiteral("layout:\\s+ee\\b"))))
        return fail(QStringLiteral("the X server's keyboard is not Estonian: %1").arg(QString::fromLocal8Bit(said)));
    return true;
}

bool Walk::startDisplay(const WalkOptions &options)
{
    // The server picks a free display itself and tells its number once it takes connections.
    QProcess *x = spawn(QStringLiteral("xvfb"), program("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(options.screen.width()).arg(options.screen.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                        QProcessEnvironment::systemEnvironment());
    if (!x)
        return false;
    const QString number = readyLine(x, QStringLiteral("^(\\d+)\\s"), Patience);
    if (number.isEmpty())
        return fail(QStringLiteral("Xvfb did not tell its display (xvfb.log)"));
    m_display = QLatin1Char(':') + number;
    return true;
}

bool Walk::startWindowManager()
{
    if (!spawn(QStringLiteral("openbox"), program("openbox"), {QStringLiteral("--sm-disable")}, xEnvironment()))
        return false;
    // The manager is there once it has set up its desktops on the root window.
    if (!waitUntil([this] { return run({program("xdotool"), QStringLiteral("get_num_desktops")}, 5000); }))
        return fail(QStringLiteral("openbox did not take the display %1 (openbox.log)").arg(m_display));
    return true;
}

bool Walk::startStandIns(const WalkOptions &options)
{
    const QDir certificates(QStringLiteral(ZUVELO_TEST_CERTS_DIR));
    // The person of the stand-in's Mobile-ID and Smart-ID (the demo's "mari"), as ./run's
    // certificates hold her: a walk may sign in as a card user.
    for (const char *file : {"server.crt", "server.key", "ca.crt", "person.crt", "person.key"})
        QFile::copy(certificates.filePath(QLatin1String(file)), m_folder.filePath(QStringLiteral("data/certs/") + QLatin1String(file)));
    if (options.supplier && !startSupplier())
        return false;
    if (!startServer(0))
        return false;
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    plain.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
    QProcess *terminal = spawn(QStringLiteral("terminal"), QStringLiteral(ZUVELO_TERMINAL_PROGRAM),
                               {QStringLiteral("--port"), QStringLiteral("0")}, plain);
    if (!terminal)
        return false;
    m_terminalPort = quint16(readyLine(terminal, QStringLiteral("localhost:(\\d+)"), Patience).toUInt());
    if (!m_terminalPort)
        return fail(QStringLiteral("the stand-in terminal did not start (terminal.log)"));
    return true;
}

bool Walk::startSupplier()
{
    // The accounts' passwords are the walk's own, in a file only its user reads, as ./run makes it.
    const QString credentials = m_folder.filePath(QStringLiteral("data/supplier-credentials"));
    QFile file(credentials);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot write the supplier's credentials"));
    for (const char *account : {"kesklinn", "tartu"}) {
        const QByteArray password = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        file.write(QByteArray(account) + ':' + password + '\n');
    }
    file.close();
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    plain.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
    QProcess *supplier = spawn(QStringLiteral("supplier"), QStringLiteral(ZUVELO_SUPPLIER_PROGRAM),
                               {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                m_folder.filePath(QStringLiteral("data")), QStringLiteral("--credentials"), credentials},
                               plain);
    if (!supplier)
        return false;
    // It tells its port in its log (Qt's messages go to the error output).
    const QRegularExpression listening(QStringLiteral("listening on https://localhost:(\\d+)"));
    QFile log(m_folder.filePath(QStringLiteral("supplier.log")));
    waitUntil([&] {
        if (log.isOpen() || log.open(QIODevice::ReadOnly)) {
            log.seek(0);
            m_supplierPort = quint16(listening.match(QString::fromUtf8(log.readAll())).captured(1).toUInt());
        }
        return m_supplierPort != 0 || supplier->state() != QProcess::Running;
    }, 90000);
    if (!m_supplierPort)
        return fail(QStringLiteral("the supplier's stand-in did not start (supplier.log)"));
    return true;
}

bool Walk::startServer(quint16 port)
{
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    plain.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
    const QString name = m_serverStarts++ == 0 ? QStringLiteral("devserver") : QStringLiteral("devserver-%1").arg(m_serverStarts);
    QStringList arguments{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"),
                          m_folder.filePath(QStringLiteral("data")), QStringLiteral("--card-terminal")};
    if (m_supplierPort)
        arguments << QStringLiteral("--supplier-url") << QStringLiteral("https://localhost:%1").arg(m_supplierPort)
                  << QStringLiteral("--supplier-credentials") << m_folder.filePath(QStringLiteral("data/supplier-credentials"));
    if (m_answerWords)
        arguments << QStringLiteral("--answer-words");
    m_server = spawn(name, QStringLiteral(ZUVELO_DEVSERVER_PROGRAM), arguments, plain);
    if (!m_server)
        return false;
    m_serverPort = quint16(readyLine(m_server, QStringLiteral("listening on port (\\d+)"), 90000).toUInt());
    if (!m_serverPort)
        return fail(QStringLiteral("the stand-in server did not start (%1.log)").arg(name));
    return true;
}

bool Walk::stopServer()
{
    if (!m_server || m_server->state() != QProcess::Running)
        return fail(QStringLiteral("no stand-in server runs"));
    m_server->kill();
    if (!m_server->waitForFinished(Patience))
        return fail(QStringLiteral("the stand-in server did not end"));
    return true;
}

bool Walk::restartServer()
{
    if (m_server && m_server->state() != QProcess::NotRunning)
        return fail(QStringLiteral("the stand-in server still runs"));
    return startServer(m_serverPort);
}

bool Walk::keepNextAnswer(int type)
{
    return tellServer("keep " + QByteArray::number(type) + '\n', QStringLiteral("(keeping %1)\n").arg(type));
}

bool Walk::sendKeptAnswers()
{
    return tellServer("send\n", QStringLiteral("(sent)\n"));
}

bool Walk::tellServer(const QByteArray &line, const QString &told)
{
    if (!m_answerWords)
        return fail(QStringLiteral("the stand-in takes no words: the walk starts it without WalkOptions::answerWords"));
    if (!m_server || m_server->state() != QProcess::Running)
        return fail(QStringLiteral("no stand-in server runs"));
    if (m_server->write(line) != line.size() || !m_server->waitForBytesWritten(int(patience(10000))))
        return fail(QStringLiteral("the stand-in did not take \"%1\"").arg(QString::fromLatin1(line.trimmed())));
    if (readyLine(m_server, told, int(patience(10000))).isEmpty())
        return fail(QStringLiteral("the stand-in did not answer \"%1\"").arg(QString::fromLatin1(line.trimmed())));
    return true;
}

bool Walk::startClient()
{
    // The run folder's machine-wide settings, as ./run writes them.
    QFile machine(m_folder.filePath(QStringLiteral("client/machine/Quorvalent/Zuvelo_ZUVELO.ini")));
    if (!machine.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the machine settings"));
    machine.write(QStringLiteral("[Server]\nhost=localhost\nport=%1\ncaFile=%2\n\n[Terminal]\nIP=127.0.0.1\nport=%3\n")
                      .arg(m_serverPort)
                      .arg(m_folder.filePath(QStringLiteral("data/certs/ca.crt")))
                      .arg(m_terminalPort)
                      .toUtf8());
    machine.close();
    QProcessEnvironment environment = xEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("client/config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("client/data")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_folder.filePath(QStringLiteral("client/machine")));
    environment.insert(QStringLiteral("ZUVELO_WALK_PROBE"), m_folder.filePath(QStringLiteral("probe")));
    m_client = spawn(QStringLiteral("client"), QStringLiteral(ZUVELO_CLIENT_PROGRAM),
                     {QStringLiteral("host=localhost"), QStringLiteral("port=%1").arg(m_serverPort)}, environment);
    if (!m_client)
        return false;
    m_client->setStandardOutputFile(m_folder.filePath(QStringLiteral("client.out")));
    return true;
}

bool Walk::clientRunning()
{
    if (!m_client)
        return false;
    // The process's end is taken in only when asked for or by the event loop.
    if (m_client->state() == QProcess::Running)
        m_client->waitForFinished(0);
    return m_client->state() == QProcess::Running;
}

bool Walk::connectProbe()
{
    const QString path = m_folder.filePath(QStringLiteral("probe"));
    const bool connected = waitUntil([&] {
        if (m_client->state() != QProcess::Running)
            return true;
        m_probe.connectToServer(path);
        return m_probe.waitForConnected(1000);
    });
    if (m_client->state() != QProcess::Running) {
        // The folder goes with the walk: what the client said on its way out is the reason.
        QFile log(m_folder.filePath(QStringLiteral("client.log")));
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
        return fail(QStringLiteral("the client ended at its start, exit code %1; its last words:\n%2")
                        .arg(m_client->exitCode())
                        .arg(QString::fromLocal8Bit(said)));
    }
    if (!connected)
        return fail(QStringLiteral("the client's probe did not answer on %1").arg(path));
    return true;
}

QJsonObject Walk::ask(const QJsonObject &question)
{
    if (m_probe.state() != QLocalSocket::ConnectedState)
        return QJsonObject();
    m_probe.write(QJsonDocument(question).toJson(QJsonDocument::Compact) + '\n');
    m_probe.flush();
    // A busy client answers late; one that waits on something of its own longer does not answer.
    QDeadlineTimer deadline(patience(Patience));
    while (!m_probe.canReadLine() && !deadline.hasExpired() && m_probe.state() == QLocalSocket::ConnectedState)
        m_probe.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    if (!m_probe.canReadLine())
        return QJsonObject();
    return QJsonDocument::fromJson(m_probe.readLine()).object();
}

bool Walk::storeFirmSetting(const QString &manager, const QByteArray &key, const QVariant &value)
{
    // The answers carry the program's records: the walk reads them as the client does.
    Data::registerTypes();
    RawPeer office(m_serverPort);
    if (!office.ready())
        return fail(QStringLiteral("no link to the stand-in for the setting %1: %2").arg(QString::fromLatin1(key), office.socket.errorString()));
    if (!office.signIn(manager, QStringLiteral("zuvelo")))
        return fail(QStringLiteral("the stand-in did not sign %1 in").arg(manager));
    Data::Request store(Data::SettingType, QString());
    store.setAction(Data::AddAction);
    store.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::Setting(Data::FirmLevel, key, value)));
    office.send(store);
    if (office.answerTo(store, int(patience(30000))).status() != Data::StatusSuccess)
        return fail(QStringLiteral("the stand-in did not store the setting %1").arg(QString::fromLatin1(key)));
    return true;
}

QJsonObject Walk::find(const QJsonObject &what)
{
    return ask({{QStringLiteral("find"), what}});
}

QJsonObject Walk::waitFor(const QJsonObject &what, int ms)
{
    return waitSettled(what, ms, false);
}

// A place read before the window manager has placed and framed the window, or before the window
// has laid itself out, moves before the pointer gets there: the answer holds once its window is
// drawn (and framed, when the manager frames it) and two looks in a row agree on where it lies.
QJsonObject Walk::waitSettled(const QJsonObject &what, int ms, bool enabled)
{
    QJsonObject answer;
    QByteArray last;
    const bool settled = waitUntil([&] {
        answer = find(what);
        const bool ready = answer.value(QLatin1String("found")).toBool() && !middle(answer).isNull()
                           && windowReady(answer.value(QLatin1String("window")).toObject())
                           && (!enabled || answer.value(QLatin1String("enabled")).toBool(true));
        const QByteArray now = ready ? placeOf(answer) : QByteArray();
        const bool same = ready && now == last;
        last = now;
        return same;
    }, ms);
    if (!settled)
        answer.insert(QStringLiteral("found"), false);
    return answer;
}

QJsonObject Walk::settledWindow(const QString &title, int ms)
{
    QJsonObject window;
    QByteArray last;
    const bool settled = waitUntil([&] {
        window = QJsonObject();
        for (const QJsonObject &shown : windows())
            if (shown.value(QLatin1String("title")).toString() == title)
                window = shown;
        const QByteArray now = windowReady(window) ? placeOf({{QStringLiteral("window"), window}}) : QByteArray();
        const bool same = !now.isEmpty() && now == last;
        last = now;
        return same;
    }, ms);
    return settled ? window : QJsonObject();
}

// A sanitized client runs some ten times slower: its waits stay bounded, at ten times the time.
qint64 Walk::patience(int ms)
{
    static const bool sanitized = qEnvironmentVariableIsSet("ASAN_OPTIONS");
    return sanitized ? qint64(ms) * 10 : qint64(ms);
}

bool Walk::waitUntil(const std::function<bool()> &ready, int ms)
{
    QDeadlineTimer deadline(patience(ms));
    while (true) {
        if (ready())
            return true;
        if (deadline.hasExpired())
            return false;
        settle();
    }
}

bool Walk::waitGone(const QJsonObject &what, int ms)
{
    return waitUntil([&] {
        const QJsonObject answer = find(what);
        return !answer.isEmpty() && !answer.value(QLatin1String("found")).toBool();
    }, ms);
}

QString Walk::value(const QJsonObject &what)
{
    const QJsonObject answer = find(what);
    if (!answer.value(QLatin1String("found")).toBool())
        return QString();
    const QJsonValue value = answer.value(QLatin1String("value"));
    return value.isString() ? value.toString() : QString::number(value.toDouble());
}

QList<int> Walk::chosenRows(const QJsonObject &what)
{
    QList<int> rows;
    for (const QJsonValue &row : find(what).value(QLatin1String("chosen")).toArray())
        rows << row.toInt();
    return rows;
}

QList<QJsonObject> Walk::windows()
{
    QList<QJsonObject> list;
    for (const QJsonValue &window : ask({{QStringLiteral("windows"), true}}).value(QLatin1String("windows")).toArray())
        list << window.toObject();
    return list;
}

QJsonObject Walk::in(const QString &window, const char *key, const QString &value)
{
    return {{QStringLiteral("window"), window}, {QString::fromLatin1(key), value}};
}

QRect Walk::rect(const QJsonObject &answer, const char *key)
{
    const QJsonArray r = answer.value(QLatin1String(key)).toArray();
    if (r.size() != 4)
        return QRect();
    return QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
}

QString Walk::placeText(const QRect &place)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
}

QPoint Walk::middle(const QJsonObject &answer)
{
    const QRect shown = rect(answer);
    return shown.isEmpty() ? QPoint() : shown.center();
}

bool Walk::moveTo(const QPoint &at)
{
    const QString xdotool = program("xdotool");
    const auto there = [&] {
        QByteArray output;
        return run({xdotool, QStringLiteral("getmouselocation")}, 30000, &output)
               && output.startsWith(QStringLiteral("x:%1 y:%2 ").arg(at.x()).arg(at.y()).toLatin1());
    };
    // xdotool's own wait for the move ("--sync") can hang on a pointer that is already there.
    if (there())
        return true;
    return run({xdotool, QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})
           && waitUntil(there, 10000);
}

bool Walk::clickAt(const QPoint &at, int button, int repeat)
{
    const QString xdotool = program("xdotool");
    if (!moveTo(at))
        return false;
    QStringList click{xdotool, QStringLiteral("click")};
    if (repeat > 1)
        click << QStringLiteral("--repeat") << QString::number(repeat) << QStringLiteral("--delay") << QStringLiteral("80");
    return run(click << QString::number(button));
}

// What a user clicks is there and takes the click: a button the program has not enabled yet (the
// session window's actions, until the login's tables are read) lets a click fall through.
QJsonObject Walk::waitForClickable(const QJsonObject &what)
{
    return waitSettled(what, Patience, true);
}

bool Walk::click(const QJsonObject &what, int button)
{
    const QJsonObject answer = waitForClickable(what);
    return answer.value(QLatin1String("found")).toBool() && clickAt(middle(answer), button);
}

bool Walk::doubleClick(const QJsonObject &what)
{
    const QJsonObject answer = waitForClickable(what);
    return answer.value(QLatin1String("found")).toBool() && clickAt(middle(answer), 1, 2);
}

bool Walk::wheel(const QPoint &at, bool down, int clicks)
{
    const QString xdotool = program("xdotool");
    return moveTo(at)
           && run({xdotool, QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
                   QStringLiteral("30"), down ? QStringLiteral("5") : QStringLiteral("4")});
}

QJsonObject Walk::reveal(const QJsonObject &what)
{
    QJsonObject answer;
    QRect before;
    for (int turn = 0; turn < 40; ++turn) {
        if (!waitUntil([&] { answer = find(what); return answer.value(QLatin1String("found")).toBool(); }))
            break;
        const QRect whole = rect(answer, "rect");
        const QRect shown = rect(answer);
        const QRect scroller = rect(answer, "scroller");
        if ((!shown.isEmpty() && shown.height() >= whole.height()) || scroller.isEmpty())
            return shown.isEmpty() ? QJsonObject{{QStringLiteral("found"), false}} : answer;
        // A widget taller than its scroll area shows as much as it can.
        if (shown == before && shown.height() >= scroller.height() - 2)
            return answer;
        before = shown;
        const bool below = shown.isEmpty() ? whole.top() >= scroller.top() : shown.top() <= whole.top();
        if (!wheel(scroller.center(), below, 2))
            break;
    }
    return QJsonObject{{QStringLiteral("found"), false}};
}

bool Walk::loginWindowReady()
{
    // The window manager places the login window and gives it the keyboard before a user types.
    return waitUntil([&] {
        return find({{QStringLiteral("name"), QStringLiteral("LoginForm")}})
            .value(QLatin1String("window")).toObject().value(QLatin1String("active")).toBool();
    });
}

bool Walk::typeInto(const QJsonObject &field, const QString &text)
{
    return click(field) && type(text) && waitUntil([&] { return value(field) == text; }, 10000);
}

bool Walk::loginAccepted()
{
    return key(QStringLiteral("Return"))
           && waitFor({{QStringLiteral("name"), QStringLiteral("MainWindow")}, {QStringLiteral("class"), QStringLiteral("MainWindow")}})
                  .value(QLatin1String("found"))
                  .toBool()
           && mainWindowSettled();
}

bool Walk::logIn(const QString &user)
{
    return loginWindowReady()
           && click({{QStringLiteral("window"), QStringLiteral("Zuvelo - Logi sisse")}, {QStringLiteral("text"), QStringLiteral("Parool")}})
           && typeInto({{QStringLiteral("name"), QStringLiteral("userUserNameInput")}}, user)
           && typeInto({{QStringLiteral("name"), QStringLiteral("userPasswordInput")}}, QStringLiteral("zuvelo"))
           && loginAccepted();
}

bool Walk::logInByMobileId()
{
    const QString login = QStringLiteral("Zuvelo - Logi sisse");
    return loginWindowReady() && click(in(login, "text", QStringLiteral("Mobiil ID")))
           && typeInto(in(login, "name", QStringLiteral("mobileIKInput")), QStringLiteral("48001010005"))
           && typeInto(in(login, "name", QStringLiteral("mobileNoInput")), QStringLiteral("51234567"))
           && loginAccepted();
}

bool Walk::mainWindowSettled()
{
    // A click is a user's only once the window manager has placed the session window, made it
    // active, and the window has laid itself out: until then a place read from the probe can
    // move before the pointer gets there. Settled is the same frame and the same tool bar
    // place, active, on several looks in a row.
    const QJsonObject mainWindow{{QStringLiteral("name"), QStringLiteral("MainWindow")}, {QStringLiteral("class"), QStringLiteral("MainWindow")}};
    const QJsonObject toolBar{{QStringLiteral("class"), QStringLiteral("QToolBar")}};
    QString last;
    int same = 0;
    return waitUntil([&] {
        const QJsonObject window = find(mainWindow).value(QLatin1String("window")).toObject();
        const QJsonObject bar = find(toolBar);
        const QString now = QString::fromUtf8(QJsonDocument(window.value(QLatin1String("frame")).toArray()).toJson(QJsonDocument::Compact))
                            + QString::fromUtf8(QJsonDocument(bar).toJson(QJsonDocument::Compact));
        if (!window.value(QLatin1String("active")).toBool() || !windowReady(window) || now != last) {
            last = now;
            same = 0;
            return false;
        }
        return ++same >= 5;
    });
}

bool Walk::keyboardReady()
{
    // Keys go where the X server has the keyboard: to a window of the program once it is shown,
    // drawn and active, and to the modal window when one is open (the window under it takes no
    // key). Until the program says so, a key typed goes to whatever had the keyboard before.
    QJsonObject focus;
    const bool ready = waitUntil([&] {
        focus = ask({{QStringLiteral("focus"), true}});
        const QJsonObject window = focus.value(QLatin1String("window")).toObject();
        const QJsonObject modal = focus.value(QLatin1String("modal")).toObject();
        return windowReady(window) && window.value(QLatin1String("visible")).toBool()
               && (modal.isEmpty() || modal.value(QLatin1String("id")) == window.value(QLatin1String("id")));
    });
    if (!ready)
        m_error = QStringLiteral("no shown window of the program has the keyboard: %1")
                      .arg(QString::fromUtf8(QJsonDocument(focus).toJson(QJsonDocument::Compact)));
    return ready;
}

bool Walk::type(const QString &text)
{
    return keyboardReady()
           && run({program("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

bool Walk::key(const QString &keys)
{
    return keyboardReady() && run({program("xdotool"), QStringLiteral("key"), keys});
}

bool Walk::closeByTitleBar(const QString &title)
{
    const QJsonObject window = settledWindow(title);
    if (window.isEmpty())
        return fail(QStringLiteral("the window \"%1\" was not placed and framed").arg(title));
    return clickAt(closeButton(window));
}

bool Walk::moveByTitleBar(const QString &title, const QPoint &by)
{
    const QJsonObject window = settledWindow(title);
    const QRect frame = rect(window, "frame");
    const QPoint before = rect(window, "geometry").topLeft();
    if (window.isEmpty() || frame.isEmpty() || before.y() <= frame.top())
        return fail(QStringLiteral("the window \"%1\" was not placed and framed").arg(title));
    const QString xdotool = program("xdotool");
    const QPoint grip(frame.left() + frame.width() / 3, frame.top() + (before.y() - frame.top()) / 2);
    if (!moveTo(grip) || !run({xdotool, QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    // openbox starts a move once the pointer is past its threshold: it goes there in two steps.
    const bool moved = moveTo(grip + by / 2) && moveTo(grip + by);
    if (!run({xdotool, QStringLiteral("mouseup"), QStringLiteral("1")}) || !moved)
        return false;
    const bool there = waitUntil([&] {
        for (const QJsonObject &shown : windows())
            if (shown.value(QLatin1String("title")).toString() == title)
                return rect(shown, "geometry").topLeft() != before;
        return false;
    });
    if (!there)
        return fail(QStringLiteral("the window \"%1\" did not move").arg(title));
    return !settledWindow(title).isEmpty();
}

QPoint Walk::closeButton(const QJsonObject &window)
{
    const QRect frame = rect(window, "frame");
    const QRect inside = rect(window, "geometry");
    if (frame.isEmpty() || inside.top() <= frame.top())
        return QPoint();
    // openbox's close button ends the title bar on the right: a square the bar's height, inside
    // the frame's border.
    const int bar = inside.top() - frame.top();
    return QPoint(frame.right() - bar / 2 - 1, frame.top() + bar / 2);
}

QImage Walk::screen()
{
    const QString file = m_folder.filePath(QStringLiteral("screen.xwd"));
    if (!run({program("xwd"), QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), file}))
        return QImage();
    const QImage image = readXwd(file);
    QFile::remove(file);
    return image;
}

QImage Walk::picture(const QJsonObject &window)
{
    const QString file = m_folder.filePath(QStringLiteral("picture.png"));
    if (!ask({{QStringLiteral("grab"), window.value(QLatin1String("id"))}, {QStringLiteral("file"), file}})
             .value(QLatin1String("saved"))
             .toBool())
        return QImage();
    const QImage image(file);
    QFile::remove(file);
    return image;
}

QImage Walk::painted(const QJsonObject &answer)
{
    const QJsonObject window = answer.value(QLatin1String("window")).toObject();
    const QImage whole = picture(window);
    if (whole.isNull())
        return QImage();
    return whole.copy(rect(answer, "rect").translated(-rect(window, "geometry").topLeft()).intersected(whole.rect()));
}

QRect Walk::colouredPart(const QImage &image, const QRect &within, int *count)
{
    QRect part;
    int coloured = 0;
    const QRect inside = within.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.hsvSaturation() > 80 && pixel.value() > 60) {
                part |= QRect(x, y, 1, 1);
                ++coloured;
            }
        }
    }
    *count = coloured;
    return part;
}

int Walk::colouredPixels(const QJsonObject &answer)
{
    const QImage widget = painted(answer);
    if (widget.isNull())
        return -1;
    int coloured = 0;
    colouredPart(widget, widget.rect(), &coloured);
    return coloured;
}

QString Walk::screenshot(const QString &name)
{
    const QString base = m_folder.filePath(QStringLiteral("%1-%2").arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name));
    if (!run({program("xwd"), QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"),
              base + QStringLiteral(".xwd")}))
        return QString();
    QImage screen = readXwd(base + QStringLiteral(".xwd"));
    if (screen.isNull())
        return base + QStringLiteral(".xwd");
    screen.save(base + QStringLiteral("-screen.png"));
    // Xvfb can leave a window that lies over another of the program black on its screen although
    // the program painted it: where the screen shows such a window black, the picture shows the
    // window as the program paints it.
    const QImage shownScreen = screen;
    const QList<QJsonObject> shown = windows();
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        const QRect place = rect(*it, "geometry").intersected(screen.rect());
        if (place.isEmpty())
            continue;
        int black = 0;
        for (int y = place.top(); y <= place.bottom(); y += 4)
            for (int x = place.left(); x <= place.right(); x += 4)
                black += (shownScreen.pixel(x, y) & 0xffffff) == 0;
        const int looked = ((place.height() + 3) / 4) * ((place.width() + 3) / 4);
        const QString file = m_folder.filePath(QStringLiteral("window.png"));
        if (black * 10 < looked * 9
            || !ask({{QStringLiteral("grab"), it->value(QLatin1String("id"))}, {QStringLiteral("file"), file}})
                    .value(QLatin1String("saved"))
                    .toBool())
            continue;
        const QImage painted = QImage(file).convertToFormat(QImage::Format_RGB32);
        QFile::remove(file);
        const QPoint origin = rect(*it, "geometry").topLeft();
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if ((shownScreen.pixel(x, y) & 0xffffff) == 0 && painted.rect().contains(QPoint(x, y) - origin))
                    screen.setPixel(x, y, painted.pixel(QPoint(x, y) - origin));
    }
    if (screen.save(base + QStringLiteral(".png"))) {
        QFile::remove(base + QStringLiteral(".xwd"));
        return base + QStringLiteral(".png");
    }
    return base + QStringLiteral(".xwd");
}

void Walk::recordFailure()
{
    const bool keep = qEnvironmentVariableIsSet("ZUVELO_WALK_KEEP");
    if (!QTest::currentTestFailed() && !keep)
        return;
    m_folder.setAutoRemove(false);
    if (!QTest::currentTestFailed()) {
        qInfo("walk step: screen %s", qPrintable(screenshot(QString::fromLatin1(QTest::currentTestFunction()))));
        return;
    }
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *row = QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(row).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
    const QString shot = m_display.isEmpty() ? QString() : screenshot(name);
    qInfo("walk failed: screen %s; the programs' logs in %s", qPrintable(shot.isEmpty() ? QStringLiteral("(none)") : shot),
          qPrintable(folder()));
    QJsonArray shown;
    for (const QJsonObject &window : windows())
        shown.append(window);
    qInfo("shown windows: %s", QJsonDocument(shown).toJson(QJsonDocument::Compact).constData());
    qInfo("keyboard: %s", QJsonDocument(ask({{QStringLiteral("focus"), true}})).toJson(QJsonDocument::Compact).constData());
    if (!m_error.isEmpty())
        qInfo("the walk's last reason: %s", qPrintable(m_error));
}
