#pragma once

// Query models over the cached price tables that several windows share: every code of one kind
// for the code completers, the price-list masters and the visit types in display order.

#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QStringList>

// Every code of one kind, read once: 1 the clinics' priced codes, 2 the Fund's codes, 3 goods.
// Kinds 1 and 2: code, group name, name, id, group id, side count, visit types, placeholder,
// code and name. Kind 3: code, name, name, id, 0, 0, 0, price, code and name; the goods' price
// is what a bill row of the signed-in clinic charges today, by the price lists' one rule.
class PriceListFullModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit PriceListFullModel(int kind, QObject *parent = nullptr);
    int kind() const { return m_kind; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The current clinic's "ServiceCode" prefixes.
    static QStringList serviceCodePrefixes();

private:
    int m_kind;
};

// The editable table of price-list masters; "validFrom" shown as a date.
class PriceListMasterModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit PriceListMasterModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The visit (work) types in their display order.
class PriceGroupsModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit PriceGroupsModel(QObject *parent = nullptr);
};
