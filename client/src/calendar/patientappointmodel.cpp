/*
 * Loads a patient's visits from the server into the temporary table appointList and shows them as
 * a filtered, sorted table model. loadFromServer() clears the patient's rows, asks the server, and
 * on the answer runs fill() and then setPatient(), which sets the filter and selects. The table
 * lives on the default database connection and is shared by the models over it, so fill() alone
 * refreshes no view: a select() has to follow. select() also rebuilds the name caches that data()
 * reads while painting.
 */
#include "client/src/calendar/patientappointmodel.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/calendar.h"
#include "client/src/kit/badge.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/stream/requesttype.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

// The column order must match the Column enum and the order of the values bound in fill(), since
// both address columns by position. Being temporary, the table is gone when the connection closes.
void PatientAppointModel::createTable()
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS appointList ("
                              "id INT UNSIGNED PRIMARY KEY, date varchar(10) NOT NULL, time varchar(10) NOT NULL, "
                              "doctor VARCHAR(10) NOT NULL, clinicId SMALLINT(5) NOT NULL, client INT UNSIGNED NOT NULL, "
                              "statusId INT(3) DEFAULT NULL, reasonId INT(3) DEFAULT NULL, appType INT(3) DEFAULT NULL, "
                              "appProfile CHAR(3) DEFAULT NULL, comment VARCHAR(255) DEFAULT NULL, dReasonID TINYINT(2) DEFAULT '0', "
                              "createdBy SMALLINT(5) DEFAULT NULL, changedBy SMALLINT(5) DEFAULT NULL, createdDate INT DEFAULT NULL, "
                              "changedDate INT DEFAULT NULL, datetime varchar(20) NOT NULL)"));
}

// The table is made before setTable(), which reads the column list from the database. Until
// setPatient() narrows the filter, the model is not limited to one patient's visits.
PatientAppointModel::PatientAppointModel(QObject *parent, Qt::SortOrder order, bool includeStatusZero)
    : QSqlTableModel(parent), m_includeStatusZero(includeStatusZero)
{
    registerBadgeTypes();
    createTable();
    setTable(QStringLiteral("appointList"));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    const QPair<int, QString> headers[] = {{Date, tr("Kuupäev")}, {Time, tr("Kellaaeg")}, {Doctor, tr("Arst")},
                                           {ClinicId, tr("Kliinik")}, {Client, tr("Patsient")}, {DReasonId, tr("Kustutatud")}};
    for (const auto &header : headers)
        setHeaderData(header.first, Qt::Horizontal, header.second);
    setSort(DateTime, order);
    if (!includeStatusZero)
        setFilter(QStringLiteral("statusId<>'0'"));
    select();
}

// Rows are added or replaced by id and none are removed, so clearing outdated ones is the caller's
// task, as loadFromServer() does. An empty list changes nothing.
void PatientAppointModel::fill(const Data::AppointList &list)
{
    if (list.isEmpty())
        return;
    createTable();
    QSqlDatabase database = QSqlDatabase::database();
    // One transaction for the whole list, so the database commits once and not after each visit.
    database.transaction();
    QSqlQuery query;
    // A visit the server sends again (moved, changed) replaces its row.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO appointList VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // After exec() positional binding starts again at the first placeholder, so each visit must
    // bind all 17 values in column order.
    for (const Data::Appoint &appoint : list) {
        query.addBindValue(appoint.appId());
        // A waiting visit may have no date or time yet: stored as empty texts, since these
        // columns take no NULL and the visit would be lost.
        query.addBindValue(QString(QLatin1String("")) + appoint.appDate().toString(Qt::ISODate));
        query.addBindValue(QString(QLatin1String("")) + appoint.appStart().toString(QStringLiteral("hh:mm")));
        query.addBindValue(QString::number(appoint.appDoc()));
        query.addBindValue(int(appoint.appClinicId()));
        query.addBindValue(uint(appoint.patientId()));
        query.addBindValue(int(appoint.appStatusId()));
        query.addBindValue(int(appoint.appReasonId()));
        query.addBindValue(int(appoint.appType()));
        query.addBindValue(QString::fromLatin1(appoint.appProfile()));
        query.addBindValue(appoint.appComment());
        query.addBindValue(int(appoint.deleteReasonId()));
        query.addBindValue(int(appoint.createdBy()));
        query.addBindValue(int(appoint.changedBy()));
        // An invalid moment is stored as NULL, and appoint() then leaves that date unset.
        query.addBindValue(appoint.createdDate().isValid() ? QVariant(appoint.createdDate().toSecsSinceEpoch()) : QVariant());
        query.addBindValue(appoint.changedDate().isValid() ? QVariant(appoint.changedDate().toSecsSinceEpoch()) : QVariant());
        // The text the model sorts by: 5 March 2024 at 09:30 gives 2024030509:30, so comparing
        // texts compares moments. A visit with neither date nor time gives an empty text and comes
        // last in descending order.
        query.addBindValue(QString(QLatin1String("")) + appoint.appDate().toString(QStringLiteral("yyyyMMdd"))
                           + appoint.appStart().toString(QStringLiteral("hh:mm")));
        query.exec();
    }
    database.commit();
}

// Wraps the model in plain functions, so the card can handle a QAbstractItemModel without knowing
// this class; show does nothing for a model of another type.
PatientVisits PatientAppointModel::patientCardVisits()
{
    PatientVisits visits;
    visits.makeModel = [](QObject *parent) -> QAbstractItemModel * {
        auto *model = new PatientAppointModel(parent, Qt::DescendingOrder, true);
        // Read once, when the model is made; a later change of the setting does not reach a model
        // already open.
        model->setPreferDeleted(Socket::value("Patient/preferDeleted", Data::FirmLevel, false).toBool());
        return model;
    };
    visits.show = [](QAbstractItemModel *model, const Data::Patient &patient) {
        if (auto *visitModel = qobject_cast<PatientAppointModel *>(model))
            visitModel->loadFromServer(patient);
    };
    visits.columns = {Date, Time, Doctor, ClinicId, DReasonId};
    return visits;
}

void PatientAppointModel::loadFromServer(const Data::Patient &patient)
{
    // Counted before the early return below, so even a load that sends nothing outdates the
    // requests still under way. Example: patient A takes load 1, then patient B load 2; when A's
    // answer arrives, 1 differs from 2 and the answer is dropped, leaving B on show.
    const int load = ++m_loads;
    createTable();
    QSqlQuery clear;
    clear.prepare(QStringLiteral("DELETE FROM appointList WHERE client=?"));
    clear.addBindValue(uint(patient.id()));
    clear.exec();
    // Selects at once, so the rows just deleted leave the view before the answer comes. If the
    // request fails, the patient stays without rows.
    setPatient(patient);
    Socket *link = Socket::instance();
    if (!link || patient.id() == 0)
        return;
    Data::Request request(Data::ClientAppointListType, QString());
    request.setParameter(QStringLiteral("id"), uint(patient.id()));
    link->send(request, 20000).then(this, [this, load, patient](const Data::Response &response) {
        if (load != m_loads || response.status() != Data::StatusSuccess)
            return;
        fill(response.data().value<Data::AppointList>());
        setPatient(patient);
    });
}

void PatientAppointModel::setPatient(const Data::Patient &patient)
{
    // Stored before the filter is set, because select() takes this patient's name from m_patient
    // and setFilter() itself selects again on a populated model.
    m_patient = patient;
    setFilter(m_includeStatusZero ? QStringLiteral("client='%1'").arg(patient.id())
                                  : QStringLiteral("client='%1' AND statusId<>'0'").arg(patient.id()));
    select();
}

bool PatientAppointModel::select()
{
    const bool selected = QSqlTableModel::select();
    // The base class can load rows in batches, and rowCount() counts just those loaded. Fetching
    // them all lets the loop below collect the names for each row.
    while (canFetchMore())
        fetchMore();
    m_doctorNames.clear();
    m_clinicNames.clear();
    m_patientNames.clear();
    const QMap<quint16, QString> clinics = ClinicListModel::clinicNames();
    PatientListModel *patients = PatientListModel::shared();
    for (int row = 0; row < rowCount(); ++row) {
        const QSqlRecord stored = record(row);
        const int doctor = stored.value(Doctor).toInt();
        if (!m_doctorNames.contains(doctor))
            m_doctorNames.insert(doctor, Model::doctor(quint16(doctor), true).displayName(false));
        const int clinic = stored.value(ClinicId).toInt();
        if (!m_clinicNames.contains(clinic))
            m_clinicNames.insert(clinic, clinics.value(quint16(clinic), QString::number(clinic)));
        const uint client = stored.value(Client).toUInt();
        if (!m_patientNames.contains(client)) {
            // The patient on show needs no lookup. For another client the shared list's cache is
            // tried, and one not found there gets an empty name.
            const Data::Patient known = client == m_patient.id() ? m_patient : patients ? patients->cached(client) : Data::Patient();
            m_patientNames.insert(client, known.id() != 0 ? known.fullName(false) : QString());
        }
    }
    return selected;
}

// Example: a row with status 1 and delete reason 3 gives 6 when m_preferDeleted is set and 1 when
// it is not. A NULL status counts as 0.
int PatientAppointModel::effectiveStatus(int row) const
{
    const QSqlRecord stored = record(row);
    if (m_preferDeleted && stored.value(DReasonId).toInt() != 0)
        return 6;
    return quint8(stored.value(StatusId).toInt());
}

// Names and formatted dates replace the stored values for the display role alone; the edit role
// still gives what the table holds.
QVariant PatientAppointModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    if (role == Qt::BackgroundRole) {
        // A status without a colour leaves the row's background to the view (an invalid colour
        // would be painted black).
        const QColor colour = Calendar::appStatusColor(effectiveStatus(index.row()));
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    if (role == Badge::BadgeListRole) {
        if (index.column() != Date)
            return QSqlTableModel::data(index, role);
        BadgeList badges;
        const int status = effectiveStatus(index.row());
        if (status == 0 || status == 10)
            badges << Badge(QIcon(QStringLiteral(":/images/images/clock_16x16.png")), tr("Ootel"));
        return QVariant::fromValue(badges);
    }
    if (role != Qt::DisplayRole)
        return QSqlTableModel::data(index, role);
    const QVariant stored = QSqlTableModel::data(index, role);
    switch (index.column()) {
    case Date:
        return QDate::fromString(stored.toString(), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    case Doctor:
        return m_doctorNames.value(stored.toInt());
    case ClinicId:
        return m_clinicNames.value(stored.toInt());
    case Client:
        return m_patientNames.value(stored.toUInt());
    case DReasonId:
        return stored.toInt() != 0 ? QVariant(Model::appDReasonName(quint8(stored.toInt()))) : QVariant();
    default:
        return stored;
    }
}

// Reads the visit back from the table by its id, so the formatting in data() plays no part. The
// patient comes from m_patient and not from the row's client column, so setPatient() must have
// been called for the patient whose rows are shown. A row no longer in the table gives a default
// visit.
Data::Appoint PatientAppointModel::appoint(const QModelIndex &index) const
{
    const uint id = QSqlTableModel::data(this->index(index.row(), Id)).toUInt();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM appointList WHERE id=?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return Data::Appoint();
    Data::Appoint appoint(query.value(Id).toUInt());
    appoint.setAppDate(QDate::fromString(query.value(Date).toString(), Qt::ISODate));
    appoint.setAppStart(QTime::fromString(query.value(Time).toString(), QStringLiteral("hh:mm")));
    appoint.setAppDoc(quint16(query.value(Doctor).toUInt()));
    appoint.setAppClinicId(quint16(query.value(ClinicId).toUInt()));
    appoint.setAppPat(m_patient);
    appoint.setAppStatusId(quint8(query.value(StatusId).toUInt()));
    appoint.setAppReasonId(quint8(query.value(ReasonId).toUInt()));
    appoint.setAppType(quint8(query.value(AppType).toUInt()));
    appoint.setAppProfile(query.value(AppProfile).toString().toLatin1());
    appoint.setAppComment(query.value(Comment).toString());
    appoint.setDeleteReasonId(quint8(query.value(DReasonId).toUInt()));
    appoint.setCreatedBy(quint16(query.value(CreatedBy).toUInt()));
    appoint.setChangedBy(quint16(query.value(ChangedBy).toUInt()));
    if (!query.value(CreatedDate).isNull())
        appoint.setCreatedDate(QDateTime::fromSecsSinceEpoch(query.value(CreatedDate).toLongLong()));
    if (!query.value(ChangedDate).isNull())
        appoint.setChangedDate(QDateTime::fromSecsSinceEpoch(query.value(ChangedDate).toLongLong()));
    return appoint;
}
