/*
 * Answers requests to run the firm's reports and keeps the action log of what users did. A report
 * request names a script. The handler finds the firm setting slot for it, checks that slot's
 * rights, reads the parameters and calls one of the builders, which return comma-separated text
 * with a heading line and a row type in the first column. Log rows from clients, the server itself
 * and the demo seed go through one insert function into one table, which the list and single-row
 * handlers read back. installReports ties this to the server and wraps two handlers that may
 * already be there, so those must be installed before it.
 */
#include "devserver/reports.h"

#include "data/records/billfigures.h"
#include "data/core/money.h"
#include "data/core/reportrights.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/firmsettings.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// One report as the demo firm offers it: a title, the script name a client asks for, and the two
// right values that end up in Data::reportAllowed together with the user's level.
struct ReportSlot
{
    const char *name;
    const char *script;
    int rightR;
    int rightD;
};

// This table has two uses: demoReportSettings numbers the slots by position here, and knownScript
// accepts only the script names listed. A new row also needs its own branch in the run-script
// handler, because the last branch there takes whatever the earlier ones do not match.
const ReportSlot DemoSlots[] = {
    {"Arved", "arved", 0, 0},
    {"Visiidid", "visiidid", 0, 0},
    {"Maksed", "maksed", 1, 2},
    {"Arstide käive", "kaive", 5, 6},
    {"Kliinikud", "kliinikud", 64, 64},
};

// The arrow that money() puts before an amount cell.
const QChar Right(0x2192);

// The firm's report slots, as the reports widget reads them.
const int ReportSlots = 50;

// The firm's slot that names `script` and has a title; -1 when none does.
int reportSlotOf(const SettingBook &settings, const QString &script)
{
    // The lowest matching slot wins, so when two titled slots name the same script, the rights of
    // the first one apply. A slot whose title has been cleared is passed over and the search goes
    // on.
    for (int slot = 0; slot < ReportSlots; ++slot) {
        const QByteArray n = QByteArray::number(slot);
        if (settings.firmValue("Reports/script" + n).toString() == script
            && !settings.firmValue("Reports/name" + n).toString().isEmpty())
            return slot;
    }
    return -1;
}

// The reports the server can make, by script name.
bool knownScript(const QString &script)
{
    for (const ReportSlot &report : DemoSlots) {
        if (script == QLatin1String(report.script))
            return true;
    }
    return false;
}

// Makes a text fit into one cell: a line break would end the row and a bare comma the cell. "Tamm,
// Mari" becomes "Tamm\, Mari".
QString field(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.replace(QLatin1Char(','), QLatin1String("\\,"));
}

// A cell that leads to a record: the text, an up arrow, the request type that reads the record, a
// down arrow and the id. Only the text is escaped, as the other parts are numbers and arrows.
QString link(const QString &text, int kind, quint32 id)
{
    return field(text) + QChar(0x2191) + QString::number(kind) + QChar(0x2193) + QString::number(id);
}

// The amount is rounded to cents first. A decimal comma is then turned into a point, so the result
// needs no escaping by field().
QString money(double amount) { return Right + Money::text(Money::toCents(amount)).replace(QLatin1Char(','), QLatin1Char('.')); }

// What a report is narrowed to. Zero in clinic, doctor or patient, and an empty id set, mean that
// this filter is off; both dates are required.
struct Params
{
    QDate from;
    QDate to;
    quint32 clinic = 0;
    quint32 doctor = 0;
    quint32 patient = 0;
    QSet<quint32> ids; // the filter text: ids, comma-separated
};

// Expects exactly ten entries and uses those at 0 to 4 and 9. On false, `read` may be partly
// filled and must not be used.
bool readParams(const QStringList &params, Params &read)
{
    if (params.size() != 10)
        return false;
    // The time must be present for the text to parse, but only the day is kept: "2024-03-01
    // 14:30:00" gives 1 March, while "2024-03-01" alone is refused.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    read.from = QDateTime::fromString(params.at(0), format).date();
    read.to = QDateTime::fromString(params.at(1), format).date();
    if (!read.from.isValid() || !read.to.isValid())
        return false;
    // toUInt gives 0 for text that is not a number, which here means no filter.
    read.clinic = params.at(2).toUInt();
    read.doctor = params.at(3).toUInt();
    read.patient = params.at(4).toUInt();
    // Parts that are not numbers are dropped and repeats collapse: "12, x,,15,12" leaves 12 and
    // 15.
    for (const QString &part : params.at(9).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const quint32 id = part.trimmed().toUInt(&number);
        if (number)
            read.ids.insert(id);
    }
    return true;
}

// The common choice of bills for the bill, payment and by-owner reports, so a filter changed here
// changes all three.
QList<Data::Bill> billsOf(DevServer &server, const Params &params)
{
    QList<Data::Bill> chosen;
    for (const Data::Bill &bill : BillBook::of(server)->bills()) {
        // The day the bill was started decides, and both end days belong to the range.
        const QDate day = bill.billStarted();
        // A deleted bill is in no report.
        if (day < params.from || day > params.to || !Data::countsInSums(bill.status().status()))
            continue;
        // The filters add up: a bill must pass each one that is set.
        if ((params.clinic && bill.clinic().id() != params.clinic) || (params.doctor && bill.doctor().id() != params.doctor)
            || (params.patient && quint32(bill.patientId()) != params.patient)
            || (!params.ids.isEmpty() && !params.ids.contains(quint32(bill.id()))))
            continue;
        chosen << bill;
    }
    // Ordering by id keeps the rows in the same order whatever order the bill book returns.
    std::sort(chosen.begin(), chosen.end(), [](const Data::Bill &a, const Data::Bill &b) { return a.id() < b.id(); });
    return chosen;
}

// One row of type 4 per bill, then a total row of type 3. Totals are added up in whole cents, so
// they equal the sum of the rows shown and gather no floating-point error.
QString billsReport(DevServer &server, const Params &params)
{
    QString text = QStringLiteral("Tüüp,Arve,Patsient,Kuupäev,Summa,Tasutud\n");
    qint64 sum = 0;
    qint64 paid = 0;
    for (const Data::Bill &bill : billsOf(server, params)) {
        // What the bill asks and what its payments brought in.
        const qint64 payable = Money::toCents(Data::billTotalAsked(bill));
        const qint64 received
            = Data::billShownPaidCents(payable, Money::toCents(bill.parameter(QStringLiteral("paid")).toDouble()));
        // All five values go into a single arg() call. Chained calls would also replace a "%1"
        // that happened to stand in a patient's name.
        text += QStringLiteral("4,%1,%2,%3,%4,%5\n")
                    .arg(link(QString::fromLatin1(Data::billDisplayNumber(bill)), Data::BillListType, quint32(bill.id())),
                         link(bill.patient().fullName(true), Data::PatientListType, quint32(bill.patientId())),
                         bill.billStarted().toString(QStringLiteral("dd.MM.yyyy")), money(payable / 100.0),
                         money(received / 100.0));
        sum += payable;
        paid += received;
    }
    // The two empty cells stand under the patient and date headings, so the sums fall in the last
    // two of six columns. The row is written even when no bill was chosen.
    text += QStringLiteral("3,Kokku,,,%1,%2\n").arg(money(sum / 100.0), money(paid / 100.0));
    return text;
}

// Visits grouped by doctor, narrowed by the dates, doctor and patient of the parameters. If the
// doctor query fails, the list stays empty and only the heading line is returned.
QString visitsReport(DevServer &server, const Params &params)
{
    Store &store = *server.store();
    // Every doctor with visits, or the one asked for.
    QList<quint16> doctors;
    QSqlQuery query(store.database());
    if (query.exec(QStringLiteral("SELECT DISTINCT doctor FROM appointments WHERE deleted = 0 ORDER BY doctor"))) {
        while (query.next()) {
            const quint16 doctor = quint16(query.value(0).toUInt());
            if (!params.doctor || doctor == params.doctor)
                doctors << doctor;
        }
    }
    const Data::AppointList visits = doctorAppointments(store, params.from, params.to, doctors);
    QString text = QStringLiteral("Tüüp,Arst,Visiit,Patsient\n");
    // The group row carries the number of visits and comes before them, so the visit rows are
    // gathered separately until the count is known. Doctor 3 with two visits gives "1,3,2
    // visiiti," and then two rows of type 4.
    for (quint16 doctor : doctors) {
        QString rows;
        int count = 0;
        for (const Data::Appoint &visit : visits) {
            // Calendar entries without a patient are neither listed nor counted.
            if (visit.appDoc() != doctor || visit.appPat().id() == 0
                || (params.patient && visit.appPat().id() != params.patient))
                continue;
            ++count;
            rows += QStringLiteral("4,,%1,%2\n")
                        .arg(link(QStringLiteral("%1 %2").arg(visit.appDate().toString(QStringLiteral("dd.MM.yyyy")),
                                                                visit.appStart().toString(QStringLiteral("HH:mm"))),
                                  Data::AppointListType, visit.appId()),
                             link(visit.appPat().fullName(true), Data::PatientListType, visit.appPat().id()));
        }
        // A doctor left without visits gets no group row. The rows are appended after arg() has
        // run, so percent signs in names stay untouched.
        if (count > 0)
            text += QStringLiteral("1,%1,%2 visiiti,\n").arg(doctor).arg(count) + rows;
    }
    return text;
}

// Dates and filters apply to the bill, not to the payment: a payment of 2 February on a bill
// started on 30 January appears in the January report. The ids in the filter text are likewise
// bill ids.
QString paymentsReport(DevServer &server, const Params &params)
{
    QString text = QStringLiteral("Tüüp,Makse,Arve,Kuupäev,Summa\n");
    for (const Data::Bill &bill : billsOf(server, params)) {
        for (const Data::BillPayment &payment : bill.payments()) {
            text += QStringLiteral("4,%1,%2,%3,%4\n")
                        .arg(link(QString::number(payment.paymentId()), Data::BillPaymentListType, payment.paymentId()),
                             link(QString::fromLatin1(Data::billDisplayNumber(bill)), Data::BillListType, quint32(bill.id())),
                             payment.date().toString(QStringLiteral("dd.MM.yyyy")), money(payment.amount()));
        }
    }
    return text;
}

// Counts and sums the chosen bills per clinic or per doctor. The map is keyed by id, so the rows
// come out in ascending id order, and an owner without bills has no row.
QString byOwnerReport(DevServer &server, const Params &params, bool clinics)
{
    QMap<quint32, QPair<int, double>> totals;
    for (const Data::Bill &bill : billsOf(server, params)) {
        // A first access creates the pair as 0 and 0.0, so no separate setup is needed. Bills of
        // 40.00 and 25.50 for the same owner end as 2 and 65.50.
        auto &total = totals[clinics ? bill.clinic().id() : bill.doctor().id()];
        ++total.first;
        total.second += bill.billSum();
    }
    QString text = clinics ? QStringLiteral("Tüüp,Kliinik,Arveid,Summa\n") : QStringLiteral("Tüüp,Arst,Arveid,Summa\n");
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it)
        text += QStringLiteral("%1,%2,%3,%4\n").arg(clinics ? 2 : 1).arg(it.key()).arg(it.value().first).arg(money(it.value().second));
    return text;
}

// Can be called repeatedly, as an existing table is left as it is; for the same reason a column
// added here does not reach a table already created. readLogRow reads by position, so the column
// order must stay in step with it.
void ensureLogTable(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS actionLogRows (id INTEGER PRIMARY KEY, userId INTEGER, "
                              "userName TEXT, address TEXT, at TEXT, patientId INTEGER, patientName TEXT, dataClass TEXT, "
                              "primaryKey INTEGER, dataAction INTEGER, result TEXT, content BLOB)"));
}

// The one place that inserts log rows. User and patient names are stored as text beside their ids,
// so an entry keeps the names of the time it was written even if the records change later.
void keepLogRow(Store &store, const Data::LogDataRow &row, const Data::User &user, const QString &address, const QDateTime &at)
{
    ensureLogTable(store);
    const Data::Patient patient = row.loggedPatientId() ? storedPatient(store, row.loggedPatientId()) : Data::Patient();
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT INTO actionLogRows (userId, userName, address, at, patientId, patientName, dataClass, "
                                 "primaryKey, dataAction, result, content) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    query.addBindValue(user.id());
    // A user without a display name is logged under the login name.
    const QString name = user.displayName(false).trimmed();
    query.addBindValue(name.isEmpty() ? user.userName() : name);
    query.addBindValue(address);
    // ISO text such as "2024-03-01T09:30:00" sorts in time order, which the date limits and the
    // ordering of the log list depend on. It holds whole seconds only.
    query.addBindValue(at.toString(Qt::ISODate));
    query.addBindValue(row.loggedPatientId());
    query.addBindValue(patient.id() ? patient.fullName(false) : QString());
    query.addBindValue(row.dataClass());
    query.addBindValue(row.primaryKey());
    query.addBindValue(row.dataAction());
    query.addBindValue(QString());
    query.addBindValue(row.content());
    query.exec();
}

// The query must stand on a row selected with all columns in table order. Without content the row
// gets an empty byte array, which keeps the log list small.
Data::LogDataRow readLogRow(const QSqlQuery &query, bool withContent)
{
    Data::LogDataRow row(query.value(5).toUInt(), query.value(7).toString(), query.value(8).toUInt(), query.value(9).toUInt(),
                         withContent ? query.value(11).toByteArray() : QByteArray());
    row.setLogged(query.value(0).toUInt(), query.value(1).toUInt(), query.value(2).toString(), query.value(3).toString(),
                  QDateTime::fromString(query.value(4).toString(), Qt::ISODate), query.value(6).toString());
    return row;
}

// Guards both ways of reading the log, the list and the single row. A session whose user has id 0
// is refused whatever its level.
bool mayReadLog(const Data::User &user)
{
    // "Action/ViewLog" is not set in the demo firm: managers, doctors and administrators.
    return user.id() != 0 && user.hasLevel(QString(), Data::User::DoctorLevel | Data::User::ManagerLevel);
}

} // namespace

// Writes the slots in the form reportSlotOf and the run-script handler read back: four firm
// settings per slot, with the slot number as suffix. The third entry, "maksed", becomes
// "Reports/name2", "Reports/script2", "Reports/rightr2" with 1 and "Reports/rightd2" with 2.
Data::SettingList demoReportSettings()
{
    Data::SettingList settings;
    int slot = 0;
    for (const ReportSlot &report : DemoSlots) {
        const QByteArray n = QByteArray::number(slot++);
        settings << Data::Setting(Data::FirmLevel, "Reports/name" + n, QString::fromUtf8(report.name))
                 << Data::Setting(Data::FirmLevel, "Reports/script" + n, QString::fromLatin1(report.script))
                 << Data::Setting(Data::FirmLevel, "Reports/rightr" + n, report.rightR)
                 << Data::Setting(Data::FirmLevel, "Reports/rightd" + n, report.rightD);
    }
    return settings;
}

// An entry the server makes itself on behalf of the session's user. Patient, record key and action
// are 0, so the data class and the content have to tell what happened. The session must not be
// null.
void writeServerActionLog(DevServer &server, ServerSession *session, const QString &dataClass, const QByteArray &content)
{
    keepLogRow(*server.store(), Data::LogDataRow(0, dataClass, 0, 0, content), session->user(),
               session->peerAddress().toString(), server.now());
}

// Fills 31 days with three entries each, 93 in all. A single row already in the table, of whatever
// origin, prevents it, so a restart adds nothing.
void seedDemoActionLog(DevServer &server)
{
    Store &store = *server.store();
    ensureLogTable(store);
    QSqlQuery count(store.database());
    if (count.exec(QStringLiteral("SELECT count(*) FROM actionLogRows")) && count.next() && count.value(0).toInt() > 0)
        return;
    // The two arrays are read with the same index, n % 6, so they must keep equal length and
    // matching order.
    static const char *const classes[] = {"Visiit", "Ravikaart", "Arve", "Patsiendi andmete kuvamine", "SMS ja e-kirjad",
                                          "Isikukoodi kuvamine"};
    static const int actions[] = {14, 6, 8, 14, 8, 14};
    const QDateTime now = server.now();
    const Data::UserList users = store.users();
    // One transaction around the inserts saves a commit for each of them.
    store.transaction();
    for (int day = 30; day >= 0; --day) {
        for (int i = 0; i < 3; ++i) {
            // A running number that varies the entries yet gives the same ones each time. Day 2
            // with i = 1 gives n = 7: patient 8, class "Ravikaart" with action 6, and record key
            // 100.
            const int n = day * 3 + i;
            // qMax avoids a division by zero when there are no users; value() then returns a
            // default user.
            const Data::User user = users.value(n % qMax(1, users.size()));
            const quint32 patient = quint32(n % 10 + 1);
            const QByteArray content = QStringLiteral("{\"patientId\":%1,\"step\":%2}").arg(patient).arg(n).toUtf8();
            // Each day keeps its three rows, also in the first hours after midnight.
            QDateTime at = now.addDays(-day).addSecs(-3600 * (i + 1));
            // At 00:30 an entry one hour back would fall on the day before, so it is moved to just
            // after midnight, i seconds in. qMin keeps it from lying later than the present time
            // of day, which matters in the first seconds of a day.
            if (at.date() != now.date().addDays(-day))
                at = qMin(QDateTime(now.date().addDays(-day), QTime(0, 0)).addSecs(i), now.addDays(-day));
            keepLogRow(store, Data::LogDataRow(patient, QString::fromUtf8(classes[n % 6]), quint32(100 + n % 7), quint32(actions[n % 6]), content),
                       user, QStringLiteral("10.0.0.%1").arg(n % 20 + 2), at);
        }
    }
    store.commit();
}

// Call it once the store is open and after the installers whose visit list and client log handlers
// should go on working, since takeOver fetches what is registered at that moment. The handlers
// keep a pointer to the server.
void installReports(DevServer &server)
{
    DevServer *self = &server;
    ensureLogTable(*server.store());
    // Made now, not at a first read: a request that reads writes nothing.
    BillBook::of(server);
    SettingBook::of(server);

    // The checks run in order: slot, known script, rights, parameters. A user without the right is
    // therefore told so even when the parameters are malformed.
    server.setHandler(Data::RunScriptType, [self](ServerSession *session, const Data::Request &request) {
        const auto refuse = [&](const QString &text) {
            Data::Response response = answerTo(request, Data::StatusFailed);
            response.setData(text);
            self->answer(session, response);
        };
        const Data::User user = session->user();
        const QString script = request.parameter(QStringLiteral("script")).toString();
        // Only what a slot of the firm names runs, under that slot's rights.
        const SettingBook &settings = *SettingBook::of(*self);
        // An empty name would match a slot that has a title but no script, so it is sorted out
        // before the search.
        const int slot = script.isEmpty() ? -1 : reportSlotOf(settings, script);
        if (slot < 0 || !knownScript(script))
            return refuse(QStringLiteral("Raportit \"%1\" ei ole seadistatud.").arg(script));
        const QByteArray n = QByteArray::number(slot);
        // The rights come from the firm's current settings, not from DemoSlots, so a change in the
        // settings takes effect at the next request.
        if (!Data::reportAllowed(settings.firmValue("Reports/rightr" + n).toInt(), settings.firmValue("Reports/rightd" + n).toInt(),
                                 int(user.level())))
            return refuse(QStringLiteral("Teil puudub õigus raportile \"%1\".").arg(settings.firmValue("Reports/name" + n).toString()));
        Params params;
        if (!readParams(request.parameter(QStringLiteral("params")).toStringList(), params))
            return refuse(QStringLiteral("Vigased raporti parameetrid."));
        QString text;
        // The last branch serves both "kaive", grouped by doctor, and "kliinikud", grouped by
        // clinic.
        if (script == QLatin1String("arved"))
            text = billsReport(*self, params);
        else if (script == QLatin1String("visiidid"))
            text = visitsReport(*self, params);
        else if (script == QLatin1String("maksed"))
            text = paymentsReport(*self, params);
        else
            text = byOwnerReport(*self, params, script == QLatin1String("kliinikud"));
        Data::Response response = answerTo(request);
        response.setData(text);
        self->answer(session, response);
    }, DevServer::Access::reads());

    // A report's visit link reads its visit by "appointId"; other lists stay the calendar's.
    const DevServer::Handler visitLists = server.takeOver(Data::AppointListType);
    // The earlier handler is captured by value and still serves the requests without an
    // "appointId". The access already registered for the type is joined in, so wrapping does not
    // drop it.
    server.setHandler(Data::AppointListType, [self, visitLists](ServerSession *session, const Data::Request &request) {
        const QVariant id = request.parameter(QStringLiteral("appointId"));
        // Presence decides, not the value: an "appointId" of 0 still takes the single-visit path.
        if (!id.isValid()) {
            if (visitLists)
                visitLists(session, request);
            return;
        }
        Data::AppointList list;
        // An unknown id comes back as a visit with id 0 and leaves the list empty.
        const Data::Appoint visit = storedAppointment(*self->store(), id.toUInt());
        if (visit.appId() != 0)
            list << visit;
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::AppointListType));

    // Rows clients write are kept with who, from where and when; the earlier keeper counts them too.
    const DevServer::Handler earlier = server.takeOver(Data::LogDataClientActionType);
    // A row is checked first, then passed to the earlier handler, then stored. This code sends an
    // answer itself only when it refuses a row.
    server.setHandler(Data::LogDataClientActionType, [self, earlier](ServerSession *session, const Data::Request &request) {
        // A row says what was done: the log is built from it, never from nothing.
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::LogDataRow>());
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "action log", missing);
            self->answer(session, refusal(request, missing));
            return;
        }
        if (earlier)
            earlier(session, request);
        // User, address and time are taken from the session and the server's clock, not from the
        // row the client sent.
        const Data::LogDataRow row = request.parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        keepLogRow(*self->store(), row, session->user(), session->peerAddress().toString(), self->now());
    }, DevServer::Access::writes().forEveryone().takes<Data::LogDataRow>() | server.accessOf(Data::LogDataClientActionType));

    server.setHandler(Data::LogDataRowListType, [self](ServerSession *session, const Data::Request &request) {
        if (!mayReadLog(session->user())) {
            Data::Response refused = answerTo(request, Data::StatusFailed);
            refused.setData(QStringLiteral("Puudub õigus logide vaatamiseks."));
            self->answer(session, refused);
            return;
        }
        // Both limits are inclusive and compared as text with the stored ISO times. Without a
        // valid "dateTo" no row matches.
        QString sql = QStringLiteral("SELECT * FROM actionLogRows WHERE at >= ? AND at <= ?");
        QVariantList values{request.parameter(QStringLiteral("dateFrom")).toDateTime().toString(Qt::ISODate),
                            request.parameter(QStringLiteral("dateTo")).toDateTime().toString(Qt::ISODate)};
        // Adds one condition and its value together, so the values stay in the order of the
        // placeholders, after the two dates. A column name cannot be bound, so it is put into the
        // text and must be a literal from the calls below; the client's value is always bound. A
        // user of "7" adds " AND userId = ?". Only an empty value turns a filter off; "0" searches
        // for 0.
        const auto filter = [&](const char *key, const char *column) {
            const QString value = request.parameter(QString::fromLatin1(key)).toString();
            if (value.isEmpty())
                return;
            sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(column));
            values << value;
        };
        filter("user", "userId");
        filter("patient", "patientId");
        filter("docType", "dataClass");
        filter("docId", "primaryKey");
        filter("action", "dataAction");
        if (request.parameter(QStringLiteral("logLevelErrors")).toBool())
            sql += QStringLiteral(" AND result <> ''");
        // Times hold whole seconds, so the id decides the order of entries made in the same
        // second, newest first.
        sql += QStringLiteral(" ORDER BY at DESC, id DESC");
        QSqlQuery query(self->store()->database());
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        Data::LogDataRowList rows;
        if (query.exec()) {
            // The list leaves the content out; a client gets it by asking for the single row by
            // id. A failed query gives an empty list.
            while (query.next())
                rows << readLogRow(query, false);
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(rows));
        self->answer(session, response);
    }, DevServer::Access::reads());

    // Starts out as failed and turns to success only once a row has been read. A missing right, an
    // unknown id and a failed query therefore get the same answer, without a text.
    server.setHandler(Data::LogDataRowType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request, Data::StatusFailed);
        if (mayReadLog(session->user())) {
            QSqlQuery query(self->store()->database());
            query.prepare(QStringLiteral("SELECT * FROM actionLogRows WHERE id = ?"));
            query.addBindValue(request.parameter(QStringLiteral("id")).toUInt());
            if (query.exec() && query.next()) {
                response.setStatus(Data::StatusSuccess);
                response.setData(QVariant::fromValue(readLogRow(query, true)));
            }
        }
        self->answer(session, response);
    }, DevServer::Access::reads());
}
