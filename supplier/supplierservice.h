#pragma once

// The stand-in of the supplier's ordering service: its own SQLite store of client accounts,
// products in groups with stock, baskets, back orders and orders (medicine orders with a PDF to
// sign), over https on loopback. The practice server relays the clinic's ordering requests to it
// as JSON on one path ("POST /relay": the request type, action, client and parameters) and gets
// back the supplier's record in its stream image. Accounts log in with their username and
// password (HTTP Basic over TLS); the store keeps only a salted hash of each password.

#include <QHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QVariant>

class QSslSocket;
class QTcpSocket;

class SupplierService : public QTcpServer
{
    Q_OBJECT

public:
    // `databasePath` ":memory:" keeps everything in memory (tests); a file is its owner's only.
    explicit SupplierService(const QString &databasePath, QObject *parent = nullptr);
    ~SupplierService() override;

    bool loadCertificate(const QString &certificateFile, const QString &keyFile);
    // The demo catalogue, groups and two client accounts under these usernames; kept when the
    // store has them already.
    void seedDemo();
    void setPassword(const QString &username, const QString &password);
    void addClient(int id, const QString &username, const QString &name, bool backOrdersAllowed);
    void setStock(qint64 productId, int stock);
    // Adds generated products (in the demo groups) until the catalogue holds `count`.
    void fillCatalogue(int count);
    // The plain http port on loopback that serves the product photos.
    quint16 photoPort() const;

    // Stops listening and drops every open connection, as a service that went down.
    void stop();

    // While on, every request is answered 503 (the supplier's side is down).
    void setFailing(bool failing) { m_failing = failing; }
    // Requests served (answered with 200), for tests.
    int served() const { return m_served; }

    // One request as the relay sends it: the answer's JSON (status, record), or an empty object
    // for an unknown type.
    QJsonObject handle(const QString &username, const QJsonObject &body);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answerHttp(QSslSocket *socket, QByteArray &buffer);
    bool authenticated(const QByteArray &authorization, QString *username);
    QJsonObject answer(const QString &username, int clientId, int type, int action, const QJsonObject &parameters);

    void answerPhoto(QTcpSocket *socket, QByteArray &buffer);

    QSqlDatabase m_db;
    QTcpServer *m_photos = nullptr;
    QString m_connection;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QByteArray, QString> m_verified; // digest of a verified "username:password" -> username
    bool m_failing = false;
    int m_served = 0;
};
