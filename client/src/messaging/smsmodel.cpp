/*
 * Lists the rows of the local message table for the tree views, prepares the names shown beside
 * them and lets a waiting message be called back. setFilter builds and runs the statement, reads
 * every row and then has collectNames fill two maps from ids to names, which data reads when a
 * cell is painted. Names that arrive later go into the same map and are announced with
 * dataChanged. The views read raw numbers through the edit role, and deleteSMS fetches the whole
 * record with getSMS before sending it to the server.
 */
#include "client/src/messaging/smsmodel.h"

#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QBrush>
#include <QColor>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

namespace {

// Each value is the position of a field in the SELECT list of setFilter, from `smsId` at 0 to
// `smsCount` at 10. A field added or moved there must be added or moved here too, or cells,
// headers and hidden columns shift against each other.
enum Column { IdColumn, ToColumn, PatientColumn, SubjectColumn, TextColumn, FromColumn, TypeColumn, ResultColumn,
              ByColumn, TimeColumn, CountColumn, ColumnCount };

} // namespace

// The patient is set in the initialiser list because setFilter already reads it, and the model is
// filled by the time the constructor returns.
SMSModel::SMSModel(int patientId, int kind, int resultFilter, QObject *parent)
    : QSqlQueryModel(parent), m_patientId(patientId)
{
    setFilter(kind, resultFilter);
}

void SMSModel::setFilter(int kind, int resultFilter)
{
    m_kind = kind;
    m_resultFilter = resultFilter;
    QStringList conditions;
    if (m_patientId != 0)
        conditions << QStringLiteral("`patientID` = '%1'").arg(m_patientId);
    // Type 0 is an SMS and 1 an e-mail; kind 2 adds no condition and so lists both.
    if (kind != 2)
        conditions << QStringLiteral("`type` = '%1'").arg(kind);
    // An e-mail goes no further than 403 (sent), while an SMS can still reach 404 (delivered), so
    // each kind leaves out its own final code. Patient 12 with kind 0 and filter 666 gives:
    // `patientID` = '12' AND `type` = '0' AND `result` NOT IN ('404', '99').
    if (resultFilter == 666)
        conditions << (kind == 1 ? QStringLiteral("`result` NOT IN ('403', '99')")
                                 : QStringLiteral("`result` NOT IN ('404', '99')"));
    else if (resultFilter != 0)
        conditions << QStringLiteral("`result` = '%1'").arg(resultFilter);
    // Without a condition every message is listed: an empty WHERE would list nothing.
    m_statement = QStringLiteral(
                      "SELECT `smsId`, `to`, `patientId`, `subject`, `text`, "
                      "CASE WHEN `type` = 0 THEN `footer` ELSE `from` END AS `from`, "
                      "`type`, `result`, `cBy`, `uTime`, `smsCount` FROM `smsList`%1 ORDER BY uTime DESC")
                      .arg(conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    setQuery(m_statement);
    if (lastError().isValid())
        qWarning() << "SMSModel:" << lastError().text();
    // QSqlQueryModel may load a large result in blocks. Reading to the end here makes rowCount the
    // full count, so that collectNames sees all rows and no row appears later without its names.
    while (canFetchMore())
        fetchMore();
    collectNames();
}

void SMSModel::reload()
{
    setFilter(m_kind, m_resultFilter);
}

void SMSModel::collectNames()
{
    // m_patientsAsked is deliberately not cleared with the names: a request still under way
    // survives a reload, is not sent twice, and its answer fills the new map.
    m_patientNames.clear();
    m_userNames.clear();
    PatientListModel *patients = PatientListModel::shared();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        // The two cells alone: a row's record copies every field with its name.
        const int by = QSqlQueryModel::data(index(row, ByColumn)).toInt();
        if (by != 0 && !m_userNames.contains(by))
            m_userNames.insert(by, Model::doctor(quint16(by), true).displayName(false));
        const int patientId = QSqlQueryModel::data(index(row, PatientColumn)).toInt();
        if (patientId == 0 || m_patientNames.contains(patientId))
            continue;
        // The empty entry does two jobs: further rows of the same patient are skipped, and the
        // callback below can tell that the patient still belongs to the list.
        m_patientNames.insert(patientId, QString());
        if (!patients)
            continue;
        const Data::Patient cached = patients->cached(uint(patientId));
        if (cached.id() != 0) {
            m_patientNames.insert(patientId, cached.fullName(false));
            continue;
        }
        if (m_patientsAsked.contains(patientId))
            continue;
        m_patientsAsked.insert(patientId);
        QPointer<SMSModel> self(this);
        patients->patientFuture(uint(patientId), 1).then(this, [self, patientId](const Data::Patient &patient) {
            if (!self)
                return;
            // The mark goes before the checks, so a patient whose answer came back empty can be
            // asked for again at the next reload.
            self->m_patientsAsked.remove(patientId);
            // The filter may have changed while the answer was on its way; a patient no longer
            // listed is not added.
            if (patient.id() == 0 || !self->m_patientNames.contains(patientId))
                return;
            self->m_patientNames.insert(patientId, patient.fullName(false));
            // One patient can stand on many rows, so the whole column is repainted. An empty list
            // has no last row to name in the signal.
            if (self->rowCount() > 0)
                emit self->dataChanged(self->index(0, PatientColumn), self->index(self->rowCount() - 1, PatientColumn),
                                       {Qt::DisplayRole});
        });
    }
}

QVariant SMSModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The type decides first: an e-mail has one colour whatever its result, an SMS has one for 404
    // and another for all other codes. The neighbouring cells are read raw, which works for hidden
    // columns too.
    if (role == Qt::BackgroundRole) {
        const int kind = QSqlQueryModel::data(index.siblingAtColumn(TypeColumn)).toInt();
        const int result = QSqlQueryModel::data(index.siblingAtColumn(ResultColumn)).toInt();
        const char *colour = kind == 1 ? "#FEFCAB" : result == 404 ? "#ABFD9F" : "#FED9C0";
        return QBrush(QColor(QLatin1String(colour)));
    }
    const QVariant value = QSqlQueryModel::data(index, role);
    // The edit role thus keeps the stored number where the display role gives text;
    // cancelActionText depends on this.
    if (role != Qt::DisplayRole)
        return value;
    switch (index.column()) {
    case PatientColumn:
        // Gives an empty cell for patient 0 and for a name that has not arrived yet.
        return m_patientNames.value(value.toInt());
    case TextColumn:
        return value.toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
    case TypeColumn:
        return value.toInt() != 0 ? tr("email") : tr("sms");
    case ResultColumn:
        return statusText(value.toInt());
    case ByColumn:
        return value.toInt() == 0 ? tr("automaatne teavitus") : m_userNames.value(value.toInt());
    case TimeColumn:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm"));
    default:
        return value;
    }
}

QVariant SMSModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ToColumn: return tr("Kellele");
    case PatientColumn: return tr("Patsient");
    case SubjectColumn: return tr("Pealkiri");
    case TextColumn: return tr("Tekst");
    case FromColumn: return tr("Saatja");
    case TypeColumn: return tr("Tüüp");
    case ResultColumn: return tr("Olek");
    case ByColumn: return tr("Sisestaja");
    case TimeColumn: return tr("Saatmise aeg");
    case CountColumn: return tr("Sõnumite arv");
    default: return QVariant();
    }
}

// Reads the message afresh by its id, because the list's statement lacks fields such as `dataId`.
// If the query fails or the row is gone, the default message is returned, and deleteSMS stops on
// its id of 0.
Data::SMS SMSModel::getSMS(int row) const
{
    Data::SMS sms;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM smsList WHERE smsId = ?"));
    query.addBindValue(QSqlQueryModel::data(index(row, IdColumn)).toInt());
    if (!query.exec()) {
        qWarning() << "SMSModel::getSMS:" << query.lastError().text();
        return sms;
    }
    if (!query.next())
        return sms;
    // The fields are taken by position from SELECT *, so the column order of `smsList` must match
    // the numbers 0 to 14 used here.
    sms.setId(query.value(0).toUInt());
    sms.setFrom(query.value(1).toString().toUtf8());
    sms.setSendTo(query.value(2).toString().toUtf8());
    sms.setTargetPatientId(query.value(3).toUInt());
    sms.setSubject(query.value(4).toString());
    sms.setText(query.value(5).toString());
    sms.setSender(query.value(6).toString());
    sms.setType(query.value(7).toInt());
    sms.setResult(query.value(8).toInt());
    sms.setUserId(quint16(query.value(9).toUInt()));
    sms.setCTime(query.value(10).toDateTime());
    sms.setSTime(query.value(11).toDateTime());
    sms.setUTime(query.value(12).toDateTime());
    sms.setDataType(query.value(13).toInt());
    sms.setDataId(query.value(14).toUInt());
    QSqlQuery attachments;
    attachments.prepare(QStringLiteral("SELECT id, name, mimeType FROM smsAttachment WHERE smsId = ?"));
    attachments.addBindValue(uint(sms.id()));
    // A failure here still returns the message itself, only without its attachment list.
    if (!attachments.exec()) {
        qWarning() << "SMSModel::getSMS:" << attachments.lastError().text();
        return sms;
    }
    Data::SMSAttachmentList list;
    while (attachments.next()) {
        Data::SMSAttachment attachment;
        attachment.setId(attachments.value(0).toUInt());
        attachment.setName(attachments.value(1).toString());
        attachment.setMimeType(attachments.value(2).toString());
        list << attachment;
    }
    sms.setAttachments(list);
    return sms;
}

QString SMSModel::statusText(int code)
{
    // The code is cut to 16 bits before the lookup, so 65940 would read as 404.
    switch (quint16(code)) {
    case 11: return tr("sõnum liiga pikk - lubatud 166 tähemärki.");
    case 13: return tr("vigane mobiili number.");
    case 14: return tr("vigane saatja nimi.");
    case 15:
    case 16: return tr("selline saatja nimi pole registreeritud.\nPalun võtke ühendust Zuvelo kasutajatoega.");
    case 99: return tr("Saatmisel");
    case 402: return tr("Aegunud");
    case 403: return tr("Saadetud");
    case 404: return tr("Kohale toimetatud");
    case 405:
    case 406: return tr("Ebaõnnestus");
    case 407: return tr("Vigane number");
    case 409: return tr("Ootel - tel levist väljas, välja lülitatud või SMSi maht telefonis täis");
    case 999: return tr("tehniline viga - palun proovige hiljem uuesti.");
    default: return tr("Teadmata");
    }
}

// ---- views ----

void SMSManagerView::setModel(QAbstractItemModel *model)
{
    // The header takes its sections from the model, so the base call comes before columns are
    // hidden or sized.
    QTreeView::setModel(model);
    setColumnHidden(IdColumn, true);
    setColumnHidden(TypeColumn, true);
    setColumnWidth(ToColumn, 120);
    setColumnWidth(TextColumn, 200);
    setColumnWidth(FromColumn, 120);
    setColumnWidth(ResultColumn, 120);
}

QString SMSManagerView::cancelActionText() const
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return QString();
    // The edit role is needed: the display text of a result would convert to 0 and never equal 99.
    if (model()->index(current.row(), ResultColumn).data(Qt::EditRole).toInt() != 99)
        return QString();
    return model()->index(current.row(), TypeColumn).data(Qt::EditRole).toInt() != 0 ? tr("Kustuta e-mail")
                                                                                      : tr("Kustuta SMS");
}

void SMSManagerView::contextMenuEvent(QContextMenuEvent *event)
{
    const QString text = cancelActionText();
    if (text.isEmpty())
        return;
    QMenu menu;
    connect(menu.addAction(text), &QAction::triggered, this, &SMSManagerView::deleteSMS);
    // exec returns only once the menu is closed, so the menu can live on the stack; a chosen
    // action runs deleteSMS before that.
    menu.exec(event->globalPos());
}

void SMSManagerView::deleteSMS()
{
    auto *messages = qobject_cast<SMSModel *>(model());
    if (!messages || !currentIndex().isValid())
        return;
    Data::SMS sms = messages->getSMS(currentIndex().row());
    // Only a message about a record (such as a visit reminder) can be called back.
    if (sms.id() == 0 || sms.targetPatientId() == 0 || sms.dataId() == 0)
        return;
    // The call-back is the full message sent again with this result. Only the copy is changed; the
    // row in the local table stays as it is.
    sms.setResult(111);
    Data::Request request(Data::SMSSendType);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(sms));
    // A call-back that never left is said so: the message would otherwise still go out unnoticed.
    Socket *link = Socket::instance();
    if (!link || !link->write(request.toVariant()))
        Notifier::warning(this, tr("No connection"), LinkTexts::linkDown());
    // Emitted after a failed write as well, but not after the early returns above.
    emit refreshView();
}

void SMSView::setModel(QAbstractItemModel *model)
{
    // Calls QTreeView directly and not the parent view, whose setModel would hide the type column
    // that is shown here.
    QTreeView::setModel(model);
    for (int column : {int(IdColumn), int(FromColumn), int(PatientColumn), int(ByColumn)})
        setColumnHidden(column, true);
    setColumnWidth(ToColumn, 110);
    setColumnWidth(SubjectColumn, 110);
    setColumnWidth(TextColumn, 215);
    setColumnWidth(TypeColumn, 40);
    setColumnWidth(ResultColumn, 110);
}
