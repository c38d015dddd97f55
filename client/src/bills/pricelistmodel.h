#pragma once

// The editable tree of one price list for one master: groups, sub-groups and codes of one
// price-list type with the Fund's price, the company's and one price per clinic. A typed price
// goes to the cached tables at once and marks the code changed; savePrices sends every changed
// code to the server as one price-list push.

#include "data/records/clinic.h"
#include "data/records/price.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QList>

class PriceItem;
class QWidget;

class PriceListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Types 10 and 20 (clinic prices, goods) have their own models: the tree stays empty.
    PriceListModel(quint8 masterId, quint8 type, quint8 minCat, QObject *parent = nullptr);
    ~PriceListModel() override;

    // Master -> clinic -> VAT fraction of the code (see Prices::vatMap).
    static Data::Price::VatMap getVat(const QByteArray &code, quint8 masterId, const QDate &date = QDate());

    void setupModelData();
    // Writes the code's prices to the cached tables, keeping each clinic's VAT, and marks it changed.
    void saveData(PriceItem *item);
    // Sends every changed code; the marks are cleared only when the push went out, else the
    // user is told and the marks stay for the next try. False when nothing could be sent. `sent`
    // receives the records of the push.
    bool savePrices(QWidget *messageParent = nullptr, Data::PriceList *sent = nullptr);

    quint8 masterId() const { return m_masterId; }
    PriceItem *item(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    quint8 clinicOfColumn(int column) const;

    PriceItem *m_root;
    quint8 m_masterId;
    quint8 m_type;
    quint8 m_minCat;
    int m_otherClinics = 0;
    QList<Data::Clinic> m_clinics;
};
