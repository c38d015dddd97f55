// The patient search over 100,000 cached patients: from the typed text to the pop-up list shown
// (the terms parsed, the local table searched, the rows listed and painted), beside a bare
// SQLite query of the same rows in the same run. The 500 ms pause before a search is the
// design's and is left out: the timer is fired at once.

#include "bench/benchtiming.h"
#include "client/src/cache/model.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/patientlistview.h"
#include "data/core/registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int Patients = 100000;
const int Rounds = 15;

const char *const FirstNames[] = {"Mari", "Jüri", "Kadri", "Andres", "Liis", "Tõnu", "Anneli", "Margus", "Kristiina",
                                  "Priit", "Mari-Liis", "Rein", "Katrin", "Toomas", "Eveli", "Urmas", "Helen", "Siim",
                                  "Ülle", "Madis", "Triin", "Ants", "Pille", "Kaspar", "Merle", "Indrek", "Maarja",
                                  "Peeter", "Külli", "Rasmus", "Eha", "Mihkel", "Grete", "Tarmo", "Epp", "Oskar"};
const char *const LastNames[] = {"Tamm", "Saar", "Sepp", "Mägi", "Kask", "Kukk", "Rebane", "Ilves", "Pärn", "Lepik",
                                 "Kuusk", "Oja", "Luik", "Põder", "Karu", "Kivi", "Vaher", "Lill", "Jõgi", "Kõiv",
                                 "Raud", "Koppel", "Org", "Aas", "Mets", "Laur", "Uibo", "Paju", "Nõmm", "Sild",
                                 "Kalda", "Teder", "Soosaar", "Remmel", "Vares", "Tammik", "Saarepuu", "Mägedi"};

Data::PatientList patients()
{
    Data::PatientList list;
    list.reserve(Patients);
    const int firsts = int(sizeof(FirstNames) / sizeof(*FirstNames));
    const int lasts = int(sizeof(LastNames) / sizeof(*LastNames));
    for (int i = 0; i < Patients; ++i) {
        Data::Patient patient;
        patient.setCommonId(quint32(i + 1));
        patient.setFirstName(QString::fromUtf8(FirstNames[(i * 7) % firsts]));
        // A number after some last names keeps the list from being a few names repeated.
        const QString last = QString::fromUtf8(LastNames[i % lasts]);
        patient.setLastName(i % 3 == 0 ? last : last + QStringLiteral("-") + QString::number(i % 997));
        const QDate birth = QDate(1930, 1, 1).addDays((i * 37) % 30000);
        patient.setBirthDate(birth);
        patient.setPatientCode(QByteArray::number(birth.year() < 2000 ? 3 + i % 2 : 5 + i % 2)
                               + birth.toString(QStringLiteral("yyMMdd")).toLatin1()
                               + QByteArray::number(i % 10000).rightJustified(4, '0'));
        patient.setCell("5" + QByteArray::number(1000000 + i));
        patient.setFetchType(Data::Patient::FetchType(1));
        list << patient;
    }
    return list;
}

using Bench::median;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
    db.open();
    QSqlQuery(QStringLiteral("PRAGMA temp_store = MEMORY"));

    Model model;
    PatientListModel *shared = model.patientListModel();
    QElapsedTimer timer;
    timer.start();
    shared->insertPatients(patients());
    std::printf("%-44s %9.1f ms  (%d patients)\n", "cache: one answer into model and table", double(timer.nsecsElapsed()) / 1e6,
                Patients);

    QWidget owner;
    owner.resize(400, 30);
    owner.show();
    PatientListView view(false, &owner);
    const QStringList typed{QStringLiteral("ta"), QStringLiteral("tamm"), QStringLiteral("tamm ma"),
                            QStringLiteral("saar jü"), QStringLiteral("kõiv"), QStringLiteral("38501"),
                            QStringLiteral("mägi-5")};
    // The same rows, asked of SQLite directly.
    QSqlQuery bare;
    bare.setForwardOnly(true);
    bare.prepare(QStringLiteral("SELECT id, firstname, lastname, patientcode, birthDate, cell FROM PatientList "
                                "WHERE lastKey LIKE ? ESCAPE '\\' AND firstKey LIKE ? ESCAPE '\\' AND "
                                "CAST(patientcode AS TEXT) LIKE ? ESCAPE '\\' ORDER BY lastKey, firstKey, id LIMIT 200"));

    QList<double> searchTimes;
    QList<double> bareTimes;
    qint64 listed = 0;
    qint64 bareRows = 0;
    for (int round = 0; round < Rounds; ++round) {
        double searchMs = 0;
        double bareMs = 0;
        for (const QString &text : typed) {
            const PatientSearchTerms terms = PatientSearch::termsFromText(text);
            timer.restart();
            view.setSearch(terms.firstName, terms.lastName, terms.personalCode, terms.phone);
            QMetaObject::invokeMethod(view.patientSearch()->timer(), "timeout", Qt::DirectConnection);
            view.repaint();
            QCoreApplication::processEvents();
            searchMs += double(timer.nsecsElapsed()) / 1e6;
            listed += view.isVisible() ? view.model()->rowCount() : 0;
            view.hide();

            timer.restart();
            bare.bindValue(0, terms.lastName.toLower() + QLatin1Char('%'));
            bare.bindValue(1, terms.firstName.toLower() + QLatin1Char('%'));
            bare.bindValue(2, terms.personalCode + QLatin1Char('%'));
            bare.exec();
            QList<QVariantList> rows;
            while (bare.next())
                rows.append({bare.value(0), bare.value(1), bare.value(2), bare.value(3), bare.value(4), bare.value(5)});
            bareMs += double(timer.nsecsElapsed()) / 1e6;
            bareRows += rows.size();
        }
        searchTimes << searchMs / typed.size();
        bareTimes << bareMs / typed.size();
    }
    const double searchMs = median(searchTimes);
    const double bareMs = median(bareTimes);
    std::printf("%-44s %9.2f ms  (median per search, %lld rows listed in all)\n", "search: typed text to list shown",
                searchMs, static_cast<long long>(listed));
    std::printf("%-44s %9.2f ms  (median per search, %lld rows read in all)\n", "baseline: bare SQLite query", bareMs,
                static_cast<long long>(bareRows));
    std::printf("ratio %.2f\n", searchMs / bareMs);
    return listed == bareRows ? 0 : 1;
}
