#pragma once

// The price lists a clinic keeps itself, in the general list: goods sold over the counter
// (type 20) and the clinic's own service codes (type 10), grouped by visit type and linked to
// the Fund's codes. Edits go to the cached tables at once and mark the rows changed; the
// price-list saving sends them.

#include "client/src/bills/abstractvatpricesmodel.h"

#include <QByteArray>

class PriceItem;
class QSqlQuery;

class GoodsModel : public AbstractVatPricesModel
{
    Q_OBJECT

public:
    explicit GoodsModel(QObject *parent = nullptr);
    ~GoodsModel() override;

    void setupModelData();
    bool saveItemData(PriceItem *item) override;
    int fixedColumnCount() const override { return 2; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The item of an index; null for the root.
    PriceItem *item(const QModelIndex &index) const { return itemAt(index); }
    // Adds a new goods item (not yet stored) at the end.
    QModelIndex addItem(const QByteArray &code, const QString &name);
};

class PriceListCustomModel : public AbstractVatPricesModel
{
    Q_OBJECT

public:
    explicit PriceListCustomModel(QObject *parent = nullptr);
    ~PriceListCustomModel() override;

    // One group per visit type with its codes.
    void setupModelData();
    // Only the codes of that visit type, without a group level.
    void setVisitType(quint8 visitType);
    // The codes linked to the group's visit type.
    QList<PriceItem *> codesOfVisitType(PriceItem *group) const;
    bool saveItemData(PriceItem *item) override;
    int fixedColumnCount() const override { return 3; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    PriceItem *item(const QModelIndex &index) const { return itemAt(index); }

private:
    PriceItem *groupItem(const QSqlQuery &visitType) const;
};
