// The users page of the settings window over 2,000 users: a user-list answer (request 14) until
// the list is repainted, beside the same rows (every column and the user-clinic rows) written by
// bare prepared statements and shown through a sorting QSortFilterProxyModel in a QTreeView laid
// out as the page's list; and a keystroke of the name filter until repainted, beside a bare
// QSortFilterProxyModel over the same rows held in a plain item model, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/admin/settingsdialoguser.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

namespace {

const int Users = 2000;
const int Rounds = 9;
const QStringList FirstNames = {"Mari", "Kati", "Jaan", "Rein", "Tiina", "Peeter", "Liis", "Anne", "Uno", "Mart"};
const QStringList LastNames = {"Tamm", "Saar", "Sepp", "Mägi", "Kask", "Kukk", "Rebane", "Ilves", "Pärn", "Koppel"};

Data::UserList users(int round)
{
    Data::UserList list;
    for (int i = 1; i <= Users; ++i) {
        Data::User user;
        user.setId(i);
        user.setUserName(QStringLiteral("user%1").arg(i));
        user.setFirstName(FirstNames.at(i % FirstNames.size()));
        user.setLastName(LastNames.at((i / 10) % LastNames.size()) + QString::number(i + round));
        user.setLevel(i % 7 == 0 ? 1 : 2);
        user.setSsid(QByteArray::number(38001010000LL + i));
        user.setLicense("D" + QByteArray::number(10000 + i));
        user.setClinics({2, 3});
        user.setParam(QStringLiteral("email"), QStringLiteral("user%1@kliinik.ee").arg(i));
        user.setParam(QStringLiteral("speciality"), QStringLiteral("E430"));
        user.setParam(QStringLiteral("profile"), QStringLiteral("A66"));
        list << user;
    }
    return list;
}

// The page's rows written the fastest plain way: every column of the cache's user list and its
// user-clinic rows, each by a statement prepared once with positional values, in one transaction.
struct BareInsert
{
    QSqlQuery users;
    QSqlQuery clinics;
    int clinicsPerStatement = 200;

    BareInsert()
    {
        QSqlQuery query;
        query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE bareUsers (id INTEGER NOT NULL PRIMARY KEY, firstName CHAR, lastName CHAR, "
            "licenseNo CHAR, ssID CHAR, userName CHAR, pwd CHAR, groupId INTEGER NOT NULL DEFAULT 0, clinicManager CHAR, "
            "phone CHAR, profile CHAR, groupTag CHAR, speciality CHAR, email CHAR, locked INTEGER, deleted INTEGER, "
            "residentDoctor INTEGER, assistant INTEGER, aliasDoctor INTEGER, dataId INTEGER, authFailCount INTEGER NOT "
            "NULL DEFAULT 0, occupation CHAR)"));
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE bareUserClinics (userId INTEGER NOT NULL, clinicId INTEGER NOT NULL)"));
        query.exec(QStringLiteral("CREATE UNIQUE INDEX bareUserClinicsIndex ON bareUserClinics (userId,clinicId)"));
        users.prepare(QStringLiteral("INSERT INTO bareUsers VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QString sql = QStringLiteral("INSERT OR IGNORE INTO bareUserClinics VALUES (?,?)");
        for (int row = 1; row < clinicsPerStatement; ++row)
            sql += QLatin1String(",(?,?)");
        clinics.prepare(sql);
    }

    void operator()(const Data::UserList &list)
    {
        QSqlDatabase::database().transaction();
        QSqlQuery query;
        query.exec(QStringLiteral("DELETE FROM bareUsers"));
        query.exec(QStringLiteral("DELETE FROM bareUserClinics"));
        int pending = 0;
        const auto param = [](const Data::User &user, const char *key) { return user.param(QLatin1String(key)); };
        for (const Data::User &user : list) {
            users.addBindValue(uint(user.id()));
            users.addBindValue(user.firstName());
            users.addBindValue(user.lastName());
            users.addBindValue(user.license());
            users.addBindValue(user.ssid());
            users.addBindValue(user.userName());
            users.addBindValue(QVariant(QVariant::String));
            users.addBindValue(user.level());
            users.addBindValue(param(user, "clinicManager").toString() + QLatin1Char(';') + param(user, "clinicManagerHK").toString());
            users.addBindValue(user.phone());
            users.addBindValue(param(user, "profile"));
            users.addBindValue(param(user, "groupTag"));
            users.addBindValue(param(user, "speciality"));
            users.addBindValue(param(user, "email"));
            users.addBindValue(user.locked() ? 1 : 0);
            users.addBindValue(param(user, "deleted").toUInt());
            users.addBindValue(param(user, "residentDoctor"));
            users.addBindValue(param(user, "assistant").toInt());
            users.addBindValue(param(user, "aliasDoctor"));
            users.addBindValue(param(user, "udid"));
            users.addBindValue(param(user, "authFailCount").toUInt());
            users.addBindValue(param(user, "occupation").toString());
            users.exec();
            for (quint16 clinic : user.clinics()) {
                clinics.addBindValue(uint(user.id()));
                clinics.addBindValue(int(clinic));
                if (++pending == clinicsPerStatement) {
                    clinics.exec();
                    pending = 0;
                }
            }
        }
        if (pending != 0) {
            std::fprintf(stderr, "the bare loop expects whole statements of clinics\n");
            std::exit(1);
        }
        QSqlDatabase::database().commit();
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("cache.db")));
    db.open();
    Model model;

    SettingsDialogUser page;
    page.resize(1200, 700);
    page.loadPage();
    page.show();
    // The bare list is laid out as the page's: a tree view over a sorting proxy, the same columns
    // shown, widths fitted to the first rows.
    BareInsert bareInsert;
    QTreeView bareView;
    bareView.setRootIsDecorated(false);
    bareView.setUniformRowHeights(true);
    bareView.setAlternatingRowColors(true);
    QSqlQueryModel bareModel;
    QSortFilterProxyModel bareSorted;
    bareSorted.setSourceModel(&bareModel);
    bareSorted.setSortCaseSensitivity(Qt::CaseInsensitive);
    bareSorted.setSortRole(Qt::EditRole);
    bareView.setModel(&bareSorted);
    bareView.setSortingEnabled(true);
    bareView.sortByColumn(2, Qt::AscendingOrder);
    bareView.header()->setSectionResizeMode(QHeaderView::Interactive);
    QApplication::processEvents();
    bareView.resize(page.view->size());
    bareView.show();
    QApplication::processEvents();

    // The bare rows come from the database in the list's order, for the proxy to keep.
    const auto bareList = [&](const Data::UserList &list) {
        bareInsert(list);
        bareModel.setQuery(QStringLiteral("SELECT * FROM bareUsers WHERE deleted=0 AND groupId!=255 ORDER BY lastName COLLATE NOCASE"));
        while (bareModel.canFetchMore())
            bareModel.fetchMore();
        bareView.viewport()->repaint();
    };
    const auto pageList = [&](const Data::UserList &list) {
        Data::Response answer(Data::UserListType, QVariant::fromValue(list));
        answer.setStatus(Data::StatusSuccess);
        page.refreshDoctorModel(answer);
        page.view->viewport()->repaint();
    };
    // Once before timing: both lists show the same rows in the same order, the same columns, and
    // fit their widths to these first rows.
    pageList(users(0));
    bareList(users(0));
    for (int column = 0; column < bareSorted.columnCount(); ++column) {
        bareView.setColumnHidden(column, page.view->isColumnHidden(column));
        if (!bareView.isColumnHidden(column))
            bareView.resizeColumnToContents(column);
    }
    const QAbstractItemModel *shown = page.view->model();
    bool same = shown->rowCount() == Users && bareSorted.rowCount() == Users && shown->columnCount() == bareSorted.columnCount();
    for (int row = 0; same && row < Users; ++row) {
        for (int column : {1, 2, 4})
            same = same && shown->index(row, column).data(Qt::EditRole) == bareSorted.index(row, column).data(Qt::EditRole);
    }
    if (!same) {
        std::fprintf(stderr, "the bare list differs from the page's\n");
        return 1;
    }

    int round = 0;
    const auto listed = Bench::medianInTurns(
        Rounds, [&] { pageList(users(++round)); }, [&] { bareList(users(++round)); });

    // The bare filter runs over the same users held as plain code holds rows it has read (the page
    // keeps the names it has read too), through a plain sorting proxy, in a tree view laid out as
    // the page's list.
    QStandardItemModel bareRows;
    {
        const QAbstractItemModel *source = model.doctorListModel();
        bareRows.setColumnCount(source->columnCount());
        for (int row = 0; row < source->rowCount(); ++row) {
            QList<QStandardItem *> cells;
            for (int column = 0; column < source->columnCount(); ++column)
                cells << new QStandardItem(source->index(row, column).data(Qt::EditRole).toString());
            bareRows.appendRow(cells);
        }
    }
    QSortFilterProxyModel bareProxy;
    bareProxy.setSourceModel(&bareRows);
    bareProxy.setFilterKeyColumn(2);
    bareProxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    bareProxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    bareProxy.sort(2);
    QTreeView filterView;
    filterView.setRootIsDecorated(false);
    filterView.setUniformRowHeights(true);
    filterView.setAlternatingRowColors(true);
    filterView.setModel(&bareProxy);
    for (int column = 0; column < bareProxy.columnCount(); ++column) {
        filterView.setColumnHidden(column, page.view->isColumnHidden(column));
        filterView.setColumnWidth(column, page.view->columnWidth(column));
    }
    filterView.resize(page.view->size());
    filterView.show();
    QApplication::processEvents();
    const QStringList typed = {"t", "ta", "tam", "tamm", "tamm1", "tamm", "tam", "ta", "t", ""};
    int key = 0;
    int bareKey = 0;
    const auto filtered = Bench::medianInTurns(
        Rounds * int(typed.size()),
        [&] {
            page.nameSearch->setText(typed.at(key++ % typed.size()));
            page.view->viewport()->repaint();
        },
        [&] {
            bareProxy.setFilterFixedString(typed.at(bareKey++ % typed.size()));
            filterView.viewport()->repaint();
        });

    std::printf("users list of %d from a 14 answer to repainted: %.1f ms, bare insert loop and sorted QTreeView %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                Users, listed.first, listed.second, listed.first / listed.second);
    std::printf("name filter keystroke over %d users: %.2f ms, bare QSortFilterProxyModel %.2f ms, ratio %.2f (goal <= 1.5)\n", Users,
                filtered.first, filtered.second, filtered.first / filtered.second);
    return listed.first / listed.second > 1.5 || filtered.first / filtered.second > 1.5 ? 1 : 0;
}
