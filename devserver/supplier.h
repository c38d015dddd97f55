#pragma once

// The practice server's side of ordering from the supplier: every supplier request of a client
// (the ordering request types) goes on one generic path to the supplier's ordering service
// (https, verified against the stand-in's CA) under the clinic's supplier account, and the
// supplier's record comes back as the answer's data. The server checks first what the client's
// context parameters claim: a "ctx[clinic_id]" must be a clinic of the firm, a "ctx[username]"
// (a username being set up) needs the administrator's bit. A supplier that fails or
// cannot be reached sets "_info[upstream_error]". A signed medicine order (166) goes on only from
// a licensed doctor who signed its container in this login. Also: the order-confirmation
// e-mails the client writes (63), the doctors' licences in the national register (94 action 21)
// and the clinic materials made from orders (39).

#include "data/records/material.h"
#include "data/records/sms.h"
#include "data/stream/request.h"
#include "devserver/storedrecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

class DevServer;
class QNetworkAccessManager;
class ServerSession;

class SupplierRelay : public QObject
{
    Q_OBJECT

public:
    static SupplierRelay *of(DevServer &server);

    // The service's base address ("https://localhost:4571") and the CA its certificate is
    // verified against.
    void setService(const QUrl &url, const QString &caFile);
    // The password of a supplier account; held in memory only, never logged or stored.
    void setCredential(const QString &username, const QString &password);
    // Reads "username:password" lines from a file only its owner may read.
    bool readCredentials(const QString &file);

    // The e-mails written with request 63, in arrival order.
    QList<Data::SMS> mails() const { return m_mails.values(); }
    // Materials stored through request 39 or changed by push, by id.
    Data::MaterialList materials() const { return m_materials.values(); }
    // The firm's whole list (request 40): the demo code table's materials with the stored
    // changes over them, removed ones left out.
    Data::MaterialList firmMaterials() const;

private:
    explicit SupplierRelay(DevServer &server);
    friend void installSupplier(DevServer &server);

    DevServer &m_server;
    QNetworkAccessManager *m_network = nullptr;
    QUrl m_url;
    QString m_caFile;
    QHash<QString, QString> m_credentials;
    // Kept in the server's store: the mails by their arrival number, the materials by id.
    StoredMap<quint32, Data::SMS> m_mails;
    StoredCounter m_mailNumbers;
    StoredMap<quint32, Data::Material> m_materials;
    StoredMap<quint32, bool> m_removedMaterials;
    StoredCounter m_nextMaterialId;

    void relay(ServerSession *session, const Data::Request &request);
    void forward(ServerSession *session, const Data::Request &request, const QString &username, int clientId);
    bool isLicensed(const QByteArray &personalCode) const;
};

// After installXtee: adds its licence action there.
void installSupplier(DevServer &server);
