/*
 * Holds one patient's incident reports as a flat table for item views. A load asks the server
 * through AdverseEventHandler, turns each object of the answer's "data" array into an Entry and
 * swaps the whole list in under a model reset. The index, count and data methods then read that
 * list, and entry gives a caller the full row behind an index, with the id that no column shows.
 */
#include "client/src/ehealth/adverseeventmodel.h"

#include "client/src/ehealth/adverseevents.h"

#include <QDebug>
#include <QJsonArray>

namespace {

// "yyyy-MM-dd", with or without a time part after it.
QDate incidentDateOf(const QJsonValue &value)
{
    // The first ten characters are the date: "2024-03-05T10:20:00" gives 5 March 2024, with no
    // time zone conversion. A missing or null value reads as an empty string and gives an invalid
    // QDate.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

AdverseEventModel::AdverseEventModel(QObject *parent) : QAbstractItemModel(parent) {}

AdverseEventModel::~AdverseEventModel() = default;

AdverseEventModel::Entry AdverseEventModel::entry(const QModelIndex &index) const
{
    // An index of another model, such as a proxy, is refused, since its row number would pick the
    // wrong report here.
    if (!index.isValid() || index.model() != this || index.row() >= m_entries.size())
        return Entry();
    return m_entries.at(index.row());
}

QModelIndex AdverseEventModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows have no children: rowCount is 0 under a valid parent, so hasIndex fails there.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex AdverseEventModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int AdverseEventModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int AdverseEventModel::columnCount(const QModelIndex &parent) const
{
    // The four columns must match the cases in data and headerData.
    return parent.isValid() ? 0 : 4;
}

QVariant AdverseEventModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.model() != this || index.row() >= m_entries.size())
        return QVariant();
    const Entry &e = m_entries.at(index.row());
    switch (index.column()) {
    case 0: return e.createdDate;
    case 1: return e.modifiedDate;
    case 2: return e.detectedDate;
    case 3: return e.sourceIdentifier;
    default: return QVariant();
    }
}

QVariant AdverseEventModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Loomise kpv");
    case 1: return tr("Viimati muudetud kpv");
    case 2: return tr("Juhtumise kpv");
    case 3: return tr("POJU identifikaator");
    default: return QVariant();
    }
}

void AdverseEventModel::loadFromJson(uint patientId, bool list)
{
    AdverseEventHandler handler;
    QJsonObject result;
    if (!handler.fetchReports(result, list, true, quint32(patientId), QString(), QString())) {
        const QJsonObject error = result.value(QStringLiteral("error")).toObject();
        qDebug().noquote() << "Error[for AdverseEventModel when loading json]: "
                           << "Error code: " << error.value(QStringLiteral("code")).toInt()
                           << ": Error msg :" << error.value(QStringLiteral("errorMsg")).toString();
        // A failed reload keeps the patient's rows; another patient's rows must not stand in
        // for this patient's (the panel switches patients without emptying this list).
        beginResetModel();
        // With rows of patient 7 held, a failed load for 7 keeps them, while one for 9 empties the
        // list and records 9 as its owner.
        if (patientId != m_patientId) {
            m_entries.clear();
            m_patientId = patientId;
        }
        endResetModel();
        return;
    }
    QVector<Entry> entries;
    const QJsonArray rows = result.value(QStringLiteral("data")).toArray();
    entries.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        Entry e;
        e.createdDate = incidentDateOf(row.value(QStringLiteral("createdTime")));
        e.modifiedDate = incidentDateOf(row.value(QStringLiteral("modifiedTime")));
        e.detectedDate = incidentDateOf(row.value(QStringLiteral("detectedDate")));
        // A report without a numeric id gets 0, the same id as the empty entry.
        e.id = row.value(QStringLiteral("id")).toInt(0);
        e.sourceIdentifier = row.value(QStringLiteral("sourceIdentifier")).toString();
        entries << e;
    }
    // The new rows are complete before the reset starts, so views never see a half-filled list.
    beginResetModel();
    m_entries = entries;
    m_patientId = patientId;
    endResetModel();
}

void AdverseEventModel::clear()
{
    beginResetModel();
    endResetModel();
}

PojuView::PojuView(QWidget *parent) : QTreeView(parent)
{
    setSortingEnabled(true);
}
