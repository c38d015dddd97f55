/*
 * Holds the planned visits as a one-column list and carries out edits, drags and drops on them. A
 * visit whose creator is 0 stands for "nothing": setting one removes a row and dropping one
 * changes nothing. A drag packs the visit with its row, and the drop checks both against the
 * present list before moving it; a dropped tooth is first turned into visits by visitsFromTooth.
 * After a drop that changed the list, refresh tells the view to pass it on.
 */
#include "client/src/tooth/treatmentviewmodel.h"

#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/link/socket.h"

#include <QDataStream>
#include <QMimeData>

const QString TreatmentViewModel::VisitFormat = QStringLiteral("application/x-visit");
const QString TreatmentViewModel::ToothFormat = QStringLiteral("application/x-tooth");

namespace {

const QString PlanVisitSourceFormat = QStringLiteral("application/x-zuvelo-visit-source");

// The model's address serves only as a mark to compare: it tells this list from another one in the
// same process and is not turned back into a pointer.
QByteArray planVisitSource(const TreatmentViewModel *model)
{
    return QByteArray::number(quintptr(model));
}

QString planActionText(quint8 group, quint8 action)
{
    SharedToothData *shared = SharedToothData::instance();
    return shared ? shared->action(group, action).desc() : QString();
}

} // namespace

TreatmentViewModel::TreatmentViewModel(QObject *parent) : QAbstractListModel(parent) {}

void TreatmentViewModel::setVisits(const Data::ToothVisitList &visits)
{
    beginResetModel();
    m_visits = visits;
    endResetModel();
}

void TreatmentViewModel::prependVisit(const Data::ToothVisit &visit)
{
    beginResetModel();
    m_visits.prepend(visit);
    endResetModel();
}

int TreatmentViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_visits.size();
}

int TreatmentViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TreatmentViewModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int row = index.row();
    // A row outside the list yields an empty visit, not an invalid variant, so readers of the edit
    // role can convert without a check.
    const Data::ToothVisit visit = row >= 0 && row < m_visits.size() ? m_visits.at(row) : Data::ToothVisit();
    if (role == Qt::EditRole)
        return QVariant::fromValue(visit);
    // Views that show text (and accessibility) get the teeth and the description; the card
    // painter reads the visit itself.
    const QString teeth = visit.toothListText();
    return tr("%1 %2").arg(teeth.isEmpty() ? tr("Üldine") : teeth, visit.comment());
}

// One entry point for three edits: a visit without a creator removes the row, InsertRole puts the
// visit in front of the row, and otherwise the row is replaced.
bool TreatmentViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() > m_visits.size())
        return false;
    const Data::ToothVisit visit = value.value<Data::ToothVisit>();
    const int row = index.row();
    beginResetModel();
    if (visit.createdBy() == 0) {
        if (row < m_visits.size())
            m_visits.removeAt(row);
    } else if (role == InsertRole) {
        m_visits.insert(row, visit);
    } else if (row < m_visits.size()) {
        m_visits[row] = visit;
    }
    endResetModel();
    // Removing the last row leaves no such row to announce.
    if (row < m_visits.size())
        emit dataChanged(this->index(row), this->index(row));
    return true;
}

Qt::ItemFlags TreatmentViewModel::flags(const QModelIndex &index) const
{
    // The empty area below the rows takes drops (they append); only rows are dragged.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions TreatmentViewModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList TreatmentViewModel::mimeTypes() const
{
    return {VisitFormat, ToothFormat};
}

QMimeData *TreatmentViewModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index travels, so one visit is dragged at a time.
    const int row = indexes.isEmpty() ? -1 : indexes.first().row();
    const Data::ToothVisit visit = row >= 0 && row < m_visits.size() ? m_visits.at(row) : Data::ToothVisit();
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // dropMimeData reads the visit and then the row, so this order and the 32-bit row must
        // stay the same on both sides.
        stream << visit << qint32(row);
    }
    auto *mime = new QMimeData;
    mime->setData(VisitFormat, bytes);
    mime->setData(ToothGroup::DragOriginFormat, ToothGroup::dragOrigin());
    mime->setData(PlanVisitSourceFormat, planVisitSource(this));
    return mime;
}

bool TreatmentViewModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                      const QModelIndex &parent)
{
    if (!data || (!data->hasFormat(VisitFormat) && !data->hasFormat(ToothFormat)))
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    // Only what this program dragged: a payload of another process could carry any record,
    // and a visit only moves within the list it was dragged from.
    if (data->data(ToothGroup::DragOriginFormat) != ToothGroup::dragOrigin())
        return false;

    Data::ToothVisitList inserted;
    int sourceRow = -1;
    if (data->hasFormat(VisitFormat)) {
        if (data->data(PlanVisitSourceFormat) != planVisitSource(this))
            return false;
        QDataStream stream(data->data(VisitFormat));
        Data::ToothVisit visit;
        qint32 row = -1;
        stream >> visit >> row;
        // The list may have changed since the drag began. Without comparing the visit itself, a
        // stale row number would take away a different visit.
        if (stream.status() != QDataStream::Ok || row < 0 || row >= m_visits.size() || m_visits.at(row) != visit)
            return false;
        sourceRow = row;
        inserted << visit;
    } else {
        QDataStream stream(data->data(ToothFormat));
        Data::Tooth tooth;
        stream >> tooth;
        if (stream.status() != QDataStream::Ok)
            return false;
        inserted = visitsFromTooth(tooth);
    }
    // Nothing to insert still counts as a handled drop; the list stays as it was and refresh is
    // not emitted.
    if (inserted.isEmpty() || inserted.first().createdBy() == 0)
        return true;

    beginResetModel();
    // The source row leaves only now that its visit is surely inserted again.
    if (sourceRow >= 0)
        m_visits.removeAt(sourceRow);
    for (const Data::ToothVisit &visit : qAsConst(inserted)) {
        // The target is taken after the source has left. In A, B, C, dropping A on C leaves B, C,
        // and row 2 appends A: B, C, A. Dropping C on A gives C, A, B. Several visits of one tooth
        // dropped on a card go in at the same row, so they end up in reverse order; on the empty
        // area they keep their order.
        const int target = parent.isValid() ? qMin(parent.row(), m_visits.size()) : m_visits.size();
        m_visits.insert(target, visit);
    }
    endResetModel();
    emit refresh();
    return true;
}

// Walks the tooth's actions and collects fillings and root treatment in one visit, while the other
// recognised groups each make a visit of their own. The common visit comes last in the result. A
// tooth with no recognised action gives an empty list.
Data::ToothVisitList TreatmentViewModel::visitsFromTooth(Data::Tooth &tooth)
{
    const QMap<quint16, quint8> actions = tooth.sideActions();
    if (actions.isEmpty())
        return {};
    const quint16 user = quint16(Socket::user().id());
    Data::ToothVisit main;
    main.addTooth(tooth.toothId());
    main.setObjectList({tooth.objectId()});
    QStringList descriptions;
    QList<QByteArray> sides;
    Data::ToothVisitList extras;
    const auto extra = [&](const QString &comment) {
        Data::ToothVisit visit;
        visit.addTooth(tooth.toothId());
        visit.setObjectList({tooth.objectId()});
        visit.setComment(comment);
        visit.setCreatedBy(user);
        extras << visit;
    };
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        // The key holds the group in its high byte and the side in its low byte: 0x0203 is group
        // 2, side 3.
        const quint8 group = quint8(it.key() >> 8);
        const quint8 side = quint8(it.key() & 0xff);
        const quint8 action = it.value();
        if (group == 2 && action != 0) {
            sides << Data::toothSideText(side).toUtf8();
            descriptions << tr("Täidis");
        } else if (group == 19 && action != 0) {
            descriptions << tr("Juureravi");
        } else if ((group == 4 || group == 7) && action != 0 && action != 9) {
            const QString text = planActionText(group, action);
            if (group == 7)
                extra(tr("%1 %2").arg(tooth.objectId() % 2 ? tr("Ülemine") : tr("Alumine"), text));
            else
                extra(text);
        } else if (group == 9 && action == 1) {
            extra(planActionText(9, 1));
        } else if (group == 60 && action != 0) {
            // The loop runs over a copy of the actions taken at the start, so changing the tooth
            // here does not disturb it.
            tooth.setSideAction(3, 0, 3);
            tooth.setSideAction(60, 0, 0);
            extra(planActionText(60, 1));
        }
    }
    // Fillings on three sides add the same word three times; the text names it once while all
    // three sides are kept.
    descriptions.removeDuplicates();
    if (!descriptions.isEmpty())
        main.setComment(descriptions.join(QStringLiteral(", ")));
    for (const QByteArray &side : qAsConst(sides))
        main.addSide(side);
    main.setCreatedBy(user);
    // Without a description there was neither a filling nor a root treatment, and an empty card
    // would be added.
    if (!main.comment().isEmpty())
        extras << main;
    return extras;
}
