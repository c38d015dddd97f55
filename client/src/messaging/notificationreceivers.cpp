/*
 * Reads the local user tables once, on construction, into a tree of ReceiverNode objects and
 * serves it to a view, with each valid index carrying a pointer to its node. Clicks pass through
 * select() of the selection model, which replaces a group by its members and drops locked users
 * before Qt applies the change. When selectionChanged is connected to updateGroups(), the group
 * nodes keep a count of their selected users, and data() shows that count, or a lock, as bold
 * text.
 */
#include "client/src/messaging/notificationreceivers.h"

#include <QApplication>
#include <QFont>
#include <QMap>
#include <QSqlQuery>

NotificationReceiversModel::NotificationReceiversModel(QObject *parent) : QAbstractItemModel(parent), m_root(new ReceiverNode)
{
    QMap<QString, QString> specialities;
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT code,desc1 FROM specialities"))) {
        while (query.next())
            specialities.insert(query.value(0).toString(), query.value(1).toString());
    }
    // Group name -> its users in name order; QMap orders the names by code units.
    QMap<QString, QList<ReceiverNode *>> groups;
    // In SQL, joining a text to NULL gives NULL, so coalesce() keeps the name of a user who lacks
    // one of its two parts.
    if (query.exec(QStringLiteral(
            "\nSELECT id,speciality,(coalesce(lastname,'') || ' ' || coalesce(firstname,'')) AS name,\n(SELECT "
            "GROUP_CONCAT(c.clinicId) FROM DoctorClinicList c WHERE c.userId=d.id) AS clinics,\ngroupId\nFROM DoctorList "
            "d\nWHERE groupId != 255 AND groupId != 0 AND deleted=0\nORDER BY name\n"))) {
        while (query.next()) {
            const int id = query.value(0).toInt();
            const QString speciality = query.value(1).toString();
            const QString clinics = query.value(3).toString();
            const int groupId = query.value(4).toInt();
            QString group;
            // A known speciality is tested first, and there the clinic list comes before the group
            // bits. With a known speciality and no clinic, groupId 6 gives the managers through
            // bit 4, while groupId 2 gives no group. Without a known speciality, groupId 3 stops
            // at bit 1 and lands in the reception, and groupId 4 gives no group.
            if (specialities.contains(speciality)) {
                if (!clinics.isEmpty())
                    group = specialities.value(speciality);
                else if (groupId & 4)
                    group = tr("juhataja");
            } else if (groupId & 1) {
                group = tr("registratuur");
            } else if (groupId & 2) {
                group = tr("muud erialad");
            }
            // A speciality with an empty description ends here too, so its doctors are not
            // offered.
            if (group.isEmpty())
                continue;
            auto *user = new ReceiverNode;
            user->value = query.value(2).toString();
            user->userId = id;
            groups[group] << user;
        }
    }
    // Both links are needed: children gives the rows and the ownership, parent serves parent() and
    // the counts. A group keeps the default userId of -1, by which select() tells it from a user.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        auto *group = new ReceiverNode;
        group->parent = m_root;
        group->value = it.key();
        for (ReceiverNode *user : it.value()) {
            user->parent = group;
            group->children << user;
        }
        m_root->children << group;
    }
}

NotificationReceiversModel::~NotificationReceiversModel()
{
    delete m_root;
}

ReceiverNode *NotificationReceiversModel::node(const QModelIndex &index)
{
    // The cast is unchecked, so the index must come from this model; an invalid index gives a null
    // pointer.
    return static_cast<ReceiverNode *>(index.internalPointer());
}

QModelIndex NotificationReceiversModel::index(int row, int column, const QModelIndex &parent) const
{
    const ReceiverNode *owner = parent.isValid() ? node(parent) : m_root;
    if (column != 0 || row < 0 || row >= owner->children.size())
        return QModelIndex();
    return createIndex(row, column, owner->children.at(row));
}

QModelIndex NotificationReceiversModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    ReceiverNode *owner = node(index)->parent;
    // The root has no index of its own, so a group reports an invalid parent.
    if (!owner || owner == m_root)
        return QModelIndex();
    return createIndex(owner->parent->children.indexOf(owner), 0, owner);
}

int NotificationReceiversModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return (parent.isValid() ? node(parent) : m_root)->children.size();
}

int NotificationReceiversModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant NotificationReceiversModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ReceiverNode *item = node(index);
    switch (role) {
    case Qt::DisplayRole:
        return item->value;
    case Qt::UserRole:
        return item->userId;
    case Qt::FontRole: {
        QFont font = QApplication::font();
        // On Qt 5's scale 75 is bold and 50 is normal. A user turns bold by its lock, a group by
        // its count of selected users.
        font.setWeight(item->locked || item->selectedCount != 0 ? 75 : 50);
        return font;
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags NotificationReceiversModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant NotificationReceiversModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

QModelIndex NotificationReceiversModel::indexOfUser(int userId) const
{
    for (int g = 0; g < m_root->children.size(); ++g) {
        const ReceiverNode *group = m_root->children.at(g);
        for (int u = 0; u < group->children.size(); ++u) {
            if (group->children.at(u)->userId == userId)
                return createIndex(u, 0, group->children.at(u));
        }
    }
    return QModelIndex();
}

// Works on differences, so it has to see each selection change from the first one on; a missed
// change would leave a group's count wrong for good.
void NotificationReceiversModel::updateGroups(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : selected.indexes()) {
        if (ReceiverNode *owner = node(index)->parent)
            ++owner->selectedCount;
    }
    for (const QModelIndex &index : deselected.indexes()) {
        if (ReceiverNode *owner = node(index)->parent)
            --owner->selectedCount;
    }
    if (selected.isEmpty() && deselected.isEmpty())
        return;
    // No row moves here. The pair of signals makes the view read the group fonts again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

NotificationReceiverSelectionModel::NotificationReceiverSelectionModel(NotificationReceiversModel *model)
    : QItemSelectionModel(model)
{
}

void NotificationReceiverSelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    // With userSelection off the request passes unchanged, which lets the dialog select a receiver
    // that is already locked.
    if (!userSelection) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    QItemSelection working;
    QModelIndexList extra;
    const QModelIndexList requested = selection.indexes();
    for (const QModelIndex &index : requested) {
        const ReceiverNode *item = NotificationReceiversModel::node(index);
        const bool group = item->userId == -1;
        if (!group && !item->locked) {
            working.select(index, index);
            continue;
        }
        if (!group)
            continue;
        // Reads the state before this click, as the base class is called last. In a group of three
        // where one locked user is selected, a toggling click adds the other two; the next click
        // finds all three selected and takes those two off.
        bool allSelected = true;
        const int children = model()->rowCount(index);
        for (int row = 0; row < children; ++row) {
            const QModelIndex child = model()->index(row, 0, index);
            if (!isSelected(child))
                allSelected = false;
            if (!NotificationReceiversModel::node(child)->locked)
                extra << child;
        }
        // Other flags in the command, such as Rows, are kept.
        if (allSelected)
            command = (command & ~(QItemSelectionModel::Select | QItemSelectionModel::Toggle)) | QItemSelectionModel::Deselect;
    }
    for (const QModelIndex &child : extra)
        working.select(child, child);
    QItemSelectionModel::select(working, command);
}
