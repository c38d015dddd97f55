/*
 * Answers views and combo boxes from cached query results, and keeps the child lists of
 * hand-written tree items. Two of the models leave the work to their Qt base class and only
 * redirect the user role to a fixed column. The combo-box model copies the whole result in
 * setQuery, so later changes to the tables show only after the next setQuery. The tree items link
 * parent and child both ways, and deleting one unhooks it from its parent before its children go.
 */
#include "client/src/cache/sqlmodels.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

QSqlQueryModelEx::QSqlQueryModelEx(int userColumn, QObject *parent) : QSqlQueryModel(parent), m_userColumn(userColumn)
{
}

QSqlQueryModelEx::~QSqlQueryModelEx() = default;

QVariant QSqlQueryModelEx::data(const QModelIndex &index, int role) const
{
    // Only the row of the index counts: with user column 0, the user role of cell (4,1) reads cell
    // (4,0).
    if (role == Qt::UserRole && m_userColumn != -1)
        return QSqlQueryModel::data(QSqlQueryModel::index(index.row(), m_userColumn), Qt::DisplayRole);
    return QSqlQueryModel::data(index, role);
}

QSqlTableModelEx::QSqlTableModelEx(int userColumn, QObject *parent, QSqlDatabase db)
    : QSqlTableModel(parent, db), m_userColumn(userColumn)
{
}

QSqlTableModelEx::~QSqlTableModelEx() = default;

QVariant QSqlTableModelEx::data(const QModelIndex &index, int role) const
{
    // Asking the table model also gives edited values that are not submitted yet.
    if (role == Qt::UserRole && m_userColumn != -1)
        return QSqlTableModel::data(QSqlTableModel::index(index.row(), m_userColumn), Qt::DisplayRole);
    return QSqlTableModel::data(index, role);
}

class SqlQueryComboBoxModelPrivate
{
public:
    explicit SqlQueryComboBoxModelPrivate(SqlQueryComboBoxModel *model) : q(model)
    {
        // Maps a role to a position in the row. Roles missing here get an empty answer from
        // data().
        roleColumns.insert(Qt::DisplayRole, 1);
        roleColumns.insert(Qt::UserRole, 0);
    }

    SqlQueryComboBoxModel *q;
    QSqlError lastError;
    QList<QVariantList> rows;
    QHash<int, int> roleColumns;
};

SqlQueryComboBoxModel::SqlQueryComboBoxModel(QObject *parent)
    : QAbstractItemModel(parent), d(new SqlQueryComboBoxModelPrivate(this))
{
}

SqlQueryComboBoxModel::~SqlQueryComboBoxModel()
{
    delete d;
}

bool SqlQueryComboBoxModel::setQuery(const QString &sql, const QVariantList &bindValues)
{
    beginResetModel();
    d->rows.clear();
    d->lastError = QSqlError();
    QSqlQuery query;
    bool ok = query.prepare(sql);
    if (ok) {
        for (int i = 0; i < bindValues.size(); ++i)
            query.bindValue(i, bindValues.at(i));
        ok = query.exec();
    }
    // The reset must be ended on this path too, or attached views would stay in the middle of it.
    // The error is copied because the query is local.
    if (!ok) {
        d->lastError = query.lastError();
        endResetModel();
        return false;
    }
    while (query.next()) {
        QVariantList values;
        const int columns = query.record().count();
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values << query.value(i);
        d->rows << values;
    }
    endResetModel();
    return true;
}

QSqlError SqlQueryComboBoxModel::lastError() const
{
    return d->lastError;
}

void SqlQueryComboBoxModel::clear()
{
    beginResetModel();
    d->rows.clear();
    d->lastError = QSqlError();
    endResetModel();
}

QModelIndex SqlQueryComboBoxModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows have no children: under a valid parent rowCount is 0, so each request there ends here.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return QModelIndex();
    return createIndex(row, 0);
}

QModelIndex SqlQueryComboBoxModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int SqlQueryComboBoxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->rows.size();
}

int SqlQueryComboBoxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant SqlQueryComboBoxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // A row past the end gives an empty list, which the size check below turns into an empty
    // answer. A statement with one column yields user data but no text.
    const QVariantList values = d->rows.value(index.row());
    const auto column = d->roleColumns.constFind(role);
    if (column == d->roleColumns.constEnd() || *column < 0 || *column >= values.size())
        return QVariant();
    return values.at(*column);
}

// Sets only the upward link. Until the parent's appendChild or insertChild runs, row() gives -1.
AbstractModelItem::AbstractModelItem(AbstractModelItem *parent) : m_parent(parent) {}

// Unhooking first keeps the parent from deleting this item again. The call to clear is qualified
// because overrides in derived classes no longer apply during destruction.
AbstractModelItem::~AbstractModelItem()
{
    if (m_parent)
        m_parent->m_children.removeAll(this);
    AbstractModelItem::clear();
}

void AbstractModelItem::appendChild(AbstractModelItem *child)
{
    if (!child)
        return;
    m_children.append(child);
    child->m_parent = this;
}

void AbstractModelItem::removeChild(AbstractModelItem *child)
{
    if (!child)
        return;
    m_children.removeAll(child);
    child->m_parent = nullptr;
}

void AbstractModelItem::insertChild(int position, AbstractModelItem *child)
{
    if (!child)
        return;
    // The position is clamped: with three children, 9 appends at 3 and -2 inserts at 0.
    m_children.insert(qBound(0, position, m_children.size()), child);
    child->m_parent = this;
}

void AbstractModelItem::clear()
{
    // Each child leaves the list before it is deleted, so its destructor finds nothing to remove
    // here.
    while (!m_children.isEmpty())
        delete m_children.takeFirst();
}

int AbstractModelItem::row() const
{
    if (!m_parent)
        return 0;
    if (m_parent->m_children.isEmpty())
        return -1;
    return m_parent->m_children.lastIndexOf(const_cast<AbstractModelItem *>(this));
}

AbstractModelItem *AbstractModelItem::child(int i) const
{
    return i < 0 || i >= m_children.size() ? nullptr : m_children.at(i);
}

AbstractModelItem *AbstractModelItem::takeChild(int i)
{
    if (i < 0 || i >= m_children.size())
        return nullptr;
    return m_children.takeAt(i);
}
