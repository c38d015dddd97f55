/*
 * Sets up the surroundings in which the shared models and working tables can run inside a test.
 * SettingsHost supplies the settings, Socket is built on that host, and Model is created once the
 * database and the socket exist. A test changes host fields before calling the code that reads
 * them, and fills code tables through codeTable() or billEditorTables(). Both write to the default
 * connection, so a fixture must be alive when they are called.
 */
#pragma once

// The shared models over a throw-away cache: the link's statics answer from a stand-in
// application whose firm-wide settings, user, clinic and server time the test sets.

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

class SettingsHost : public FakeHost
{
public:
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        QMutexLocker lock(&mutex);
        // Settings of another level fall back to the caller's default even when the key is present
        // in firmSettings.
        return level == 0 && firmSettings.contains(key) ? firmSettings.value(key) : defaultValue;
    }

    QHash<QByteArray, QVariant> firmSettings;
};

struct ModelFixture
{
    // Members are built in this order and destroyed in reverse. The database is open before Model
    // is constructed and closes after it is gone, and the host exists before the socket takes its
    // address.
    CacheDatabase cache;
    SettingsHost host;
    Socket socket{&host};
    std::unique_ptr<Model> model{new Model};

    // Rows of a code table of the request-24 package (code, desc1, ...).
    static void codeTable(const QString &name, int descColumns, const QList<QVariantList> &rows)
    {
        QStringList columns{QStringLiteral("code VARCHAR(5)")};
        QStringList marks{QStringLiteral("?")};
        // With descColumns = 2 the table gets code, desc1 and desc2, and the insert gets three
        // marks. A row must therefore hold descColumns + 1 values.
        for (int i = 1; i <= descColumns; ++i) {
            columns << QStringLiteral("desc%1 VARCHAR(30)").arg(i);
            marks << QStringLiteral("?");
        }
        QSqlQuery query;
        query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
        // A failed QVERIFY returns from codeTable() alone; the calling test is marked failed but
        // goes on.
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QLatin1Char(',')))));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(name, marks.join(QLatin1Char(',')))));
        for (const QVariantList &row : rows) {
            // The prepared insert is run again per row, with the positions bound anew.
            for (int i = 0; i < row.size(); ++i)
                query.bindValue(i, row.at(i));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
    }

    // The code tables a bill editor reads at its opening, as the login's refresh leaves them.
    static void billEditorTables()
    {
        codeTable(QStringLiteral("appTypes"), 2,
                  {{"1", "Esmane", "30"}, {"2", "Korduv", "20"}, {"3", "Vältimatu", "15"}, {"4", "Laps", "30"},
                   {"10", "Orto", "30"}, {"11", "Laste orto", "30"}, {"12", "Noor", "30"}, {"13", "Profülaktika", "20"},
                   {"14", "Laste orto 2", "30"}, {"31", "Proteesimine", "45"}, {"33", "Täiskasvanu", "30"}});
        codeTable(QStringLiteral("appProfiles"), 1,
                  {{"A36", "Suukirurgia"}, {"A54", "Parodontoloogia"}, {"A66", "Hambaravi"}, {"A67", "Proteetika"},
                   {"A68", "Ortodontia"}});
        codeTable(QStringLiteral("billDiscounts"), 3, {{"1", "1", "Pensionär", "10"}, {"2", "muu", "Muu", "99"}});
        codeTable(QStringLiteral("billComments"), 1, {{"1", "Tasuda 14 päeva jooksul"}, {"2", "MUU"}});
        codeTable(QStringLiteral("billEndReason"), 1, {{"1", "Ravi lõpetatud"}});
        codeTable(QStringLiteral("referredTypes"), 1, {{"1", "Konsultatsioon"}, {"2", "Uuring"}});
        codeTable(QStringLiteral("appInsRegions"), 3, {{"1", "1", "Harju osakond", "01"}});
        // The fourth description is ALL or a code from appProfiles, such as A66 for Hambaravi.
        codeTable(QStringLiteral("RTA"), 4,
                  {{"1", "source", "RA", "Ravikindlustus", "ALL"}, {"2", "source", "MK", "Mittekindlustatu", "ALL"},
                   {"3", "source", "VA", "Välisriik", "ALL"}, {"4", "contractpartner", "74000091", "Tervisekassa", "ALL"},
                   {"5", "billreferred", "1", "Perearst", "ALL"}, {"6", "billreferred", "2", "Ise", "ALL"},
                   {"7", "billendtype", "14", "Lõpetatud", "ALL"}, {"8", "diagvalue", "1", "Kerge", "ALL"},
                   {"9", "diagvalue", "2", "Raske", "ALL"},
                   {"10", "speciality", "71700001", "Hambaravi", "A66"},
                   {"11", "speciality", "71700003", "Laste ortodontia", "A68"},
                   {"12", "speciality", "71700018", "Ortodontia", "A68"},
                   {"13", "speciality", "71800101", "Mittekindlustatu", "ALL"},
                   {"14", "speciality", "76100010", "Välisriik", "ALL"}});
    }
};
