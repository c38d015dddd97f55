#pragma once

// The receivers of a notice in two levels: groups (a doctor speciality, the managers, the
// reception, doctors of other specialities) with their users. A click on a group is a click on
// its members, and a receiver the composer preselected (locked) cannot be taken off.

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QList>
#include <QVariant>

struct ReceiverNode
{
    ~ReceiverNode() { qDeleteAll(children); }

    ReceiverNode *parent = nullptr;
    QList<ReceiverNode *> children;
    QVariant value;
    int userId = -1;
    bool locked = false;
    int selectedCount = 0;
};

class NotificationReceiversModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit NotificationReceiversModel(QObject *parent = nullptr);
    ~NotificationReceiversModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The user's node; invalid when the user is not among the receivers offered.
    QModelIndex indexOfUser(int userId) const;
    static ReceiverNode *node(const QModelIndex &index);

public slots:
    void updateGroups(const QItemSelection &selected, const QItemSelection &deselected);

private:
    ReceiverNode *m_root;
};

class NotificationReceiverSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit NotificationReceiverSelectionModel(NotificationReceiversModel *model);

    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

    bool userSelection = false;
};
