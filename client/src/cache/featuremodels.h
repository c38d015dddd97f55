#pragma once

// The least of the feature models that the shared registry hands out before their own windows
// exist: the documents of a visit, the price-list checks of the fund's codes and the
// online-booking reasons.

#include "data/records/image.h"

#include <QAbstractTableModel>
#include <QSqlTableModel>

// A table model over a copy of a list of documents: the title, the whole record as user data.
class DocumentsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DocumentsModel(const Data::DocumentList &documents, QObject *parent = nullptr);

    void setDocuments(const Data::DocumentList &documents);
    Data::DocumentList documents() const { return m_documents; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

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
