/*
 * Answers the "statistics_" scripts with comma-separated text built from the stored visits and
 * bills. The handler checks the user's right, parses the four parameters and picks a builder by
 * script name. The visit and queue reports share one visit filter, while the billed reports share
 * one builder that differs by a price test and an optional order column. In each report a line's
 * first field is a number for its kind, with 3 marking a total. Scripts without the prefix are
 * passed to the handler that was registered earlier.
 */
#include "devserver/statistics.h"

#include "data/records/rights.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/pricelists.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QMap>
#include <functional>
#include <QSet>
#include <QSqlQuery>

namespace {

// Both days belong to the period. For clinic and doctor, 0 means no restriction.
struct StatisticsParams
{
    QDate from;
    QDate to;
    quint32 clinic = 0;
    quint32 doctor = 0;
};

// Takes from, to, clinic and doctor in that order and returns false unless there are exactly four.
// The dates must come with a time of day, which is then dropped, so a period of a single day is
// valid. An empty clinic or doctor becomes 0, but text that is no number fails. On failure `read`
// may already be partly filled, so it must not be used.
bool readStatisticsParams(const QStringList &params, StatisticsParams &read)
{
    if (params.size() != 4)
        return false;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    read.from = QDateTime::fromString(params.at(0), format).date();
    read.to = QDateTime::fromString(params.at(1), format).date();
    bool clinicNumber = false;
    bool doctorNumber = false;
    read.clinic = params.at(2).isEmpty() ? 0 : params.at(2).toUInt(&clinicNumber);
    read.doctor = params.at(3).isEmpty() ? 0 : params.at(3).toUInt(&doctorNumber);
    return read.from.isValid() && read.to.isValid() && read.from <= read.to && (params.at(2).isEmpty() || clinicNumber)
        && (params.at(3).isEmpty() || doctorNumber);
}

// Keeps a free text within one field of one line: a line break becomes a space and a comma gets a
// backslash before it, so "Crown, upper" becomes "Crown\, upper".
QString statisticsField(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.replace(QLatin1Char(','), QLatin1String("\\,"));
}

// The amount is marked with a leading arrow character (U+2192). Commas become points because a
// comma separates the fields, so an amount written 12,50 goes out as 12.50 after the arrow.
QString statisticsMoney(qint64 cents)
{
    return QChar(0x2192) + Money::text(cents).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Lists the doctors who have at least one visit not deleted, in id order. With `only` set, the
// result holds that doctor alone, or nobody when the doctor has no such visit.
QList<quint16> visitDoctors(Store &store, quint32 only)
{
    QList<quint16> doctors;
    QSqlQuery query(store.database());
    if (query.exec(QStringLiteral("SELECT DISTINCT doctor FROM appointments WHERE deleted = 0 ORDER BY doctor"))) {
        while (query.next()) {
            const quint16 doctor = quint16(query.value(0).toUInt());
            if (!only || doctor == only)
                doctors << doctor;
        }
    }
    return doctors;
}

// The period is passed apart from `params` because the queue report looks at other days than the
// ones asked for. From `params` only the clinic and doctor are used here.
Data::AppointList statisticsVisits(Store &store, const QDate &from, const QDate &to, const StatisticsParams &params)
{
    Data::AppointList chosen;
    for (const Data::Appoint &visit : doctorAppointments(store, from, to, visitDoctors(store, params.doctor))) {
        // An entry in the calendar without a patient is not counted as a visit.
        if (visit.appPat().id() == 0 || (params.clinic && visit.appClinicId() != params.clinic))
            continue;
        chosen << visit;
    }
    return chosen;
}

// Visits and patients per doctor, with a total.
QString visitStatistics(Store &store, const StatisticsParams &params)
{
    // Patients are gathered in sets, so one who comes repeatedly counts once per doctor, and once
    // in the total even when seen by several doctors. If doctor 3 sees patients 10, 10 and 11 and
    // doctor 5 sees 11, the lines are "1,3,3,2" and "1,5,1,1", and the total is "3,Kokku,4,2":
    // four visits, two patients.
    QMap<quint16, QPair<int, QSet<quint32>>> byDoctor;
    QSet<quint32> everyone;
    int total = 0;
    for (const Data::Appoint &visit : statisticsVisits(store, params.from, params.to, params)) {
        auto &doctor = byDoctor[visit.appDoc()];
        ++doctor.first;
        doctor.second.insert(visit.appPat().id());
        everyone.insert(visit.appPat().id());
        ++total;
    }
    QString text = QStringLiteral("Tüüp,Arst,Visiite,Patsiente\n");
    for (auto it = byDoctor.constBegin(); it != byDoctor.constEnd(); ++it)
        text += QStringLiteral("1,%1,%2,%3\n").arg(it.key()).arg(it.value().first).arg(it.value().second.size());
    text += QStringLiteral("3,Kokku,%1,%2\n").arg(total).arg(everyone.size());
    return text;
}

// The billed rows whose code passes the test, by code: count and sum. With an order column the
// codes are listed by the price list's category (the column the page hides).
QString billedStatistics(DevServer &server, const StatisticsParams &params, const std::function<bool(const Data::Price &)> &wanted,
                         bool orderColumn)
{
    // Only codes found here can be counted: a billed row whose code is deleted from the price
    // list, missing from it or "0" is passed over below. The price also supplies the kind and
    // category, which the bill row is not asked for.
    QHash<QByteArray, Data::Price> prices;
    for (const Data::Price &price : storedPriceList(server)) {
        if (!price.deleted() && price.code() != "0")
            prices.insert(price.code(), price);
    }
    struct Line
    {
        QString name;
        double count = 0;
        qint64 cents = 0;
        int category = 0;
    };
    QMap<QByteArray, Line> lines;
    for (const Data::Bill &bill : BillBook::of(server)->bills()) {
        const QDate day = bill.billStarted();
        if (day < params.from || day > params.to || (params.clinic && bill.clinic().id() != params.clinic)
            || (params.doctor && bill.doctor().id() != params.doctor))
            continue;
        const Data::BillFigureRules rules = Data::billFigureRules(bill);
        for (const Data::BillRow &row : bill.rows()) {
            const auto price = prices.constFind(row.serviceCode());
            if (price == prices.constEnd() || !wanted(*price))
                continue;
            Line &line = lines[row.serviceCode()];
            // The bill's own wording is preferred to the price list's name. When rows of one code
            // are worded differently, the row read last gives the name.
            line.name = row.serviceDesc().isEmpty() ? price->name() : row.serviceDesc();
            line.count += row.amount();
            // What the row costs as its bill states it.
            line.cents += Data::billRowFigures(row, rules).net;
            line.category = price->cat();
        }
    }
    // The keys come out in code order and the sort is stable, so codes of one category stay in
    // code order. With A2 in category 2 and B1 and C1 in category 1, the result is B1, C1, A2. The
    // sort is done with or without the order column.
    QList<QByteArray> codes = lines.keys();
    std::stable_sort(codes.begin(), codes.end(),
                     [&](const QByteArray &a, const QByteArray &b) { return lines[a].category < lines[b].category; });
    QString text = orderColumn ? QStringLiteral("Tüüp,Järjestus,Kood,Nimetus,Kogus,Summa\n")
                               : QStringLiteral("Tüüp,Kood,Nimetus,Kogus,Summa\n");
    double count = 0;
    qint64 cents = 0;
    for (const QByteArray &code : qAsConst(codes)) {
        const Line &line = lines[code];
        text += QStringLiteral("4,");
        // The order field is the category itself, so several lines can carry the same number.
        if (orderColumn)
            text += QString::number(line.category) + QLatin1Char(',');
        text += QStringLiteral("%1,%2,%3,%4\n")
                    .arg(statisticsField(QString::fromUtf8(code)), statisticsField(line.name), QString::number(line.count),
                         statisticsMoney(line.cents));
        count += line.count;
        cents += line.cents;
    }
    // The empty fields keep the count and the sum under their headings; the form with the order
    // column needs one more.
    text += orderColumn ? QStringLiteral("3,,Kokku,,%1,%2\n") : QStringLiteral("3,Kokku,,%1,%2\n");
    return text.arg(QString::number(count), statisticsMoney(cents));
}

// How far ahead each doctor is booked: visits from the server's day on (within 180 days) and
// the last booked day.
QString queueStatistics(DevServer &server, const StatisticsParams &params)
{
    // The period in `params` plays no part here: the days run from the server's today to 180 days
    // later, both included.
    Store &store = *server.store();
    const QDate today = server.now().date();
    QHash<quint32, QString> names;
    // A user with a blank display name is listed by user name. A doctor id with no user falls back
    // to the number itself when the lines are written.
    for (const Data::User &user : store.users())
        names.insert(user.id(), user.displayName(false).trimmed().isEmpty() ? user.userName() : user.displayName(false));
    QMap<quint16, QPair<int, QDate>> byDoctor;
    for (const Data::Appoint &visit : statisticsVisits(store, today, today.addDays(180), params)) {
        auto &doctor = byDoctor[visit.appDoc()];
        ++doctor.first;
        // The date starts out null, which compares as earlier than any valid date, so the first
        // visit sets it.
        doctor.second = qMax(doctor.second, visit.appDate());
    }
    QString text = QStringLiteral("Tüüp,Järjestus,Arst,Broneeritud visiite,Viimane broneeritud päev\n");
    int order = 0;
    for (auto it = byDoctor.constBegin(); it != byDoctor.constEnd(); ++it) {
        const QString name = names.value(it.key(), QString::number(it.key()));
        text += QStringLiteral("4,%1,%2,%3,%4\n")
                    .arg(++order)
                    .arg(statisticsField(name))
                    .arg(it.value().first)
                    .arg(it.value().second.toString(QStringLiteral("dd.MM.yyyy")));
    }
    return text;
}

// X-rays are told by their name, not by the price's type. The same test leaves them out of the
// four kinds, so an X-ray priced as type 1 is counted in the X-ray report and not among the
// treatments.
bool isXray(const Data::Price &price)
{
    return price.name().contains(QStringLiteral("röntgen"), Qt::CaseInsensitive);
}

} // namespace

void installStatistics(DevServer &server)
{
    DevServer *self = &server;
    // Made now, not at a first read: a request that reads writes nothing.
    BillBook::of(server);
    // Picks up the handler registered so far, so whatever serves the other scripts has to be
    // installed before this.
    const DevServer::Handler earlier = server.takeOver(Data::RunScriptType);
    server.setHandler(Data::RunScriptType, [self, earlier](ServerSession *session, const Data::Request &request) {
        const QString script = request.parameter(QStringLiteral("script")).toString();
        // Tested before the rights, so other scripts do not meet the check for statistics. An
        // unknown name with the prefix is refused at the end and is not passed on.
        if (!script.startsWith(QLatin1String("statistics_"))) {
            if (earlier)
                earlier(session, request);
            else
                self->answer(session, answerTo(request, Data::StatusFailed, QStringLiteral("Raportit \"%1\" ei ole seadistatud.").arg(script)));
            return;
        }
        const auto refuse = [&](const QString &text) { self->answer(session, answerTo(request, Data::StatusFailed, text)); };
        const Data::User user = session->user();
        if (!Data::Rights::mayRunStatistics(Data::Rights::writerOf(user)))
            return refuse(QStringLiteral("Statistika on juhatajale."));
        StatisticsParams params;
        // Checked for every statistics script, so the queue report also needs a valid period
        // although it does not use it.
        if (!readStatisticsParams(request.parameter(QStringLiteral("params")).toStringList(), params))
            return refuse(QStringLiteral("Vigased statistika parameetrid."));
        // The inner lambda captures the kind by value because it is used after this call has
        // returned.
        const auto ofKind = [](int kind) { return [kind](const Data::Price &price) { return price.type() == kind && !isXray(price); }; };
        QString text;
        if (script == QLatin1String("statistics_visit.php"))
            text = visitStatistics(*self->store(), params);
        else if (script == QLatin1String("statistics_treatment.php"))
            text = billedStatistics(*self, params, ofKind(1), true);
        else if (script == QLatin1String("statistics_prosthesis.php"))
            text = billedStatistics(*self, params, ofKind(2), false);
        else if (script == QLatin1String("statistics_orto.php"))
            text = billedStatistics(*self, params, ofKind(3), true);
        else if (script == QLatin1String("statistics_surgery.php"))
            text = billedStatistics(*self, params, ofKind(4), false);
        else if (script == QLatin1String("statistics_xray.php"))
            text = billedStatistics(*self, params, isXray, false);
        else if (script == QLatin1String("statistics_line.php"))
            text = queueStatistics(*self, params);
        else
            return refuse(QStringLiteral("Statistikat \"%1\" ei ole.").arg(script));
        self->answer(session, answerTo(request, Data::StatusSuccess, text));
    }, DevServer::Access::reads() | server.accessOf(Data::RunScriptType));
}
