#pragma once

// The users of the practice in DoctorList and DoctorClinicList, the query model of the active
// users, its group filter and the delegate that picks a user for a table row.

#include "data/records/user.h"

#include <QItemDelegate>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

class DoctorListModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit DoctorListModel(QObject *parent = nullptr);

    // Replaces both tables by the list.
    void setUsers(const Data::UserList &users);
    void refreshQuery();
    // Writes one user with the prepared user and clinic statements.
    bool exec(QSqlQuery &userQuery, QSqlQuery &clinicQuery, const Data::User &user);
    // The user's row alone, with the prepared user statement.
    bool exec(QSqlQuery &userQuery, const Data::User &user);
    // Rows of (user, clinic), in that order.
    void insertClinics(const QVector<QPair<uint, int>> &clinics);

    // Deleted users included; an empty user when there is no row, whose first name is the id
    // when idAsName is set.
    Data::User user(quint16 id, bool idAsName = true) const;
    Data::User userAt(int row) const;
    Data::User userByName(const QString &userName) const;
    // Among the deleted users with that personal code, the latest account.
    Data::User deletedUserBySsid(const QString &ssid) const;
    QList<quint16> userClinics(uint userId) const;
    Data::User userFromRecord(const QSqlRecord &record) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void dataUpdated();

public slots:
    void update(const Data::User &user);
};

// Keeps the users whose group has a bit of the mask.
class DoctorFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DoctorFilterModel(int mask, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_mask;
};

// The doctors of a clinic (-1: of every clinic) that are not marked deleted; sorted by last
// name, a blank and first name, in plain code-unit order, when asked.
Data::UserList clinicDoctors(int clinicId, bool sorted);

// Picks a user for a row; the chosen id goes to column 4 of that row.
class DoctorItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit DoctorItemDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
