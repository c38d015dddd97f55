#pragma once

#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QAbstractItemModel>

class CitoContext;

// The client accounts the supplier lists for the context (request 155): number and name, the
// whole record under the user role. Loads at once and again on every reset of the context.
class CitoClientsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit CitoClientsModel(CitoContext *context);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool isLoading() const { return m_loading; }

public slots:
    void reload();
    void receiveClients(const Data::Response &response);
    void receiveCanceled();

signals:
    void loaded();

private:
    void load();

    CitoContext *m_context;
    bool m_loading = false;
    Data::Cito::ClientList m_clients;
};
