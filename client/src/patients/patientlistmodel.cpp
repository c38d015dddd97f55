#include "client/src/patients/patientlistmodel.h"

#include "client/lib/future/localwait.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/link/socket.h"
#include "data/core/textutil.h"
#include "data/stream/requesttype.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {

// An answer of at least this many patients is stored as the cache's first fill is.
const int BulkRows = 10000;

bool deepEnough(int cached, int asked)
{
    return cached == asked || cached == 2 || (cached == 1 && asked == 0);
}

const char *const ComboStatement =
    "SELECT '' AS name, 0 AS id, '' AS patientcode UNION "
    "SELECT coalesce(p.lastname,'') || ' ' || coalesce(p.firstname,'') || ' ' || "
    "coalesce(strftime('%d.%m.%Y',p.birthDate),'') AS name, p.id, p.patientcode FROM PatientList p ORDER BY name";

// The least text above every text that begins with `prefix` in SQLite's order of texts, which is
// the order of their UTF-8 bytes and so of their code points; empty when there is none. A prefix
// search as `key >= prefix AND key < end` reads only the index's range of matches: a LIKE on the
// key could not use the index, and read it from its start until enough rows matched, as long as
// the list is.
QString prefixEnd(const QString &prefix)
{
    QVector<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint &last = points.last();
        if (last < 0x10FFFF) {
            ++last;
            if (last >= 0xD800 && last <= 0xDFFF)
                last = 0xE000;
            return QString::fromUcs4(points.constData(), points.size());
        }
        points.removeLast();
    }
    return QString();
}

QByteArray prefixEnd(const QByteArray &prefix)
{
    QByteArray end = prefix;
    while (!end.isEmpty()) {
        if (uchar(end.back()) < 0xff) {
            end.back() = char(uchar(end.back()) + 1);
            return end;
        }
        end.chop(1);
    }
    return end;
}

// The key's condition for texts that begin with `prefix`, and its values.
void addPrefixRange(const QString &column, const QVariant &prefix, const QVariant &end, QStringList &conditions,
                    QVariantList &values)
{
    conditions << column + QStringLiteral(" >= ?");
    values << prefix;
    if (!end.isNull()) {
        conditions << column + QStringLiteral(" < ?");
        values << end;
    }
}

bool hasAsciiLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

} // namespace

// The shared instance is made on first use like the cache's own models; it lives in this area
// because the cache library cannot depend on the patients.
PatientListModel *Model::patientListModel()
{
    if (!m_patientListModel)
        m_patientListModel = new PatientListModel(this);
    return m_patientListModel;
}

PatientListModel::PatientListModel(QObject *parent) : PatientTableModel(parent)
{
}

PatientListModel *PatientListModel::shared()
{
    Model *model = Model::instance();
    return model ? model->patientListModel() : nullptr;
}

Data::Patient PatientListModel::patient(uint id, int fetchType)
{
    const Data::Patient found = patientFuture(id, fetchType).waitForResult(m_waitMs, Data::Patient());
    remember(found);
    return found;
}

Future<Data::Patient> PatientListModel::patientFuture(uint id, int fetchType)
{
    if (id == 0)
        return Future<Data::Patient>::ready(Data::Patient());
    const auto it = m_cache.constFind(id);
    if (it != m_cache.constEnd() && deepEnough(int(it->fetchType()), fetchType))
        return Future<Data::Patient>::ready(*it);
    return fetch(QStringLiteral("id"), id, fetchType);
}

Future<Data::Patient> PatientListModel::patientFutureByCode(const QByteArray &code, int fetchType)
{
    if (code.isEmpty())
        return Future<Data::Patient>::ready(Data::Patient());
    const auto it = m_byCode.constFind(code);
    if (it != m_byCode.constEnd()) {
        const Data::Patient known = m_cache.value(*it);
        if (known.patientCode() == code && deepEnough(int(known.fetchType()), fetchType))
            return Future<Data::Patient>::ready(known);
    }
    return fetch(QStringLiteral("patientcode"), code, fetchType);
}

Data::Patient PatientListModel::patientByCode(const QByteArray &code, int fetchType)
{
    if (code.isEmpty())
        return Data::Patient();
    const auto it = m_byCode.constFind(code);
    if (it != m_byCode.constEnd()) {
        const Data::Patient known = m_cache.value(*it);
        if (known.patientCode() == code && deepEnough(int(known.fetchType()), fetchType))
            return known;
    }
    const Future<Data::Patient> answer = fetch(QStringLiteral("patientcode"), code, fetchType);
    LocalWait wait(this);
    if (wait.until(answer, m_waitMs) == LocalWait::ContextGone)
        return Data::Patient();
    if (!answer.isFinished() || answer.isCanceled() || answer.resultCount() < 1)
        return Data::Patient();
    const Data::Patient found = answer.resultAt(0);
    remember(found);
    return found;
}

Future<Data::Patient> PatientListModel::fetch(const QString &key, const QVariant &value, int fetchType)
{
    Socket *link = Socket::instance();
    if (!link)
        return Future<Data::Patient>::ready(Data::Patient());
    Data::Request request(Data::PatientDataType);
    request.setParameter(key, value);
    request.setParameter(QStringLiteral("fetchType"), fetchType);
    // Runs on the watcher thread: only takes the record out of the answer.
    const Future<Data::Patient> patient = link->send(request, m_waitMs).then([](const Data::Response &response) {
        if (response.status() != Data::StatusSuccess)
            return Data::Patient();
        return response.data().value<Data::Patient>();
    });
    patient.then(this, [this](const Data::Patient &found) { remember(found); });
    return patient;
}

void PatientListModel::remember(const Data::Patient &patient)
{
    const uint id = uint(patient.id());
    if (id == 0)
        return;
    const auto it = m_cache.constFind(id);
    // A shallower record does not replace a complete one; its list fields are the same.
    if (it != m_cache.constEnd() && int(it->fetchType()) == 2 && int(patient.fetchType()) != 2
        && int(patient.fetchType()) != 3)
        return;
    if (it != m_cache.constEnd() && it->patientCode() != patient.patientCode())
        m_byCode.remove(it->patientCode());
    m_cache.insert(id, patient);
    if (!patient.patientCode().isEmpty())
        m_byCode.insert(patient.patientCode(), id);
}

QString PatientListModel::missingData(uint id)
{
    const Data::Patient found = patientFuture(id, 2).waitForResult(m_waitMs, Data::Patient());
    remember(found);
    return missingData(found);
}

QString PatientListModel::missingData(const Data::Patient &patient)
{
    const bool resident = patient.country() == RegionModel::HomeCountry;
    QStringList missing;
    if (patient.firstName().trimmed().isEmpty() && !patient.isComp())
        missing << tr("eesnimi");
    if (patient.lastName().trimmed().isEmpty())
        missing << tr("perekonnanimi");
    if (resident && patient.patientCode().trimmed().isEmpty())
        missing << tr("isikukood");
    if (patient.country() == 0)
        missing << tr("riik");
    if (resident && patient.state() == 0)
        missing << tr("maakond");
    return missing.join(QStringLiteral(", "));
}

bool PatientListModel::ensureTable() const
{
    if (m_tableMade)
        return true;
    QSqlQuery query;
    m_tableMade = query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS PatientList (id INTEGER PRIMARY KEY, firstname TEXT, lastname TEXT, "
        "patientcode BLOB, birthDate DATE, cell BLOB, firstKey TEXT, lastKey TEXT, phoneKey TEXT)"));
    if (m_tableMade)
        createIndexes();
    return m_tableMade;
}

void PatientListModel::createIndexes() const
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.PatientList_last ON PatientList (lastKey, firstKey)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.PatientList_code ON PatientList (patientcode)"));
}

void PatientListModel::storeRows(const Data::PatientList &patients)
{
    if (!ensureTable())
        return;
    QSqlDatabase db = QSqlDatabase::database();
    // A long answer (the cache's first fill) goes in without the indexes, which are made again
    // after it in one sorted pass: kept, each row is a search in both indexes far from any cache,
    // which grew faster than the list (13 times as long for 10 times the rows).
    const bool bulk = patients.size() >= BulkRows;
    if (bulk) {
        QSqlQuery drop;
        drop.exec(QStringLiteral("DROP INDEX IF EXISTS temp.PatientList_last"));
        drop.exec(QStringLiteral("DROP INDEX IF EXISTS temp.PatientList_code"));
    }
    db.transaction();
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO PatientList VALUES(?,?,?,?,?,?,?,?,?)"));
        for (const Data::Patient &patient : patients) {
            if (patient.id() == 0)
                continue;
            query.bindValue(0, uint(patient.id()));
            query.bindValue(1, patient.firstName());
            query.bindValue(2, patient.lastName());
            query.bindValue(3, patient.patientCode());
            query.bindValue(4, patient.birthDate());
            query.bindValue(5, patient.cell());
            query.bindValue(6, patient.firstName().toLower());
            query.bindValue(7, patient.lastName().toLower());
            query.bindValue(8, Data::patientPhoneKey(patient));
            query.exec();
        }
    }
    db.commit();
    if (bulk)
        createIndexes();
}

void PatientListModel::removeRow(uint id)
{
    if (!ensureTable())
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("DELETE FROM PatientList WHERE id=?"));
    query.bindValue(0, id);
    query.exec();
}

Data::PatientList PatientListModel::search(const PatientSearchTerms &terms, int limit) const
{
    Data::PatientList found;
    if (!ensureTable())
        return found;
    QStringList conditions;
    QVariantList values;
    // The keys are the names in lower case, as the terms are: a range of the keys finds the names
    // that begin with a term in any case, as a LIKE would.
    const QString lastName = terms.lastName.trimmed().toLower();
    if (!lastName.isEmpty()) {
        const QString end = prefixEnd(lastName);
        addPrefixRange(QStringLiteral("lastKey"), lastName, end.isEmpty() ? QVariant() : QVariant(end), conditions, values);
    }
    const QString firstName = terms.firstName.trimmed().toLower();
    if (!firstName.isEmpty()) {
        const QString end = prefixEnd(firstName);
        addPrefixRange(QStringLiteral("firstKey"), firstName, end.isEmpty() ? QVariant() : QVariant(end), conditions, values);
    }
    const QString code = terms.personalCode.trimmed();
    if (!code.isEmpty()) {
        // The codes are kept as they came, as bytes: a range of them finds a code of digits; one
        // with a letter is matched in any case.
        if (hasAsciiLetter(code)) {
            conditions << QStringLiteral("CAST(patientcode AS TEXT) LIKE ? ESCAPE '\\'");
            values << Data::likePrefix(code);
        } else {
            const QByteArray bytes = code.toUtf8();
            const QByteArray end = prefixEnd(bytes);
            addPrefixRange(QStringLiteral("patientcode"), bytes, end.isEmpty() ? QVariant() : QVariant(end), conditions, values);
        }
    }
    const QString phone = Data::digitsOf(terms.phone.toUtf8());
    if (!phone.isEmpty()) {
        // Anywhere in a number: with or without the country code.
        conditions << QStringLiteral("phoneKey LIKE ? ESCAPE '\\'");
        values << QStringLiteral("%") + Data::likePrefix(phone);
    }
    if (conditions.isEmpty())
        return found;
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, firstname, lastname, patientcode, birthDate, cell FROM PatientList WHERE %1 "
                                 "ORDER BY lastKey, firstKey, id LIMIT %2")
                      .arg(conditions.join(QStringLiteral(" AND ")))
                      .arg(qMax(1, limit)));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        return found;
    while (query.next()) {
        const uint id = query.value(0).toUInt();
        const auto it = m_cache.constFind(id);
        if (it != m_cache.constEnd()) {
            found.append(*it);
            continue;
        }
        Data::Patient patient;
        patient.setCommonId(id);
        patient.setFirstName(query.value(1).toString());
        patient.setLastName(query.value(2).toString());
        patient.setPatientCode(query.value(3).toByteArray());
        patient.setBirthDate(query.value(4).toDate());
        patient.setCell(query.value(5).toByteArray());
        patient.setFetchType(Data::Patient::FetchType(1));
        found.append(patient);
    }
    return found;
}

void PatientListModel::insertPatients(const Data::PatientList &patients)
{
    for (const Data::Patient &patient : patients)
        remember(patient);
    storeRows(patients);
    setPatients(patients);
}

void PatientListModel::applySearchAnswer(const Data::PatientList &patients)
{
    insertPatients(patients);
    if (Model *model = Model::instance())
        setComboQuery(model->patientsComboModel());
}

void PatientListModel::patientSaved(const Data::Patient &patient)
{
    const uint id = uint(patient.id());
    if (id == 0)
        return;
    m_cache.remove(id);
    remember(patient);
    storeRows({patient});
    replacePatient(patient);
    refreshCombo();
    emit patientChanged(patient);
}

void PatientListModel::update(const Data::Response &response)
{
    if (response.type() != Data::PatientBroadcastType)
        return;
    Data::Patient patient = response.data().value<Data::Patient>();
    uint id = uint(patient.id());
    if (id == 0)
        id = response.parameter(QStringLiteral("id")).toUInt();
    if (id == 0)
        return;
    switch (response.action()) {
    case Data::AddAction:
    case Data::ChangeAction:
        patientSaved(patient);
        return;
    case Data::DeleteAction:
        m_byCode.remove(m_cache.value(id).patientCode());
        m_cache.remove(id);
        removeRow(id);
        removePatient(id);
        refreshCombo();
        emit patientRemoved(id);
        return;
    default:
        return;
    }
}

void PatientListModel::refreshCombo()
{
    Model *model = Model::instance();
    if (!model || model->patientsComboModel()->query().lastQuery().isEmpty())
        return;
    setComboQuery(model->patientsComboModel());
}

void PatientListModel::setComboQuery(QSqlTableModelEx *model)
{
    QSqlQuery query;
    query.exec(QString::fromLatin1(ComboStatement));
    model->setQuery(query);
}
