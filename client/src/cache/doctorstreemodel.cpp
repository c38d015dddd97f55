/*
 * Supplies the icons of the doctors tree: data() finds the item through doctorItem() and picks a
 * picture by its doctor flag or gender, leaving other cases to the base class.
 */
#include "client/src/cache/doctorstreemodel.h"

#include <QPixmap>

QStandardItemDoctors::QStandardItemDoctors(const QString &text)
    : QStandardItem(text)
{
}

// The cache is a static library: its icons are linked in only when asked for by name.
static void initCacheResources() { Q_INIT_RESOURCE(cache); }

DoctorsTreeModel::DoctorsTreeModel(QObject *parent)
    : QStandardItemModel(parent)
{
    // Has to run before data() builds a pixmap, or the icon paths would find nothing.
    initCacheResources();
}

QStandardItemDoctors *DoctorsTreeModel::doctorItem(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // Plain QStandardItems can be in the model too; for them the cast gives null.
    return dynamic_cast<QStandardItemDoctors *>(itemFromIndex(index));
}

QVariant DoctorsTreeModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole) {
        const QStandardItemDoctors *item = doctorItem(index);
        // Groups and items with children keep the decoration set on the item itself.
        if (item && !item->isGroupItem() && !item->hasChildren()) {
            if (item->isDoctor())
                return QPixmap(QStringLiteral(":/images/images/doctor_16x16.png"));
            // Women's codes start with an even digit.
            return QPixmap(item->user().genderFromSsid() == 1 ? QStringLiteral(":/images/images/nurse3_16x16.png")
                                                               : QStringLiteral(":/images/images/nurse1_16x16.png"));
        }
    }
    return QStandardItemModel::data(index, role);
}
