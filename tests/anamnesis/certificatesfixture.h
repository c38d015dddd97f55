/*
 * Readies both ends of a signed-in link before a test body runs: server handlers first, then the
 * client's cached clinic and region rows, then the doctor list. Work on the server object goes
 * through link->server->run, and stored certificates are read back by the same way. What a window
 * shows can therefore be checked against the cache, and what it sent against the server.
 */
#pragma once

// The certificate and implant windows over a throw-away cache with the firm, a clinic, regions
// and doctors, signed in as mari (a doctor) to a stand-in with the demo patients, certificates
// and implants.

#include "client/src/cache/doctorlistmodel.h"
#include "devserver/proofs.h"
#include "devserver/toothentries.h"
#include "tests/patients/patientsfixture.h"

#include <QSqlQuery>

struct CertificatesFixture : PatientsFixture
{
    CertificatesFixture() : PatientsFixture(true)
    {
        link->server->run([](DevServer &server, Store &) {
            installProofs(server);
            installToothEntries(server);
        });
        // Sign-in completes while events are processed, and the copy of host.user() taken below
        // must already be mari, id 2.
        QVERIFY(LinkFixture::waitFor([this] { return link->host.user().id() == 2; }));
        QSqlQuery query;
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ClinicList (id INT, name TEXT, regNo BLOB, "
                                  "licenceNo BLOB, vatNo BLOB, address TEXT, zip TEXT, city INT, phone1 BLOB, email BLOB)"));
        query.exec(QStringLiteral("INSERT INTO ClinicList VALUES (1, 'Demo Hambakliinik OÜ', '10000001', '', 'EE100', "
                                  "'Narva mnt 5', '10117', 784, '6000000', 'info@demo.ee')"));
        // Tests book their visit into clinic 2, so an issuer wrongly taken from the visit would
        // show this row instead of clinic 1.
        query.exec(QStringLiteral("INSERT INTO ClinicList VALUES (2, 'Kesklinna kliinik', '', '', '', 'Pärnu mnt 1', "
                                  "'10141', 784, '6111111', 'kesklinn@demo.ee')"));
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ClinicAccounts (clinicId INT, name TEXT, "
                                  "account BLOB, iban BLOB, swift BLOB)"));
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS RegionList (id INT, name TEXT)"));
        query.exec(QStringLiteral("INSERT INTO RegionList VALUES (784, 'Tallinn'), (1, 'Harju maakond')"));
        Data::User tiina;
        tiina.setId(5);
        tiina.setFirstName(QStringLiteral("Tiina"));
        tiina.setLastName(QStringLiteral("Lõhmus"));
        tiina.setLevel(Data::User::DoctorLevel);
        tiina.setLicense("D05555");
        Data::User mari = link->host.user();
        mari.setLicense("D02222");
        link->host.setUser(mari);
        model->doctorListModel()->setUsers({mari, tiina});
    }

    // The lambda fills a local by reference, which relies on run returning only after it has
    // finished.
    Data::ProofList storedProofs()
    {
        Data::ProofList proofs;
        link->server->run([&](DevServer &server, Store &) { proofs = ProofBook::of(server)->proofs(); });
        return proofs;
    }
};
