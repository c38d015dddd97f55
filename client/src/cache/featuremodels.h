#pragma once

// The least of the feature models that the shared registry hands out before their own windows
// exist: the documents of a visit, the price-list checks of the fund's codes and the
// online-booking reasons.

#include "data/records/image.h"

#include <QAbstractTableModel>
#include <QSqlTableModel>

// A table model over a copy of the clinic's document templates: id, kind, title and text; the
// user role of any cell holds the whole template.
class DocumentsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DocumentsModel(const Data::DocumentList &documents, QObject *parent = nullptr);

    void setDocuments(const Data::DocumentList &documents);
    // The templates of one kind (Data::documentTypeText names them), in list order; -1: all.
    Data::DocumentList documents(int kind = -1) const;
    bool hasType(int kind) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Only the user role: the value replaces the row's template.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // New templates: id 0, kind 0, titled "Pealkiri".
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    Data::DocumentList m_documents;
};

// The fund's price codes of the master price list (master 0, clinic 0).
class PriceListVisitModel : public QObject
{
    Q_OBJECT

public:
    explicit PriceListVisitModel(QObject *parent = nullptr);

    // The code's sub-code when that is a code of HKType 5 in the master price list; empty otherwise.
    QByteArray hkSubCode(const QByteArray &code) const;
    // HKType 0 to 3.
    bool isHkPriceCode(const QByteArray &code) const;
    bool hasHkTypeBit2(const QByteArray &code) const;
    bool hasHkTypeBits1Or4(const QByteArray &code) const;
};

// The online-booking reasons; the nominal duration (column 6) editable when asked.
class HPAppReasonModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit HPAppReasonModel(bool durationEditable, QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool m_durationEditable;
};
