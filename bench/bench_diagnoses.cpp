// Typing an RHK-10 code into the diagnosis field over 15,000 catalogue rows: each keystroke to
// the completer's popup shown and painted with the matching row current, beside a bare
// prepared LIKE query of the same rows in the same run.

#include "bench/benchtiming.h"
#include "client/src/cache/model.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "data/core/registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int Categories = 2500;
const int Rounds = 9;

void fillCatalogue()
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE RhkList (`rhkID` INT UNSIGNED PRIMARY KEY, `rhkItem` CHAR(6) DEFAULT NULL, "
                              "`rhkEst` VARCHAR(255), `rhkLat` VARCHAR(255))"));
    query.exec(QStringLiteral("CREATE INDEX rhkItem ON RhkList (rhkItem)"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE RhkFavorites (`rhkID` INT UNSIGNED PRIMARY KEY, `favorite` INT DEFAULT '0')"));
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO RhkList VALUES(?,?,?,?)"));
    int id = 1;
    for (int category = 0; category < Categories; ++category) {
        const QString code = QStringLiteral("%1%2").arg(QChar('A' + category / 100)).arg(category % 100, 2, 10, QLatin1Char('0'));
        for (int sub = -1; sub < 5; ++sub) {
            const QString item = sub < 0 ? code : code + QLatin1Char('.') + QString::number(sub);
            query.addBindValue(id++);
            query.addBindValue(item);
            query.addBindValue(QStringLiteral("Haigus %1, kirjeldus eesti keeles").arg(item));
            query.addBindValue(QStringLiteral("Morbus %1").arg(item));
            query.exec();
        }
    }
    db.commit();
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
    fillCatalogue();

    Model model;
    QElapsedTimer timer;
    timer.start();
    model.rhkModel();
    std::printf("%-44s %9.1f ms  (%d codes)\n", "rhkView built and the catalogue selected", double(timer.nsecsElapsed()) / 1e6,
                Categories * 6);

    QWidget owner;
    owner.resize(200, 30);
    PlainDiagnoseEdit field(&owner);
    owner.show();

    QSqlQuery bare;
    bare.setForwardOnly(true);
    bare.prepare(QStringLiteral("SELECT rhkID, rhkItem, rhkDesc, favourite FROM rhkView WHERE rhkItem LIKE ? ORDER BY rhkItem"));

    const QStringList codes{QStringLiteral("k02.1"), QStringLiteral("a17.3"), QStringLiteral("y99.4"), QStringLiteral("m40"),
                            QStringLiteral("s05.2")};
    QList<double> typingTimes;
    QList<double> bareTimes;
    int shown = 0;
    int keystrokes = 0;
    qint64 bareRows = 0;
    for (int round = 0; round < Rounds; ++round) {
        double typingMs = 0;
        double bareMs = 0;
        for (const QString &code : codes) {
            field.clear();
            if (field.completer())
                field.completer()->popup()->hide();
            for (int i = 0; i < code.size(); ++i) {
                const QString key = code.mid(i, 1);
                QKeyEvent press(QEvent::KeyPress, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
                QKeyEvent release(QEvent::KeyRelease, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
                timer.restart();
                QApplication::sendEvent(&field, &press);
                QApplication::sendEvent(&field, &release);
                QAbstractItemView *popup = field.completer()->popup();
                popup->repaint();
                QCoreApplication::processEvents();
                typingMs += double(timer.nsecsElapsed()) / 1e6;
                shown += popup->isVisible() && popup->currentIndex().isValid() ? 1 : 0;
                ++keystrokes;

                timer.restart();
                bare.bindValue(0, field.text().left(i + 1) + QLatin1Char('%'));
                bare.exec();
                while (bare.next())
                    ++bareRows;
                bareMs += double(timer.nsecsElapsed()) / 1e6;
            }
        }
        typingTimes << typingMs;
        bareTimes << bareMs;
    }
    const double typing = median(typingTimes);
    const double baseline = median(bareTimes);
    const int perRound = keystrokes / Rounds;
    std::printf("%-44s %9.3f ms per keystroke  (popup shown %d of %d)\n", "typing a code: keystroke to popup shown",
                typing / perRound, shown, keystrokes);
    std::printf("%-44s %9.3f ms per keystroke  (%lld rows read)\n", "baseline: bare prepared LIKE query", baseline / perRound,
                bareRows);
    std::printf("ratio %.2f (goal <= 1.5)\n", typing / baseline);
    return 0;
}
