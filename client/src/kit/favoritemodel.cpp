#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/records/favorites.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {
struct Sent
{
    QString alias;
    QString text;
    int order;
};

// Rows whose save is on its way, by local key, with what was sent: a submit in between does not
// send them again (an add sent twice would be stored twice), and the answer clears the mark only
// when the row was not changed meanwhile. Shared by every model, as the table is.
QHash<qint64, Sent> &inFlight()
{
    static QHash<qint64, Sent> rows;
    return rows;
}
} // namespace

FavoriteModel::FavoriteModel(uchar typeId, QObject *parent) : QSqlTableModel(parent), m_typeId(typeId)
{
    setEditStrategy(OnRowChange);
    setTable(QStringLiteral("favoriteList"));
    setSort(Alias, Qt::AscendingOrder);
    setFilter(QStringLiteral("typeId=%1").arg(m_typeId));
    select();
    setHeaderData(Alias, Qt::Horizontal, QStringLiteral("Lühikirjeldus"), Qt::EditRole);
    setHeaderData(Text, Qt::Horizontal, QStringLiteral("Sisu"), Qt::EditRole);
}

uchar FavoriteModel::typeId() const
{
    return m_typeId;
}

bool FavoriteModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const bool result = QSqlTableModel::setData(index, value, role);
    if (!result || role != Qt::EditRole)
        return result;
    if (index.column() == Text) {
        QSqlTableModel::setData(index.sibling(index.row(), TypeId), int(m_typeId), Qt::EditRole);
        QSqlTableModel::setData(index.sibling(index.row(), Altered), 1, Qt::EditRole);
    } else if (index.column() == Order) {
        QSqlTableModel::setData(index.sibling(index.row(), Altered), 1, Qt::EditRole);
    }
    return result;
}

bool FavoriteModel::submit()
{
    const bool result = QSqlTableModel::submit();
    QSqlQuery query(database());
    query.prepare(QStringLiteral("\nSELECT localId,id,alias,text,forder\nFROM favoriteList\nWHERE typeId=? AND altered=1\n"));
    query.addBindValue(int(m_typeId));
    Socket *link = Socket::instance();
    if (!link || !query.exec())
        return result;
    Data::Request request(Data::FavoritesType, QString());
    while (query.next()) {
        const qint64 localId = query.value(0).toLongLong();
        if (inFlight().contains(localId))
            continue;
        request.setParameter(QStringLiteral("localId"), localId);
        Data::Favorites record;
        if (query.value(1).isNull()) {
            request.setAction(Data::AddAction);
        } else {
            request.setAction(Data::ChangeAction);
            record.setId(query.value(1).toUInt());
        }
        record.setTypeId(m_typeId);
        record.setAlias(query.value(2).toString());
        record.setText(query.value(3).toString());
        record.setOrder(quint16(query.value(4).toUInt()));
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(record));
        inFlight().insert(localId, {record.alias(), record.text(), int(record.order())});
        link->send(request, 0).then([localId](const Data::Response &response) {
            Data::Response answer(response);
            // A failed call is built from the request; make sure the row is known either way.
            if (!answer.parameter(QStringLiteral("localId")).isValid())
                answer.setParameter(QStringLiteral("localId"), localId);
            applyAnswer(answer);
        });
    }
    return result;
}

void FavoriteModel::received(const Data::Response &response)
{
    applyAnswer(response);
}

void FavoriteModel::applyAnswer(const Data::Response &response)
{
    const qint64 localId = response.parameter(QStringLiteral("localId")).toLongLong();
    const Sent sent = inFlight().take(localId);
    if (response.action() != Data::ChangeAction && response.action() != Data::AddAction)
        return;
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(nullptr, QStringLiteral("Lemmiku salvestamine"),
                          QStringLiteral("Lemmiku salvestamine serverisse nurjus!\n"
                                         "Muudatus saadetakse uuesti järgmisel salvestamisel."));
        return;
    }
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE favoriteList SET id=? WHERE localId=?"));
    query.addBindValue(response.parameter(QStringLiteral("id")));
    query.addBindValue(localId);
    query.exec();
    if (query.numRowsAffected() == 0 && response.action() == Data::AddAction) {
        // Deleted here before the server had stored it: delete the server's copy too, or it
        // would come back at the next login.
        const quint32 id = response.parameter(QStringLiteral("id")).toUInt();
        Socket *link = Socket::instance();
        if (id != 0 && link) {
            Data::Request request(Data::FavoritesType, QString());
            request.setAction(Data::DeleteAction);
            request.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::Favorites(id)));
            link->write(request.toVariant());
        }
        return;
    }
    query.prepare(QStringLiteral("UPDATE favoriteList SET altered=0 WHERE localId=? AND text=? AND forder=? "
                                 "AND coalesce(alias,'')=?"));
    query.addBindValue(localId);
    query.addBindValue(sent.text);
    query.addBindValue(sent.order);
    // A null text would bind as NULL and match nothing.
    query.addBindValue(sent.alias.isNull() ? QStringLiteral("") : sent.alias);
    query.exec();
}

bool FavoriteModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    // The rows are named by the caller's view of the list; re-reading it may move them (a row
    // added since sorts in by its alias), so they are found again by their local key.
    QSet<qint64> keys;
    for (int r = row; r < row + count; ++r)
        keys.insert(index(r, LocalId).data().toLongLong());
    select();
    QList<int> rows;
    for (int r = 0; r < rowCount(); ++r) {
        if (keys.contains(index(r, LocalId).data().toLongLong()))
            rows.prepend(r); // from the bottom up, so that the rows above keep their numbers
    }
    bool ok = true;
    for (int r : rows) {
        const quint32 id = index(r, Id).data().toUInt();
        if (!QSqlTableModel::removeRows(r, 1, parent)) {
            ok = false;
            continue;
        }
        if (id == 0)
            continue;
        Data::Request request(Data::FavoritesType, QString());
        request.setAction(Data::DeleteAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::Favorites(id)));
        if (Socket *link = Socket::instance())
            link->write(request.toVariant());
    }
    // Also without a server id: the deleted rows must not stay in the views.
    select();
    return ok;
}
