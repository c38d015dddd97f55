// The prescription editor's first open over a 50,000-row drug catalogue (its four pick lists
// read for the run), beside the same four GROUP BY statements run into bare QSqlQueryModels and
// read to the end, as the pick lists must be for typing to find every row; and a second open,
// which reuses the pick lists, beside the first. Then one keystroke in the product picker until
// its list is painted, beside a plain QCompleter of the same settings (the same rows, column, case,
// "contains" filter, unsorted, a tree view popup of the list's columns and size) under a plain field, typed
// alike; the rows both lists show are compared first.

#include "bench/benchtiming.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/drugcatalogue.h"
#include "client/src/ehealth/drugpickers.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/kit/notifier.h"
#include "data/core/registry.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {

const int Rows = 50000;
const int Runs = 7;

const char *const Statements[] = {
    "SELECT `id`, `ATCname`, `atcAmount`, `form`,MAX(REPLACE(discount,'_1','')) FROM DrugsList WHERE atc <> '' AND "
    "license = 'jah' AND device=0 GROUP BY atc,atcAmount,form ORDER BY `ATCname`, `atcAmount`,form",
    "SELECT `id`,`name`, `ATCname`, `atcAmount`,`amount`, `form`,`discount`,`license` FROM DrugsList WHERE atc <> '' "
    "AND device=0 GROUP BY name,atcAmount,amount,form,license ORDER BY `name`, `atcAmount`,amount,form",
    "SELECT `id`,`atc`,`name`,`amount`,`discount` FROM DrugsList WHERE device=1 AND atc <> '' GROUP BY "
    "atc,name,atcAmount,amount,form ORDER BY atc,`name`, amount",
    "SELECT `id`,`atc` || ' ' || `ATCname` FROM DrugsList WHERE device=1 AND atc <> '' GROUP BY atc,ATCname ORDER "
    "BY atc,`ATCname`",
};

// A catalogue shaped like the national one: about 2,000 ingredients in a few strengths and
// forms, products of several package sizes, a tenth of the rows medical devices in 300 groups.
void fillCatalogue()
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery query;
    query.exec(QStringLiteral(
        "CREATE TABLE DrugsList (`id` INT UNSIGNED PRIMARY KEY, `name` VARCHAR(128), `amount` VARCHAR(32), "
        "`license` VARCHAR(8), `narco` INT UNSIGNED, `replace` INT UNSIGNED, `discount` VARCHAR(7), `device` INT "
        "UNSIGNED, `atc` VARCHAR(16), `atcName` VARCHAR(255), `contentAmount` DOUBLE, `contentUnit` VARCHAR(20), "
        "`formId` INT UNSIGNED, `form` VARCHAR(128), `atcAmount` VARCHAR(32))"));
    query.exec(QStringLiteral("CREATE TABLE drugs_settings (code, desc1, desc2, desc3)"));
    query.exec(QStringLiteral("INSERT INTO drugs_settings VALUES ('rets_asend','A','Allergia','1'),"
                              "('dose_unit','tk','tablett','1'),('dose_time','d','päevas','1')"));
    query.exec(QStringLiteral("CREATE TABLE drugs_ravimvorm (code, desc1)"));
    query.exec(QStringLiteral("INSERT INTO drugs_ravimvorm VALUES ('1','tablett'),('2','suuvesi')"));
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO DrugsList VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const char *forms[] = {"tablett", "kapsel", "suuvesi", "geel", "süstelahus"};
    const char *discounts[] = {"50", "75", "90", "100", "100_1", "0"};
    for (int i = 0; i < Rows; ++i) {
        const bool device = i % 10 == 9;
        const int ingredient = (i / 25) % 2000;
        query.addBindValue(100000 + i);
        query.addBindValue(device ? QStringLiteral("Seade %1").arg(i) : QStringLiteral("Ravim %1 %2").arg(ingredient).arg(i % 97));
        query.addBindValue(QStringLiteral("%1 tk").arg(10 * (1 + i % 6)));
        query.addBindValue(i % 13 == 0 ? QStringLiteral("ei") : QStringLiteral("jah"));
        query.addBindValue(i % 50 == 0 ? 1 : 0);
        query.addBindValue(1);
        query.addBindValue(QLatin1String(discounts[i % 6]));
        query.addBindValue(device ? 1 : 0);
        query.addBindValue(device ? QStringLiteral("%1").arg(1000 + i % 300) : QStringLiteral("A%1").arg(ingredient, 5, 10, QLatin1Char('0')));
        query.addBindValue(device ? QStringLiteral("Seadmete rühm %1").arg(i % 300) : QStringLiteral("toimeaine %1").arg(ingredient));
        query.addBindValue(double(10 * (1 + i % 6)));
        query.addBindValue(QStringLiteral("tk"));
        query.addBindValue(1 + i % 5);
        query.addBindValue(QLatin1String(forms[i % 5]));
        query.addBindValue(QStringLiteral("%1mg").arg(100 * (1 + i % 4)));
        query.exec();
    }
    db.commit();
}

void typeInto(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

void bareStatements()
{
    for (const char *sql : Statements) {
        QSqlQueryModel model;
        model.setQuery(QLatin1String(sql));
        while (model.canFetchMore())
            model.fetchMore();
    }
}

void bareFirstRows()
{
    for (const char *sql : Statements) {
        QSqlQueryModel model;
        model.setQuery(QLatin1String(sql));
    }
}

// The editor warns that the bench's patient has no personal code; nobody is there to answer.
class SilentNotifier : public Notifier
{
public:
    void show(Kind, QWidget *, const QString &, const QString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    SilentNotifier silent;
    Notifier::setInstance(&silent);
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
    db.open();
    fillCatalogue();

    // Each run begins with a Model of its own, as a login does: its pick lists are read again.
    std::unique_ptr<Model> model;
    QList<double> seconds;
    QList<double> firsts, bares, bareHeads;
    for (int run = 0; run < Runs; ++run) {
        model = std::make_unique<Model>();
        QElapsedTimer timer;
        timer.start();
        {
            RecipeDialog dialog{Data::Appoint(), Data::Recipe()};
            firsts << timer.nsecsElapsed() / 1e6;
            timer.restart();
            RecipeDialog again{Data::Appoint(), Data::Recipe()};
            seconds << timer.nsecsElapsed() / 1e6;
        }
        model.reset();
        timer.restart();
        bareStatements();
        bares << timer.nsecsElapsed() / 1e6;
        timer.restart();
        bareFirstRows();
        bareHeads << timer.nsecsElapsed() / 1e6;
    }
    const double first = Bench::median(firsts);
    const double second = Bench::median(seconds);
    const double bare = Bench::median(bares);
    const double bareHead = Bench::median(bareHeads);
    std::printf("%-58s %9.1f ms\n", "editor, first open (pick lists read)", first);
    std::printf("%-58s %9.1f ms\n", "baseline: four GROUP BY into bare models, read to the end", bare);
    std::printf("first open: ratio %.2f (goal <= 1.3)\n", first / bare);
    std::printf("%-58s %9.1f ms\n", "editor, second open", second);
    std::printf("second open beside the first: ratio %.2f (goal <= 0.2)\n", second / first);
    std::printf("%-58s %9.1f ms\n", "(bare models holding only their first 256 rows)", bareHead);

    // One keystroke in the product picker: "ravim 12" becomes "ravim 123".
    model = std::make_unique<Model>();
    DrugsDrugEdit picker;
    picker.resize(300, 24);
    picker.show();
    auto *pickList = qobject_cast<DrugsCompleter *>(picker.completer());
    // The plain picker: a QCompleter set as the product picker's is, over the same rows.
    QLineEdit plainField;
    plainField.resize(300, 24);
    plainField.show();
    auto *plainList = new QTreeView;
    plainList->setRootIsDecorated(false);
    plainList->setAlternatingRowColors(true);
    QCompleter plain;
    plain.setPopup(plainList);
    plain.setCompletionColumn(1);
    plain.setCaseSensitivity(Qt::CaseInsensitive);
    plain.setFilterMode(Qt::MatchContains);
    plain.setCompletionMode(QCompleter::PopupCompletion);
    plain.setModelSorting(QCompleter::UnsortedModel);
    plain.setModel(model->drugsDrugModel());
    plainList->header()->setStretchLastSection(true);
    for (int column = 0; column < pickList->popupView()->model()->columnCount(); ++column)
        plainList->setColumnWidth(column, pickList->popupView()->columnWidth(column));
    // As high as the picker's list, as many rows as its height takes; as wide as it is shown (the
    // picker keeps its list within the screen).
    plainList->setMaximumSize(pickList->popupView()->maximumSize());
    plain.setMaxVisibleItems(pickList->popupView()->maximumHeight());
    plainField.setCompleter(&plain);
    app.processEvents();
    const QString prefix = QStringLiteral("ravim 12");
    const auto start = [&] {
        picker.clear();
        pickList->popup()->hide();
        typeInto(&picker, prefix);
        plainField.clear();
        plain.popup()->hide();
        typeInto(&plainField, prefix);
        app.processEvents();
    };
    // The rows each list shows: their catalogue ids in the list's order.
    const auto shownIds = [](const QCompleter &list) {
        QStringList ids;
        const QAbstractItemModel *rows = list.completionModel();
        for (int row = 0; row < rows->rowCount(); ++row)
            ids << rows->index(row, 0).data().toString();
        return ids;
    };
    start();
    plainList->setFixedWidth(pickList->popup()->width());
    typeInto(&picker, QStringLiteral("3"));
    typeInto(&plainField, QStringLiteral("3"));
    app.processEvents();
    const int shownRows = pickList->completionCount();
    const int plainShownRows = plain.completionCount();
    const bool open = pickList->popup()->isVisible();
    if (!open || !plain.popup()->isVisible() || shownIds(*pickList).isEmpty() || shownIds(*pickList) != shownIds(plain)
        || pickList->popup()->size() != plain.popup()->size()) {
        std::fprintf(stderr, "the plain picker shows other rows than the product picker (%d and %d rows, %dx%d and %dx%d)\n",
                     pickList->completionCount(), plain.completionCount(), pickList->popup()->width(),
                     pickList->popup()->height(), plain.popup()->width(), plain.popup()->height());
        return 1;
    }
    const auto keystroke = Bench::medianInTurns(
        15, start,
        [&] {
            typeInto(&picker, QStringLiteral("3"));
            pickList->popupView()->viewport()->repaint();
        },
        [&] {
            typeInto(&plainField, QStringLiteral("3"));
            plainList->viewport()->repaint();
        });
    std::printf("%-58s %9d\n", "product rows", model->drugsDrugModel()->rowCount());
    std::printf("%-58s %9d / %d, the same\n", "rows shown after the keystroke: picker / plain", shownRows, plainShownRows);
    std::printf("%-58s %9s\n", "picker list open", open ? "yes" : "NO");
    std::printf("%-58s %9.2f ms\n", "product picker, one keystroke until the list shows", keystroke.first);
    std::printf("%-58s %9.2f ms\n", "baseline: a plain QCompleter of the same settings", keystroke.second);
    std::printf("product picker keystroke: ratio %.2f (goal <= 1.5)\n", keystroke.first / keystroke.second);
    return 0;
}
