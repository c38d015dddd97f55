#pragma once

// The rows of one bill while it is composed or changed: prices a row as soon as its code is
// entered, applies the Fund coefficient or the cash discount, keeps each row's VAT and currency
// marks and reports the total. Every change is announced as a model reset.

#include "data/records/appoint.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"

#include <QAbstractItemModel>
#include <QStringList>

class BillsRowModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { Tooth = 0, Dmf, Code, Description, Performer, Multiplier2, Price, Quantity, Sum, Date, Multiplier1 };

    // `kind`: the page's bill kind, a Data::Bill::Types value (the Fund's or a patient's rows).
    BillsRowModel(const Data::Appoint &appoint, int clinicId, int kind, const Data::BillRowList &rows, bool sales,
                  QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int kind() const { return m_kind; }
    bool isSales() const { return m_sales; }
    int precision() const { return m_precision; }
    const Data::BillRowList &rows() const { return m_rows; }
    // Rows added or removed by other windows; each is announced as a reset (no total is sent:
    // the caller runs recalcTotal once it is done).
    void appendRow(const Data::BillRow &row);
    // The model over another bill's rows, as if made anew (an editor opened again on a new bill).
    void reset(const Data::Appoint &appoint, int clinicId, const Data::BillRowList &rows);
    void removeRowAt(int row);
    // A row changed in its place (the caller runs recalcTotal).
    void replaceRow(int row, const Data::BillRow &changed);

    // A row to append: the appointment's date and visit id, on a Fund bill its coefficient.
    Data::BillRow newRow() const;
    QByteArray appointProfile() const { return m_appoint.appProfile(); }

    void recalcTotal();
    // Marks a row's VAT: "vat" and "vatPercent", the rate as a fraction (0.09 for 9 %) as the
    // price tables hold it; a zero rate marks the row as free of VAT.
    static void setRowVat(Data::StringMap &parameters, double rate);
    void setProfile(const QByteArray &profile, const QString &appType);

signals:
    void totalChanged(const QString &total, bool eur);

private:
    Data::BillRow rowAt(int row) const;
    QVariant display(const Data::BillRow &row, int column) const;
    double unitPrice(const Data::BillRow &row) const;
    double rowSum(const Data::BillRow &row, bool display) const;
    QString fundCoefficient(const Data::BillRow &row, const QDate &date) const;
    QString price(const QByteArray &code, int kind, int clinicId, const QDate &date) const;
    void setCode(Data::BillRow &row, const QByteArray &code) const;
    QString figure(double amount, int decimals) const;
    // A cash row's discount as the column shows it: as typed when that is what comes off the
    // unit, else what comes off, with the firm's decimals.
    QString chargedDiscount(const Data::BillRow &row) const;

    void readSettings();

    Data::Appoint m_appoint;
    int m_clinicId;
    int m_kind;
    Data::BillRowList m_rows;
    bool m_sales;
    int m_precision;
    QStringList m_discountCodes;
};
