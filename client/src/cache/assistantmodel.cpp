/*
 * Keeps countries and assistants ready for Qt views. Countries come straight from an SQL query
 * whose column order the lookup code relies on, while assistants sit in a list in memory. Whole
 * assistant records travel through Qt::UserRole: setData takes a list or a single record there,
 * data hands a record back, and the filter proxy rebuilds it from there to decide whether the row
 * shows. Loading a list resets the model, so indexes held from before are no longer valid.
 */
#include "client/src/cache/assistantmodel.h"

#include <QColor>
#include <QSqlRecord>

CountryModel::CountryModel(bool elOnly, QObject *parent) : QSqlQueryModel(parent), m_elOnly(elOnly)
{
    refresh();
}

void CountryModel::refresh()
{
    // The column order is a contract: country() and data() read by position, with name at 0, id at
    // 1, code at 2, el at 3 and code2 at 4. Both queries must change together with them.
    setQuery(m_elOnly ? QStringLiteral("SELECT name,`id`,`code`,`el`,code2 FROM CountryList WHERE el=1 ORDER BY name")
                      : QStringLiteral("SELECT name,`id`,`code`,`el`,code2 FROM CountryList ORDER BY name"));
}

Data::Country CountryModel::country(uint id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QSqlRecord values = record(row);
        if (values.value(1).toUInt() != id)
            continue;
        Data::Country country;
        country.m_id = values.value(1).toUInt();
        country.m_name = values.value(0).toString();
        country.m_code = values.value(2).toByteArray();
        country.m_el = values.value(3).toBool();
        country.m_code2 = values.value(4).toByteArray();
        return country;
    }
    return Data::Country();
}

QVariant CountryModel::data(const QModelIndex &index, int role) const
{
    // The name column answers the user role with the id from column 1, so a widget showing names
    // can get the id of the chosen row without a second column.
    if (role == Qt::UserRole) {
        if (index.column() != 0)
            return QVariant();
        return QSqlQueryModel::data(this->index(index.row(), 1), Qt::DisplayRole);
    }
    return QSqlQueryModel::data(index, role);
}

AssistantModel::AssistantModel(QObject *parent) : QAbstractTableModel(parent) {}

int AssistantModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_assistants.size();
}

int AssistantModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant AssistantModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_assistants.size() || index.column() >= 8)
        return QVariant();
    const Data::Assistant &assistant = m_assistants.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 0: return uint(assistant.id());
        case 1:
            // Without a first name the last name stands alone, so no leading space appears.
            return assistant.firstName().isEmpty() ? assistant.lastName()
                                                   : assistant.firstName() + QLatin1Char(' ') + assistant.lastName();
        case 2: return assistant.firstName();
        case 3: return assistant.lastName();
        case 4: return assistant.personalCode();
        case 5: return assistant.code();
        case 6:
            if (assistant.type() == 0)
                return tr("Assistent");
            if (assistant.type() == 1)
                return tr("Tehnik");
            return QVariant();
        case 7: return assistant.deleted();
        }
        return QVariant();
    case Qt::BackgroundRole:
        // A nameless row, such as the blank one on top, stays uncoloured.
        if (assistant.firstName().isEmpty() && assistant.lastName().isEmpty())
            return QVariant();
        return QColor(assistant.type() == 0 ? QStringLiteral("#C2FEBA") : QStringLiteral("#FEFCC0"));
    case Qt::UserRole:
        // The column plays no part here: each cell of a row gives the whole record.
        return assistant.toVariant();
    default:
        return QVariant();
    }
}

bool AssistantModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::UserRole)
        return false;
    // Tested before the index is looked at, so a reload works with an invalid index too.
    if (value.canConvert<Data::AssistantList>()) {
        beginResetModel();
        m_assistants.clear();
        // The blank entry takes row 0, so item n of the list lands in row n + 1.
        m_assistants.append(Data::Assistant());
        m_assistants.append(value.value<Data::AssistantList>());
        endResetModel();
        return true;
    }
    const int row = index.row();
    if (row < 0 || row >= m_assistants.size())
        return false;
    m_assistants[row] = Data::Assistant(value);
    emit dataChanged(this->index(row, 0), this->index(row, 7));
    return true;
}

QVariant AssistantModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    switch (section) {
    case 0: return tr("ID");
    case 1: return tr("Nimi");
    case 2: return tr("Eesnimi");
    case 3: return tr("Perekonnanimi");
    case 4: return tr("Isikukood");
    case 5: return tr("Kood");
    case 6: return tr("Tüüp");
    case 7: return tr("Kustutatud");
    default: return QVariant();
    }
}

bool AssistantModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the size is allowed and appends.
    if (parent.isValid() || count < 1 || row < 0 || row > m_assistants.size())
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_assistants.insert(row, Data::Assistant());
    endInsertRows();
    return true;
}

bool AssistantModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row >= m_assistants.size())
        return false;
    // Announce only the rows that exist, so views never see rows that are not removed.
    const int last = qMin(row + count, m_assistants.size()) - 1;
    beginRemoveRows(QModelIndex(), row, last);
    // Later rows move up after each removal, so the same position is removed again. With 4 rows,
    // row 2 and count 3, last is 3 and position 2 is removed twice.
    for (int i = row; i <= last; ++i)
        m_assistants.removeAt(row);
    endRemoveRows();
    return true;
}

AssistantFilterModel::AssistantFilterModel(bool keepBlank, QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent), m_keepBlank(keepBlank)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
    sort(3, Qt::AscendingOrder);
}

bool AssistantFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const Data::Assistant assistant(sourceModel()->data(sourceModel()->index(sourceRow, 0, sourceParent), Qt::UserRole));
    if (assistant.deleted())
        return false;
    // Id 0 marks the blank entry.
    if (!m_keepBlank && assistant.id() == 0)
        return false;
    // The pattern is compared as plain text with the translated kind names, not matched as an
    // expression, so callers must set exactly the translated word.
    const QString pattern = filterRegExp().pattern();
    if (pattern.isEmpty())
        return true;
    // Nameless rows pass whichever kind is chosen, which keeps the blank choice available.
    if (assistant.firstName().isEmpty() && assistant.lastName().isEmpty())
        return true;
    if (pattern == AssistantModel::tr("Assistent") && assistant.type() == 0)
        return true;
    if (pattern == AssistantModel::tr("Tehnik") && assistant.type() == 1)
        return true;
    return false;
}
