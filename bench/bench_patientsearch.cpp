// The patient search over 100,000 cached patients: from the typed text to the pop-up list shown
// (the terms parsed, the local table searched, the rows listed and painted), beside a bare
// SQLite query of the same rows (each term a range of its indexed key) shown in a bare table
// under the same field, in the same run. The 500 ms pause before a search is the
// design's and is left out: the timer is fired at once. With `--growth` the same searches run
// over 1,000,000 patients too: an index serves them, so they may cost at most three times as much.

#include "bench/benchtiming.h"
#include "client/src/cache/model.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/patientlistview.h"
#include "data/core/registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The base size of the cache; main runs ten times as many for growth, where the printed label is a
// fixed text that has to follow a change here.
const int Patients = 100000;
const int Rounds = 15;
const double GrowthGoal = 3;

const char *const FirstNames[] = {"Mari", "Jüri", "Kadri", "Andres", "Liis", "Tõnu", "Anneli", "Margus", "Kristiina",
                                  "Priit", "Mari-Liis", "Rein", "Katrin", "Toomas", "Eveli", "Urmas", "Helen", "Siim",
                                  "Ülle", "Madis", "Triin", "Ants", "Pille", "Kaspar", "Merle", "Indrek", "Maarja",
                                  "Peeter", "Külli", "Rasmus", "Eha", "Mihkel", "Grete", "Tarmo", "Epp", "Oskar"};
const char *const LastNames[] = {"Tamm", "Saar", "Sepp", "Mägi", "Kask", "Kukk", "Rebane", "Ilves", "Pärn", "Lepik",
                                 "Kuusk", "Oja", "Luik", "Põder", "Karu", "Kivi", "Vaher", "Lill", "Jõgi", "Kõiv",
                                 "Raud", "Koppel", "Org", "Aas", "Mets", "Laur", "Uibo", "Paju", "Nõmm", "Sild",
                                 "Kalda", "Teder", "Soosaar", "Remmel", "Vares", "Tammik", "Saarepuu", "Mägedi"};

// Each patient is built from its index alone, with no random source, so runs search the same rows
// and the larger list begins with the patients of the smaller one.
Data::PatientList patients(int count)
{
    Data::PatientList list;
    list.reserve(count);
    const int firsts = int(sizeof(FirstNames) / sizeof(*FirstNames));
    const int lasts = int(sizeof(LastNames) / sizeof(*LastNames));
    for (int i = 0; i < count; ++i) {
        Data::Patient patient;
        patient.setCommonId(quint32(i + 1));
        // 7 shares no divisor with the 36 first names, so the steps reach each of them; with 38
        // last names the two cycles drift apart and give many pairs.
        patient.setFirstName(QString::fromUtf8(FirstNames[(i * 7) % firsts]));
        // A number after some last names keeps the list from being a few names repeated.
        const QString last = QString::fromUtf8(LastNames[i % lasts]);
        patient.setLastName(i % 3 == 0 ? last : last + QStringLiteral("-") + QString::number(i % 997));
        // The offsets stay below 30,000 days, so the births run from 1930 into February 2012 and
        // both branches of the code's first digit occur.
        const QDate birth = QDate(1930, 1, 1).addDays((i * 37) % 30000);
        patient.setBirthDate(birth);
        // Eleven digits: one from the century and the index's parity, six of the birth date, four
        // of the index. Index 1 is born on 7 February 1930 and gets 43002070001.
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

// What one run of measure gives back. The times are per search, but the row counts are sums over
// all rounds and texts, so they are only good for comparing with each other.
struct Searches
{
    double searchMs = 0; // the median per search
    double bareMs = 0;
    qint64 listed = 0;
    qint64 bareRows = 0;
};

// The searches over `count` cached patients, in a cache of their own.
Searches measure(int count)
{
    Searches result;
    QTemporaryDir dir;
    {
        // Opened without a name, this is the default connection, which the QSqlQuery objects below
        // use without being handed it. It has to be open before them.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
        db.open();
        QSqlQuery(QStringLiteral("PRAGMA temp_store = MEMORY"));

        Model model;
        PatientListModel *shared = model.patientListModel();
        QElapsedTimer timer;
        timer.start();
        shared->insertPatients(patients(count));
        std::printf("%-44s %9.1f ms  (%d patients)\n", "cache: one answer into model and table", double(timer.nsecsElapsed()) / 1e6,
                    count);

        QWidget owner;
        owner.resize(400, 30);
        owner.show();
        PatientListView view(false, &owner);
        const QStringList typed{QStringLiteral("ta"), QStringLiteral("tamm"), QStringLiteral("tamm ma"),
                                QStringLiteral("saar jü"), QStringLiteral("kõiv"), QStringLiteral("38501"),
                                QStringLiteral("mägi-5")};
        // The same rows, asked of SQLite directly: each given term as a range of its indexed key.
        const auto bareSearch = [](const PatientSearchTerms &terms) {
            QStringList conditions;
            QVariantList values;
            const auto range = [&](const QString &column, const QString &prefix, bool bytes) {
                if (prefix.isEmpty())
                    return;
                // The prefix with its last character raised by one is the first key past the
                // range: "tamm" becomes >= "tamm" and < "tamn", which an index can serve.
                const QString end = prefix.left(prefix.size() - 1) + QChar(prefix.back().unicode() + 1);
                conditions << column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
                // The code's bounds are bound as byte arrays, because SQLite orders blobs apart
                // from text and a text bound would not compare with stored bytes.
                values << (bytes ? QVariant(prefix.toUtf8()) : QVariant(prefix)) << (bytes ? QVariant(end.toUtf8()) : QVariant(end));
            };
            range(QStringLiteral("lastKey"), terms.lastName.toLower(), false);
            range(QStringLiteral("firstKey"), terms.firstName.toLower(), false);
            range(QStringLiteral("patientcode"), terms.personalCode, true);
            QSqlQuery bare;
            bare.setForwardOnly(true);
            bare.prepare(QStringLiteral("SELECT id, firstname, lastname, patientcode, birthDate, cell FROM PatientList WHERE %1 "
                                        "ORDER BY lastKey, firstKey, id LIMIT 200")
                             .arg(conditions.join(QStringLiteral(" AND "))));
            // The values go in by position, so each range has to append its two bounds in the
            // order of its two question marks.
            for (int i = 0; i < values.size(); ++i)
                bare.bindValue(i, values.at(i));
            bare.exec();
            QList<QVariantList> rows;
            while (bare.next())
                rows.append({bare.value(0), bare.value(1), bare.value(2), bare.value(3), bare.value(4), bare.value(5)});
            return rows;
        };
        // And shown as plain Qt code shows them: a bare table under the same field, its columns
        // fitted, as many rows high as the list.
        QStandardItemModel bareModel(0, 5);
        // A child of owner but a window of its own through the Tool flag. Declared after owner and
        // bareModel, it is destroyed before both, so owner does not delete it.
        QTableView bareView(&owner);
        bareView.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        bareView.setAttribute(Qt::WA_ShowWithoutActivating);
        bareView.verticalHeader()->hide();
        bareView.horizontalHeader()->setStretchLastSection(true);
        bareView.setModel(&bareModel);
        const auto bareShow = [&](const QList<QVariantList> &rows) {
            // Dropping the rows deletes the items of the previous search; the five columns remain.
            bareModel.setRowCount(0);
            for (const QVariantList &row : rows) {
                QList<QStandardItem *> cells;
                // The last name comes first on screen though the query gives the first name first,
                // and the id at position 0 is not shown.
                cells << new QStandardItem(row.at(2).toString()) << new QStandardItem(row.at(1).toString())
                      << new QStandardItem(QString::fromUtf8(row.at(3).toByteArray()))
                      << new QStandardItem(row.at(4).toDate().toString(QStringLiteral("dd.MM.yyyy")))
                      << new QStandardItem(QString::fromUtf8(row.at(5).toByteArray()));
                bareModel.appendRow(cells);
            }
            // With no rows the table stays hidden, as the loop left it after the previous search.
            if (rows.isEmpty())
                return;
            bareView.resizeColumnsToContents();
            const int height = qMin(12, rows.size()) * bareView.verticalHeader()->defaultSectionSize()
                               + bareView.horizontalHeader()->height() + 4;
            bareView.setGeometry(QRect(owner.mapToGlobal(QPoint(0, owner.height())), QSize(owner.width(), height)));
            bareView.show();
            // Painting is forced here, so that its cost falls inside the caller's timing instead
            // of a later pass of the event loop.
            bareView.repaint();
            QCoreApplication::processEvents();
        };

        QList<double> searchTimes;
        QList<double> bareTimes;
        for (int round = 0; round < Rounds; ++round) {
            double searchMs = 0;
            double bareMs = 0;
            for (const QString &text : typed) {
                const PatientSearchTerms terms = PatientSearch::termsFromText(text);
                timer.restart();
                view.setSearch(terms.firstName, terms.lastName, terms.personalCode, terms.phone);
                // Emitting the timer's signal by name with a direct connection starts the search
                // within this call, so its cost is part of the time taken below.
                QMetaObject::invokeMethod(view.patientSearch()->timer(), "timeout", Qt::DirectConnection);
                view.repaint();
                QCoreApplication::processEvents();
                searchMs += double(timer.nsecsElapsed()) / 1e6;
                // A list that did not come up counts as no rows, which matches a bare query that
                // found none.
                result.listed += view.isVisible() ? view.model()->rowCount() : 0;
                // Hidden after the time is taken, so that the next text has to bring the list up
                // again; the bare table is treated alike.
                view.hide();

                timer.restart();
                const QList<QVariantList> rows = bareSearch(terms);
                bareShow(rows);
                bareMs += double(timer.nsecsElapsed()) / 1e6;
                result.bareRows += rows.size();
                bareView.hide();
            }
            // A round gives the average of its texts, and the median is taken over the rounds, so
            // one disturbed round does not move the result.
            searchTimes << searchMs / typed.size();
            bareTimes << bareMs / typed.size();
        }
        result.searchMs = median(searchTimes);
        result.bareMs = median(bareTimes);
    }
    // The connection may only be removed once the database handle, the model and the queries are
    // gone, which is why they live in the inner block. The directory, declared outside it, is
    // deleted after this.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return result;
}

} // namespace

// The exit code rests on the row counts alone: both sides must have found equally many. The times
// and ratios are printed but fail nothing.
int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this comes first; a platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    const Searches searches = measure(Patients);
    std::printf("%-44s %9.2f ms  (median per search, %lld rows listed in all)\n", "search: typed text to list shown",
                searches.searchMs, static_cast<long long>(searches.listed));
    std::printf("%-44s %9.2f ms  (median per search, %lld rows read in all)\n", "baseline: bare SQLite query into a table", searches.bareMs,
                static_cast<long long>(searches.bareRows));
    std::printf("ratio %.2f (goal <= 1.5)\n", searches.searchMs / searches.bareMs);
    bool same = searches.listed == searches.bareRows;
    if (Bench::growthAsked(argc, argv)) {
        // A second run can open the default connection anew because the first one removed it.
        const Searches grown = measure(Patients * 10);
        Bench::printGrowth("1,000,000 patients", grown.searchMs, searches.searchMs, grown.bareMs, searches.bareMs, GrowthGoal);
        same = same && grown.listed == grown.bareRows;
    }
    return same ? 0 : 1;
}
