#include "tests/support/devserverthread.h"

#include "devserver/codetables.h"
#include "devserver/appointments.h"
#include "devserver/session.h"

#include <QDir>

#include <atomic>

namespace {

std::atomic<int> runningStandIns{0};

} // namespace

int DevServerThread::running()
{
    return runningStandIns.load();
}

DevServerThread::DevServerThread(const QString &certificate, const QString &storePath)
{
    ++runningStandIns;
    m_thread.setObjectName(QStringLiteral("DevServer"));
    m_thread.start();
    // Everything of the server lives on its thread.
    auto *anchor = new QObject;
    anchor->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        anchor,
        [this, certificate, storePath, anchor] {
            m_store = std::make_unique<Store>(storePath);
            m_server = new DevServer(m_store.get());
            // Tests look at what the client sent; the stand-in itself keeps nothing of it.
            m_server->setRecording(true);
            const QDir folder(certificateFolder());
            if (!m_server->loadCertificate(folder.filePath(certificate + QStringLiteral(".crt")),
                                           folder.filePath(certificate + QStringLiteral(".key"))))
                qFatal("test certificates missing in %s", qPrintable(folder.path()));
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            delete anchor;
        },
        Qt::BlockingQueuedConnection);
}

DevServerThread::~DevServerThread()
{
    thaw();
    run([this](DevServer &server, Store &) {
        server.cutConnections();
        delete m_server;
        m_server = nullptr;
        m_store.reset();
    });
    m_thread.quit();
    m_thread.wait();
    --runningStandIns;
}

void DevServerThread::run(const std::function<void(DevServer &, Store &)> &work)
{
    QMetaObject::invokeMethod(
        m_server, [this, &work] { work(*m_server, *m_store); }, Qt::BlockingQueuedConnection);
}

void DevServerThread::freeze()
{
    if (m_isFrozen)
        return;
    m_isFrozen = true;
    QMetaObject::invokeMethod(m_server, [this] { m_frozen.acquire(); }, Qt::QueuedConnection);
}

void DevServerThread::thaw()
{
    if (!m_isFrozen)
        return;
    m_isFrozen = false;
    m_frozen.release();
}

void DevServerThread::installSession()
{
    run([](DevServer &server, Store &) {
        ::installSession(server);
        ::installAppointments(server);
    });
}

void DevServerThread::installCodeTables()
{
    run([](DevServer &server, Store &) { ::installCodeTables(server); });
}

QList<QVariant> DevServerThread::received()
{
    QList<QVariant> values;
    run([&values](DevServer &server, Store &) { values = server.received(); });
    return values;
}

QList<Data::Request> DevServerThread::requests(int type)
{
    QList<Data::Request> list;
    for (const QVariant &value : received()) {
        if (value.userType() != Data::RequestMetaTypeId)
            continue;
        const Data::Request request = value.value<Data::Request>();
        if (type < 0 || request.type() == type)
            list.append(request);
    }
    return list;
}

QList<Data::Response> DevServerThread::pushedRecords(int type)
{
    QList<Data::Response> list;
    for (const QVariant &value : received()) {
        if (value.userType() != Data::ResponseMetaTypeId)
            continue;
        const Data::Response response = value.value<Data::Response>();
        if (type < 0 || response.type() == type)
            list.append(response);
    }
    return list;
}

void DevServerThread::addColleagues(Store &store, std::initializer_list<quint32> ids, qint32 level)
{
    for (quint32 id : ids) {
        Data::User user;
        user.setId(id);
        user.setUserName(QStringLiteral("user%1").arg(id));
        user.setLevel(level);
        store.addUser(user, QString());
    }
}

QString DevServerThread::certificateFolder()
{
    return QStringLiteral(ZUVELO_TEST_CERTS_DIR);
}

QString DevServerThread::caFile()
{
    return QDir(certificateFolder()).filePath(QStringLiteral("ca.crt"));
}
