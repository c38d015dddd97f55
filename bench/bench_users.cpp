// The users page of the settings window over 2,000 users: a user-list answer (request 14) until
// the list is repainted, beside a bare prepared insert loop of the same rows and a QSqlQueryModel
// in a QTableView; and a keystroke of the name filter until repainted, beside a bare
// QSortFilterProxyModel over the same model, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/admin/settingsdialoguser.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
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

void bareInsert(const Data::UserList &list)
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS bareUsers (id INTEGER PRIMARY KEY, firstName CHAR, "
                              "lastName CHAR, licenseNo CHAR, ssID CHAR, userName CHAR, groupId INTEGER, email CHAR, "
                              "speciality CHAR, profile CHAR)"));
    QSqlDatabase::database().transaction();
    query.exec(QStringLiteral("DELETE FROM bareUsers"));
    query.prepare(QStringLiteral("INSERT INTO bareUsers VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (const Data::User &user : list) {
        query.addBindValue(user.id());
        query.addBindValue(user.firstName());
        query.addBindValue(user.lastName());
        query.addBindValue(user.license());
        query.addBindValue(user.ssid());
        query.addBindValue(user.userName());
        query.addBindValue(user.level());
        query.addBindValue(user.param(QStringLiteral("email")));
        query.addBindValue(user.param(QStringLiteral("speciality")));
        query.addBindValue(user.param(QStringLiteral("profile")));
        query.exec();
    }
    QSqlDatabase::database().commit();
}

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
    QTableView bareView;
    bareView.resize(1200, 700);
    bareView.show();
    QSqlQueryModel bareModel;
    bareView.setModel(&bareModel);
    QApplication::processEvents();

    int round = 0;
    const auto listed = Bench::medianInTurns(
        Rounds,
        [&] {
            Data::Response answer(Data::UserListType, QVariant::fromValue(users(++round)));
            answer.setStatus(Data::StatusSuccess);
            page.refreshDoctorModel(answer);
            page.view->viewport()->repaint();
        },
        [&] {
            bareInsert(users(++round));
            bareModel.setQuery(QStringLiteral("SELECT * FROM bareUsers ORDER BY firstName"));
            while (bareModel.canFetchMore())
                bareModel.fetchMore();
            bareView.viewport()->repaint();
        });

    // The bare filter runs over the same users, through a plain proxy.
    QSortFilterProxyModel bareProxy;
    bareProxy.setSourceModel(model.doctorListModel());
    bareProxy.setFilterKeyColumn(2);
    bareProxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    bareView.setModel(&bareProxy);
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
            bareView.viewport()->repaint();
        });

    std::printf("users list of %d from a 14 answer to repainted: %.1f ms, bare insert loop and QTableView %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                Users, listed.first, listed.second, listed.first / listed.second);
    std::printf("name filter keystroke over %d users: %.2f ms, bare QSortFilterProxyModel %.2f ms, ratio %.2f (goal <= 2)\n", Users,
                filtered.first, filtered.second, filtered.first / filtered.second);
    return listed.first / listed.second > 1.5 || filtered.first / filtered.second > 2 ? 1 : 0;
}
