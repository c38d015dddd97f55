#pragma once

// The supplier's ordering service on a thread of its own, with the demo catalogue and the demo
// accounts, for tests that drive the practice server's relay to it over verified TLS. A thread of
// its own: the client waits for some supplier answers in place, and the service must answer then.

#include "devserver/supplier.h"
#include "supplier/supplierservice.h"
#include "tests/support/devserverthread.h"

#include <QDir>
#include <QHostAddress>
#include <QThread>
#include <QUrl>

#include <functional>

class SupplierThread
{
public:
    // `catalogueSize` products beyond the demo's, for a catalogue of a big supplier's size.
    explicit SupplierThread(int catalogueSize = 0)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        run([this, catalogueSize] {
            const QDir certs(DevServerThread::certificateFolder());
            m_service = new SupplierService(QStringLiteral(":memory:"));
            m_service->loadCertificate(certs.filePath(QStringLiteral("server.crt")), certs.filePath(QStringLiteral("server.key")));
            m_service->seedDemo();
            if (catalogueSize > 0)
                m_service->fillCatalogue(catalogueSize);
            m_service->setPassword(QStringLiteral("kesklinn"), QStringLiteral("kesklinna parool"));
            m_service->setPassword(QStringLiteral("tartu"), QStringLiteral("tartu parool"));
            m_service->listen(QHostAddress::LocalHost, 0);
            m_port = m_service->serverPort();
        });
    }
    ~SupplierThread()
    {
        run([this] { delete m_service; });
        m_thread.quit();
        m_thread.wait();
    }
    SupplierThread(const SupplierThread &) = delete;
    SupplierThread &operator=(const SupplierThread &) = delete;

    // Runs `work` on the service's thread and waits for it.
    void run(const std::function<void()> &work) { QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection); }
    void stop() { run([this] { m_service->stop(); }); }
    void setFailing(bool failing) { run([this, failing] { m_service->setFailing(failing); }); }
    bool restart()
    {
        bool listening = false;
        run([this, &listening] { listening = m_service->listen(QHostAddress::LocalHost, m_port); });
        return listening;
    }
    int served()
    {
        int count = 0;
        run([this, &count] { count = m_service->served(); });
        return count;
    }
    quint16 port() const { return m_port; }
    SupplierService *service() const { return m_service; }

    // Points the practice server's relay at this service under the demo accounts' passwords, as
    // the stand-in's start does from its command line. Call it on the server's thread.
    void serve(DevServer &server) const
    {
        SupplierRelay *relay = SupplierRelay::of(server);
        relay->setService(QUrl(QStringLiteral("https://localhost:%1").arg(m_port)), DevServerThread::caFile());
        relay->setCredential(QStringLiteral("kesklinn"), QStringLiteral("kesklinna parool"));
        relay->setCredential(QStringLiteral("tartu"), QStringLiteral("tartu parool"));
    }

private:
    QThread m_thread;
    QObject m_context;
    SupplierService *m_service = nullptr;
    quint16 m_port = 0;
};
