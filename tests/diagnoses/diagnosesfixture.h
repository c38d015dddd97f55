/*
 * Prepares the database, session and models that the diagnoses tests work on. DiagnosesFixture
 * builds its members in order, database first and model last, then sets the session functions and
 * has Catalogue fill the tables. Tests ask the model for its lists only after that, because
 * rhkView is made from those tables in the session's language. The session is one shared instance,
 * so each new fixture replaces the functions the previous one left.
 */
#pragma once

// A throw-away cache holding a small RHK-10 catalogue and favourites, the shared models, and a
// session whose language the test chooses.

#include "client/src/cache/model.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"

#include <QSqlError>
#include <QSqlQuery>

#include <memory>

struct Catalogue
{
    // rhkID, rhkItem, rhkEst, rhkLat
    static QList<QVariantList> rows()
    {
        // Some rows are edge cases. K has a one-character code and row 8 a null one, so neither is
        // listed in any language; K04.0 has no Latin text, so it drops out for a firm that is not
        // Estonian.
        return {{1, QStringLiteral("K02"), QStringLiteral("Hambakaaries"), QStringLiteral("Caries dentium")},
                {2, QStringLiteral("K02.1"), QStringLiteral("Dentiinikaaries"), QStringLiteral("Caries dentini")},
                {3, QStringLiteral("K"), QStringLiteral("Seedeelundite haigused"), QStringLiteral("Morbi digestivi")},
                {4, QStringLiteral("K04.0"), QStringLiteral("Pulpiit"), QString(QLatin1String(""))},
                {5, QStringLiteral("X59"), QStringLiteral("Kokkupuude täpsustamata teguriga"), QStringLiteral("Expositio")},
                {6, QStringLiteral("W01"), QStringLiteral("Kukkumine libisemisel"), QStringLiteral("Casus")},
                {7, QStringLiteral("K05.1"), QStringLiteral("Krooniline gingiviit"), QStringLiteral("Gingivitis chronica")},
                {8, QVariant(QVariant::String), QStringLiteral("Ilma koodita"), QStringLiteral("Sine codice")},
                {9, QStringLiteral("Z01.2"), QStringLiteral("Hambauuring"), QStringLiteral("Examinatio dentalis")}};
    }

    // May be called again on the same database to add rows, as long as the ids are new, since
    // rhkID is the primary key.
    static void fill(const QList<QVariantList> &rows, const QList<int> &favourites)
    {
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RhkList (`rhkID` INT UNSIGNED PRIMARY KEY, "
                                          "`rhkItem` CHAR(6) DEFAULT NULL, `rhkEst` VARCHAR(255), `rhkLat` VARCHAR(255))")));
        // One transaction spans the inserts, so a long list is not committed row by row.
        QSqlDatabase::database().transaction();
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO RhkList VALUES(?,?,?,?)")));
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                query.bindValue(i, row.at(i));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        QSqlDatabase::database().commit();
        QVERIFY(query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS RhkFavorites (`rhkID` INT UNSIGNED "
                                          "PRIMARY KEY, `favorite` INT DEFAULT '0')")));
        for (int id : favourites)
            QVERIFY(query.exec(QStringLiteral("INSERT INTO RhkFavorites VALUES(%1, 1)").arg(id)));
    }
};

struct DiagnosesFixture
{
    CacheDatabase cache;
    FakeHost host;
    Socket socket{&host};
    std::unique_ptr<Model> model{new Model};

    explicit DiagnosesFixture(bool estonian = true, bool specialties = false)
    {
        DiagnosesSession::instance().isEstonian = [estonian] { return estonian; };
        DiagnosesSession::instance().specialtiesEnabled = [specialties] { return specialties; };
        // Favourites 2 and 5 are K02.1 and X59.
        Catalogue::fill(Catalogue::rows(), {2, 5});
    }
    // The model goes first, while the database and the socket still exist.
    ~DiagnosesFixture() { model.reset(); }

    static QStringList codes(const QAbstractItemModel *model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 1).data().toString();
        return out;
    }
    // Gives -1 when the code is not listed.
    static int rowOf(const QAbstractItemModel *model, const QString &code)
    {
        return codes(model).indexOf(code);
    }
};
