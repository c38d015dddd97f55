#pragma once

// The base of the price editors that show a price and a VAT rate per clinic beside each
// price-list item (the clinic price list, the goods list). The subclass builds the item tree and
// serves its own leading columns; the base adds two columns per clinic after them, the firm
// first and the other clinics by name, and reads and writes each item's price and VAT there.

#include <QAbstractItemModel>
#include <QScopedPointer>

#include "data/records/clinic.h"

class PriceItem;
class AbstractVatPricesModelPrivate;

class AbstractVatPricesModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The price key selects the items' price and VAT maps; the item type and category are the
    // subclass's for the items it makes and selects.
    AbstractVatPricesModel(quint8 priceKey, quint8 itemType, quint8 category, QObject *parent = nullptr);
    ~AbstractVatPricesModel() override;

    quint8 priceKey() const { return m_priceKey; }
    quint8 itemType() const { return m_itemType; }
    quint8 category() const { return m_category; }

    // The clinic at that position of the columns; an empty clinic outside the list.
    Data::Clinic clinic(int position) const;

    // The subclass's own leading columns.
    virtual int fixedColumnCount() const = 0;
    // Stores an item after one of its prices or VAT rates changed.
    virtual bool saveItemData(PriceItem *item) = 0;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    PriceItem *root() const { return m_root; }
    // The subclass's tree; the base never frees it.
    void setRoot(PriceItem *root) { m_root = root; }
    PriceItem *itemAt(const QModelIndex &index) const;

private:
    // The clinic position of a clinic column and whether it is the VAT column; false for the
    // subclass's columns.
    bool clinicColumn(int column, int *position, bool *vat) const;

    QScopedPointer<AbstractVatPricesModelPrivate> d;
    PriceItem *m_root = nullptr;
    const quint8 m_priceKey;
    const quint8 m_itemType;
    const quint8 m_category;
};
