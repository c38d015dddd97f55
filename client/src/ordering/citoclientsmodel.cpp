/*
 * Fills a flat, two-column table from one request sent through the context. Construction and each
 * resetRequested signal lead to load(), whose answer ends in receiveClients() or
 * receiveCanceled(); both clear m_loading, which keeps a second request from starting meanwhile.
 * Views read m_clients through the item model methods, so it is replaced or emptied only between
 * beginResetModel() and endResetModel().
 */
#include "client/src/ordering/citoclientsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

CitoClientsModel::CitoClientsModel(CitoContext *context) : m_context(context)
{
    load();
    connect(context, &CitoContext::resetRequested, this, &CitoClientsModel::reload);
}

void CitoClientsModel::load()
{
    if (m_loading)
        return;
    // Set before send(), which can return an already canceled future; set afterwards, it could
    // undo what receiveCanceled() has cleared.
    m_loading = true;
    m_context->send(Data::Request(Data::CitoClientListType))
        .then(this, &CitoClientsModel::receiveClients)
        .onCanceled(this, &CitoClientsModel::receiveCanceled);
}

void CitoClientsModel::reload()
{
    if (!m_clients.isEmpty()) {
        beginResetModel();
        m_clients.clear();
        endResetModel();
    }
    load();
}

void CitoClientsModel::receiveClients(const Data::Response &response)
{
    m_loading = false;
    // A failed answer leaves the list as it is and loaded() unsent; m_loading is already cleared,
    // so a later reload() can ask again.
    if (response.status() != Data::StatusSuccess)
        return;
    beginResetModel();
    m_clients = response.data().value<Data::Cito::ClientList>();
    endResetModel();
    emit loaded();
}

void CitoClientsModel::receiveCanceled()
{
    m_loading = false;
}

QModelIndex CitoClientsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= 2 || row >= m_clients.size())
        return {};
    return createIndex(row, column, quintptr(0));
}

QModelIndex CitoClientsModel::parent(const QModelIndex &) const
{
    return {};
}

int CitoClientsModel::rowCount(const QModelIndex &parent) const
{
    // Rows exist only under the invalid root index; a client has no children.
    return parent.isValid() ? 0 : m_clients.size();
}

int CitoClientsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CitoClientsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_clients.size())
        return {};
    const Data::Cito::Client &client = m_clients.at(index.row());
    if (role == Qt::UserRole)
        return QVariant::fromValue(client);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return client.id();
    if (index.column() == 1)
        return client.name();
    return {};
}

QVariant CitoClientsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return tr("ID");
    if (section == 1)
        return tr("Nimetus");
    return {};
}
