/*
 * Declares a one-level table model that keeps its rows as tree items, so that real lines and the
 * loading placeholder can stand side by side and be told apart by type. The owner sets the
 * document id, views drive canFetchMore and fetchMore, and the answer returns through
 * receivePickOrderItems. The timer, the pending hash and the loaded flag hold the state of the
 * request.
 */
#pragma once

#include "client/src/cache/sqlmodels.h"
#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>

class CitoContext;

// The lines of one supplier document (request 157), loaded once when a view first asks; a
// placeholder row stands at the end while the request is out.
class CitoPickOrderItemsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // ColumnCount has to stay last, because its value serves as the number of columns, 9 here.
    enum Column { IdColumn, ProductIdColumn, NameColumn, QuantityColumn, PriceColumn, VatPercentColumn, SumColumn,
                  VatSumColumn, TotalColumn, ColumnCount };
    // An unanswered request may be sent again after this.
    static constexpr int RefetchMs = 5000;

    class Item : public AbstractModelItem
    {
    public:
        explicit Item(const Data::Cito::DocumentItem &line = Data::Cito::DocumentItem(), AbstractModelItem *parent = nullptr)
            : AbstractModelItem(parent), m_line(line)
        {}
        // Drops the line along with what the base class clears, so that no old record stays behind
        // in the item.
        void clear() override
        {
            AbstractModelItem::clear();
            m_line = Data::Cito::DocumentItem();
        }
        Data::Cito::DocumentItem line() const { return m_line; }

    private:
        Data::Cito::DocumentItem m_line;
    };

    class LoadingItem : public AbstractModelItem
    {
    public:
        explicit LoadingItem(AbstractModelItem *parent = nullptr) : AbstractModelItem(parent) {}
    };

    CitoPickOrderItemsModel(CitoContext *context, QObject *parent = nullptr);
    ~CitoPickOrderItemsModel() override;

    // Stores the id only: rows already loaded stay and m_loaded keeps blocking a new fetch, so the
    // id is to be set before the first load.
    void setDocumentId(const QString &id) { m_documentId = id; }
    QString documentId() const { return m_documentId; }
    bool isLoaded() const { return m_loaded; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

public slots:
    void receivePickOrderItems(const Data::Response &response);

private:
    CitoContext *m_context;
    AbstractModelItem *m_root;
    QString m_documentId;
    QElapsedTimer m_requestTimer;
    // Hash of the request whose answer is awaited; empty before the first request and after a
    // load.
    QByteArray m_pendingHash;
    bool m_loaded = false;
};
