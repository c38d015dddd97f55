/*
 * Keeps the waiting visits that match the chosen dates, doctors and filters, sorted by a text key,
 * and lets visits be dragged in and out. The setters just mark the model dirty; a timer then makes
 * tryReload() empty the list and ask the relay for visits, which come in through
 * appointListChanged(). That slot also takes later changes, so belongs() checks each visit again.
 * m_appoints and m_keys run in parallel, row for row and sorted by key, and each change must touch
 * both.
 */
#include "client/src/calendar/waitinglistmodel.h"

#include "client/src/cache/model.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/patients/patientlistmodel.h"

#include <QDataStream>
#include <QFont>
#include <QMimeData>
#include <QStringList>

#include <algorithm>

namespace {

QString firmSettingText(const QString &key)
{
    return Socket::value(key.toLatin1(), Data::FirmLevel, QString()).toString();
}

} // namespace

// With the module switched off, the constructor stops before connecting or starting the timer, so
// the list stays empty whatever the setters are told.
WaitingListModel::WaitingListModel(QObject *parent, AppointManager *relay)
    : QAbstractListModel(parent), m_relay(relay ? relay : AppointManager::instance())
{
    m_enabled = Socket::value("Modules/waitinglist", Data::FirmLevel, false).toBool();
    if (!m_enabled)
        return;
    m_filters = Socket::value("WaitingList/filters", Data::UserLevel, int(AllFilters)).toInt();
    m_sorting = Socket::value("WaitingList/sorting", Data::UserLevel, 0).toInt();
    m_sortTag = quint8(Socket::value("WaitingList/sortTag", Data::UserLevel, 0).toUInt());
    connect(m_relay, &AppointManager::appointListChanged, this, &WaitingListModel::appointListChanged);
    connect(&m_timer, &QTimer::timeout, this, &WaitingListModel::tryReload);
    // Polling every 100 ms gathers several setter calls, such as a new date range and new doctors,
    // into one request.
    m_timer.start(100);
}

void WaitingListModel::setDateRange(const QDate &from, const QDate &to)
{
    m_dirty = true;
    m_dateFrom = from;
    m_dateTo = to;
}

void WaitingListModel::setDoctors(const QSet<int> &doctors)
{
    m_dirty = true;
    m_doctors = doctors;
}

// An unchanged value returns early, which spares both a reload and a write of the user's setting.
void WaitingListModel::setFilters(int filters)
{
    if (filters == m_filters)
        return;
    m_dirty = true;
    m_filters = filters;
    if (Socket *link = Socket::instance())
        link->setValue("WaitingList/filters", Data::UserLevel, filters);
}

// A new order goes through a full reload because the stored keys were built for the old mode; the
// keys are built anew as the visits come in.
void WaitingListModel::setSorting(int mode, quint8 tag)
{
    if (mode == m_sorting && tag == m_sortTag)
        return;
    m_dirty = true;
    m_sorting = mode;
    m_sortTag = tag;
    if (Socket *link = Socket::instance()) {
        link->setValue("WaitingList/sorting", Data::UserLevel, mode);
        // Kept beside the mode, so that a start in mode 2 sorts by the tag last chosen.
        link->setValue("WaitingList/sortTag", Data::UserLevel, int(tag));
    }
}

// The query here and the test in belongs() must agree, or visits would be fetched and then
// refused. Doctor 0 stands for no doctor: with doctor 5 chosen and both doctor filters on, the
// list is "5,0". The date range is sent just when dated visits are wanted.
QVariantMap WaitingListModel::reloadParameters() const
{
    QStringList doctors;
    if (m_filters & WithDoctor) {
        for (int id : m_doctors)
            doctors << QString::number(id);
    }
    if (m_filters & WithoutDoctor)
        doctors << QStringLiteral("0");
    QVariantMap parameters;
    parameters.insert(QStringLiteral("doctors"), doctors.join(QLatin1Char(',')));
    parameters.insert(QStringLiteral("patientFetchType"), 3);
    parameters.insert(QStringLiteral("statusIn"), QVariant::fromValue(QList<quint8>{0, 10}));
    if (m_filters & WithoutDate)
        parameters.insert(QStringLiteral("date[allowNull]"), true);
    if (m_filters & WithDate) {
        parameters.insert(QStringLiteral("date[from]"), m_dateFrom);
        parameters.insert(QStringLiteral("date[to]"), m_dateTo);
    }
    return parameters;
}

void WaitingListModel::tryReload()
{
    if (!m_dirty)
        return;
    beginResetModel();
    // Emptied before the request, because appointListChanged() merges into what is there: visits
    // that the new answer leaves out would otherwise stay.
    m_appoints.clear();
    m_keys.clear();
    endResetModel();
    m_relay->loadAppointList(reloadParameters());
    m_dirty = false;
}

// Applies the filters to one visit. Doctor 0 and a missing date pass the membership and range
// checks and are judged by the WithoutDoctor and WithoutDate flags further down. Example: with
// just WithDoctor and WithDate set, an undated visit of a chosen doctor is refused by the last
// line. Both ends of the date range count as inside.
bool WaitingListModel::belongs(const Data::Appoint &appoint) const
{
    if (appoint.action() == 1)
        return false;
    if (appoint.appStatusId() != 0 && appoint.appStatusId() != 10)
        return false;
    const int doctor = appoint.appDoc();
    if (doctor != 0 && !m_doctors.contains(doctor))
        return false;
    const QDate date = appoint.appDate();
    if (date.isValid() && (date < m_dateFrom || date > m_dateTo))
        return false;
    if (!(m_filters & WithDoctor) && doctor != 0)
        return false;
    if (!(m_filters & WithoutDoctor) && doctor == 0)
        return false;
    if (!(m_filters & WithDate) && date.isValid())
        return false;
    return (m_filters & WithoutDate) || date.isValid();
}

// Builds a text whose plain comparison gives the order. Doctor, date and time have fixed widths,
// so they compare field by field: a visit with a doctor on 5 March 2024 at 09:30 starts
// "1-20240305-0930-". Visits without a doctor come first, and the letters used for a missing date
// or time sort after digits, so undated visits follow dated ones. In mode 2 a leading 0 puts
// visits with the chosen tag ahead of the rest.
QString WaitingListModel::sortKey(const Data::Appoint &appoint) const
{
    QStringList parts;
    if (m_sorting == 2) {
        const QString tag = QString::number(m_sortTag);
        const bool tagged = !appoint.parameter(QStringLiteral("ili") + tag).isEmpty() || !appoint.parameter(QStringLiteral("ill") + tag).isEmpty();
        parts << (tagged ? QStringLiteral("0") : QStringLiteral("1"));
    }
    parts << (appoint.appDoc() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    parts << (appoint.appDate().isValid() ? appoint.appDate().toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("zzzzZZzz"));
    parts << (appoint.appStart().isValid() ? appoint.appStart().toString(QStringLiteral("HHmm")) : QStringLiteral("ZZZZ"));
    parts << appoint.parameter(QStringLiteral("lp"));
    parts << appoint.createdDate().toString(Qt::ISODate);
    return parts.join(QLatin1Char('-'));
}

void WaitingListModel::appointListChanged(const Data::AppointList &list)
{
    if (!m_dateFrom.isValid() || !m_dateTo.isValid())
        return;
    // Patients are read before the reset: reading one may wait on the server while events run,
    // and nothing may see the model half reset.
    Data::AppointList taken = list;
    PatientListModel *patients = Model::instance() ? Model::instance()->patientListModel() : nullptr;
    for (Data::Appoint &appoint : taken) {
        // The patient is looked up just for visits that will be shown and whose patient was not
        // already fetched for the calendar. If the lookup finds nobody, the visit keeps the
        // patient it came with.
        if (!belongs(appoint) || appoint.appPat().fetchType() == Data::Patient::CalendarFetch || !patients || appoint.patientId() == 0)
            continue;
        const Data::Patient patient = patients->patient(uint(appoint.patientId()), 2);
        if (patient.id() != 0)
            appoint.setAppPat(patient);
    }
    // A single visit is handled with row signals, so views keep their selection and scroll
    // position, which a model reset loses.
    if (taken.size() == 1) {
        takeOne(taken.first());
        return;
    }
    beginResetModel();
    for (const Data::Appoint &appoint : qAsConst(taken)) {
        auto same = std::find_if(m_appoints.begin(), m_appoints.end(),
                                 [&appoint](const Data::Appoint &a) { return a.appId() == appoint.appId(); });
        // A visit already listed is replaced, a new one is appended, and one that no longer
        // belongs is taken out; the order is restored afterwards.
        if (belongs(appoint)) {
            if (same != m_appoints.end())
                *same = appoint;
            else
                m_appoints.append(appoint);
        } else if (same != m_appoints.end()) {
            m_appoints.erase(same);
        }
    }
    // Each key is computed once here and not again in every comparison. The stable sort leaves
    // visits with equal keys in their earlier order.
    QVector<QPair<QString, Data::Appoint>> keyed;
    keyed.reserve(m_appoints.size());
    for (const Data::Appoint &appoint : qAsConst(m_appoints))
        keyed.append({sortKey(appoint), appoint});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_appoints.clear();
    m_keys.clear();
    for (const auto &entry : qAsConst(keyed)) {
        m_keys.append(entry.first);
        m_appoints.append(entry.second);
    }
    endResetModel();
}

// Inserts, moves, updates or removes one visit while keeping the list sorted. It relies on m_keys
// being sorted already, since the place is found by binary search; a visit whose key equals others
// goes after them.
void WaitingListModel::takeOne(const Data::Appoint &appoint)
{
    int at = -1;
    for (int row = 0; row < m_appoints.size() && at < 0; ++row) {
        if (m_appoints.at(row).appId() == appoint.appId())
            at = row;
    }
    if (!belongs(appoint)) {
        if (at >= 0) {
            beginRemoveRows(QModelIndex(), at, at);
            m_appoints.removeAt(at);
            m_keys.removeAt(at);
            endRemoveRows();
        }
        return;
    }
    const QString key = sortKey(appoint);
    const int place = int(std::upper_bound(m_keys.cbegin(), m_keys.cend(), key) - m_keys.cbegin());
    if (at < 0) {
        beginInsertRows(QModelIndex(), place, place);
        m_appoints.insert(place, appoint);
        m_keys.insert(place, key);
        endInsertRows();
        return;
    }
    // The place among the other rows.
    const int to = at < place ? place - 1 : place;
    if (to != at) {
        // Qt wants the destination as the row to insert before, counted while the moved row is
        // still in place, so a move down passes to + 1. In the example that is 3, while move()
        // takes the final row 2.
        beginMoveRows(QModelIndex(), at, at, QModelIndex(), to > at ? to + 1 : to);
        m_appoints.move(at, to);
        m_keys.move(at, to);
        endMoveRows();
    }
    // Written after the move, so the new visit and key land in the final row; dataChanged also
    // covers a visit that changed without moving.
    m_appoints[to] = appoint;
    m_keys[to] = key;
    emit dataChanged(index(to), index(to));
}

int WaitingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_appoints.size();
}

// There is no display text: a delegate has to draw the entry from the visit given under the edit
// and user roles.
QVariant WaitingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid())
        return QVariant();
    const Data::Appoint appoint = index.row() < m_appoints.size() ? m_appoints.at(index.row()) : Data::Appoint();
    switch (role) {
    case Qt::EditRole:
    case Qt::UserRole:
        return QVariant::fromValue(appoint);
    case Qt::ToolTipRole:
        return toolTip(appoint);
    default:
        return QVariant();
    }
}

QString WaitingListModel::toolTip(const Data::Appoint &appoint) const
{
    QStringList lines;
    if (!appoint.appDate().isNull()) {
        lines << tr("Kuupäev: %1").arg(appoint.appDate().toString(QStringLiteral("dd.MM.yyyy")));
        lines << tr("Kellaaeg: %1").arg(appoint.appStart().toString(QStringLiteral("HH:mm")));
    }
    lines << tr("Kestus: %1").arg(appoint.lengthText(Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt()));
    // An entry waiting for any doctor has none to name; a doctor the local list lacks is named
    // by her id.
    lines << tr("Raviarst: %1").arg(appoint.appDoc() != 0 ? Model::doctor(appoint.appDoc(), true).displayName(false) : QString());
    lines << tr("Profiil: %1").arg(Model::appProfileName(appoint.appProfile()));
    QStringList tags;
    // A tag is listed when the visit has a non-blank mark for it, under "ill" first and "ili"
    // second, and the firm has given the tag a name; marks of unnamed tags are left out.
    for (int tag = 0; tag <= 14; ++tag) {
        const QString n = QString::number(tag);
        QString mark = appoint.parameter(QStringLiteral("ill") + n).trimmed();
        if (mark.isEmpty())
            mark = appoint.parameter(QStringLiteral("ili") + n).trimmed();
        const QString name = firmSettingText(QStringLiteral("Tags/name") + n);
        if (!mark.isEmpty() && !name.isEmpty())
            tags << name;
    }
    if (!tags.isEmpty())
        lines << tr("Tagid: %1").arg(tags.join(QStringLiteral(", ")));
    lines << QString();
    if (appoint.parameter(QStringLiteral("first")) == QLatin1String("1"))
        lines << tr("ESMAKORDNE");
    if (appoint.parameter(QStringLiteral("case")) == QLatin1String("1"))
        lines << tr("LEPINGULINE");
    if (appoint.parameters().contains(QStringLiteral("waitingSince")))
        lines << tr("Ootel alates: %1")
                     .arg(QDateTime::fromString(appoint.parameter(QStringLiteral("waitingSince")), Qt::ISODate)
                              .toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    if (!appoint.appComment().isEmpty())
        lines << tr("Kommentaar: %1").arg(appoint.appComment());
    if (appoint.smsResult() != 0)
        lines << QStringLiteral("%1: %2").arg(appoint.smsType() == 1 ? QStringLiteral("E-MAIL") : QStringLiteral("SMS"),
                                              SMSModel::statusText(appoint.smsResult()));
    // The "g" format drops trailing zeros: 10 shows as 10% and 12.5 as 12.5%.
    if (appoint.appPat().discount() > 0)
        lines << tr("Soodustus: %1%").arg(QString::number(appoint.appPat().discount(), 'g', 6));
    return lines.join(QLatin1Char('\n'));
}

QVariant WaitingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
    if (orientation != Qt::Horizontal)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return tr("Ootelist");
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        return QFont(QStringLiteral("Arial"), 12, QFont::Normal, false);
    default:
        return QVariant();
    }
}

// Gives just the two roles that carry the visit, without asking data() for the rest.
QMap<int, QVariant> WaitingListModel::itemData(const QModelIndex &index) const
{
    return {{Qt::EditRole, data(index, Qt::EditRole)}, {Qt::UserRole, data(index, Qt::UserRole)}};
}

bool WaitingListModel::setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles)
{
    // The list view, in its overwrite mode, nulls the roles of an entry dragged out with a move.
    if (roles.contains(Qt::UserRole) && roles.value(Qt::UserRole).isNull()) {
        // The entry is looked up by the id kept in mimeData(), because rows may have shifted
        // during the drag. The index serves just when no id was kept. If the dragged visit has
        // already left the list, nothing is removed, so a neighbour that took its row stays.
        int row = -1;
        for (int i = 0; i < m_appoints.size() && row < 0; ++i) {
            if (m_appoints.at(i).appId() == m_draggedId)
                row = i;
        }
        if (row < 0 && m_draggedId == 0 && index.isValid() && index.row() < m_appoints.size())
            row = index.row();
        m_draggedId = 0;
        if (row >= 0) {
            beginRemoveRows(QModelIndex(), row, row);
            m_appoints.removeAt(row);
            m_keys.removeAt(row);
            endRemoveRows();
        }
        return true;
    }
    return QAbstractListModel::setItemData(index, roles);
}

// Names the format the list accepts, not the one it gives out: mimeData() writes
// WaitingAppointMime, so the list's own entries cannot be dropped back on it.
QStringList WaitingListModel::mimeTypes() const
{
    return {QString::fromLatin1(CalendarModel::AppointMime)};
}

// Carries just the first index. The visit is written before its row, and a reader must follow that
// order; with no index the row is -1 and the visit a default one.
QMimeData *WaitingListModel::mimeData(const QModelIndexList &indexes) const
{
    const int row = indexes.isEmpty() ? -1 : indexes.first().row();
    const Data::Appoint appoint = row >= 0 && row < m_appoints.size() ? m_appoints.at(row) : Data::Appoint();
    m_draggedId = appoint.appId();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << appoint << qint32(row);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(CalendarModel::WaitingAppointMime), bytes);
    return data;
}

// Turns a calendar visit into a waiting one: the start time is cleared and the status becomes 10,
// while doctor and date stay. The drop position is ignored, since sortKey() decides the row.
// Nothing is inserted here; the visit comes back through the relay.
bool WaitingListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &)
{
    if (!data || !data->hasFormat(QString::fromLatin1(CalendarModel::AppointMime)))
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    QByteArray bytes = data->data(QString::fromLatin1(CalendarModel::AppointMime));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint32 row = 0;
    qint32 column = 0;
    Data::Appoint appoint;
    // Row and column are not used but must be read first to reach the visit. Broken data or a
    // visit without an id is refused before anything is sent.
    stream >> row >> column >> appoint;
    if (stream.status() != QDataStream::Ok || appoint.appId() == 0)
        return false;
    appoint.setAppStart(QTime());
    appoint.setAppStatusId(10);
    appoint.setAction(3);
    // Set just when absent, so a visit that waited before keeps the moment it first began to wait.
    if (!appoint.parameters().contains(QStringLiteral("waitingSince")))
        appoint.setParameter(QStringLiteral("waitingSince"), Socket::dateTime().toString(Qt::ISODate));
    // Sent: the relay announces it at once, so it shows here when it belongs. Not sent: the drag
    // source must keep the visit.
    return !m_relay->write(appoint).isCanceled();
}

Qt::DropActions WaitingListModel::supportedDropActions() const
{
    // With a move, the view clears the dragged entry through setItemData(), which is where the row
    // is removed.
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions WaitingListModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::ItemFlags WaitingListModel::flags(const QModelIndex &index) const
{
    // The empty part of the list takes drops too; the root itself is no item to drag.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}
