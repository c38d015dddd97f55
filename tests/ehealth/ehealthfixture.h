#pragma once

// The e-health area over a throw-away cache with the firm's own record, and a link signed in
// to a stand-in that knows the demo patients and relays the Fund's services.

#include "devserver/adverseevents.h"
#include "devserver/xtee.h"
#include "tests/patients/patientsfixture.h"

#include <QSqlQuery>

inline const QByteArray FirmRegNo = "10000001";

struct EHealthFixture : PatientsFixture
{
    explicit EHealthFixture(bool withServer = true) : PatientsFixture(withServer)
    {
        QSqlQuery query;
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ClinicList (id INT, name TEXT, regNo BLOB, licenceNo BLOB)"));
        query.exec(QStringLiteral("DELETE FROM ClinicList"));
        query.prepare(QStringLiteral("INSERT INTO ClinicList VALUES (1, 'Demo Hambakliinik OÜ', ?, '')"));
        query.addBindValue(FirmRegNo);
        query.exec();
        if (link)
            link->server->run([](DevServer &server, Store &) {
                installXtee(server);
                installAdverseEvents(server);
            });
    }

    // The personal code of a demo patient of the stand-in.
    QByteArray demoCode(quint32 id) { return serverPatient(id).patientCode(); }
};
