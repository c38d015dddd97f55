#pragma once

// One list of the bills administration: the cached bills of one payor kind and one status
// filter, read through the temporary view billsAdminView, with the texts the lists show and
// overdue patient bills in red.

#include "data/records/bill.h"
#include "data/records/billstatus.h"

#include <QHash>
#include <QMap>
#include <QSqlTableModel>
#include <QVector>

class BillsAdminModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column {
        Id = 0, SerialNo = 1, BillNo = 2, Started = 8, Closed = 9, PayDate = 10, Sum = 11, Status = 12, Payor = 13,
        Paid = 14, PatientId = 15, PatientSum = 16, Debt = 17, PaymentTerm = 19, Currency = 20, AppType = 21,
        PackDate = 22, RaviType = 23, Company = 25, PatientCode = 26, DoctorCode = 27, CreatedBy = 28,
        CreatedTime = 29, OverWork = 30
    };

    // A list shows the bills of one status (a `Data::BillStatusCode`; `Data::BillOverdue`: the
    // approved ones past their pay date), or of these.
    enum ListCode { AllBills = 0, ClosedBills = 10 };

    BillsAdminModel(Data::Bill::Payors payor, int statusFilter, QObject *parent = nullptr);
    ~BillsAdminModel() override;

    Data::Bill::Payors payor() const { return m_payor; }
    int statusFilter() const { return m_statusFilter; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The local bills table holds the last list any window asked for (the pay window's one
    // patient, say): a window whose page has not had its own answer yet lists none of those rows,
    // or its rows would disagree with its counters. Listing again (true) selects.
    void setListed(bool listed);
    bool listed() const { return m_listed; }

    // The name of a status in a list of this payor kind.
    static QString statusName(int status, int payor);

protected:
    QString selectStatement() const override;

private:
    QVariant stored(int row, int column) const;
    bool overdue(int row) const;
    double shownPaid(int row) const;
    Data::User user(int id) const;

    Data::Bill::Payors m_payor;
    int m_statusFilter;
    QMap<quint8, QString> m_appTypeNames;
    // The server's date when the rows were read: every cell's background asks for it.
    QDate m_today;
    bool m_listed = true;
    // Users by id, looked up once per model: a list repaints often.
    mutable QHash<int, Data::User> m_users;
    // Whether each row is painted red (-1 not yet known): every cell of a row asks for its
    // background on every paint; rows read again or changed forget it.
    mutable QVector<qint8> m_overdue;
};
