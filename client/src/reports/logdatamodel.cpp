/*
 * Serves the log rows to the view as a read-only table and writes the client's own report actions
 * to the log. setRows() swaps the whole list; data() makes each text on request and colours rows
 * from the highlight, which setHighlight() changes with a repaint of the visible rows. The
 * highlight is matched against the displayed type text, so callers pass what the type column
 * shows.
 */
#include "client/src/reports/logdatamodel.h"

#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QAbstractItemView>
#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct ActionText
{
    int code;
    const char *text;
    bool offered;
};

// The order here is the order of the filter's choices. Code 16, which writeReportLog() uses, has a
// text but is not offered.
const ActionText Actions[] = {
    {8, QT_TRANSLATE_NOOP("LogDataModel", "Lisamine"), true},
    {6, QT_TRANSLATE_NOOP("LogDataModel", "Muutmine"), true},
    {7, QT_TRANSLATE_NOOP("LogDataModel", "Kustutamine"), true},
    {12, QT_TRANSLATE_NOOP("LogDataModel", "Zuvelosse logimine"), true},
    {13, QT_TRANSLATE_NOOP("LogDataModel", "Välja logimine"), true},
    {14, QT_TRANSLATE_NOOP("LogDataModel", "Kuvamine"), true},
    {15, QT_TRANSLATE_NOOP("LogDataModel", "Akna sulgemine"), true},
    {18, QT_TRANSLATE_NOOP("LogDataModel", "Lõikelauale kopeerimine"), true},
    {16, QT_TRANSLATE_NOOP("LogDataModel", "Filtreerimine"), false},
};

// Indexed by the Column enum, so the order must match it; a new column also means changing the
// count 8 in this file and the last column 7 in setHighlight().
const char *const Headers[] = {"Id", "Kasutaja", "IP aadress", "Aeg", "Patsient", "Tüüp", "Dokumendi ID", "Toiming"};

} // namespace

LogDataModel::LogDataModel(QObject *parent) : QAbstractTableModel(parent) {}

QString LogDataModel::actionText(int action)
{
    for (const ActionText &known : Actions) {
        if (known.code == action)
            return tr(known.text);
    }
    return tr("Muu toiming");
}

QList<int> LogDataModel::offeredActions()
{
    QList<int> codes;
    for (const ActionText &known : Actions) {
        if (known.offered)
            codes << known.code;
    }
    return codes;
}

int LogDataModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int LogDataModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 8; }

Qt::ItemFlags LogDataModel::flags(const QModelIndex &index) const
{
    // The root carries no flags, as views and the model checks expect of a table.
    return QAbstractTableModel::flags(index);
}

QVariant LogDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 8)
        return QVariant();
    return QString::fromUtf8(Headers[section]);
}

QString LogDataModel::cellText(const Data::LogDataRow &row, int column) const
{
    switch (column) {
    case UserColumn:
        return row.userFullName();
    case AddressColumn:
        return row.ipAddress();
    case TimeColumn:
        return row.dateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case PatientColumn:
        return row.patientFullName();
    case TypeColumn:
        // The class name is the key of the translation; tr() returns it unchanged when there is
        // none.
        return tr(row.dataClass().toUtf8().constData());
    case DocumentColumn:
        return row.primaryKey() ? QString::number(row.primaryKey()) : QString();
    case ActionColumn:
        return actionText(int(row.dataAction()));
    // IdColumn ends up here, as data() answers that column itself with a number instead of a text.
    default:
        return QString();
    }
}

QVariant LogDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= 8)
        return QVariant();
    const Data::LogDataRow &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == IdColumn ? QVariant(int(row.rowId())) : QVariant(cellText(row, index.column()));
    // With the type "A" and id 5 highlighted, rows of another type turn grey, "A" with id 5 green,
    // and "A" with another id keeps the view's own colour.
    if (role == Qt::ForegroundRole && !m_highlightType.isEmpty()) {
        if (cellText(row, TypeColumn).toUtf8() != m_highlightType)
            return QColor(160, 160, 164);
        if (int(row.primaryKey()) == m_highlightId)
            return QColor(0, 128, 0);
    }
    return QVariant();
}

void LogDataModel::setRows(const Data::LogDataRowList &rows)
{
    beginResetModel();
    m_rows = rows;
    // Cleared within the reset, so the view never paints the new rows in colours chosen for the
    // old ones.
    m_highlightType.clear();
    m_highlightId = 0;
    endResetModel();
}

void LogDataModel::setHighlight(const QByteArray &type, int id, QAbstractItemView *view)
{
    if (type == m_highlightType && id == m_highlightId)
        return;
    m_highlightType = type;
    m_highlightId = id;
    if (m_rows.isEmpty() || !view)
        return;
    // Looks up the rows at the upper and lower edge of the viewport. indexAt() gives row -1 where
    // no row lies, as below a short list, and the range then reaches to the last row.
    int top = view->indexAt(QPoint(1, 1)).row();
    int bottom = view->indexAt(QPoint(1, view->viewport()->height() - 2)).row();
    if (top < 0)
        top = 0;
    if (bottom < 0)
        bottom = m_rows.size() - 1;
    emit dataChanged(index(top, 0), index(bottom, 7), {Qt::ForegroundRole});
}

void writeReportLog(const QString &dataClass, const QJsonObject &content)
{
    // Without a link the action goes unrecorded and the caller is not told.
    if (Socket *link = Socket::instance()) {
        const Data::LogDataRow row(0, dataClass, 0, 16, QJsonDocument(content).toJson(QJsonDocument::Compact));
        link->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
    }
}
