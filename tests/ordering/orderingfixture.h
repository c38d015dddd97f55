#pragma once

// A signed-in link to the stand-in practice server over a throw-away cache, for the ordering
// tests: the server's answers to the ordering requests are either scripted by the test or relayed
// to the supplier's stand-in service.

#include "client/src/cache/clinicmodels.h"
#include "client/src/ordering/citocontext.h"
#include "data/supplier/citorecords.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <functional>

struct OrderingFixture
{
    CacheDatabase cache;
    LinkFixture link;

    explicit OrderingFixture(qint32 level = Data::User::DoctorLevel, const QByteArray &ssid = "48001010005")
    {
        Data::registerTypes();
        Data::registerCitoTypes();
        link.server->run([=](DevServer &, Store &store) {
            Data::User mari;
            mari.setId(2);
            mari.setUserName(QStringLiteral("mari"));
            mari.setLevel(level);
            mari.setSsid(ssid);
            store.addUser(mari, QStringLiteral("zuvelo"));
        });
        Data::User user;
        user.setId(2);
        user.setLevel(level);
        user.setSsid(ssid);
        link.host.currentUser = user;
        Data::Clinic clinic;
        clinic.setId(2);
        link.host.currentClinic = clinic;
        if (!link.connect())
            return;
        link.socket->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        LinkFixture::waitFor([this] { return link.socket->isAuthorized(); });
    }

    bool signedIn() const { return link.socket && link.socket->isAuthorized(); }

    // Every request of the type is answered by `answer` on the server's thread.
    void script(int type, const std::function<Data::Response(const Data::Request &)> &answer)
    {
        link.server->run([type, answer](DevServer &server, Store &) {
            DevServer *self = &server;
            server.setHandler(type, [self, answer](ServerSession *session, const Data::Request &request) {
                self->answer(session, answer(request));
            });
        });
    }

    // Answers with the record as data (status 4), and optionally the supplier-failure marker.
    template <class T>
    void scriptRecord(int type, const T &record, bool upstreamError = false)
    {
        script(type, [record, upstreamError](const Data::Request &request) {
            Data::Response response(request);
            response.setStatus(4);
            response.setData(QVariant::fromValue(record));
            if (upstreamError)
                response.setParameter(QStringLiteral("_info[upstream_error]"), true);
            return response;
        });
    }

    QList<Data::Request> requests(int type) { return link.server->requests(type); }

    // Waits until the server has received `count` requests of the type.
    bool waitForRequests(int type, int count) { return LinkFixture::waitFor([&] { return requests(type).size() >= count; }); }

    static void setClinics(const Data::ClinicList &clinics) { ClinicListModel::setClinics(QVariant::fromValue(clinics)); }

    // The visit types with the supplier's service groups in desc5: "1" for 3 and 4, "2" for 6.
    static void codeTableVisitTypes()
    {
        CacheDatabase::exec(QStringLiteral("DROP TABLE IF EXISTS visitTypes"));
        CacheDatabase::exec(QStringLiteral("CREATE TABLE visitTypes (code VARCHAR(5), desc1 VARCHAR(30), desc2 VARCHAR(30), "
                                           "desc3 VARCHAR(30), desc4 VARCHAR(30), desc5 VARCHAR(30))"));
        CacheDatabase::exec(QStringLiteral("INSERT INTO visitTypes VALUES ('1', 'Ravi', '', '1', '0', '0'), "
                                           "('3', 'Täidised', '', '3', '0', '1'), ('4', 'Juureravi', '', '4', '0', '1'), "
                                           "('6', 'Proteesimine', '', '6', '2', '2')"));
    }

    // The clinic materials' tables over the code tables' visit types, with the given rows (SQL
    // value lists) of materials, their visit-type links and units.
    static void materialTables(const char *materials, const char *links, const char *units)
    {
        for (const char *sql : {"DROP TABLE IF EXISTS Materials", "DROP TABLE IF EXISTS Materials_byVisitType",
                                "DROP TABLE IF EXISTS materialUnits"})
            CacheDatabase::exec(QString::fromLatin1(sql));
        codeTableVisitTypes();
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE Materials (`id` INTEGER, `code` VARCHAR(255), `description` VARCHAR(64), "
                                           "`alias` VARCHAR(64), `rate` CHAR(8), `unit` CHAR(5), `isCito` INTEGER NOT NULL)"));
        CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))"));
        CacheDatabase::exec(QStringLiteral("CREATE TABLE materialUnits (code CHAR(5), desc2 CHAR(30))"));
        CacheDatabase::exec(QStringLiteral("INSERT INTO materialUnits VALUES ") + QString::fromUtf8(units));
        CacheDatabase::exec(QStringLiteral("INSERT INTO Materials VALUES ") + QString::fromUtf8(materials));
        CacheDatabase::exec(QStringLiteral("INSERT INTO Materials_byVisitType VALUES ") + QString::fromUtf8(links));
    }

    static Data::Clinic clinic(int id, const QVariantMap &parameters, const QByteArray &email = QByteArray())
    {
        Data::Clinic clinic;
        clinic.setId(quint16(id));
        clinic.setName(QStringLiteral("Kliinik %1").arg(id));
        clinic.setEmail(email);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            clinic.setParameter(it.key(), it.value());
        return clinic;
    }
};

// Waits for a future's value, keeping events processed.
template <class T>
T resultOf(const Future<T> &future, int timeoutMs = 8000)
{
    LinkFixture::waitFor([&] { return future.isFinished(); }, timeoutMs);
    return future.isFinished() && !future.isCanceled() && future.resultCount() > 0 ? future.result() : T();
}
