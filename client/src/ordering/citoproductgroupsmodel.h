#pragma once

#include "client/src/cache/sqlmodels.h"
#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

class CitoBasketItemsModel;
class CitoContext;
class CitoProductGroupsModel;

class CitoProductGroupsModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit CitoProductGroupsModelPrivate(CitoProductGroupsModel *model) : q(model) {}

public slots:
    void receiveGroups(const Data::Response &response);

public:
    CitoProductGroupsModel *q;
    CitoContext *m_context = nullptr;
    AbstractModelItem *m_root = nullptr;
    bool m_loaded = false;
    QElapsedTimer m_requestTimer;
    QStringList m_subGroupIds;
};

// The supplier's product groups as a tree built from their ids: an id is a chain of
// two-character steps and every shorter prefix that is itself a shown group is an ancestor.
// Only four families are shown; the sub-groups of "MMKK" are not rows of their own but a queue
// that the products model pages one after another.
class CitoProductGroupsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // A second request only after this while no answer has come.
    static constexpr int RefetchMs = 3000;

    class Item : public AbstractModelItem
    {
    public:
        explicit Item(const Data::Cito::ProductGroup &group = Data::Cito::ProductGroup(), AbstractModelItem *parent = nullptr)
            : AbstractModelItem(parent), m_group(group)
        {}
        void clear() override
        {
            AbstractModelItem::clear();
            m_group = Data::Cito::ProductGroup();
        }
        Data::Cito::ProductGroup group() const { return m_group; }
        void setGroup(const Data::Cito::ProductGroup &group) { m_group = group; }

    private:
        Data::Cito::ProductGroup m_group;
    };

    CitoProductGroupsModel(CitoContext *context, QObject *parent = nullptr);
    ~CitoProductGroupsModel() override;

    virtual bool isShownGroup(const QString &id) const;
    QStringList subGroupIds(const QString &id) const;
    QString groupId(const QModelIndex &index) const;
    bool isLoaded() const { return d->m_loaded; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

public slots:
    void clear();

protected:
    Item *itemOf(const QModelIndex &index) const;

private:
    friend class CitoProductGroupsModelPrivate;
    CitoProductGroupsModelPrivate *d;
};

class CitoOrderProductGroupsModel;

class CitoOrderProductGroupsModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit CitoOrderProductGroupsModelPrivate(CitoOrderProductGroupsModel *model) : q(model) {}

public slots:
    void updateCounts();

public:
    CitoOrderProductGroupsModel *q;
    CitoBasketItemsModel *m_basket = nullptr;
    QHash<QString, int> m_counts;
};

// The groups of the catalogue tab: a group holding basket lines is bold with their count
// (counted up through its ancestors); the top-level groups are upper-case and underlined.
class CitoOrderProductGroupsModel : public CitoProductGroupsModel
{
    Q_OBJECT

public:
    CitoOrderProductGroupsModel(CitoContext *context, QObject *parent = nullptr);
    ~CitoOrderProductGroupsModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int basketLines(const QString &groupId) const { return e->m_counts.value(groupId); }

private:
    friend class CitoOrderProductGroupsModelPrivate;
    CitoOrderProductGroupsModelPrivate *e;
};
