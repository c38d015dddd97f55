/*
 * Keeps a document's diagnoses as a flat table of four columns and converts it from and to JSON.
 * fromJson replaces all rows in one reset, views then edit them through setData, and toJson reads
 * them back. The rows and the read-only flag live in a private object that the model creates and
 * deletes. Code and name are written without a change signal, so whoever writes them has to tell
 * the views; kind and statistical type announce themselves.
 */
#include "client/src/diagnoses/diagnoselistmodel.h"

#include "data/core/textutil.h"

#include <QJsonArray>
#include <QJsonObject>

class DiagnoseListModelPrivate : public QObject
{
public:
    explicit DiagnoseListModelPrivate(DiagnoseListModel *model) : q(model) {}

    DiagnoseListModel *q;
    QList<DiagnoseListRow> rows;
    // Read only by flags(): views offer no editing, while setData called from code still writes.
    bool readOnly = false;
};

DiagnoseListModel::DiagnoseListModel(QObject *parent) : QAbstractItemModel(parent), d(new DiagnoseListModelPrivate(this))
{
}

DiagnoseListModel::~DiagnoseListModel()
{
    delete d;
}

int DiagnoseListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, which keeps the model flat although its base class allows
    // trees.
    return parent.isValid() ? 0 : d->rows.size();
}

int DiagnoseListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QModelIndex DiagnoseListModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks against rowCount and columnCount, so positions outside the table and indexes
    // below a row come back invalid.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DiagnoseListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

bool DiagnoseListModel::isOwn(const QModelIndex &index) const
{
    // Refuses an index of another model, such as a proxy, and one whose row has since been removed
    // from the end. Past this test the column is 0 to 3, which the default branches in data and
    // setData rely on.
    return index.isValid() && index.model() == this && index.row() < d->rows.size() && index.column() < 4;
}

QVariant DiagnoseListModel::data(const QModelIndex &index, int role) const
{
    if (!isOwn(index))
        return QVariant();
    const DiagnoseListRow &row = d->rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return row.code;
        case 1: return row.name;
        case 2: return Data::diagnosisTypeText(row.kind);
        default: return Data::diagnosisKindText(row.statisticalType);
        }
    }
    // Editing works on the stored codes and not on the texts shown. Column 1 gives nothing here
    // because it is not editable.
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case 0: return row.code;
        case 2: return row.kind;
        case 3: return int(row.statisticalType);
        default: return QVariant();
        }
    }
    return QVariant();
}

bool DiagnoseListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isOwn(index))
        return false;
    DiagnoseListRow &row = d->rows[index.row()];
    switch (index.column()) {
    // Columns 0 and 1 return before dataChanged is sent; DiagnoseRowDelegate writes both and then
    // refreshes the views once with the layout signals.
    case 0:
        row.code = value.toString();
        return true;
    case 1:
        row.name = value.toString();
        return true;
    case 2:
        // An unknown kind is refused and the row keeps its old one.
        if (!Data::isDiagnosisType(value.toString()))
            return false;
        row.kind = value.toString();
        break;
    default: {
        bool number = false;
        const int type = value.toInt(&number);
        if (!number || !Data::isDiagnosisKind(quint8(type)))
            return false;
        row.statisticalType = quint8(type);
        break;
    }
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DiagnoseListModel::flags(const QModelIndex &index) const
{
    if (!isOwn(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The description follows from the chosen code, so column 1 is never edited by hand.
    if (!d->readOnly && index.column() != 1)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant DiagnoseListModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("RHK-10");
    case 1: return tr("Kirjeldus");
    case 2: return tr("Liik");
    case 3: return tr("Stat. liik");
    default: return QVariant();
    }
}

void DiagnoseListModel::setReadOnly(bool readOnly)
{
    // No signal goes out; a view asks flags() when an edit is about to begin.
    d->readOnly = readOnly;
}

void DiagnoseListModel::appendRow()
{
    // The new row's number equals the old row count: with 2 rows it is row 2. It starts without a
    // code, as "MAIN" with type 3, and toJson skips it until it has a code.
    beginInsertRows(QModelIndex(), d->rows.size(), d->rows.size());
    d->rows.append(DiagnoseListRow());
    endInsertRows();
}

void DiagnoseListModel::removeRow(int row)
{
    // A row out of range is ignored, since beginRemoveRows must be given rows that exist.
    if (row < 0 || row >= d->rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    d->rows.removeAt(row);
    endRemoveRows();
}

void DiagnoseListModel::fromJson(const QJsonValue &value)
{
    beginResetModel();
    d->rows.clear();
    for (const QJsonValue &element : value.toArray()) {
        const QJsonObject object = element.toObject();
        const QJsonObject rhk = object.value(QLatin1String("rhk10")).toObject();
        DiagnoseListRow row;
        row.code = rhk.value(QLatin1String("code")).toString();
        row.name = rhk.value(QLatin1String("name")).toString();
        // A missing key gives an empty kind or a type of 0 and not the defaults of
        // DiagnoseListRow, because both fields are assigned in any case.
        row.kind = object.value(QLatin1String("type")).toString();
        row.statisticalType = quint8(object.value(QLatin1String("statType")).toInt());
        d->rows.append(row);
    }
    endResetModel();
}

QJsonValue DiagnoseListModel::toJson() const
{
    QJsonArray list;
    for (const DiagnoseListRow &row : d->rows) {
        // Of two rows, one with "K02" and one just added, only the first is written.
        if (row.code.isEmpty())
            continue;
        list.append(QJsonObject{{QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), row.code},
                                                                      {QStringLiteral("name"), row.name}}},
                                {QStringLiteral("type"), row.kind},
                                {QStringLiteral("statType"), int(row.statisticalType)}});
    }
    return list;
}
