/*
 * Shows the users beside the holders of the ordering right and keeps the holders in the local
 * table CitoUserRights, which clicks change by direct SQL. Showing the tab asks the server for its
 * list, and a successful answer replaces the table, moves not yet saved included. Saving sends the
 * ids then in the table as one list.
 */
#include "client/src/ordering/materialsorderrightstabwidget.h"
#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/link/socket.h"
#include "client/src/link/linktexts.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "ui_materialsorderrightstab.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>

namespace {
constexpr int RightsToastMs = 5000;

// A click may land on any column, so the id is read from column 0 of the same row; both views hide
// that column but the models keep it.
uint idOfRow(const QModelIndex &index)
{
    return index.sibling(index.row(), 0).data().toUInt();
}
} // namespace

MaterialsOrderRightsTabWidget::MaterialsOrderRightsTabWidget(CitoContext *context, QWidget *parent)
    : QWidget(parent), ui(new Ui::MaterialsOrderRightsTab), m_context(context)
{
    ui->setupUi(this);
    m_usersModel = new QSqlQueryModel(this);
    QSqlQuery users(CacheSql::database());
    // coalesce keeps a missing first or last name from turning the whole name into NULL. The role
    // follows one bit: groupId 3 has it (3 & 2 = 2) and takes the first bound text, groupId 4 has
    // not and takes the second.
    users.prepare(QStringLiteral("\nSELECT id,(coalesce(lastname,'') || ' ' || coalesce(firstname,'')) AS name, "
                                 "CASE WHEN groupId & 2 THEN ? ELSE ? END\nFROM DoctorList\n"
                                 "WHERE groupId != '255' AND groupId != 0 AND deleted=0\nORDER BY name\n"));
    // Bound by position, so these two must stay in the order of the CASE branches.
    users.addBindValue(tr("arst"));
    users.addBindValue(tr("registraator"));
    users.exec();
    m_usersModel->setQuery(users);

    // The login's rights stay until the server's answer replaces them: an empty table would
    // tell the main window that no one may order.
    CreateTables::ensureCitoUserRightsTable();
    m_rightsModel = new QSqlTableModel(this, CacheSql::database());
    m_rightsModel->setTable(QStringLiteral("CitoUserRights"));
    // This class never submits the model, so a cell edited in place does not reach the table; rows
    // change only through the SQL below, each time followed by select().
    m_rightsModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_rightsModel->setSort(1, Qt::AscendingOrder);
    m_rightsModel->select();

    ui->listAllUsers->setModel(m_usersModel);
    ui->listAllUsers->hideColumn(0);
    ui->listUserRights->setModel(m_rightsModel);
    ui->listUserRights->hideColumn(0);
    connect(ui->listAllUsers, &QTreeView::clicked, this, &MaterialsOrderRightsTabWidget::allUsers);
    connect(ui->listUserRights, &QTreeView::clicked, this, &MaterialsOrderRightsTabWidget::allRights);
    // Saving replaces the server's whole list: only a list read from the server may be saved.
    ui->buttonSaveRights->setEnabled(false);
}

MaterialsOrderRightsTabWidget::~MaterialsOrderRightsTabWidget()
{
    delete ui;
}

bool MaterialsOrderRightsTabWidget::fillRights(const Data::Response &response)
{
    return CreateTables::createCitoUserRightsTable(response, true);
}

bool MaterialsOrderRightsTabWidget::hasOrderingRight(uint userId)
{
    return CreateTables::hasOrderingRight(userId);
}

void MaterialsOrderRightsTabWidget::showEvent(QShowEvent *event)
{
    // Runs at each showing, not just the first; without a socket the list stays as it was.
    if (Socket *socket = Socket::instance())
        socket->send(Data::Request(Data::CitoUserRightsType), LoadTimeoutMs).then(this, &MaterialsOrderRightsTabWidget::onResponse);
    QWidget::showEvent(event);
}

void MaterialsOrderRightsTabWidget::onResponse(const Data::Response &response)
{
    // A failed query says nothing about the rights: the table and the list stay as they were.
    if (response.status() != Data::StatusSuccess)
        return;
    // The table is filled before select(), as the model holds a copy of the rows and does not
    // notice changes made behind it.
    fillRights(response);
    m_rightsModel->select();
    ui->buttonSaveRights->setEnabled(true);
}

void MaterialsOrderRightsTabWidget::allUsers(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const uint id = idOfRow(index);
    QString name;
    QString role;
    // The second test keeps another click on the same user from adding a duplicate row; the name
    // and role written come from orderingRightRow, not from the clicked cells.
    if (!CreateTables::orderingRightRow(id, &name, &role) || CreateTables::hasOrderingRight(id))
        return;
    QSqlQuery insert(CacheSql::database());
    insert.prepare(QStringLiteral("INSERT INTO CitoUserRights(userId,name,groupId) VALUES(?,?,?)"));
    insert.addBindValue(id);
    insert.addBindValue(name);
    insert.addBindValue(role);
    insert.exec();
    m_rightsModel->select();
}

void MaterialsOrderRightsTabWidget::allRights(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const uint id = idOfRow(index);
    QString name;
    QString role;
    // A holder whom orderingRightRow cannot find stays in the list and goes back to the server
    // with the next save.
    if (!CreateTables::orderingRightRow(id, &name, &role))
        return;
    QSqlQuery remove(CacheSql::database());
    remove.prepare(QStringLiteral("DELETE FROM CitoUserRights WHERE userId=?"));
    remove.addBindValue(id);
    remove.exec();
    m_rightsModel->select();
}

void MaterialsOrderRightsTabWidget::on_buttonSaveRights_clicked()
{
    // Only the ids are filled in. An empty table sends an empty list, which leaves no holders in
    // what is saved.
    Data::UserList users;
    QSqlQuery rows(CacheSql::database());
    rows.exec(QStringLiteral("SELECT userId FROM CitoUserRights"));
    while (rows.next()) {
        Data::User user;
        user.setId(rows.value(0).toUInt());
        users.append(user);
    }
    Socket *socket = Socket::instance();
    // A missing socket counts as not sent. No answer is awaited here, so success means that the
    // list was written to the link.
    const bool sent = socket && socket->write(Data::Response(Data::CitoUserRightsType, QVariant::fromValue(users), QString()).toVariant());
    if (!sent) {
        Notifier::warning(this, tr("Viga"), LinkTexts::linkDown());
        return;
    }
    ToastWidget::showMessage(window(), tr("Muudatused salvestatud!"), RightsToastMs);
}
