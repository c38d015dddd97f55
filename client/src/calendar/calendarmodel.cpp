/*
 * Holds the calendar's grid: rows are times, columns are the doctors of one day or, in week view,
 * seven days of one doctor. Visits, slots, slot notes and work entries lie in hashes keyed by
 * cell, and data() picks the one to show. setScope() comes first, since it sets the dates, doctors
 * and row times and empties the hashes; the load functions then fetch lists and the place
 * functions lay them out. Visits arrive through the relay's signal, and a drop hands its changed
 * visit to the relay instead of writing the grid itself.
 */
#include "client/src/calendar/calendarmodel.h"

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/patients/patientlistmodel.h"

#include "client/src/kit/questions.h"
#include "client/src/messaging/reminderrules.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QBrush>
#include <QDataStream>
#include <QMimeData>
#include <QColor>
#include <QFont>
#include <QLocale>
#include <QSize>
#include <QSqlQuery>

namespace {

// One value for all models. It is read when visits and slot notes are placed, so a switch leaves
// cells already filled as they are; slots and work entries do not heed it.
bool s_hideAppointments = false;

// "E T K N R L P": Monday to Sunday.
QByteArray dayLetter(const QDate &date)
{
    // Needs a valid date, whose dayOfWeek() runs from 1 to 7: Wednesday is 3 and gives letters[2],
    // "K".
    static const char letters[] = "ETKNRLP";
    return QByteArray(1, letters[date.dayOfWeek() - 1]);
}

int minuteOf(const QTime &time)
{
    return time.hour() * 60 + time.minute();
}

// The comment wrapped as the tool tip shows it: 70 letters on the first line, 80 after.
QString wrapped(const QString &comment)
{
    QString text;
    int sum = 0;
    bool first = true;
    const QStringList words = comment.split(QLatin1Char(' '));
    for (const QString &word : words) {
        text += word + QLatin1Char(' ');
        // Spaces are not counted, and the limit is tested after the word went in, so a line ends
        // with the word that carries it past the limit and no word is split.
        sum += word.size();
        if (sum > (first ? 70 : 80)) {
            text += QLatin1Char('\n');
            sum = 0;
            first = false;
        }
    }
    return text;
}

} // namespace

CalendarModel::CalendarModel(QObject *parent, AppointManager *relay) : QAbstractTableModel(parent)
{
    readGeometry();
    // A relay given by the caller takes the place of the shared manager; its signal brings changed
    // visits to appointListChanged().
    m_relay = relay ? relay : AppointManager::instance();
    connect(m_relay, &AppointManager::appointListChanged, this, &CalendarModel::appointListChanged);
    if (PatientListModel *patients = PatientListModel::shared())
        connect(patients, &PatientListModel::patientChanged, this, &CalendarModel::updatePatient);
}

void CalendarModel::setHideAppointments(bool hide)
{
    s_hideAppointments = hide;
}

bool CalendarModel::hideAppointments()
{
    return s_hideAppointments;
}

void CalendarModel::readGeometry()
{
    m_ratio = calendarSlotRatio();
    const int rows = calendarRowCount();
    m_rowTimes.resize(rows);
    m_rowOfMinute.clear();
    for (int row = 0; row < rows; ++row) {
        const QTime time = calendarRowTime(row);
        m_rowTimes[row] = time;
        // Should two rows carry the same minute, the first keeps it, so rowOf() gives the upper
        // one.
        if (!m_rowOfMinute.contains(minuteOf(time)))
            m_rowOfMinute.insert(minuteOf(time), row);
    }
}

void CalendarModel::setScope(const QDate &date, bool weekView, const Data::UserList &doctors)
{
    // A cell key means another date or doctor in the new scope, so the hashes and the loaded lists
    // are emptied within one reset, and the row times are read again with them. The new contents
    // have to be loaded afterwards.
    beginResetModel();
    m_date = date;
    m_weekView = weekView;
    m_doctors = doctors;
    readGeometry();
    m_apps.clear();
    m_appRows.clear();
    m_appCells.clear();
    m_work.clear();
    m_slots.clear();
    m_notes.clear();
    m_workList.clear();
    m_slotList.clear();
    m_noteList.clear();
    endResetModel();
}

Data::User CalendarModel::doctorAt(int column) const
{
    // In week view the column chooses the day and not the doctor, so each column belongs to the
    // first doctor of the list.
    if (m_weekView)
        return m_doctors.isEmpty() ? Data::User() : m_doctors.first();
    return column >= 0 && column < m_doctors.size() ? m_doctors.at(column) : Data::User();
}

QDate CalendarModel::dateAt(int column) const
{
    return m_weekView ? m_date.addDays(column) : m_date;
}

int CalendarModel::rowOf(const QTime &time) const
{
    // Matches the exact minute: 10:30 is looked up as 630, and a time that falls between two rows
    // gives -1, not the nearest row.
    return time.isValid() ? m_rowOfMinute.value(minuteOf(time), -1) : -1;
}

int CalendarModel::columnOfDoctor(int doctorId) const
{
    for (int column = 0; column < m_doctors.size(); ++column) {
        if (m_doctors.at(column).id() == doctorId)
            return column;
    }
    return -1;
}

int CalendarModel::columnOfDate(const QDate &date) const
{
    // With a first day of 28.12.2026, the 30th gives column 2 and 04.01.2027, seven days on, gives
    // -1.
    const qint64 days = m_date.daysTo(date);
    return date.isValid() && days >= 0 && days < 7 ? int(days) : -1;
}

int CalendarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowTimes.size();
}

int CalendarModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_weekView ? 7 : m_doctors.size();
}

int CalendarModel::rowsOf(const Data::Appoint &appoint) const
{
    return calendarRowsForUnits(appoint.appLength(), m_ratio);
}

QVariant CalendarModel::scheduleAt(Cell key) const
{
    // A note hides the slot beneath it, and a slot hides the work entry. A slot of type 0 still
    // decides the cell: the value is empty and the work entry is not looked at.
    const auto note = m_notes.constFind(key);
    if (note != m_notes.constEnd())
        return QVariant::fromValue(*note);
    const auto slot = m_slots.constFind(key);
    if (slot != m_slots.constEnd())
        return int(slot->slotType()) != 0 ? QVariant::fromValue(*slot) : QVariant();
    const auto work = m_work.constFind(key);
    return work != m_work.constEnd() && work->type() != Data::WorkScheduleItem::NoType ? QVariant::fromValue(*work)
                                                                                       : QVariant();
}

QVariant CalendarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const Cell key = cellOf(index);
    switch (role) {
    case Qt::EditRole:
        // Gives the schedule even where a visit begins, unlike Qt::UserRole, which puts the visit
        // first.
        return scheduleAt(key);
    case Qt::ToolTipRole: {
        const auto app = m_apps.constFind(key);
        return app != m_apps.constEnd() && app->appId() != 0 ? QVariant(toolTip(*app, key)) : QVariant();
    }
    case Qt::BackgroundRole:
        // Shades the odd hours: rows from 09:00 to 09:59 are coloured, those of 10 are not.
        return rowTime(index.row()).hour() % 2 == 1 ? QVariant(QColor(QStringLiteral("#EAF1E4"))) : QVariant();
    case Qt::UserRole: {
        // m_apps holds a visit under its first cell only. The rows it runs over are in m_appRows,
        // so here they answer with their schedule.
        const auto app = m_apps.constFind(key);
        return app != m_apps.constEnd() ? QVariant::fromValue(*app) : scheduleAt(key);
    }
    default:
        return QVariant();
    }
}

QString CalendarModel::roomText(quint16 doctor, const QDate &date) const
{
    return CreateTables::calendarRoom(doctor, Socket::clinic().id(), date).text();
}

QString CalendarModel::roomOf(quint16 doctor, const QDate &date, Cell key) const
{
    // With this setting on, the room is that of the slot in the cell and can differ within a day;
    // otherwise one lookup by doctor, clinic and date serves the whole column.
    if (Socket::value("WorkSchedule/v3enabled", Data::FirmLevel, false).toBool())
        return m_slots.value(key).slotRoom();
    return roomText(doctor, date);
}

QString CalendarModel::roomAt(const QModelIndex &index) const
{
    if (!m_showRooms || !index.isValid())
        return QString();
    return roomOf(quint16(doctorAt(index.column()).id()), dateAt(index.column()), cellOf(index));
}

QString CalendarModel::toolTip(const Data::Appoint &appoint, Cell key) const
{
    QString status;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT `desc2` FROM appStatus WHERE `code`=? LIMIT 1"));
    // A failed query or an unknown code leaves the status empty, and the tool tip is built all the
    // same.
    query.addBindValue(int(appoint.appStatusId()));
    if (query.exec() && query.next())
        status = query.value(0).toString();
    const Data::Patient patient = appoint.appPat();
    // All six values go in with one arg() call. They are matched by number, so %6, the patient's
    // name, may stand first in the text, and a "%1" inside a name is not replaced in turn.
    QString text = tr("Klient: %6\nKuupäev: %1\nKellaaeg: %2\nStaatus: %3\nRaviarst: %4\nProfiil: %5")
                       .arg(appoint.appDate().toString(QStringLiteral("dd.MM")), appoint.appStart().toString(QStringLiteral("HH:mm")),
                            status, Model::doctor(appoint.appDoc(), false).displayName(false),
                            Model::appProfileName(appoint.appProfile()), patient.fullName(false));
    if (appoint.parameter(QStringLiteral("first")) == QLatin1String("1"))
        text += QStringLiteral("\nESMAKORDNE");
    if (appoint.parameter(QStringLiteral("case")) == QLatin1String("1"))
        text += QStringLiteral("\nLEPINGULINE");
    const Data::StringMap parameters = appoint.parameters();
    if (parameters.contains(QStringLiteral("waitingSince")))
        text += tr("\nOotel alates: %1")
                    .arg(QDateTime::fromString(parameters.value(QStringLiteral("waitingSince")), Qt::ISODate)
                             .toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    if (!appoint.appComment().isEmpty())
        text += tr("\nKommentaar: %1").arg(wrapped(appoint.appComment()));
    if (appoint.smsResult() != 0)
        text += QStringLiteral("\n%1: %2").arg(appoint.smsType() == 1 ? tr("E-MAIL") : tr("SMS"), SMSModel::statusText(appoint.smsResult()));
    if (patient.discount() > 0)
        text += tr("\nSoodustus: %1%").arg(QString::number(patient.discount(), 'g', 6));
    if (m_showRooms) {
        const QString room = roomOf(appoint.appDoc(), appoint.appDate(), key);
        if (!room.isEmpty())
            text += tr("\nRuum: %1").arg(room);
    }
    QStringList tags;
    // Tags have 15 numbered places, 0 to 14. Place 3 is listed when the firm has named it and the
    // visit's "ill3" or "ili3" holds more than blanks.
    for (int i = 0; i < 15; ++i) {
        const QString name = Socket::value(QByteArray("Tags/name") + QByteArray::number(i), Data::FirmLevel).toString();
        if (name.isEmpty())
            continue;
        if (!appoint.parameter(QStringLiteral("ill%1").arg(i)).trimmed().isEmpty()
            || !appoint.parameter(QStringLiteral("ili%1").arg(i)).trimmed().isEmpty())
            tags << name;
    }
    if (!tags.isEmpty())
        text += tr("\nTagid: %1").arg(tags.join(QStringLiteral(", ")));
    return text;
}

QVariant CalendarModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        switch (role) {
        case Qt::SizeHintRole:
            return QSize(45, 8);
        case Qt::DisplayRole: {
            const QTime time = rowTime(section);
            // A full hour reads "09:00"; the rows between show their minutes alone, such as "15".
            return time.toString(time.minute() == 0 ? QStringLiteral("hh:mm") : QStringLiteral("mm"));
        }
        case Qt::FontRole:
            return QFont(QStringLiteral("Tahoma"), 10, QFont::Normal);
        default:
            return QVariant();
        }
    }
    switch (role) {
    case Qt::DisplayRole: {
        if (m_weekView)
            return QLocale().toString(dateAt(section), QStringLiteral("ddd dd.MM.yyyy"));
        // Week view has returned above, so from here on the section is a place in the doctor list.
        if (section < 0 || section >= m_doctors.size())
            return QVariant();
        const Data::User doctor = m_doctors.at(section);
        QString text = QStringLiteral("%1. %2").arg(doctor.firstName().left(1), doctor.lastName());
        if (m_showRooms) {
            const QString room = roomText(quint16(doctor.id()), m_date);
            // The line feed gives the room a line of its own, as CalendarHeader splits the text
            // there before it wraps.
            if (!room.isEmpty())
                text += QLatin1Char('\n') + room;
        }
        return text;
    }
    case Qt::FontRole:
        return QFont(QStringLiteral("Arial"), 12, QFont::Normal);
    case Qt::ForegroundRole:
        // Only week view has a date for each column; in day view the columns share one date and
        // mark no holiday.
        if (m_weekView && isPublicHoliday(dateAt(section)))
            return QBrush(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags CalendarModel::flags(const QModelIndex &index) const
{
    // Without flags the cells can be neither selected, dragged nor dropped on.
    if (Socket::user().level() == 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const Data::Appoint app = index.isValid() ? m_apps.value(cellOf(index)) : Data::Appoint();
    // A cell is either a drag source or a drop target. One where a saved visit with a patient
    // begins can be dragged; the others accept drops, subject to canDropMimeData().
    if (index.isValid() && app.appId() != 0 && app.patientId() != 0)
        flags |= Qt::ItemIsDragEnabled;
    else
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QMap<int, QVariant> CalendarModel::itemData(const QModelIndex &index) const
{
    QMap<int, QVariant> roles;
    // The base class gathers only the roles below Qt::UserRole, so the visit itself would be left
    // out.
    for (int role : {int(Qt::BackgroundRole), int(Qt::UserRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
        roles.insert(role, data(index, role));
    return roles;
}

bool CalendarModel::setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles)
{
    // A null value under Qt::UserRole asks for the cell to be emptied. The visit then leaves the
    // grid only; nothing is sent to the relay.
    if (roles.contains(Qt::UserRole) && roles.value(Qt::UserRole).isNull()) {
        removeApp(index);
        return true;
    }
    return QAbstractTableModel::setItemData(index, roles);
}

// ---- drag and drop ----

const char *const CalendarModel::AppointMime = "application/vnd.appoint";
// This format carries the visit and then a row, while AppointMime carries row, column and visit.
const char *const CalendarModel::WaitingAppointMime = "application/vnd.waitingAppoint";

QStringList CalendarModel::mimeTypes() const
{
    return {QString::fromLatin1(AppointMime), QString::fromLatin1(WaitingAppointMime)};
}

Qt::DropActions CalendarModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions CalendarModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData *CalendarModel::mimeData(const QModelIndexList &indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex &index : indexes) {
        if (!index.isValid())
            continue;
        // dropMimeData() reads in this same order, and reads the first entry only, so a change
        // here needs the same change there.
        stream << qint32(index.row()) << qint32(index.column()) << m_apps.value(cellOf(index));
    }
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(AppointMime), bytes);
    return data;
}

bool CalendarModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int column, const QModelIndex &parent) const
{
    if (!data || (!data->hasFormat(QString::fromLatin1(AppointMime)) && !data->hasFormat(QString::fromLatin1(WaitingAppointMime))))
        return false;
    // A drop onto a cell comes with that cell as the parent and with row and column at -1. Without
    // a valid parent the drop did not hit a cell.
    return column <= 0 && parent.isValid() && m_apps.value(cellOf(parent)).appId() == 0;
}

// Makes the dragged visit fit the target cell in steps: read it, shorten it to the free rows, let
// the block hook adjust it, set time, doctor, date and status, fetch an id for a copy, then pass
// it to the relay. The hashes are not written here; cells change once the relay signals the visit.
// A result of false says that the drop was not carried out, so a move must not clear its source.
bool CalendarModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int column, const QModelIndex &parent)
{
    if (!data || (parent.isValid() && m_apps.value(cellOf(parent)).appId() != 0))
        return false;
    const bool fromGrid = data->hasFormat(QString::fromLatin1(AppointMime));
    const bool fromWaiting = data->hasFormat(QString::fromLatin1(WaitingAppointMime));
    if (!fromGrid && !fromWaiting)
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    if (column > 0 || !parent.isValid())
        return false;
    QByteArray bytes = data->data(QString::fromLatin1(fromGrid ? AppointMime : WaitingAppointMime));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    Data::Appoint appoint;
    qint32 row = 0;
    qint32 sourceColumn = 0;
    if (fromGrid)
        stream >> row >> sourceColumn >> appoint;
    else
        stream >> appoint >> row;
    // A payload cut short shows in the stream's status, and a visit without a patient is not
    // accepted.
    if (stream.status() != QDataStream::Ok || appoint.patientId() == 0)
        return false;
    QModelIndex target = parent;
    // m_apps holds first cells, so this looks for the next visit beginning within the wanted rows;
    // the dragged visit's own old cell is no obstacle. For target row 10, four rows and another
    // visit at row 12, last is 11, or 10 with the v2 setting.
    for (int r = target.row() + 1; r < target.row() + rowsOf(appoint); ++r) {
        const Data::Appoint other = m_apps.value(cell(r, target.column()));
        if (other.appId() == 0 || other.appId() == appoint.appId())
            continue;
        const bool v2 = Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool();
        const int last = v2 ? target.row() : r - 1;
        if (!rowTime(last).isValid())
            return false;
        // The user is asked only with this setting; without it the visit is shortened at once. No
        // is the default, and an answer other than Yes ends the drop.
        if (Socket::value("Calendar/warnAppChange", Data::FirmLevel, false).toBool()
            && Questions::ask(nullptr, tr("Visiidi liigutamine"),
                              tr("Valitud asukohas ei ole piisavalt vaba aega antud visiidi mahutamiseks. Visiidi kestvus muudetakse "
                                 "minimaalseks.\nKas soovite jätkata?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return false;
        // The length is passed as a quint8 and must be at least one unit, hence the bounds 1 and
        // 255.
        appoint.setAppLength(quint8(qBound(1, calendarUnitsForRows(target.row(), last, m_ratio), 255)));
        break;
    }
    if (m_fitBlock) {
        QModelIndex start = target;
        QModelIndex end = target;
        // The hook may refuse the drop or move both ends. Its start then becomes the target, and
        // the rows from start to end give the length in place of the one found above.
        if (!m_fitBlock(start, end))
            return false;
        if (rowTime(end.row()).isValid() && start.isValid()) {
            target = start;
            appoint.setAppLength(quint8(qBound(1, calendarUnitsForRows(start.row(), end.row(), m_ratio), 255)));
        }
    }
    if (Model::instance()) {
        const Data::Patient patient = Model::instance()->patientListModel()->patient(uint(appoint.patientId()), 2);
        // With id 0 the list had no such patient, and the visit keeps the one from the payload.
        if (patient.id() != 0)
            appoint.setAppPat(patient);
    }
    // Read now, because the status is overwritten below and the copy branch still needs the old
    // one.
    const int before = appoint.appStatusId();
    appoint.setAppStart(rowTime(target.row()));
    appoint.setAppDoc(quint16(doctorAt(target.column()).id()));
    appoint.setAppDate(dateAt(target.column()));
    // Against the server's clock, date and time together: a visit placed at or before now is active.
    appoint.setAppStatusId(QDateTime(appoint.appDate(), appoint.appStart()) <= Socket::dateTime() ? 2 : 1);
    if (appoint.appStatusId() != 0 && appoint.appStatusId() != 10)
        appoint.setParameter(QStringLiteral("waitingSince"), QString());
    appoint.setSmsResult(0);
    // The rules are given the visit as it stands, so the new start, doctor, date and status have
    // to be set before this call.
    appoint.setRemind(AutoReminderRules::instance().check(appoint));
    appoint.setAction(3);
    appoint.setChangedBy(quint16(Socket::user().id()));
    // With the v2 setting the visit's type follows the target cell: at most the first five
    // characters of its work entry's text, without outer blanks.
    if (Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool())
        appoint.setParameter(QStringLiteral("type"), m_work.value(cellOf(target)).text().left(5).trimmed());
    if (action == Qt::CopyAction) {
        // A copy needs an id of its own, which the server gives in a blocking request. With the
        // source's id it would count as the same visit, and setApp() would take the source out of
        // its cell. No link, no number or an id of 0 ends the drop.
        Socket *link = m_relay ? m_relay->link() : nullptr;
        if (!link)
            return false;
        Data::Request request(Data::AppointType, QString());
        request.setParameter(QStringLiteral("patientId"), uint(appoint.patientId()));
        request.setParameter(QStringLiteral("appoint"), appoint.toVariant());
        bool number = false;
        const quint32 id = link->wait(request, 3000).data().toUInt(&number);
        if (!number || id == 0)
            return false;
        appoint.setAppId(id);
        // A copy loses the mark of a first visit, unless the source had status 7; then the
        // parameter stays as it was.
        if (before != 7)
            appoint.setParameter(QStringLiteral("first"), QStringLiteral("0"));
    }
    // A visit without a profile is not written but handed to the dialog. The result is false, so
    // the source stays where it is.
    if (appoint.appProfile().isEmpty()) {
        emit appointDialogRequested(appoint);
        return false;
    }
    // Not sent (no link): the drag source keeps its entry.
    return !m_relay->write(appoint).isCanceled();
}

Data::Appoint CalendarModel::appointAt(const QModelIndex &index, bool fill, const QDate &date, int clinicId) const
{
    if (index.column() < 0)
        return Data::Appoint();
    const Cell key = cellOf(index);
    const Data::Appoint start = m_apps.value(key);
    if (start.appId() != 0)
        return start;
    // A row inside a visit answers with that visit, so a click on any row it covers finds it.
    const Data::Appoint continued = m_appRows.value(key);
    if (continued.appId() != 0)
        return continued;
    Data::Appoint fresh;
    fresh.setAppStart(rowTime(index.row()));
    // Without fill the caller gets a visit with a start time only, and date and clinicId play no
    // part.
    if (!fill)
        return fresh;
    const Data::User doctor = doctorAt(index.column());
    fresh.setAppDate(date);
    fresh.setAppDoc(quint16(doctor.id()));
    fresh.setAppClinicId(quint16(clinicId));
    fresh.setAppStatusId(1);
    fresh.setAppReasonId(61);
    QList<QByteArray> profiles = doctor.profiles();
    // Empty entries go first, as one of them could otherwise be taken as the first profile.
    profiles.removeAll(QByteArray());
    // "A66" serves when the doctor has no profiles or has that one, else the first of the list. A
    // speciality then overrides this, but only with a profile the doctor has: for "E450" and the
    // profiles "A66" and "A68" the result is "A68".
    QByteArray profile = profiles.isEmpty() || profiles.contains("A66") ? QByteArray("A66") : profiles.first();
    if (!profiles.isEmpty()) {
        const QByteArray speciality = doctor.speciality();
        if (speciality == "E450" && profiles.contains("A68"))
            profile = "A68";
        else if (speciality == "E440" && profiles.contains("A36"))
            profile = "A36";
        else if (speciality == "E270" && profiles.contains("A54"))
            profile = "A54";
    }
    fresh.setAppProfile(profile);
    return fresh;
}

QModelIndex CalendarModel::cellAt(const QTime &time, int doctorId, const QDate &date) const
{
    const int row = rowOf(time);
    int column = -1;
    // In week view the doctor must be the one shown, and the date gives the column. In day view
    // the date is not tested, so a caller has to sort out other days itself, as
    // appointListChanged() does.
    if (m_weekView) {
        if (!m_doctors.isEmpty() && m_doctors.first().id() == doctorId)
            column = columnOfDate(date);
    } else {
        column = columnOfDoctor(doctorId);
    }
    return row >= 0 && column >= 0 ? index(row, column) : QModelIndex();
}

QModelIndex CalendarModel::indexOf(const Data::Appoint &appoint) const
{
    return cellAt(appoint.appStart(), appoint.appDoc(), appoint.appDate());
}

QModelIndex CalendarModel::indexOf(const Data::WorkScheduleTimeSlotNote &note) const
{
    return cellAt(note.slotStartTime(), note.userId(), note.slotDate());
}

Data::WorkScheduleTimeSlot CalendarModel::timeSlotAt(const QModelIndex &index) const
{
    // An invalid index has column -1 and must not be made into a cell key.
    return index.column() < 0 ? Data::WorkScheduleTimeSlot() : m_slots.value(cellOf(index));
}

Data::WorkScheduleTimeSlotNote CalendarModel::slotNoteAt(const QModelIndex &index) const
{
    return index.column() < 0 ? Data::WorkScheduleTimeSlotNote() : m_notes.value(cellOf(index));
}

QHash<QModelIndex, Data::Appoint> CalendarModel::appoints() const
{
    QHash<QModelIndex, Data::Appoint> copy;
    // Each visit appears once, under its first cell. The indexes hold only until the next model
    // reset, so the copy should not be kept.
    for (auto it = m_apps.constBegin(); it != m_apps.constEnd(); ++it)
        copy.insert(indexOfCell(it.key()), it.value());
    return copy;
}

QHash<QModelIndex, Data::WorkScheduleTimeSlotNote> CalendarModel::slotNotes() const
{
    QHash<QModelIndex, Data::WorkScheduleTimeSlotNote> copy;
    for (auto it = m_notes.constBegin(); it != m_notes.constEnd(); ++it)
        copy.insert(indexOfCell(it.key()), it.value());
    return copy;
}

// ---- visits ----

void CalendarModel::wantPatient(quint32 id)
{
    PatientListModel *patients = PatientListModel::shared();
    if (!patients || m_patientsAsked.contains(id))
        return;
    // Several visits of one patient may be placed before the answer comes; the set keeps that to
    // one request. The id leaves the set with the answer, so a later visit can ask again.
    m_patientsAsked.insert(id);
    patients->patientFuture(id, Data::Patient::FullFetch).then(this, [this, id](const Data::Patient &patient) {
        m_patientsAsked.remove(id);
        if (patient.id() != 0)
            updatePatient(patient);
    });
}

void CalendarModel::setApp(const Data::Appoint &given, Cell key)
{
    if (s_hideAppointments)
        return;
    Data::Appoint appoint = given;
    const Data::Patient patient = appoint.appPat();
    // A patient marked CalendarFetch is left as it came. Others are swapped for the cached full
    // record, or asked for when there is none.
    if (patient.id() != 0 && patient.fetchType() != Data::Patient::CalendarFetch) {
        // Nothing waits here: a patient not cached comes later, through updatePatient.
        PatientListModel *patients = PatientListModel::shared();
        const Data::Patient cached = patients ? patients->cached(patient.id()) : Data::Patient();
        if (cached.id() != 0 && cached.fetchType() == Data::Patient::FullFetch)
            appoint.setAppPat(cached);
        else
            wantPatient(patient.id());
    }
    // A visit id has one cell. If the visit stood in another, that one is cleared first, or the
    // visit would show twice. takeOut() gets the key by value, which matters because it removes
    // the entry this iterator points to.
    const auto old = m_appCells.constFind(appoint.appId());
    if (old != m_appCells.constEnd() && *old != key)
        takeOut(*old);
    m_apps.insert(key, appoint);
    m_appCells.insert(appoint.appId(), key);
    // A visit of four rows at row 10 also enters rows 11 to 13. Rows left from a longer former
    // length are not cleared here, so that has to be done before the call.
    const int rows = rowsOf(appoint);
    for (int d = 1; d < rows; ++d)
        m_appRows.insert(cell(rowOfCell(key) + d, columnOfCell(key)), appoint);
}

void CalendarModel::clearAppRows(const Data::Appoint &appoint, Cell key)
{
    // Only the rows of this visit: a longer old length must not wipe the next visit's rows.
    const int rows = rowsOf(appoint);
    for (int d = 1; d < rows; ++d) {
        const Cell below = cell(rowOfCell(key) + d, columnOfCell(key));
        const auto it = m_appRows.find(below);
        if (it != m_appRows.end() && it->appId() == appoint.appId())
            m_appRows.erase(it);
    }
}

void CalendarModel::takeOut(Cell key)
{
    // The old visit is kept in hand because its length tells which rows below to clear.
    const Data::Appoint old = m_apps.take(key);
    clearAppRows(old, key);
    // The id may already lead to another cell, and then that entry must stay.
    if (m_appCells.value(old.appId()) == key)
        m_appCells.remove(old.appId());
    emit indexChanged(indexOfCell(key));
}

void CalendarModel::removeApp(const QModelIndex &index)
{
    if (!index.isValid() || !m_apps.contains(cellOf(index)))
        return;
    takeOut(cellOf(index));
}

void CalendarModel::appointListChanged(const Data::AppointList &list)
{
    for (const Data::Appoint &appoint : list) {
        // A visit with status 10 or action 1, or with a date outside the scope, gets no cell, but
        // it is still taken out of the one it had.
        const bool shown = appoint.appStatusId() != 10 && appoint.appDate() >= m_date && appoint.appDate() <= lastDate()
                           && appoint.action() != 1;
        const auto old = m_appCells.constFind(appoint.appId());
        // Done for visits that stay as well, so a new time, doctor or length leaves no old rows
        // behind.
        if (old != m_appCells.constEnd())
            takeOut(*old);
        if (!shown)
            continue;
        const QModelIndex target = indexOf(appoint);
        // The start matches no row, or the doctor has no column.
        if (!target.isValid())
            continue;
        setApp(appoint, cellOf(target));
        emit indexChanged(target);
    }
    if (m_weekView || !m_hideDoctors)
        return;
    QSet<int> busy;
    // Gathered after the whole list has been worked in, so a doctor whose last visit has gone no
    // longer counts as busy. The column stays visible if the doctor has a schedule.
    for (const Data::Appoint &appoint : qAsConst(m_apps))
        busy.insert(appoint.appDoc());
    QVector<bool> visible(m_doctors.size());
    for (int column = 0; column < m_doctors.size(); ++column) {
        const Data::User doctor = m_doctors.at(column);
        visible[column] = doctor.param(QStringLiteral("hasSchedule")).toBool() || busy.contains(doctor.id());
    }
    emit columnVisibilityWanted(visible);
}

void CalendarModel::updateApp(const Data::Appoint &appoint, const QModelIndex &index)
{
    if (!index.isValid() || appoint.appId() == 0)
        return;
    const Cell key = cellOf(index);
    const Data::Appoint old = m_apps.value(key);
    // When a visit shrinks from four rows to two, setApp() writes only the second, and the third
    // and fourth would go on pointing to it. The old length is needed to clear them, so this comes
    // first.
    if (old.appId() != 0 && old.appLength() != appoint.appLength())
        clearAppRows(old, key);
    setApp(appoint, key);
    emit indexChanged(index);
}

void CalendarModel::updatePatient(const Data::Patient &patient)
{
    if (patient.id() == 0)
        return;
    for (auto it = m_apps.begin(); it != m_apps.end(); ++it) {
        // The patient may have several visits on show, so the search goes on after a match.
        if (it->patientId() != patient.id())
            continue;
        it->setAppPat(patient);
        emit indexChanged(indexOfCell(it.key()));
    }
}

// ---- slot notes, slots and work entries ----

int CalendarModel::noteRows(const Data::WorkScheduleTimeSlotNote &note) const
{
    const int minutes = note.slotStartTime().secsTo(note.slotEndTime()) / 60;
    // Whole divisions, each rounding down: with an interval of 5 minutes and a ratio of 3, a note
    // of 60 minutes takes 4 rows and one of 50 minutes takes 3.
    return minutes / calendarInterval() / m_ratio;
}

void CalendarModel::setSlotNote(const Data::WorkScheduleTimeSlotNote &note, Cell key)
{
    if (s_hideAppointments)
        return;
    m_notes.insert(key, note);
    const int rows = noteRows(note);
    // Each row the note covers gets its own entry, so a lookup in any of them finds it.
    for (int d = 1; d < rows; ++d)
        m_notes.insert(cell(rowOfCell(key) + d, columnOfCell(key)), note);
}

void CalendarModel::updateSlotNote(const Data::WorkScheduleTimeSlotNote &note, const QModelIndex &index)
{
    if (!index.isValid() || note.id() == 0)
        return;
    const Cell key = cellOf(index);
    const Data::WorkScheduleTimeSlotNote old = m_notes.value(key);
    // A note that now ends earlier would leave entries in its last rows. The first row needs no
    // clearing, as setSlotNote() overwrites it.
    if (old.id() != 0 && old.slotEndTime() != note.slotEndTime()) {
        const int rows = noteRows(old);
        for (int d = 1; d < rows; ++d)
            m_notes.remove(cell(index.row() + d, index.column()));
    }
    setSlotNote(note, key);
    emit indexChanged(index);
}

void CalendarModel::clear()
{
    beginResetModel();
    m_apps.clear();
    m_appRows.clear();
    m_appCells.clear();
    m_work.clear();
    m_workList.clear();
    m_slotList.clear();
    m_noteList.clear();
    endResetModel();
}

QStringList CalendarModel::doctorIds() const
{
    QStringList ids;
    for (const Data::User &doctor : m_doctors)
        ids << QString::number(doctor.id());
    return ids;
}

QList<QDate> CalendarModel::shownDates() const
{
    QList<QDate> dates;
    for (int day = 0; day < (m_weekView ? 7 : 1); ++day)
        dates << m_date.addDays(day);
    return dates;
}

void CalendarModel::loadWorkList()
{
    m_workList.clear();
    const CalendarSchedules &schedules = CalendarSchedules::installed();
    // The source is a replaceable function and may be unset; the list then stays empty.
    if (schedules.workList) {
        const QStringList ids = doctorIds();
        for (const QDate &date : shownDates())
            m_workList << schedules.workList(ids, date);
    }
    // Runs even when nothing was loaded, so that the former entries leave their cells.
    placeWorkList();
}

void CalendarModel::placeWorkList()
{
    beginResetModel();
    m_work.clear();
    for (const Data::WorkScheduleItem &item : qAsConst(m_workList)) {
        // Cancelled entries stay in the list but get no cell.
        if (item.type() == Data::WorkScheduleItem::Cancel)
            continue;
        const int row = rowOf(item.time());
        int column = -1;
        if (m_weekView) {
            for (int c = 0; c < 7 && column < 0; ++c) {
                const QDate date = dateAt(c);
                // An entry with a date belongs to that day only. One without goes by its weekday
                // letter, so "K" lands in Wednesday's column.
                if (item.date().isValid() ? item.date() == date : item.weekDay() == dayLetter(date))
                    column = c;
            }
        } else {
            column = columnOfDoctor(item.userId());
        }
        if (row >= 0 && column >= 0)
            m_work.insert(cell(row, column), item);
    }
    endResetModel();
}

void CalendarModel::setWorkItems(const Data::WorkScheduleItemList &items)
{
    for (const Data::WorkScheduleItem &item : items) {
        const int row = rowOf(item.time());
        const int column = m_weekView ? columnOfDate(item.date()) : columnOfDoctor(item.userId());
        if (row < 0 || column < 0)
            continue;
        // Writes single cells without a model reset, so the view keeps its selection and has to be
        // told of each change.
        m_work.insert(cell(row, column), item);
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed);
        emit indexChanged(changed);
    }
}

void CalendarModel::loadTimeSlots(int type)
{
    // 212 renews the slots alone, 213 the notes alone, and another value both. The list not asked
    // for keeps its contents, and placeTimeSlots() follows the same rule.
    if (type != 213)
        m_slotList.clear();
    if (type != 212)
        m_noteList.clear();
    const CalendarSchedules &schedules = CalendarSchedules::installed();
    const QStringList ids = doctorIds();
    for (const QDate &date : shownDates()) {
        if (type != 213 && schedules.timeSlots)
            m_slotList << schedules.timeSlots(ids, date);
        if (type != 212 && schedules.slotNotes)
            m_noteList << schedules.slotNotes(ids, date);
    }
    placeTimeSlots(type);
}

void CalendarModel::placeSlot(const Data::WorkScheduleTimeSlot &slot)
{
    int column = -1;
    if (m_weekView) {
        for (int c = 0; c < 7 && column < 0; ++c) {
            const QDate date = dateAt(c);
            // A slot without a date repeats by weekday, and only the last digit counts: 13 gives
            // 3, Wednesday.
            if (slot.slotDate().isValid() ? slot.slotDate() == date : slot.weekDay() % 10 == date.dayOfWeek())
                column = c;
        }
    } else {
        column = columnOfDoctor(slot.userId());
    }
    if (column < 0)
        return;
    const int type = int(slot.slotType());
    for (int row = 0; row < m_rowTimes.size(); ++row) {
        const QTime t = m_rowTimes.at(row);
        // The end is not included: a slot from 09:00 to 10:00 covers 09:45 but leaves 10:00 to the
        // next one.
        if (t < slot.slotStartTime() || t >= slot.slotEndTime())
            continue;
        const Cell key = cell(row, column);
        const Data::WorkScheduleTimeSlot existing = m_slots.value(key);
        const int existingType = int(existing.slotType());
        // A slot with a date and weekday 0 keeps its cell whatever comes later, while a repeating
        // one gives way to the next in the list. So a dated slot wins over a repeating one in
        // either order.
        if (existing.slotDate().isValid() && existing.weekDay() == 0) {
            // A slot of one date stays; it may take the room of a twin that names one.
            if (existingType != 8 && existing.slotRoom().isEmpty() && existingType == type && type != 3 && type != 5) {
                Data::WorkScheduleTimeSlot kept = existing;
                kept.setSlotRoom(slot.slotRoom());
                m_slots.insert(key, kept);
            }
            continue;
        }
        Data::WorkScheduleTimeSlot placed = slot;
        // The new slot replaces a repeating one but inherits its room if it names none itself,
        // except for types 3, 5 and 8. A slot without a room placed over one in room "12" thus
        // shows "12".
        if (!existing.slotRoom().isEmpty() && slot.slotRoom().isEmpty() && type != 3 && type != 5 && type != 8)
            placed.setSlotRoom(existing.slotRoom());
        m_slots.insert(key, placed);
    }
}

void CalendarModel::placeTimeSlots(int type)
{
    beginResetModel();
    if (type != 213) {
        // Slots are laid out afresh from the loaded list, as placeSlot() weighs each slot against
        // what the cell already holds and old contents would change the outcome.
        m_slots.clear();
        for (const Data::WorkScheduleTimeSlot &slot : qAsConst(m_slotList))
            placeSlot(slot);
    }
    if (type != 212) {
        m_notes.clear();
        for (const Data::WorkScheduleTimeSlotNote &note : qAsConst(m_noteList)) {
            // A note that ends before it starts is passed over, and with appointments hidden no
            // note is placed.
            if (note.slotEndTime() < note.slotStartTime() || s_hideAppointments)
                continue;
            const int row = rowOf(note.slotStartTime());
            int column = -1;
            if (m_weekView)
                column = columnOfDate(note.slotDate());
            else
                column = columnOfDoctor(note.userId());
            // A note is placed only if it starts exactly on a row and its doctor or day has a
            // column.
            if (row >= 0 && column >= 0)
                m_notes.insert(cell(row, column), note);
        }
    }
    endResetModel();
}
