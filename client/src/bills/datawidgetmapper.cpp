/*
 * Binds the mapper to its model at construction, so that data() can read straight from the current
 * record's row.
 */
#include "client/src/bills/datawidgetmapper.h"

#include <QAbstractItemModel>

DataWidgetMapper::DataWidgetMapper(QAbstractItemModel *model, QObject *parent) : QDataWidgetMapper(parent)
{
    setModel(model);
}

DataWidgetMapper::~DataWidgetMapper() = default;

QVariant DataWidgetMapper::data(int column, int role) const
{
    return model()->index(currentIndex(), column).data(role);
}
