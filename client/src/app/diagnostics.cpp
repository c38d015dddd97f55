#include "client/src/app/diagnostics.h"

#include "client/src/kit/wiring.h"
#include "client/src/settings/settings.h"
#include "data/core/cardmask.h"
#include "data/records/servermessage.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QMutex>

#include <cstdio>
#include <cstdlib>

namespace {

QMutex s_writerMutex;
Diagnostics::Writer s_writer;
// A message logged while this thread sends one (by the sending itself) is only printed; other
// threads send theirs, since the link queues writes from any thread.
thread_local bool t_sending = false;

} // namespace

void Diagnostics::setWriter(const Writer &writer)
{
    QMutexLocker lock(&s_writerMutex);
    s_writer = writer;
}

Diagnostics::Writer Diagnostics::writer()
{
    QMutexLocker lock(&s_writerMutex);
    return s_writer;
}

// A log without its writer never reaches the server's log of the clients, and nothing else says so.
ZUVELO_WIRED(Wiring::Static, "Diagnostics", HookTable::standalone().member("writer", Diagnostics::writer()))

bool Diagnostics::isSuppressed(const QString &text)
{
    for (const char *noise : {"QWindowsWindow::setGeometry", "QTableView::setSpan",
                              "QWindowsWindow::setMouseGrabEnabled", "QGestureManager::deliverEvent"}) {
        if (text.contains(QLatin1String(noise)))
            return true;
    }
    return false;
}

void Diagnostics::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &line)
{
    // Every line is printed and sent to the practice server: card data never is, whoever logs it.
    const QString text = CardMask::forLog(line);
    const Data::SystemDiagnosticMessage message(type, context, text);
    if (!t_sending) {
        t_sending = true;
        Writer writer;
        {
            QMutexLocker lock(&s_writerMutex);
            writer = s_writer;
        }
        if (writer && !isSuppressed(text)) {
            Data::Request request(Data::SystemDiagnosticType, Data::NoAction, QVariant::fromValue(message), QString());
            writer(request.toVariant());
        }
        t_sending = false;
    }
    const QByteArray printed = message.toString().toUtf8();
    std::fwrite(printed.constData(), 1, size_t(printed.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (type == QtFatalMsg)
        std::abort();
}

bool Diagnostics::isXrayDeviceEnabled(const QString &name)
{
    Settings settings;
    const QString key = name + QStringLiteral("/enabled");
    if (settings.contains(key))
        return settings.value(key).toBool();
    return settings.childGroups().contains(name);
}

QString Diagnostics::xrayDevicesLine()
{
    QString line = QStringLiteral("[XRayDevices]");
    for (const char *bridge : {"Kodak", "Romexis", "Planmeca", "Twain", "Fimet"}) {
        const QString name = QString::fromLatin1(bridge);
        line += QStringLiteral(" %1=%2").arg(name, isXrayDeviceEnabled(name) ? QStringLiteral("true")
                                                                              : QStringLiteral("false"));
    }
    return line;
}
