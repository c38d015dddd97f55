/*
 * Holds the flat list behind FlatTreeProxyModel and the slots that refill it or pass on data
 * changes from the source.
 */
#pragma once

#include <QObject>
#include <QModelIndex>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>

class FlatTreeProxyModel;

class FlatTreeProxyModelPrivate : public QObject
{
    Q_OBJECT

public:
    struct Node
    {
        /* A plain index, not a persistent one: it holds only until the source's rows change. */
        QModelIndex parent;
        int row;
        int depth;
    };

    explicit FlatTreeProxyModelPrivate(FlatTreeProxyModel *q) : q(q) {}

    FlatTreeProxyModel *q;
    QPointer<QAbstractItemModel> source;
    int column = 1;
    QVector<QSharedPointer<Node>> nodes;

public slots:
    void rebuildData();
    void rebuildDataLevel(const QModelIndex &parent, int depth);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
};
