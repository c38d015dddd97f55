#pragma once

// The building blocks of the client's list and combo-box models over the local cache.

#include <QAbstractItemModel>
#include <QList>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QVariant>

// A query model whose user role answers the display value of one fixed column of the row, so
// that a combo box showing the name column reads the record id as its item data.
class QSqlQueryModelEx : public QSqlQueryModel
{
    Q_OBJECT

public:
    // userColumn -1: the user role is answered like any other role.
    explicit QSqlQueryModelEx(int userColumn = 0, QObject *parent = nullptr);
    ~QSqlQueryModelEx() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_userColumn;
};

// The table model with the same user-column rule.
class QSqlTableModelEx : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit QSqlTableModelEx(int userColumn = 1, QObject *parent = nullptr, QSqlDatabase db = QSqlDatabase());
    ~QSqlTableModelEx() override;

    // The patient combo is given a statement rather than a table.
    using QSqlTableModel::setQuery;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_userColumn;
};

class SqlQueryComboBoxModelPrivate;

// A flat one-column model filled in one pass from a prepared statement: the statement selects
// the id first and the shown text second; the model shows value 1 and yields value 0 as user data.
class SqlQueryComboBoxModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit SqlQueryComboBoxModel(QObject *parent = nullptr);
    ~SqlQueryComboBoxModel() override;

    // True when the statement ran; the model is empty after a failure (see lastError).
    bool setQuery(const QString &sql, const QVariantList &bindValues = QVariantList());
    QSqlError lastError() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void clear();

private:
    SqlQueryComboBoxModelPrivate *d;
};

// The base of the items of hand-written tree models: keeps the parent link and owns the children.
class AbstractModelItem
{
public:
    explicit AbstractModelItem(AbstractModelItem *parent = nullptr);
    virtual ~AbstractModelItem();

    virtual void appendChild(AbstractModelItem *child);
    // Every occurrence goes; the child is not deleted.
    virtual void removeChild(AbstractModelItem *child);
    virtual void insertChild(int position, AbstractModelItem *child);
    // Deletes the children.
    virtual void clear();
    // The position in the parent's list (the later one when the item stands there twice); 0
    // without a parent, -1 when the parent does not hold it.
    virtual int row() const;

    AbstractModelItem *child(int i) const;
    QList<AbstractModelItem *> children() const { return m_children; }
    AbstractModelItem *parent() const { return m_parent; }
    int childCount() const { return m_children.size(); }
    // Ownership of the child passes to the caller; null for a position outside the list.
    AbstractModelItem *takeChild(int i);

protected:
    AbstractModelItem *m_parent;
    QList<AbstractModelItem *> m_children;
    QVariant m_data;
};
