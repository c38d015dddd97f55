#pragma once

// The price table of one plan variant: a visit per top-level row, its priced work codes below.
// Price, discount and quantity of a code are edited in place; each edit goes back into the
// visit, which `priceChanged` hands to the visit list.

#include "data/records/billparts.h"
#include "data/records/toothvisit.h"

#include <QAbstractItemModel>
#include <QList>
#include <memory>

class TreatmentPriceItem
{
public:
    TreatmentPriceItem(const Data::BillRow &row, const Data::ToothVisit &visit, TreatmentPriceItem *parent, bool isRow);
    ~TreatmentPriceItem();
    TreatmentPriceItem(const TreatmentPriceItem &) = delete;
    TreatmentPriceItem &operator=(const TreatmentPriceItem &) = delete;

    Data::BillRow row;
    Data::ToothVisit visit;
    TreatmentPriceItem *parent;
    QList<TreatmentPriceItem *> children;
    bool isRow;

    int position() const;
};

class TreatmentPriceModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int VisitRole = Qt::UserRole;
    enum Column { ServiceColumn, PriceColumn, DiscountColumn, QuantityColumn, TotalColumn, ColumnCount };

    explicit TreatmentPriceModel(QObject *parent = nullptr);
    ~TreatmentPriceModel() override;

    void setVisits(const Data::ToothVisitList &visits);
    Data::ToothVisitList visits() const { return m_visits; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void priceChanged(int row, Data::ToothVisit visit);

private:
    TreatmentPriceItem *itemOf(const QModelIndex &index) const;
    void updateGroup(TreatmentPriceItem *visitItem);

    Data::ToothVisitList m_visits;
    std::unique_ptr<TreatmentPriceItem> m_root;
};
