/*
 * Keeps each patient as one JSON record, with lower-cased names, personal code and phone key
 * copied into columns of their own so that SQL can search and sort by them. Reads build the
 * patient from the JSON alone; the copied columns serve conditions and ordering. A save passes the
 * lock test, the checks of refusalOf and the stamping of creation and change data before
 * storePatient writes record and columns together. The sender is answered first, then the other
 * clients get the stored record.
 */
#include "devserver/patients.h"

#include "data/core/personalcode.h"
#include "data/core/textutil.h"

#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Repeating this does no harm, so storedPatient and storePatient call it each time and also work
// before installPatients has run.
void ensurePatientTable(Store &store)
{
    QSqlQuery query(store.database());
    // storePatient inserts by position, without column names: a column added or moved here has to
    // be added or moved there too.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS patients (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "firstKey TEXT, lastKey TEXT, patientCode TEXT, phoneKey TEXT, record BLOB)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS patients_name ON patients (lastKey, firstKey)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS patients_code ON patients (patientCode)"));
}

Data::Patient readPatient(const QByteArray &json)
{
    Data::Patient patient;
    patient.fromJson(QJsonDocument::fromJson(json).object());
    return patient;
}

// The column name is pasted into the SQL, so it must be a literal from the code; the value is
// bound. A failed query and a missing row look the same to the caller: an empty patient with id 0.
Data::Patient patientWhere(Store &store, const QString &column, const QVariant &value)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record FROM patients WHERE %1 = ?").arg(column));
    query.bindValue(0, value);
    if (query.exec() && query.next())
        return readPatient(query.value(0).toByteArray());
    return Data::Patient();
}

// The columns a search may sort by.
QString sortClause(const Data::PatientSort &sort)
{
    // Maps the names a client may use to real columns. A name outside this map is dropped, so no
    // text from a request reaches ORDER BY, and sorting by name uses the lower-cased keys.
    static const QHash<QString, QString> columns{{QStringLiteral("lastName"), QStringLiteral("lastKey")},
                                                 {QStringLiteral("firstName"), QStringLiteral("firstKey")},
                                                 {QStringLiteral("patientCode"), QStringLiteral("patientCode")},
                                                 {QStringLiteral("id"), QStringLiteral("id")}};
    QStringList items;
    for (const Data::PatientSortRule &rule : sort) {
        const QString column = columns.value(rule.key());
        if (!column.isEmpty())
            items << Data::PatientSortRule(column, rule.order()).toSql();
    }
    // The id settles ties, which keeps the cut made by LIMIT repeatable among equal names, and it
    // gives ORDER BY something to work with when no sort was asked for.
    items << QStringLiteral("id ASC");
    return items.join(QStringLiteral(", "));
}

// The fields a search list carries.
Data::Patient listForm(const Data::Patient &full)
{
    // Marked with fetch type 1, whereas storePatient marks the whole record with 2.
    Data::Patient patient;
    patient.setCommonId(full.id());
    patient.setFirstName(full.firstName());
    patient.setLastName(full.lastName());
    patient.setPatientCode(full.patientCode());
    patient.setBirthDate(full.birthDate());
    patient.setCell(full.cell());
    patient.setDoctorId(full.doctorId());
    patient.setEst(full.est());
    patient.setFetchType(Data::Patient::FetchType(1));
    return patient;
}

// Each filter in use adds one condition with one question mark and one value, in the same order,
// so the values can be bound by index. Without filters there is no WHERE, and the first patients
// up to the limit are returned.
Data::Response search(Store &store, const Data::Request &request)
{
    const Data::PatientFilters filters = request.parameter(QStringLiteral("filters")).value<Data::PatientFilters>();
    QStringList conditions;
    QVariantList values;
    // Lower-cased in the same way as the stored keys, which makes the name search ignore case.
    const QString last = filters.value(QStringLiteral("lastName")).trimmed().toLower();
    const QString first = filters.value(QStringLiteral("firstName")).trimmed().toLower();
    const QString code = filters.value(QStringLiteral("patientCode")).trimmed();
    const QString phone = Data::digitsOf(filters.value(QStringLiteral("phone")).toUtf8());
    if (!last.isEmpty()) {
        conditions << QStringLiteral("lastKey LIKE ? ESCAPE '\\'");
        values << Data::likePrefix(last);
    }
    if (!first.isEmpty()) {
        conditions << QStringLiteral("firstKey LIKE ? ESCAPE '\\'");
        values << Data::likePrefix(first);
    }
    if (!code.isEmpty()) {
        conditions << QStringLiteral("patientCode LIKE ? ESCAPE '\\'");
        values << Data::likePrefix(code);
    }
    if (!phone.isEmpty()) {
        // Anywhere in a number: with or without the country code.
        conditions << QStringLiteral("phoneKey LIKE ? ESCAPE '\\'");
        // The extra percent sign in front lets the digits start anywhere: 5123 finds 3725123456 as
        // well as 5123456.
        values << QStringLiteral("%") + Data::likePrefix(phone);
    }
    // A missing, zero or negative limit becomes 200, and anything above 1000 is cut to 1000: 50
    // stays 50, 5000 becomes 1000.
    const int limit = qBound(1, request.parameter(QStringLiteral("limit")).toInt() > 0
                                    ? request.parameter(QStringLiteral("limit")).toInt()
                                    : 200,
                             1000);
    QSqlQuery query(store.database());
    // What is pasted in is fixed condition text, mapped column names and a bounded number. What
    // the user typed stays in the bound values, so it can neither alter the SQL nor be taken for a
    // placeholder by the next arg.
    query.prepare(QStringLiteral("SELECT record FROM patients %1 ORDER BY %2 LIMIT %3")
                      .arg(conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")))
                      .arg(sortClause(request.parameter(QStringLiteral("sort")).value<Data::PatientSort>()))
                      .arg(limit));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    Data::PatientList found;
    if (query.exec()) {
        while (query.next())
            found << listForm(readPatient(query.value(0).toByteArray()));
    }
    Data::Response response = answerTo(request);
    response.setData(QVariant::fromValue(found));
    return response;
}

// A "patientcode" parameter wins over "id" whenever it is present, even if it finds nobody. The
// answer holds the whole record, not the short form of the search.
Data::Response onePatient(Store &store, const Data::Request &request)
{
    const QVariant code = request.parameter(QStringLiteral("patientcode"));
    const Data::Patient found = code.isValid()
        ? patientWhere(store, QStringLiteral("patientCode"), QString::fromUtf8(code.toByteArray()))
        : patientWhere(store, QStringLiteral("id"), request.parameter(QStringLiteral("id")).toUInt());
    if (found.id() == 0)
        return refusal(request, QStringLiteral("Klienti ei leitud"));
    Data::Response response = answerTo(request);
    response.setData(QVariant::fromValue(found));
    return response;
}

// Why the server refuses the record; empty when it may be stored.
QString refusalOf(Store &store, const Data::Patient &patient, bool adding)
{
    if (patient.lastName().trimmed().isEmpty())
        return QStringLiteral("Perekonnanimi puudub");
    // A record with isComp() set needs no first name and skips the check of the code's form.
    if (!patient.isComp() && patient.firstName().trimmed().isEmpty())
        return QStringLiteral("Eesnimi puudub");
    const QByteArray code = patient.patientCode().trimmed();
    // The code is optional, and its form is checked just for patients with est() set; the
    // duplicate check below covers every code that is given.
    if (!patient.isComp() && patient.est() && !code.isEmpty() && !serverValidPersonalCode(code))
        return QStringLiteral("Vigane isikukood");
    if (!code.isEmpty()) {
        const Data::Patient other = patientWhere(store, QStringLiteral("patientCode"), QString::fromUtf8(code));
        // A changed patient may keep its own code: saving patient 7 finds 7 and passes, while
        // saving 8 with the code of 7 is refused.
        if (other.id() != 0 && (adding || other.id() != patient.id()))
            return QStringLiteral("Sama isikukoodiga klient on juba olemas");
    }
    // Needed because storePatient inserts when the id has no row, so a change to an unknown id
    // would otherwise create a patient.
    if (!adding && patientWhere(store, QStringLiteral("id"), uint(patient.id())).id() == 0)
        return QStringLiteral("Klienti ei leitud");
    return QString();
}

} // namespace

bool serverValidPersonalCode(const QByteArray &code)
{
    return Data::isValidPersonalCode(QString::fromLatin1(code));
}

Data::Patient storedPatient(Store &store, quint32 id)
{
    ensurePatientTable(store);
    return patientWhere(store, QStringLiteral("id"), id);
}

Data::Patient storePatient(Store &store, const Data::Patient &given)
{
    ensurePatientTable(store);
    Data::Patient patient = given;
    patient.setFetchType(Data::Patient::FetchType(2));
    QSqlQuery query(store.database());
    if (patient.id() == 0) {
        // The next id is one above the highest: ids 1, 2 and 5 give 6, an empty table gives 1.
        query.exec(QStringLiteral("SELECT coalesce(max(id), 0) + 1 FROM patients"));
        query.next();
        patient.setCommonId(query.value(0).toUInt());
    }
    // Replaces the whole row if the id exists, so the search columns and the JSON cannot drift
    // apart.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO patients VALUES(?,?,?,?,?,?)"));
    query.bindValue(0, uint(patient.id()));
    query.bindValue(1, patient.firstName().toLower());
    query.bindValue(2, patient.lastName().toLower());
    // Patients without a code get NULL, which neither an equality test nor LIKE ever matches.
    query.bindValue(3, patient.patientCode().isEmpty() ? QVariant() : QVariant(QString::fromUtf8(patient.patientCode())));
    query.bindValue(4, Data::patientPhoneKey(patient));
    // Serialised after the id is set, so the JSON carries the new id that readPatient will return.
    query.bindValue(5, QJsonDocument(patient.toJson().toObject()).toJson(QJsonDocument::Compact));
    // Callers recognise failure by id 0 in the returned patient.
    if (patient.id() == 0 || !query.exec()) {
        qWarning() << "Cannot store patient" << patient.id() << query.lastError().text();
        return Data::Patient();
    }
    return patient;
}

Data::Patient storedPatientByCode(Store &store, const QByteArray &code)
{
    return code.isEmpty() ? Data::Patient() : patientWhere(store, QStringLiteral("patientCode"), QString::fromUtf8(code));
}

void installPatients(DevServer &server)
{
    ensurePatientTable(*server.store());
    DevServer *self = &server;
    // The search and the look-up only read: they go on while another connection writes.
    server.setHandler(
        Data::PatientListType,
        [self](ServerSession *session, const Data::Request &request) { self->answer(session, search(*self->store(), request)); },
        DevServer::Access::reads());
    server.setHandler(
        Data::PatientDataType,
        [self](ServerSession *session, const Data::Request &request) { self->answer(session, onePatient(*self->store(), request)); },
        DevServer::Access::reads());
    server.setHandler(Data::PatientType, [self](ServerSession *session, const Data::Request &request) {
        const bool adding = request.action() == Data::AddAction;
        if (!adding && request.action() != Data::ChangeAction) {
            self->answer(session, refusal(request, QStringLiteral("Tundmatu toiming")));
            return;
        }
        Data::Patient patient = request.parameter(QStringLiteral("data")).value<Data::Patient>();
        // Any id the client sent with a new patient is discarded; storePatient assigns one.
        // Keeping it could overwrite an existing row.
        if (adding)
            patient.setCommonId(0);
        // Tested for changes only, since a new patient has no id that anyone could have locked.
        if (!adding && self->isLockedByOther(Data::PatientType, quint32(patient.id()), session)) {
            Data::Response locked = refusal(request, QStringLiteral("Kliendiinfo on lukustatud"));
            locked.setStatus(Data::StatusLocked);
            self->answer(session, locked);
            return;
        }
        const QString error = refusalOf(*self->store(), patient, adding);
        if (!error.isEmpty()) {
            self->answer(session, refusal(request, error));
            return;
        }
        const QDateTime now = QDateTime::currentDateTime();
        const quint16 user = quint16(session->user().id());
        if (adding) {
            patient.setCreatedBy(user);
            patient.setCreatedDateTime(now);
        } else {
            // Creator and creation time come from the stored record, so whatever the client sent
            // in those fields is overwritten.
            const Data::Patient before = patientWhere(*self->store(), QStringLiteral("id"), uint(patient.id()));
            patient.setCreatedBy(before.createdBy());
            patient.setCreatedDateTime(before.createdDateTime());
        }
        patient.setChangedBy(user);
        patient.setChangedDateTime(now);
        const Data::Patient stored = storePatient(*self->store(), patient);
        if (stored.id() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Andmete salvestamine ebaõnnestus")));
            return;
        }
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("id"), uint(stored.id()));
        response.setData(QVariant::fromValue(stored));
        self->answer(session, response);

        // Reached only after a successful store. The push repeats the request's action, so the
        // receivers can tell a new patient from a changed one, and it skips the sender, who
        // already has the answer.
        Data::Response push(Data::PatientBroadcastType);
        push.setAction(request.action());
        push.setStatus(Data::StatusSuccess);
        push.setParameter(QStringLiteral("id"), uint(stored.id()));
        push.setData(QVariant::fromValue(stored));
        self->pushToOthers(session, push.toVariant());
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction}).takes<Data::Patient>());
}
