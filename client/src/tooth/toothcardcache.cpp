#include "client/src/tooth/toothcardcache.h"

#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtMath>

namespace {

void deletePatientRows(const QStringList &statements, quint32 patientId)
{
    QSqlQuery query;
    for (const QString &statement : statements) {
        query.prepare(statement);
        query.addBindValue(patientId);
        if (!query.exec())
            CacheSql::logFailed(Q_FUNC_INFO, query);
    }
}

double storedQuantity(double quantity)
{
    return qAbs(quantity) <= 1e-12 ? 1.0 : quantity;
}

} // namespace

namespace ToothCardCache {

quint32 createdTimeValue(const QDateTime &time)
{
    if (!time.isValid())
        return 4294967295u;
    const qint64 seconds = time.toSecsSinceEpoch();
    if (seconds < 0 || seconds >= 4294967295LL)
        return 4294967295u;
    return quint32(seconds);
}

void fillVisits(quint32 patientId, const Data::ToothVisitList &entries, bool clear)
{
    CreateTables::createVisitTable();
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    if (clear)
        deletePatientRows({QStringLiteral("DELETE FROM toothVisitMasterData WHERE patientID=?"),
                           QStringLiteral("DELETE FROM toothVisitData WHERE patientID=?")},
                          patientId);
    if (entries.isEmpty()) {
        db.commit();
        return;
    }
    QSqlQuery master, data;
    master.prepare(QStringLiteral(
        "INSERT INTO toothVisitMasterData (id, appointID, appointDate, appointDoctor, appointType, toothID, objectID, "
        "rhkID, rhkDesc, comment, appointProfile, createdBy, createdTime, patientID, well, assistant, params, "
        "commentC, commentA, commentO, appointStart) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    data.prepare(QStringLiteral("INSERT INTO toothVisitData (masterId, code, dataType, groupType, patientID, desc, qty, "
                                "params) VALUES (?,?,?,?,?,?,?,?)"));
    for (const Data::ToothVisit &entry : entries) {
        const Data::Appoint appoint = entry.appoint();
        const QList<quint8> teeth = entry.toothList();
        const QList<quint8> objects = entry.objectList();
        const QTime start = appoint.appStart();
        master.addBindValue(entry.id());
        master.addBindValue(appoint.appId());
        master.addBindValue(appoint.appDate());
        master.addBindValue(appoint.appDoc());
        master.addBindValue(appoint.appType());
        master.addBindValue(teeth.isEmpty() ? 0 : teeth.first());
        master.addBindValue(objects.isEmpty() ? 0 : objects.first());
        master.addBindValue(QString::fromUtf8(entry.rhkCode()));
        master.addBindValue(entry.rhkDescription());
        master.addBindValue(entry.comment());
        master.addBindValue(QString::fromUtf8(appoint.appProfile()));
        master.addBindValue(entry.createdBy());
        master.addBindValue(createdTimeValue(entry.createdTime()));
        master.addBindValue(appoint.patientId());
        master.addBindValue(entry.well());
        master.addBindValue(entry.assistant());
        master.addBindValue(QString::fromUtf8(entry.map().toQuery()));
        master.addBindValue(entry.commentC());
        master.addBindValue(entry.blob("visitAnamnesisText").text());
        master.addBindValue(entry.blob("visitObjectiveText").text());
        master.addBindValue(start.isNull() ? 0 : start.msecsSinceStartOfDay());
        if (!master.exec()) {
            CacheSql::logFailed(Q_FUNC_INFO, master);
            continue;
        }
        // The entry's columns are bound once for all its rows.
        data.bindValue(0, master.lastInsertId());
        data.bindValue(4, appoint.patientId());
        auto addRow = [&](const QString &code, int dataType, int groupType, const QVariant &desc, const QVariant &qty,
                          const QVariant &params) {
            data.bindValue(1, code);
            data.bindValue(2, dataType);
            data.bindValue(3, groupType);
            data.bindValue(5, desc);
            data.bindValue(6, qty);
            data.bindValue(7, params);
            if (!data.exec())
                CacheSql::logFailed(Q_FUNC_INFO, data);
        };
        const auto codes = entry.HKCodes();
        for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
            for (const Data::BillRow &row : it.value())
                addRow(QString::fromUtf8(row.serviceCode()), 0, it.key(), row.serviceDesc(),
                       storedQuantity(row.amount()), QString::fromUtf8(row.parameters().toQuery()));
        const auto materials = entry.materials();
        for (auto it = materials.constBegin(); it != materials.constEnd(); ++it)
            for (const Data::ToothMaterial &material : it.value())
                addRow(QString::fromUtf8(material.code()), 1, it.key(), material.desc(), storedQuantity(material.qty()),
                       QString());
        for (const QByteArray &side : entry.sides())
            addRow(QString::fromUtf8(side), 2, 0, QString(), QVariant(), QString());
    }
    db.commit();
}

void fillChart(quint32 patientId, const Data::ToothList &records, bool chartEnabled)
{
    CreateTables::createToothImageStructure();
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    deletePatientRows({QStringLiteral("DELETE FROM toothImageData WHERE patientID=?"),
                       QStringLiteral("DELETE FROM toothImageAdditional WHERE patientID=?")},
                      patientId);
    if (records.isEmpty() || quint32(records.first().appoint().patientId()) != patientId) {
        db.commit();
        return;
    }
    QSqlQuery actions, additional;
    actions.prepare(QStringLiteral("INSERT INTO toothImageData (patientID, appID, appDoc, appDateTime, typeID, objectID, "
                                   "toothID, actionGroupID, sideID, actionID) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    additional.prepare(QStringLiteral("INSERT INTO toothImageAdditional (patientID, appID, appDateTime, objectID, toothID, "
                                      "actionID, actionValue) VALUES (?,?,?,?,?,?,?)"));
    for (const Data::Tooth &record : records) {
        const Data::Appoint appoint = record.appoint();
        // The text the driver would make of the QDateTime, made once per record rather than per row.
        const QString at = QDateTime(appoint.appDate(), appoint.appStart()).toString(Qt::ISODateWithMs);
        const auto sides = record.sideActions();
        if (chartEnabled && !sides.isEmpty()) {
            // The record's columns are bound once; each action rebinds only its own three.
            actions.bindValue(0, appoint.patientId());
            actions.bindValue(1, appoint.appId());
            actions.bindValue(2, appoint.appDoc());
            actions.bindValue(3, at);
            actions.bindValue(4, record.typeId());
            actions.bindValue(5, record.objectId());
            actions.bindValue(6, record.toothId());
            for (auto it = sides.constBegin(); it != sides.constEnd(); ++it) {
                actions.bindValue(7, it.key() >> 8);
                actions.bindValue(8, it.key() & 0xff);
                actions.bindValue(9, it.value());
                if (!actions.exec())
                    CacheSql::logFailed(Q_FUNC_INFO, actions);
            }
        }
        const auto values = record.additional();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            additional.addBindValue(patientId);
            additional.addBindValue(appoint.appId());
            additional.addBindValue(at);
            additional.addBindValue(record.objectId());
            additional.addBindValue(record.toothId());
            additional.addBindValue(QString::fromUtf8(it.key()));
            additional.addBindValue(it.value());
            if (!additional.exec())
                CacheSql::logFailed(Q_FUNC_INFO, additional);
        }
    }
    db.commit();
}

void clearPatient(quint32 patientId)
{
    CreateTables::createToothImageStructure();
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    deletePatientRows({QStringLiteral("DELETE FROM toothImageData WHERE patientID=?"),
                       QStringLiteral("DELETE FROM toothImageAdditional WHERE patientID=?"),
                       QStringLiteral("DELETE FROM bills WHERE patientId=?"),
                       QStringLiteral("DELETE FROM bills_row WHERE patientId=?")},
                      patientId);
    db.commit();
}

} // namespace ToothCardCache

namespace ToothCardPlacement {

qint64 area(const QRect &rect)
{
    if (rect.isEmpty())
        return 0;
    return qint64(rect.right() - rect.left() + 1) * qint64(rect.bottom() - rect.top() + 1);
}

double visibleShare(const QRect &card, const QList<QRect> &screens)
{
    const qint64 own = area(card);
    if (own <= 0)
        return 0;
    qint64 shown = 0;
    for (const QRect &screen : screens)
        shown += area(card.intersected(screen));
    return double(shown) / double(own);
}

QPoint position(const QRect &card, const QList<QRect> &screens, const QRect &mainWindow)
{
    if (visibleShare(card, screens) >= 0.45)
        return card.topLeft();
    const int cx = (mainWindow.left() + mainWindow.right()) / 2;
    const int cy = (mainWindow.top() + mainWindow.bottom()) / 2;
    return QPoint(qMax(0, cx - card.width() / 2), qMax(0, cy - card.height() / 2));
}

} // namespace ToothCardPlacement
