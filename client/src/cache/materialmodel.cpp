#include "client/src/cache/materialmodel.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

MaterialModel::MaterialModel(QObject *parent) : QSqlQueryModel(parent)
{
    refresh();
}

void MaterialModel::refresh()
{
    setQuery(QStringLiteral("SELECT id, code, description, alias, rate, unit, isCito FROM Materials"));
}

QVariant MaterialModel::data(const QModelIndex &index, int role) const
{
    if (index.column() > 5) {
        if (role == Qt::CheckStateRole)
            return QSqlQueryModel::data(index, Qt::DisplayRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return {};
    }
    return QSqlQueryModel::data(index, role);
}

Data::Material MaterialModel::materialByCode(const QString &code)
{
    Data::Material material;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT id, code, description, alias, rate, unit, isCito FROM Materials WHERE code = ?"));
    query.addBindValue(code);
    if (!query.exec() || !query.next())
        return material;
    material.setId(query.value(0).toUInt());
    material.setCode(query.value(1).toString().toUtf8());
    material.setDescription(query.value(2).toString());
    material.setAlias(query.value(3).toString());
    material.setRate(query.value(4).toByteArray());
    material.setUnit(query.value(5).toByteArray());
    material.setCito(query.value(6).toInt() != 0);
    QSqlQuery workTypes;
    workTypes.prepare(QStringLiteral("SELECT visitType FROM Materials_byVisitType WHERE code = ?"));
    workTypes.addBindValue(code);
    QSet<quint8> types;
    if (workTypes.exec()) {
        while (workTypes.next())
            types.insert(quint8(workTypes.value(0).toUInt()));
    }
    material.setWorkTypes(types);
    return material;
}

bool MaterialModel::storeLocally(const Data::Material &material)
{
    const QString code = QString::fromUtf8(material.code());
    QSqlQuery query;
    query.prepare(QStringLiteral("DELETE FROM Materials WHERE id = ?"));
    query.addBindValue(uint(material.id()));
    query.exec();
    bool ok = query.prepare(QStringLiteral(
        "INSERT INTO Materials (`id`,`code`,`description`,`alias`,`rate`,`unit`,`isCito`) VALUES(?,?,?,?,?,?,?)"));
    query.addBindValue(uint(material.id()));
    query.addBindValue(code);
    query.addBindValue(material.description());
    query.addBindValue(material.alias());
    query.addBindValue(material.rate());
    query.addBindValue(material.unit());
    query.addBindValue(material.cito() ? 1 : 0);
    ok = ok && query.exec();
    if (!ok)
        qWarning() << "Could not store material" << material.id() << query.lastError().text();
    QSqlQuery byVisitType;
    byVisitType.prepare(QStringLiteral("DELETE FROM Materials_byVisitType WHERE code = ?"));
    byVisitType.addBindValue(code);
    byVisitType.exec();
    for (quint8 visitType : material.workTypes()) {
        byVisitType.prepare(QStringLiteral("INSERT INTO Materials_byVisitType (`visitType`,`code`) VALUES(?,?)"));
        byVisitType.addBindValue(int(visitType));
        byVisitType.addBindValue(code);
        ok = byVisitType.exec() && ok;
    }
    return ok;
}

bool MaterialModel::applyFromServer(const Data::Material &material)
{
    if (material.id() == 0)
        return false;
    if (!material.deleted())
        return storeLocally(material);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT code FROM Materials WHERE id = ?"));
    query.addBindValue(uint(material.id()));
    QStringList codes;
    if (query.exec()) {
        while (query.next())
            codes.append(query.value(0).toString());
    }
    if (!material.code().isEmpty())
        codes.append(QString::fromUtf8(material.code()));
    query.prepare(QStringLiteral("DELETE FROM Materials WHERE id = ?"));
    query.addBindValue(uint(material.id()));
    bool ok = query.exec();
    for (const QString &code : codes) {
        if (code.isEmpty())
            continue;
        query.prepare(QStringLiteral("DELETE FROM Materials_byVisitType WHERE code = ?"));
        query.addBindValue(code);
        ok = query.exec() && ok;
    }
    return ok;
}

Future<Data::Material> MaterialModel::setMaterial(const Data::Material &material)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return Future<Data::Material>::ready(Data::Material());
    if (material.id() != 0) {
        const bool sent = socket->write(Data::Response(Data::MaterialListType,
                                                       QVariant::fromValue(Data::MaterialList({material})))
                                            .toVariant());
        if (sent)
            storeLocally(material);
        return Future<Data::Material>::ready(sent ? material : Data::Material());
    }
    Data::Request request(Data::MaterialType, 8, QVariant::fromValue(material));
    // The answer is stored on this thread: the cache's connection belongs to it.
    auto stored = QSharedPointer<QFutureInterface<Data::Material>>::create();
    stored->reportStarted();
    socket->send(request, 5000).then([stored](const Data::Response &answer) {
        Data::Material saved;
        if (answer.status() == 4)
            saved = answer.data().value<Data::Material>();
        if (saved.id() != 0)
            storeLocally(saved);
        stored->reportResult(saved, 0);
        stored->reportFinished();
    });
    return Future<Data::Material>(stored->future());
}
