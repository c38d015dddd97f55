// Typing an RHK-10 code into the diagnosis field over 15,000 catalogue rows: each keystroke to
// the completer's popup shown and painted with the matching row current, beside a plain field
// typed alike in the same run, in turns: the same rows (code and description, read once into a
// QStringListModel in code order), the typed text found by halving the sorted list as the
// field's completer finds it, shown in a popup of uniform rows (a tree view, drawn as the
// field's, with its style sheet and its favourites check box) of the field's popup size,
// unfiltered with the matching row current. A plain
// QCompleter resets its completion model at every key, and its popup lays out every row again:
// the plain field moves the current row of a list laid out once, which is the work the field's
// popup does.

#include "bench/benchtiming.h"
#include "client/src/cache/model.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "data/core/registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTreeView>
#include <QStringListModel>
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

    // The plain completer's rows: the catalogue as the field's completer lists it.
    QStringList lines;
    {
        QSqlQuery rows;
        rows.setForwardOnly(true);
        rows.exec(QStringLiteral("SELECT rhkItem, rhkDesc FROM rhkView ORDER BY rhkItem"));
        while (rows.next())
            lines << rows.value(0).toString() + QLatin1String("  ") + rows.value(1).toString();
    }
    QStringListModel plainRows(lines);
    QLineEdit plainField(&owner);
    // The quickest plain popup for a long list: a tree view of uniform rows, which places a row
    // by arithmetic, drawn as the field's.
    QTreeView plainPopup;
    plainPopup.setWindowFlags(Qt::ToolTip);
    plainPopup.setRootIsDecorated(false);
    plainPopup.setAlternatingRowColors(true);
    plainPopup.header()->hide();
    plainPopup.setUniformRowHeights(true);
    plainPopup.setModel(&plainRows);
    plainPopup.setFixedSize(400, 250);
    // Drawn as the field's popup is: a strip at its top for the favourites box, and the box.
    plainPopup.setStyleSheet(QStringLiteral("padding-top: 23px;"));
    QCheckBox favourites(QStringLiteral("Näita ainult lemmikdiagnoose"), &plainPopup);
    favourites.setStyleSheet(QStringLiteral("padding-top: 0px;"));
    favourites.adjustSize();
    favourites.move(6, 2);
    favourites.setFocusPolicy(Qt::NoFocus);
    QObject::connect(&plainField, &QLineEdit::textEdited, [&](const QString &text) {
        const auto at = std::lower_bound(lines.constBegin(), lines.constEnd(), text, [](const QString &line, const QString &prefix) {
            return QString::compare(line, prefix, Qt::CaseInsensitive) < 0;
        });
        const int row = at != lines.constEnd() && at->startsWith(text, Qt::CaseInsensitive) ? int(at - lines.constBegin()) : -1;
        const QModelIndex index = plainRows.index(row, 0);
        plainPopup.setCurrentIndex(index);
        if (index.isValid())
            plainPopup.scrollTo(index, QAbstractItemView::PositionAtTop);
        if (!plainPopup.isVisible()) {
            plainPopup.move(plainField.mapToGlobal(QPoint(0, plainField.height())));
            plainPopup.show();
        }
    });

    const QStringList codes{QStringLiteral("k02.1"), QStringLiteral("a17.3"), QStringLiteral("y99.4"), QStringLiteral("m40"),
                            QStringLiteral("s05.2")};
    QList<double> typingTimes;
    QList<double> bareTimes;
    int shown = 0;
    int bareShown = 0;
    int keystrokes = 0;
    // Each key to its popup painted; whether the popup shows a current row.
    // The field makes its completer at its first key: its popup is asked of it then.
    const auto type = [&timer](QLineEdit &edit, QAbstractItemView *plainPopup, const QString &code, double &ms) {
        const auto popupOf = [&] { return plainPopup ? plainPopup : edit.completer() ? edit.completer()->popup() : nullptr; };
        int current = 0;
        edit.clear();
        if (popupOf())
            popupOf()->hide();
        edit.setFocus();
        for (int i = 0; i < code.size(); ++i) {
            const QString key = code.mid(i, 1);
            QKeyEvent press(QEvent::KeyPress, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
            QKeyEvent release(QEvent::KeyRelease, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
            timer.restart();
            QApplication::sendEvent(&edit, &press);
            QApplication::sendEvent(&edit, &release);
            QAbstractItemView *popup = popupOf();
            popup->repaint();
            QCoreApplication::processEvents();
            ms += double(timer.nsecsElapsed()) / 1e6;
            current += popup->isVisible() && popup->currentIndex().isValid() ? 1 : 0;
        }
        popupOf()->hide();
        return current;
    };
    for (int round = 0; round < Rounds; ++round) {
        double typingMs = 0;
        double bareMs = 0;
        for (const QString &code : codes) {
            shown += type(field, nullptr, code, typingMs);
            bareShown += type(plainField, &plainPopup, code, bareMs);
            keystrokes += code.size();
        }
        typingTimes << typingMs;
        bareTimes << bareMs;
    }
    const double typing = median(typingTimes);
    const double baseline = median(bareTimes);
    const int perRound = keystrokes / Rounds;
    std::printf("%-44s %9.3f ms per keystroke  (popup shown %d of %d)\n", "typing a code: keystroke to popup shown",
                typing / perRound, shown, keystrokes);
    std::printf("%-44s %9.3f ms per keystroke  (popup shown %d of %d)\n", "baseline: a plain field and popup", baseline / perRound,
                bareShown, keystrokes);
    std::printf("ratio %.2f (goal <= 1.5)\n", typing / baseline);
    return 0;
}
