/*
 * Works out from the local cache which bills, documents and codes belong to a visit, and turns a
 * bill into the caption and the object name of its button. The functions keep no state: the caller
 * passes in days, ids and user levels and gets plain values back. billsOfVisit yields the records
 * that billText and billName then format, while documentId goes the other way and reads an id out
 * of a button's name. A query that fails gives an empty result or 0, so a caller can't tell it
 * from a visit with nothing written.
 */
#include "client/src/tooth/visitdiary.h"

#include "client/src/cache/cachesql.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/billstatus.h"

#include <QIcon>
#include <QSqlQuery>
#include <QVariant>

static void initDiaryResources()
{
    Q_INIT_RESOURCE(tooth);
}

HKButton::HKButton(QWidget *parent) : QPushButton(parent)
{
    initDiaryResources();
    setIcon(QIcon(QStringLiteral(":/images/images/piggy_bank_32x32.png")));
}

CashButton::CashButton(QWidget *parent) : QPushButton(parent)
{
    setIcon(QIcon(QStringLiteral(":/images/images/money_32x32.png")));
}

namespace VisitDiary {

bool addsTooth(const QDate &visitDay, const QDate &today, int visitDays)
{
    // Today counts as the first day: with visitDays 3 on the 10th the window opens on the 8th.
    // There is no upper bound here, so a visit planned for a later day passes too.
    return visitDay.isValid() && visitDay >= today.addDays(-(visitDays - 1));
}

bool composesBill(const QDate &visitDay, const QDate &today, int billDays)
{
    // Same counting as addsTooth, but closed at today: with billDays 3 on the 10th the 8th, 9th
    // and 10th pass and the 11th does not.
    return visitDay.isValid() && visitDay <= today && visitDay >= today.addDays(-(billDays - 1));
}

QList<BillButton> billsOfVisit(quint32 patientId, int payor, quint32 appId, qint64 doctorId)
{
    QList<BillButton> bills;
    QSqlQuery query;
    // The visit list is a text of ids joined by ",": the visit counts only as a whole element.
    QString statement = QStringLiteral(
        "SELECT b.id, b.status, b.billNo, b.doctorId, b.billSerialNo FROM bills b JOIN bills_row r ON b.id = r.billId "
        "WHERE b.patientId = ? AND b.payor = ? AND (',' || r.visitId || ',') LIKE ('%,' || ? || ',%') AND b.status <> ?");
    if (doctorId >= 0)
        statement += QStringLiteral(" AND b.doctorId = ?");
    // The join gives a bill once for every row of it that names the visit; the grouping folds
    // these into one button per bill.
    statement += QStringLiteral(" GROUP BY b.id ORDER BY b.id");
    if (!query.prepare(statement)) {
        CacheSql::logFailed(Q_FUNC_INFO, query);
        return bills;
    }
    // The placeholders are positional, so the values must be bound in the order of the statement,
    // with the optional doctor last.
    query.addBindValue(patientId);
    query.addBindValue(payor);
    query.addBindValue(QString::number(appId));
    query.addBindValue(4);
    if (doctorId >= 0)
        query.addBindValue(doctorId);
    if (!query.exec()) {
        CacheSql::logFailed(Q_FUNC_INFO, query);
        return bills;
    }
    while (query.next()) {
        BillButton bill;
        bill.id = query.value(0).toUInt();
        bill.status = query.value(1).toInt();
        bill.number = query.value(2).toString();
        bill.doctorId = query.value(3).toUInt();
        bill.serial = query.value(4).toString();
        bills << bill;
    }
    return bills;
}

QString billText(bool fund, const BillButton &bill)
{
    // The number as every other place shows it; the cache keeps a bill's prefix with its number.
    Data::Bill shown;
    shown.setPayor(fund ? Data::Bill::HealthInsuranceFundPayor : Data::Bill::PatientPayor);
    shown.setSerialNo(bill.serial.toUtf8());
    shown.setBillNo(bill.number.toUtf8());
    const QString number = QString::fromUtf8(Data::billDisplayNumber(shown));
    const bool open = bill.status == Data::BillOpen;
    if (fund)
        return open ? QObject::tr("TK(avatud) #%1").arg(number) : QObject::tr("TK #%1").arg(number);
    return open ? QObject::tr("müügi(avatud) #%1").arg(number) : QObject::tr("müügi #%1").arg(number);
}

QString billName(bool fund, const BillButton &bill)
{
    return QStringLiteral("BillButton_%1_%2_%3").arg(fund ? QStringLiteral("hk") : QStringLiteral("cash")).arg(bill.doctorId).arg(bill.id);
}

bool hidesBill(bool hideBills, quint32 userLevel, quint32 userId, quint32 billDoctor)
{
    return hideBills && (userLevel & Data::User::DoctorLevel) && !(userLevel & Data::User::ManagerLevel) && billDoctor != userId;
}

quint32 documentOf(const QString &table, quint32 appId)
{
    // Only the three document tables, each with its own id column.
    QString column;
    // Table and column names can't be bound as values and are pasted into the statement, so an
    // unknown table has to end here with 0.
    if (table == QLatin1String("recipes"))
        column = QStringLiteral("recipeId");
    else if (table == QLatin1String("directives"))
        column = QStringLiteral("directiveId");
    else if (table == QLatin1String("proofs"))
        column = QStringLiteral("proofID");
    else
        return 0;
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE appID=? LIMIT 1").arg(column, table)))
        return 0; // the panel has not filled its table
    query.addBindValue(appId);
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toUInt();
}

quint32 documentId(const QString &objectName, const QString &prefix)
{
    if (!objectName.startsWith(prefix))
        return 0;
    bool ok = false;
    // The whole remainder must be a number: "recipeButton_12x" and a bare "recipeButton_" both
    // give 0.
    const quint32 id = objectName.mid(prefix.size()).toUInt(&ok);
    return ok ? id : 0;
}

QString noteHtml(const QString &note)
{
    // QString::replace changes the string it is called on, hence the copy of the constant note.
    return note.contains(QLatin1String("HTML")) ? note : QString(note).replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

QHash<int, QString> codesByEntry(const QList<int> &tmpIds, quint32 patientId)
{
    // Two codes 12 and 15 with quantities 1 and 2 become "12,15|1,2". The inner select sorts by
    // code so that entries with the same codes compare equal whatever order they were entered in.
    // An entry without codes gets no key at all.
    QHash<int, QString> codes;
    if (tmpIds.isEmpty())
        return codes;
    QStringList ids;
    for (int id : tmpIds)
        ids << QString::number(id);
    QSqlQuery query;
    // The ids are the cache's own integers.
    query.prepare(QStringLiteral(
        "SELECT masterId, GROUP_CONCAT(code), GROUP_CONCAT(qty) FROM "
        "(SELECT masterId, code, qty FROM toothVisitData WHERE masterId IN (%1) AND patientID = ? ORDER BY masterId, code) "
        "GROUP BY masterId").arg(ids.join(QLatin1Char(','))));
    query.addBindValue(patientId);
    if (!query.exec()) {
        CacheSql::logFailed(Q_FUNC_INFO, query);
        return codes;
    }
    while (query.next())
        codes.insert(query.value(0).toInt(), query.value(1).toString() + QLatin1Char('|') + query.value(2).toString());
    return codes;
}

} // namespace VisitDiary
