#pragma once

// The bills of one patient from the local table bills, with the sums, what the patient paid,
// the debt, the doctor, the Fund mark and the status, overdue patient bills in red; and the
// read-only tree view that shows such a list.

#include "data/records/appoint.h"
#include "data/records/user.h"

#include <QHash>
#include <QSqlTableModel>
#include <QTreeView>

class BillsModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column {
        Id = 0, SerialNo = 1, BillNo = 2, Started = 3, Closed = 4, EhkCode = 5, BillSum = 10, PatientSum = 11,
        Debt = 12, DoctorName = 13, Payor = 14, Status = 16, DoctorId = 18, PayDate = 19, Paid = 22, AppType = 25,
        RaviType = 27
    };

    BillsModel(QObject *parent, const Data::Appoint &appoint, const Data::User &user);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The red of an overdue patient bill.
    static QColor overdueColor();

private:
    QVariant value(int row, int column) const;
    // The paid amount as shown: its sign turned on a credit bill.
    double shownPaid(int row) const;

    Data::Appoint m_appoint;
    Data::User m_user;
    QHash<QString, QString> m_statusNames;
    // The server's date when the rows were read: every cell's background asks for it.
    QDate m_today;
};

class BillsView : public QTreeView
{
    Q_OBJECT

public:
    explicit BillsView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
};
