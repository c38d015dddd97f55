#pragma once

// The patients area over a throw-away cache and, when asked, a signed-in link to the stand-in
// server with its demo patients.

#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "tests/support/recordingnotifier.h"
#include "client/src/patients/patientlistmodel.h"
#include "devserver/patients.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <memory>

inline Data::Patient demoPatient(quint32 id, const QString &first, const QString &last, const QByteArray &code,
                                 int fetchType)
{
    Data::Patient patient;
    patient.setCommonId(id);
    patient.setFirstName(first);
    patient.setLastName(last);
    patient.setPatientCode(code);
    patient.setFetchType(Data::Patient::FetchType(fetchType));
    return patient;
}

struct PatientsFixture
{
    // Members are destroyed in reverse order, so the cache outlives the link and the models.
    CacheDatabase cache;
    RecordingNotifier notifier;
    // Null without a server, so serverPatient may be called only on a fixture made with withServer
    // true.
    std::unique_ptr<LinkFixture> link;
    std::unique_ptr<Model> model;

    // withServer: a link signed in as "mari" to a stand-in holding the demo patients.
    explicit PatientsFixture(bool withServer)
    {
        if (withServer) {
            link = std::make_unique<LinkFixture>();
            link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
            link->server->run([](DevServer &server, Store &store) {
                installPatients(server);
                seedDemoPatients(store);
            });
            QVERIFY(link->connect());
            link->socket->loginWithPassword(QStringLiteral("mari"), "zuvelo");
            QVERIFY(LinkFixture::waitFor([this] { return link->socket->isAuthorized(); }));
        }
        model = std::make_unique<Model>();
    }
    ~PatientsFixture()
    {
        model.reset();
        link.reset();
    }

    PatientListModel *patients() { return model->patientListModel(); }

    // The stored record of the stand-in.
    Data::Patient serverPatient(quint32 id)
    {
        // The lambda fills this by reference, so run has to finish before the return. It stays a
        // default patient when no row has the id.
        Data::Patient found;
        link->server->run([&](DevServer &, Store &store) {
            QSqlQuery query(store.database());
            query.prepare(QStringLiteral("SELECT record FROM patients WHERE id=?"));
            query.bindValue(0, id);
            if (query.exec() && query.next())
                found.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        });
        return found;
    }
};
