#pragma once

#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QElapsedTimer>

class CitoContext;

// The clinic's supplier documents of a period: the orders (request 156), then, when there are
// any, the invoices of the same period (request 177), whose numbers and PDF links are merged
// into the orders they cover. Each row carries badges with the links of its documents.
class CitoPickOrdersModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, NumberColumn, DateColumn, SumColumn, VatColumn, TotalColumn, PaymentDateColumn,
                  StateColumn, BadgesColumn, ColumnCount };
    // A load blocks further fetches until it ends or the model is reset.
    static constexpr qint64 RefetchMs = 500000000;

    explicit CitoPickOrdersModel(CitoContext *context, QObject *parent = nullptr);
    ~CitoPickOrdersModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void setPeriod(const QDate &from, const QDate &to);
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }

    // The program's links of a document: "x-zuvelo://<authority>/?<id percent-encoded>".
    static QUrl programLink(const QString &authority, const QString &documentId);

public slots:
    // Empties the model; the period stays, so that the next fetch loads it again.
    void clear();
    void receivePickOrders(const Data::Response &response);
    void receiveInvoices(const Data::Response &response);

private:
    void resetRows();
    QVariant badges(const Data::Cito::DocumentHeader &header) const;

    CitoContext *m_context;
    QList<Data::Cito::DocumentHeader> m_rows;
    bool m_loading = false;
    QDate m_from;
    QDate m_to;
    QElapsedTimer m_requestTimer;
    QByteArray m_pendingHash;
    bool m_loaded = false;
};
